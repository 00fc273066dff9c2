// Directory tree removal, walking through folder handles: what goes in (the
// top, opened once, and the rules for what cannot go now) and what comes out
// (the report) apart.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <winternl.h>

#include "cleanup/pending_wait.h"
#include "cleanup/tree_outcome.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/listing.h"

// The entries of the tree that its caller takes out of the tree itself, as the
// walk's last act: the program the product's uninstall entry starts (the
// running program's own file, which cannot be deleted while it runs but may be
// moved, or another; one file, or each the entry may name). Found among the
// files by their names (each then checked by what it is), they are kept open,
// neither left nor scheduled; once everything else of the tree went (or was
// scheduled), each is handed to TakeOut, and the folders that held them go
// after them. Where anything else of the tree stays, none is taken out: they
// stay where they are, left, never scheduled. Another name of the same file
// is a name like any other.
class EntryTakenOutLast {
public:
    // Whether name, a file listed in the folder at folderBelowTop (its path
    // below the top with a trailing backslash, "" for the top), is a name an
    // entry stands at: only then is it opened and checked by Is.
    virtual bool Names(const std::wstring& folderBelowTop, const std::wstring& name) const = 0;
    // Whether file, opened at such a name with DELETE access, is the entry.
    virtual bool Is(HANDLE file, const std::wstring& folderBelowTop, const std::wstring& name) const = 0;
    // Moves it out of the tree: 0, or the Windows error that kept it (then it
    // stays, left, with the folders that hold it).
    virtual unsigned long TakeOut(HANDLE file, const std::wstring& folderBelowTop, const std::wstring& name) = 0;

protected:
    ~EntryTakenOutLast() = default;
};

// How a tree removal treats what it cannot remove now.
struct TreeRemovalRules {
    // Whether an entry in use may wait for the next restart, asked with its
    // path below the top ("" for the top) before it is scheduled for deletion
    // there. Asked only of a file in use (MeaningOf, tree_outcome.h; never a read-only one,
    // nor an entry taken out last), and of a
    // folder that could not go, whose every entry was seen and none of them
    // left, and that holds what was scheduled, is in use itself or is kept by
    // names pending deletion. Answered false, the entry counts as left, and so
    // do the folders above it, which are not asked. Not set, it refuses:
    // nothing is scheduled. Deletion at the restart is done by the system, by
    // path, long after the walk: only a caller that has judged who may change
    // the folders on that path answers true.
    RestartQuestion mayWaitForRestart;
    // The entries its caller takes out last; none when null. Where the walk
    // finds them and nothing else of the tree stays, its last act waits for
    // the caller (TreeRemovalReport::lastAct, FinishTreeRemoval).
    EntryTakenOutLast* takenOutLast = nullptr;
    // How many entries one folder's listing may give before the walk stops
    // reading it: a folder that keeps growing (a user's program creating files
    // in it as fast as the walk deletes them) holds the walk no longer, and
    // what it still holds stays. No installation comes near it.
    static constexpr std::size_t kMaxListed = 1000000;
    std::size_t maxListed = kMaxListed;
};

// The walk's last act, kept for its caller where it found the entries taken
// out last and nothing else of the tree stays (LastEntry::Kept): the entries
// and the folders that hold them, open where they are, with the rules the walk
// was given. Move-only; FinishTreeRemoval does it. Dropped undone, its handles
// close and everything it holds stays where it is.
class KeptLastAct {
public:
    struct State;
    KeptLastAct();
    explicit KeptLastAct(std::unique_ptr<State> state);
    KeptLastAct(KeptLastAct&&) noexcept;
    KeptLastAct& operator=(KeptLastAct&&) noexcept;
    ~KeptLastAct();
    explicit operator bool() const { return state_ != nullptr; }
    std::unique_ptr<State> Take();

private:
    std::unique_ptr<State> state_;
};

// What a tree removal could not do, and what it left for the next restart
// (TreeOutcome, tree_outcome.h).
struct TreeRemovalReport : TreeOutcome {
    // What became of the top, as the walk saw it through its handles (never
    // by its path once they are closed): there was nothing at its name, it
    // went (its deletion was taken), or it stays (left, or scheduled).
    enum class Top { Absent, Removed, Stays };
    Top top = Top::Stays;
    unsigned long firstError = 0;    // the Windows error of the first that stays (firstStatus)
    bool topIsLink = false;          // the top itself was a link: only the link was removed
    KeptLastAct lastAct;             // LastEntry::Kept: what FinishTreeRemoval finishes
};

// The top of a tree removal, opened once by its path and never again: without
// following a link at its own name (on Windows the handle is then the link
// itself), sharing everything, with no right to delete it yet, so that a
// program with its current directory there does not keep it from being
// opened. Its caller judges the handle (what it really is, where it is really
// reached); RemoveDirTree then starts from that very handle.
struct TreeTop {
    std::string path;        // the full path as spelled, without a trailing backslash
    UniqueFile handle;       // empty when it could not be opened
    unsigned long error = 0; // why it could not be opened
    bool link = false;       // its name or its handle shows a link
};
TreeTop OpenTreeTop(const std::string& dir);

// Removes the tree whose top was opened (dir) with every file and folder
// below it, bottom-up, at any depth and with any names. Files that cannot be deleted (read-only, in use) stay, and so
// do the folders above them. Links (entries with the reparse-point attribute,
// and dir itself when it is one) are removed themselves, never entered; a
// folder that is not the plain folder that was listed is left alone. Only dir
// is a path (in the ANSI code page); everything below it is reached through
// its folder's handle by its wide name. The current directory is left as it
// is, except when it is dir or lies inside it: then the parent of dir becomes
// current (a folder that holds a current directory cannot be removed). An empty
// dir does nothing.
// A file another program holds open sharing its deletion (a virus scanner, the
// search indexer) goes at once where the system offers POSIX deletion; elsewhere
// its name stays until that program lets go. A folder that is not empty only
// because of such names (everything in it went: nothing left, nothing in use)
// waits for them (PendingDeletionWait), and then counts as in use: it may wait
// for the restart, or is left. A file in use (held without sharing its
// deletion) is never waited for.
TreeRemovalReport RemoveDirTree(TreeTop top, const TreeRemovalRules& rules = {});

// The last act of a removal that kept it (LastEntry::Kept), with the rules
// the walk was given; adds to its report. LastAct::TakeOut, as the walk would
// have done it: the entries are taken out and the folders that held them
// removed. LastAct::Stays: they stay where they are, left (StaysWithTheRest).
// Does nothing for any other removal.
void FinishTreeRemoval(TreeRemovalReport& report, LastAct act);

// A seam for tests: called during a walk with the full path of a folder (dir
// itself included; wide, ending with a backslash) when it has been listed in
// its parent, when it has been opened and checked, just before it is listed
// itself, once while it is being emptied (after its first entry went), and
// with the top once the removal is done and its handles are closed.
enum class WalkStage { Listed, Checked, Emptying, Done };
using WalkHook = void (*)(WalkStage stage, const std::wstring& path);
void SetTreeWalkHook(WalkHook hook);

// A seam for tests: asked, before the walk opens an entry below the top, with
// its full path (wide; a folder without a trailing backslash): 0 lets the
// system answer; any other status is taken as what the system answered, and
// nothing is opened, so that a test can show what Wine never answers (an
// oplock break, a name pending deletion).
using OpenHook = long (*)(const std::wstring& path);
void SetTreeOpenHook(OpenHook hook);

// A seam for tests: the budget the walk's waits for names pending deletion
// draw on (see RemoveDirTree; one with a clock of the test's); null restores
// the process's own, one budget for every removal of the run.
void SetTreeWait(PendingDeletionWait* wait);

// A seam for tests: the call that reads one more part of a folder's listing
// (ListingCall, listing.h); null restores the system's.
void SetTreeListingCall(ListingCall call);
