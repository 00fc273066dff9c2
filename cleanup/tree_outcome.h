// The bookkeeping of a tree removal: what stays and what waits for the next
// restart, which folder may follow what stayed in it, and what becomes of the
// entries taken out last. The walk (dir_tree.cpp) does the acts on the file
// system and tells this part what came of each, in the order they happened;
// this part decides what it means. Portable (no windows.h): what the system
// answered is an NTSTATUS as a number, and the question, the scheduling and
// the taking out are its caller's.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The system's answers (NTSTATUS) the decisions read (dir_tree.cpp checks them against the SDK's).
namespace nt_status {
constexpr long kSuccess = 0;
constexpr long kOplockBreakInProgress = 0x00000108;  // a success: the open completed, an oplock break is under way
constexpr long kNoSuchFile = static_cast<long>(0xC000000FUL);
constexpr long kAccessDenied = static_cast<long>(0xC0000022UL);
constexpr long kObjectNameNotFound = static_cast<long>(0xC0000034UL);
constexpr long kObjectPathNotFound = static_cast<long>(0xC000003AUL);
constexpr long kSharingViolation = static_cast<long>(0xC0000043UL);
constexpr long kFileLockConflict = static_cast<long>(0xC0000054UL);
constexpr long kLockNotGranted = static_cast<long>(0xC0000055UL);
constexpr long kDeletePending = static_cast<long>(0xC0000056UL);
constexpr long kDirectoryNotEmpty = static_cast<long>(0xC0000101UL);
constexpr long kCannotDelete = static_cast<long>(0xC0000121UL);
// A Windows error carried as an NTSTATUS (FACILITY_NTWIN32), as the system converts it back.
constexpr long FromWindowsError(unsigned long error) {
    return error == 0 ? kSuccess : static_cast<long>(0xC0070000UL | (error & 0xFFFFUL));
}
}  // namespace nt_status

// What the system's answer to an open or a deletion of an entry means: the one
// rule the walk and the bookkeeping read.
enum class Meaning {
    Went,         // done (any success but an oplock break)
    Gone,         // not found: nothing is left of it
    OnItsWayOut,  // delete pending: its name goes when its last holder lets go
    InUse,        // another program holds it: sharing, a running program, a lock, an oplock
    NotEmpty,     // a folder that still holds names
    Final,        // anything else: no right to it, a read-only mark, ...
};
// readOnly: the entry bears the read-only mark, with which Windows answers a
// deletion as it answers for a running program's file (STATUS_CANNOT_DELETE):
// it stays, now and after a restart.
Meaning MeaningOf(long status, bool readOnly = false);

// Whether an entry in use may wait for the next restart: the one question of
// TreeRemovalRules::mayWaitForRestart (dir_tree.h), where its rules are said.
using RestartQuestion = std::function<bool(const std::wstring& belowTop)>;

// Why an entry that could not be removed stays: for good (a read-only file,
// no right to delete it), or in use by another program, so that it may wait
// for the next restart.
enum class Refusal { Final, InUse };

// The walk's last act: the entries taken out last leave the tree, or stay
// where they are with the folders that hold them.
enum class LastAct { TakeOut, Stays };

// What stayed below a folder: only when everything that stayed is scheduled
// may the folder itself be scheduled too.
struct Leftovers {
    bool scheduled = false;
    bool left = false;
    void Add(const Leftovers& below) {
        scheduled |= below.scheduled;
        left |= below.left;
    }
};

// A folder of the walk, as the bookkeeping sees it.
struct FolderOutcome {
    Leftovers below;
    bool listedAll = false;  // its listing was read to the end: every entry was seen
    bool holdsLast = false;  // an entry taken out last lies in it, or below
};

// What a tree removal could not do, and what it left for the next restart.
struct TreeOutcome {
    int scheduled = 0;               // files and folders scheduled for deletion at restart
    int left = 0;                    // files and folders that stay
    long firstStatus = 0;            // what the system answered for the first that stays (an NTSTATUS)
    std::vector<std::wstring> leftPaths;  // the full paths of the first kNamedLeft that stay
    static constexpr std::size_t kNamedLeft = 10;
    // Something stays, and all of it goes at the next restart.
    bool AllThatStaysIsScheduled() const { return left == 0 && scheduled > 0; }

    // What became of the entries taken out last (TreeRemovalRules::takenOutLast).
    enum class LastEntry {
        NotInTree,          // none found among the files
        TakenOut,           // all moved out; the folders that held them went
        NotTakenOut,        // TakeOut failed for one at least (takeOutError): it stays, left
        StaysWithTheRest,   // something else of the tree stays: they stay where they are, left
        Kept,               // nothing else stays: kept, with their folders, for their caller's last act
    };
    LastEntry lastEntry = LastEntry::NotInTree;
    unsigned long takeOutError = 0;  // NotTakenOut: why, of the first that stays
};

// The decisions, made into outcome as the walk tells what happened.
class TreeTally {
public:
    using Path = std::function<std::wstring()>;                  // a full path, made only when needed
    using Schedule = std::function<bool(const std::wstring& full)>;  // deletion at restart: whether it was asked
    // topLength: the length of the top's full path with its trailing backslash.
    TreeTally(TreeOutcome& outcome, const RestartQuestion& mayWaitForRestart, Schedule schedule,
              std::size_t topLength);

    // An entry that could not be removed (status: what the system answered):
    // scheduled when it is in use (Refusal::InUse), the question allows it and
    // scheduling works; left otherwise. An entry already gone (MeaningOf) is
    // no leftover. holder: what holds it.
    void Stays(const Path& path, long status, Refusal refusal, Leftovers& holder);

    // Whether a folder whose deletion answered status is kept only by names
    // pending deletion: everything in it went, nothing was left or in use.
    static bool KeptByPendingNames(const FolderOutcome& folder, long status);

    // A folder whose walk is over, whose deletion answered status (success: it
    // went); kept: whether only names pending deletion kept it
    // (KeptByPendingNames), which did not go while it waited. What stays of it
    // is added to above.
    enum class Kept { ByAnything, ByPendingNames };
    void FolderDone(const Path& path, FolderOutcome& folder, long status, Kept kept, Leftovers& above);

    // The walk is over and found entries taken out last: whether its last
    // act waits for its caller (nothing else stays); then Kept.
    bool KeepsLastAct();

    // The last act, for each entry found, before any of them is said to stay:
    // the entry is taken out (takeOutNow: 0, or the Windows error that kept it)
    // only when act is LastAct::TakeOut and nothing else of the tree stays.
    // Whether it went; otherwise why it stays (the Windows error; 0 when it was not tried).
    struct LastTry {
        bool takenOut = false;
        unsigned long error = 0;
    };
    LastTry TakeOutLast(LastAct act, const std::function<unsigned long()>& takeOutNow);
    // Then, where it was not taken out, it stays in holder (its folder), at
    // path, left: it is the program its caller keeps in place, never scheduled.
    void LastStays(const LastTry& tried, const Path& path, Leftovers& holder);

private:
    TreeOutcome& outcome_;
    const RestartQuestion& mayWaitForRestart_;
    Schedule schedule_;
    std::size_t topLength_;
};
