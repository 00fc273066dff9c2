// The bookkeeping of a tree removal: what stays and what waits for the next
// restart, which folder may follow what stayed in it, and what becomes of the
// entries taken out last. The walk (dir_tree.cpp) does the acts on the file
// system and tells this part what came of each, in the order they happened;
// this part decides what it means. Portable (no windows.h): errors are
// Windows' codes as numbers, and the question, the scheduling and the taking
// out are its caller's.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The Windows errors the decisions read (dir_tree.cpp checks them against the SDK's).
namespace tree_error {
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kPathNotFound = 3;
constexpr unsigned long kSharingViolation = 32;
constexpr unsigned long kLockViolation = 33;
constexpr unsigned long kDirNotEmpty = 145;
}  // namespace tree_error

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
    unsigned long firstError = 0;    // the Windows error of the first that stays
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
        Kept,               // nothing else stays: kept, with their folders, for FinishTreeRemoval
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

    // An entry that could not be removed (error): scheduled when it is in use
    // (Refusal::InUse), the question allows it and scheduling works; left
    // otherwise. An entry already gone is no leftover. holder: what holds it.
    void Stays(const Path& path, unsigned long error, Refusal refusal, Leftovers& holder);

    // Whether a folder whose deletion was refused with error is kept only by
    // names pending deletion: everything in it went, nothing was left or in use.
    static bool KeptByPendingNames(const FolderOutcome& folder, unsigned long error);

    // A folder whose walk is over, whose deletion answered error (0: it went);
    // pending: KeptByPendingNames, and they did not go while it waited. What
    // stays of it is added to above.
    void FolderDone(const Path& path, FolderOutcome& folder, unsigned long error, bool pending, Leftovers& above);

    // The walk is over and found entries taken out last: whether its last
    // act waits for its caller (lastActLater, and nothing else stays); then Kept.
    bool KeepsLastAct(bool lastActLater);

    // The last act, for each entry found, before any of them is said to stay:
    // the entry is taken out (takeOutNow: 0, or the Windows error that kept it)
    // only when act is LastAct::TakeOut and nothing else of the tree stays.
    // 0 when it went; otherwise why it stays (0 when it was not tried).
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
