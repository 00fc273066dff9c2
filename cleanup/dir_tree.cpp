// The tree walk: empties a folder and removes it, bottom-up, reaching every
// entry through its folder's handle (dir_tree.h).
//
// Why nothing below the top of a removal is ever reached through a link, on
// Windows and under Wine alike: no name below the top is resolved from a path.
// Each folder is opened relative to its parent's handle, by the name its
// parent's listing gave, with FILE_OPEN_REPARSE_POINT (so on Windows a link
// opens as itself) and without sharing deletion (so on Windows it cannot be
// renamed, removed or replaced while it is open). It is then checked by that
// handle: a plain folder, the very file the listing showed (its file index).
// A link, or anything else that is not what was listed, is never listed or
// entered: a link is removed through a handle that shows it as a link, and a
// folder that changed is left with everything in it. Its entries are listed,
// opened and deleted through its handle, never by a path, so a swap of the
// folder (or of any folder above it) after it was opened leads nowhere: the
// handle still is the folder that was checked, wherever it now lies.
// A file is deleted through the handle opened by its name: where the system
// offers POSIX deletion, asked of that handle, so that its name leaves the
// folder at once even while another program holds the file sharing deletion;
// elsewhere the handle is opened to be deleted when it closes. A folder that
// then is not empty only because such names are pending deletion is listed
// again through its own handle after each pause of a bounded wait, and asked
// again through that handle to go once its listing is empty: nothing is
// reopened, nothing is reached by a path, no mark is cleared. An entry taken
// out last is handed to its caller as the handle the walk opened by its name
// and the caller judged (EntryTakenOutLast::Is).
// Three acts are done by a path, none of them below the top by a name a
// listing did not give:
// - The top is opened by its path, once (OpenTreeTop), without following a
//   link at its name; its caller judges that handle (what it is, where it is
//   really reached), and the walk starts from it. The attributes read by that
//   name only tell a link apart: they can make the walk refuse, never go further.
// - When the current directory is the top or lies inside it, the top's parent
//   becomes current: that removes and changes nothing.
// - An entry in use is scheduled for deletion at the next restart
//   (MoveFileExW, MOVEFILE_DELAY_UNTIL_REBOOT): the system deletes that path
//   at the restart, long after the walk, whatever the path then leads to, and
//   nothing the walk checked by handle holds by then. The path is the top as
//   its caller opened it and the names the listings gave, behind the prefix
//   \\?\ so that the system takes it as it is. What bounds it is the question
//   (TreeRemovalRules::mayWaitForRestart): asked of each such entry, it
//   refuses unless set, and the run's (restart_rights.h) allows it only where
//   no one but the system, the administrators and TrustedInstaller may change
//   any folder from the Program Files folder down to the entry, so no one
//   else can swap one for a link before the restart.
// Two checks are skipped:
// - A subfolder's identity is not compared with its listing when either file
//   index is 0, which says the index is not known (ReFS has no 64-bit index;
//   FileIndexOf). What is entered is then still a plain folder, not a link,
//   standing at the listed name in the folder the walk holds: at worst
//   another folder put there since the listing, which is then part of the tree.
// - A file, or a link a listing showed, is not compared with its listing (a
//   query of each name would cost as much as its deletion). It is opened by
//   its name in the folder the walk holds, as itself (FILE_OPEN_REPARSE_POINT;
//   a file only as a file), so on Windows what goes is whatever entry stands
//   at that name in the tree then, never what a link leads to; a link goes
//   only through a handle that shows it as a link.
// Wine (8.0) falls short of this in three ways (docs/security.md, "Under
// Wine", tells what each changes): it opens what a link leads to even with
// FILE_OPEN_REPARSE_POINT, so a link is removed only where its listing or its
// name shows it and a handle does too (under Wine, never: it stays); it lists
// a link to a file as a plain file and deletes what it leads to, which only a
// query of each name would tell, as dear as the deletion, so the walk does not
// make it; and it deletes through a handle only while the path it was opened
// by still leads to it, so after a swap from the Linux side nothing more goes.

#include "cleanup/dir_tree.h"

#include <windows.h>
#include <winternl.h>

#include <vector>

#include "cleanup/last_entry.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/listing.h"
#include "platform/paths.h"

namespace {

constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What the walk asks of the system (under Wine, each request is a round trip to
// its server): a file is one open by its name relative to its folder's handle,
// deleted when it closes, and the close (where POSIX deletion is offered, the
// deletion asked of the open handle between them; under Wine, which refuses it
// without a request, only for the first file of the run); a folder is one
// open, the fetch of its descriptor (under Wine: the listing needs it, and the
// checks by handle read it without a request more), one listing call per
// thousand entries or so and the call that answers that no entry is left, its
// deletion and its close (and, only while names in it are pending deletion, a
// listing and perhaps its deletion again after each pause). Nothing
// the listing answered (attributes, index, name) is asked again.
// (ListingBuffer: about a thousand entries a call.)

// An open that a user's oplock would hold until its holder acknowledges the
// break (which may be never) completes at once instead, answering
// STATUS_OPLOCK_BREAK_IN_PROGRESS: the entry then counts as in use.
constexpr ULONG kCompleteIfOplocked = FILE_COMPLETE_IF_OPLOCKED;
// What the walk answers for what is not what it seems, in the system's vocabulary.
constexpr NTSTATUS kNotALink = static_cast<NTSTATUS>(0xC0000275);  // STATUS_NOT_A_REPARSE_POINT
const NTSTATUS kNotTheListed = nt_status::FromWindowsError(ERROR_CANT_ACCESS_FILE);
const NTSTATUS kNoEntryName = nt_status::FromWindowsError(ERROR_INVALID_NAME);

// The run's own budget for waiting on names pending deletion: one for every removal.
PendingDeletionWait& RunWait() {
    static PendingDeletionWait wait(SystemWaitClock());
    return wait;
}

WalkHook walkHook = nullptr;
PendingDeletionWait* testWait = nullptr;
OpenHook openHook = nullptr;

// One call of a folder's listing: the system's, or the test seam's.
ListingCall lister = SystemListingCall;

// A subfolder seen in a listing, to be entered once its folder's files are gone.
struct Subfolder {
    std::wstring name;
    LONGLONG index;
};

// A folder being emptied (or a link being removed): open until it is marked
// for deletion and closed.
struct Folder {
    UniqueFile handle;
    bool deletable = false;          // opened with delete access
    std::wstring name;               // as its parent's listing gave it ("" for the top)
    std::vector<Subfolder> subfolders;
    FolderOutcome outcome;           // what stays below it, and what the bookkeeping needs of it
    bool emptying = false;           // something of it went
    std::wstring belowTop;           // its path below the top, with a trailing backslash ("" for the top),
                                     // kept only while entries are taken out last
};

// Opens name below parent (the top itself, through its own handle, when name
// is empty) to be removed, without following a link at that name, pinned:
// with delete access when no other handle refuses to share deletion (then it
// is still emptied, and stays), and kept, on Windows, from being renamed,
// moved or replaced while the walk holds it. options: FILE_DIRECTORY_FILE for
// a folder, or 0.
NTSTATUS OpenToRemove(HANDLE parent, const std::wstring& name, ULONG options, Folder& folder) {
    options |= FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | kCompleteIfOplocked;
    NTSTATUS result = OpenRelative(parent, name, kFolderAccess | DELETE, kShareAllButDelete, options, folder.handle);
    folder.deletable = NT_SUCCESS(result);
    if (result == kSharingViolation)
        result = OpenRelative(parent, name, kFolderAccess, kShareAllButDelete, options, folder.handle);
    return result;
}

// Deletes what folder holds open, through that handle, once it closes: the
// system's answer (a success, or why it stays).
NTSTATUS DeleteOpened(Folder& folder, DWORD volume) {
    return folder.deletable ? DeleteWhenClosedStatus(folder.handle.get(), volume) : kSharingViolation;
}

}  // namespace

// The last act a walk kept, with what it needs: the entries and the folders
// that hold them, open; the rules; where the tree is.
struct KeptLastAct::State {
    LastEntries<UniqueFile, Folder> last;
    TreeRemovalRules rules;
    std::wstring top;                // the top's full path with a trailing backslash
    DWORD volume = 0;                // the serial of its volume
};

KeptLastAct::KeptLastAct() = default;
KeptLastAct::KeptLastAct(std::unique_ptr<State> state) : state_(std::move(state)) {}
KeptLastAct::KeptLastAct(KeptLastAct&&) noexcept = default;
KeptLastAct& KeptLastAct::operator=(KeptLastAct&&) noexcept = default;
KeptLastAct::~KeptLastAct() = default;
std::unique_ptr<KeptLastAct::State> KeptLastAct::Take() { return std::move(state_); }

namespace {

class TreeWalk {
public:
    TreeWalk(const TreeRemovalRules& rules, TreeRemovalReport& report, std::wstring top)
        : rules_(rules),
          report_(report),
          top_(std::move(top)),
          tally_(report, rules.mayWaitForRestart, ScheduleAtRestart, top_.size()) {}

    // Empties the opened top folder and everything below it, then removes it;
    // what stays of it is noted in stays.
    void Run(Folder top, Leftovers& stays) {
        stack_.push_back(std::move(top));
        Notify(WalkStage::Checked, 0, L"");
        List(0);
        while (!stack_.empty()) {
            const std::size_t depth = stack_.size() - 1;
            if (stack_[depth].subfolders.empty()) {
                Folder done = std::move(stack_[depth]);
                stack_.pop_back();
                RemoveEmptied(done, stack_.empty() ? stays : stack_.back().outcome.below);
                if (!stack_.empty()) MarkEmptying(depth - 1);
                continue;
            }
            const Subfolder sub = std::move(stack_[depth].subfolders.back());
            stack_[depth].subfolders.pop_back();
            Enter(depth, sub);
        }
        if (!last_.Found()) return;
        // Nothing else stays yet: the last act waits for the caller, with what it needs open.
        if (tally_.KeepsLastAct()) return Keep();
        DoLastAct(LastAct::Stays, stays);
    }

    // The last act a walk kept (Keep), now.
    void Finish(LastEntries<UniqueFile, Folder> last, LastAct act) {
        last_ = std::move(last);
        Leftovers stays;
        DoLastAct(act, stays);
    }

    // Notes an entry that could not be removed (TreeTally::Stays): name in the
    // folder the walk holds at depth (that folder itself when name is empty).
    void NoteUnremoved(std::size_t depth, const std::wstring& name, NTSTATUS status, Refusal refusal,
                       Leftovers& stays) {
        tally_.Stays([&] { return WithoutTrailingBackslash(PathOf(depth) + name); }, status, refusal, stays);
    }

    // The volume the tree lies on (every entry the walk reaches lies on it: it
    // enters no link, no mount point).
    void SetVolume(DWORD volume) { volume_ = volume; }

    void Notify(WalkStage stage, std::size_t depth, const std::wstring& name) const {
        if (walkHook) walkHook(stage, PathOf(depth) + (name.empty() ? name : name + L"\\"));
    }

private:
    // Deletion at the next restart, asked by path (see the argument at the top).
    static bool ScheduleAtRestart(const std::wstring& full) {
        return MoveFileExW(WithLongPathPrefix(full).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    }

    // The full path (with a trailing backslash) of the folder the walk holds at
    // depth, made only when a deletion at restart or the seam needs it: the
    // paths of a deep chain kept all at once would outgrow any memory.
    std::wstring PathOf(std::size_t depth) const {
        std::wstring path = top_;
        for (std::size_t i = 1; i <= depth && i < stack_.size(); ++i) path += stack_[i].name + L"\\";
        return path;
    }

    // Something of the folder at depth went: it is being emptied.
    void MarkEmptying(std::size_t depth) {
        if (stack_[depth].emptying) return;
        stack_[depth].emptying = true;
        Notify(WalkStage::Emptying, depth, L"");
    }

    // Reads the listing of the folder at depth through its handle: files and
    // links go at once, subfolders are kept to be entered after. Only a folder
    // whose every entry was seen (listedAll: the call answering that no entry
    // is left was made) may follow them to a restart.
    void List(std::size_t depth) {
        // A folder that keeps growing: what it still holds stays, not listed to the end.
        const ListingEnd end =
            ListFolder(stack_[depth].handle.get(), lister, buffer_, rules_.maxListed, [&](const ListedEntry& entry) {
                RemoveListed(depth, entry);
                return true;
            });
        if (end == ListingEnd::All) stack_[depth].outcome.listedAll = true;
    }

    // One entry of the listing of the folder at depth: a file or a link goes
    // now (or is noted), a subfolder is kept to be entered.
    void RemoveListed(std::size_t depth, const ListedEntry& entry) {
        Folder& folder = stack_[depth];
        std::wstring name(entry.name, entry.length);
        if (!IsEntryName(entry.name, entry.length)) {
            NoteUnremoved(depth, name, kNoEntryName, Refusal::Final, folder.outcome.below);
            return;
        }
        const DWORD attributes = entry.attributes;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            folder.subfolders.push_back({std::move(name), entry.index});
            return;
        }
        NTSTATUS status;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction, symbolic link or mount point: removed itself, never
            // entered, or a link would reach files anywhere (or loop).
            status = UnlessOplocked([&] { return RemoveLink(depth, name); });
        } else {
            const Hold hold = HoldIfTakenOutLast(depth, name);
            if (hold.held) {
                // Not deleted: it goes last, or stays.
                folder.outcome.holdsLast = true;
                return;
            }
            // A name an entry taken out last stands at that cannot be checked is never deleted.
            status = hold.named ? hold.status : UnlessOplocked([&] { return RemoveFile(depth, name); });
        }
        switch (MeaningOf(status, (attributes & FILE_ATTRIBUTE_READONLY) != 0)) {
            case Meaning::Went:
            case Meaning::Gone:
            // A name pending deletion: its folder waits for it, as for a name the walk deleted.
            case Meaning::OnItsWayOut: break;
            case Meaning::InUse: NoteUnremoved(depth, name, status, Refusal::InUse, folder.outcome.below); break;
            case Meaning::NotEmpty:
            case Meaning::Final: NoteUnremoved(depth, name, status, Refusal::Final, folder.outcome.below); break;
        }
        MarkEmptying(depth);
    }

    // act() (an open and a deletion) again while it answers that a user's
    // oplock is being broken, within the run's one budget for waits: what it
    // answered last.
    template <typename Act>
    NTSTATUS UnlessOplocked(const Act& act) {
        NTSTATUS status = act();
        if (status == nt_status::kOplockBreakInProgress)
            Wait().Retry([&] { return (status = act()) != nt_status::kOplockBreakInProgress; });
        return status;
    }

    // Opens name in the folder at depth, unless the test seam answers for the
    // system; a handle whose open answered an oplock break is closed unused
    // (one opened to be deleted when it closes then leaves its name pending
    // deletion, which the next try finds on its way out).
    NTSTATUS Open(std::size_t depth, const std::wstring& name, ACCESS_MASK access, ULONG options, UniqueFile& file) {
        if (const NTSTATUS answered = Answered(depth, name)) return answered;
        const NTSTATUS status = OpenRelative(stack_[depth].handle.get(), name, access, kShareAll,
                                             options | kCompleteIfOplocked, file);
        if (status == nt_status::kOplockBreakInProgress) file.reset();
        return status;
    }

    // What the test seam answers for the system for name in the folder at depth (0: nothing).
    NTSTATUS Answered(std::size_t depth, const std::wstring& name) const {
        return openHook ? openHook(PathOf(depth) + name) : 0;
    }

    // Deletes a file through a handle opened by its name in the folder (nothing
    // is checked by it: on Windows it is the file, or the link, itself); the
    // status of the open or of the deletion (in use, read-only, no right: the
    // same either way). Where POSIX deletion is offered, asked of the handle,
    // so that the name goes at once even while another program holds the file;
    // where the system refused it for the tree's volume (under Wine, at the
    // first file), the handle is opened deleted when it closes: two requests,
    // the open and the close, as for any deletion. No query: the listing's
    // read-only attribute is read only when the deletion failed.
    NTSTATUS RemoveFile(std::size_t depth, const std::wstring& name) {
        constexpr ULONG kOptions = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
        UniqueFile file;
        if (PosixDeletionRefused(volume_)) return Open(depth, name, DELETE, kOptions | FILE_DELETE_ON_CLOSE, file);
        const NTSTATUS opened = Open(depth, name, DELETE, kOptions, file);
        return file ? DeleteWhenClosedStatus(file.get(), volume_) : opened;
    }

    // Removes a link through a handle that shows it as one, that is the link
    // itself: Wine opens what the link leads to, and that is never removed.
    NTSTATUS RemoveLink(std::size_t depth, const std::wstring& name) {
        UniqueFile link;
        const NTSTATUS opened = Open(depth, name, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN_REPARSE_POINT, link);
        if (!link) return opened;
        // Buys "a link goes only through a handle that shows it as a link" (links only).
        return ShowsLink(AttributesOf(link.get())) ? DeleteWhenClosedStatus(link.get(), volume_) : kNotALink;
    }

    // Opens a subfolder of the folder at depth and checks it by its handle:
    // entered only when it is the plain folder the listing showed.
    void Enter(std::size_t depth, const Subfolder& sub) {
        Notify(WalkStage::Listed, depth, sub.name);
        Folder folder;
        folder.name = sub.name;
        if (rules_.takenOutLast) folder.belowTop = stack_[depth].belowTop + sub.name + L"\\";
        Leftovers& stays = stack_[depth].outcome.below;
        NTSTATUS opened = Answered(depth, sub.name);
        if (!opened) opened = OpenToRemove(stack_[depth].handle.get(), sub.name, FILE_DIRECTORY_FILE, folder);
        // A folder under a user's oplock is not listed: what it holds is not known, and it stays.
        if (!NT_SUCCESS(opened) || opened == nt_status::kOplockBreakInProgress) {
            folder.handle.reset();
            if (MeaningOf(opened) != Meaning::OnItsWayOut) NoteUnremoved(depth, sub.name, opened, Refusal::Final, stays);
            return;
        }
        // Buys "a folder swapped for a link since it was listed is never entered"
        // (under Wine, it fetches the descriptor the listing then uses: no request more).
        const DWORD attributes = AttributesOf(folder.handle.get());
        if (ShowsLink(attributes)) {
            // Swapped for a link since it was listed: removed as the link it now is.
            const NTSTATUS deleted = DeleteOpened(folder, volume_);
            if (!NT_SUCCESS(deleted)) NoteUnremoved(depth, sub.name, deleted, Refusal::Final, stays);
            MarkEmptying(depth);
            return;
        }
        // Buys "only the very folder the listing showed is entered" (no request under Wine).
        const LONGLONG index = FileIndexOf(folder.handle.get());
        if (!ShowsFolder(attributes) || (sub.index != 0 && index != 0 && index != sub.index)) {
            // Not the folder that was listed: left alone, nothing in it touched.
            NoteUnremoved(depth, sub.name, kNotTheListed, Refusal::Final, stays);
            return;
        }
        Notify(WalkStage::Checked, depth, sub.name);
        stack_.push_back(std::move(folder));
        List(depth + 1);
    }

    // Whether name, a file of the folder at depth, is an entry its caller
    // takes out last (by its name, then by what the file opened there is); if
    // so, it is kept open until the end of the walk. No request unless the
    // name is one. A name an entry stands at whose file cannot be opened (or
    // answers an oplock break) is not deleted: status says why.
    struct Hold {
        bool named = false;
        bool held = false;
        NTSTATUS status = 0;
    };
    Hold HoldIfTakenOutLast(std::size_t depth, const std::wstring& name) {
        const Folder& folder = stack_[depth];
        if (!rules_.takenOutLast || !rules_.takenOutLast->Names(folder.belowTop, name)) return {};
        UniqueFile file;
        const NTSTATUS opened =
            Open(depth, name, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                 FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, file);
        if (!file) return {true, false, opened};
        if (!rules_.takenOutLast->Is(file.get(), folder.belowTop, name)) return {};
        last_.Hold(std::move(file), folder.belowTop, name);
        return {true, true, opened};
    }

    // Removes a folder whose walk is over (popped from the walk, whose last
    // folder is now its parent), through its own handle, or notes why it stays.
    // One that holds the entry taken out last waits, open, for the end of the walk.
    void RemoveEmptied(Folder& folder, Leftovers& above) {
        if (folder.outcome.holdsLast) {
            std::wstring belowTop = folder.belowTop;
            return last_.HoldFolder(std::move(folder), std::move(belowTop), stack_.size(),
                                    stack_.empty() ? nullptr : &stack_.back().outcome);
        }
        const std::size_t parent = stack_.empty() ? 0 : stack_.size() - 1;
        RemoveFolder(folder, [&] { return WithoutTrailingBackslash(PathOf(parent) + folder.name); }, above);
    }

    // Removes a folder through its own handle; one kept only by names pending
    // deletion waits for them (their holders may let go soon).
    void RemoveFolder(Folder& folder, const TreeTally::Path& path, Leftovers& above) {
        NTSTATUS status = DeleteOpened(folder, volume_);
        const bool pending = TreeTally::KeptByPendingNames(folder.outcome, status);
        if (pending && Wait().Retry([&] { return IsEmptyNow(folder) && NT_SUCCESS(DeleteOpened(folder, volume_)); }))
            status = 0;
        folder.handle.reset();
        // Only the top has no name: whether it went is what the walk saw, through its handle.
        if (folder.name.empty()) report_.top = NT_SUCCESS(status) ? TreeRemovalReport::Top::Removed
                                                                   : TreeRemovalReport::Top::Stays;
        tally_.FolderDone(path, folder.outcome, status,
                          pending ? TreeTally::Kept::ByPendingNames : TreeTally::Kept::ByAnything, above);
    }

    PendingDeletionWait& Wait() const { return testWait ? *testWait : RunWait(); }

    // Whether the folder's listing, read again from its start through its
    // handle, holds nothing but "." and "..": only then is its deletion asked
    // again (Wine 8 answers a second deletion of one folder handle as if the
    // folder were empty, and then keeps it).
    bool IsEmptyNow(Folder& folder) {
        return ListFolder(folder.handle.get(), lister, buffer_, rules_.maxListed,
                          [](const ListedEntry&) { return false; }) == ListingEnd::All;
    }

    // The walk's last act (LastEntries::Act): the entries taken out last leave
    // the tree (so that the folders holding them can go now, not at the next
    // restart), and those folders are removed, each after those it holds.
    void DoLastAct(LastAct act, Leftovers& stays) {
        last_.Act(
            act, tally_, top_, stays,
            [&](UniqueFile& file, const std::wstring& belowTop, const std::wstring& name) {
                return rules_.takenOutLast->TakeOut(file.get(), belowTop, name);
            },
            [&](Folder& folder, const std::wstring& belowTop, Leftovers& above) {
                RemoveFolder(folder, [&] { return WithoutTrailingBackslash(top_ + belowTop); }, above);
            });
    }

    // Hands the last act over to the report, with the entries and their folders open.
    void Keep() {
        report_.lastAct = KeptLastAct(
            std::make_unique<KeptLastAct::State>(KeptLastAct::State{std::move(last_), rules_, top_, volume_}));
        last_ = {};
    }

    const TreeRemovalRules& rules_;
    TreeRemovalReport& report_;
    std::wstring top_;               // the top's full path with a trailing backslash
    TreeTally tally_;                // what stays, and what becomes of the entry taken out last
    ListingBuffer buffer_;           // one listing at a time
    std::vector<Folder> stack_;      // the folders being emptied, top first: the walk's way down lives on the heap
    DWORD volume_ = 0;               // the serial of the tree's volume (0: not known)
    LastEntries<UniqueFile, Folder> last_;  // the entries taken out last, once found, and their folders
};

// Removes the tree whose top was opened: a folder is emptied and removed, a
// link at the top is removed itself, never followed.
void RemoveTree(TreeTop top, const TreeRemovalRules& rules, TreeRemovalReport& report) {
    if (top.path.empty()) return;
    // A folder that is the current directory, or holds it, cannot be removed
    // on Windows: the parent becomes current instead.
    const std::string target = WithTrailingBackslash(top.path);
    if (IsSameOrInside(WithTrailingBackslash(CurrentDir()), target)) ChangeToDir(ParentOf(target));

    // Only for the walk's own paths (the test seam, and deletion at restart,
    // which takes a path); nothing is opened by it.
    TreeWalk walk(rules, report, WidePath(target));
    Leftovers stays;
    walk.Notify(WalkStage::Listed, 0, L"");
    report.topIsLink = top.link;
    const DWORD pinned = top.handle ? AttributesOf(top.handle.get()) : INVALID_FILE_ATTRIBUTES;
    FileIdentity identity;
    if (top.handle && IdentityOf(top.handle.get(), identity)) walk.SetVolume(identity.volume);
    NTSTATUS refused = 0;
    if (top.link && !ShowsLink(pinned)) {
        // Under Wine the handle is what the link leads to, and only the name
        // shows the link: nothing is removed through it.
        refused = kNotALink;
    } else if (!top.handle) {
        refused = nt_status::FromWindowsError(top.error);
        // What the walk saw: nothing at the top's name.
        if (MeaningOf(refused) == Meaning::Gone) report.top = TreeRemovalReport::Top::Absent;
    } else if (!top.link && !ShowsFolder(pinned)) {
        refused = kNotTheListed;
    }
    Folder folder;
    if (!refused) {
        // Opened again through its own handle, never by its path, now to be removed.
        const NTSTATUS opened = OpenToRemove(top.handle.get(), L"", top.link ? 0 : FILE_DIRECTORY_FILE, folder);
        top.handle.reset();
        if (!NT_SUCCESS(opened) || opened == nt_status::kOplockBreakInProgress) refused = opened;
    }
    // The top of a removal is never followed either: a link goes, nothing behind it.
    if (!refused && top.link) {
        refused = DeleteOpened(folder, identity.volume);
        if (NT_SUCCESS(refused)) report.top = TreeRemovalReport::Top::Removed;
    }
    if (!NT_SUCCESS(refused) || refused == nt_status::kOplockBreakInProgress)
        return walk.NoteUnremoved(0, L"", refused, Refusal::Final, stays);
    if (!top.link) walk.Run(std::move(folder), stays);
}

}  // namespace

TreeTop OpenTreeTop(const std::string& dir) {
    TreeTop top;
    if (dir.empty()) return top;
    const std::string full = FullPath(dir);
    top.path = WithoutTrailingBackslash(full.empty() ? dir : full);
    top.handle.reset(CreateFileA(top.path.c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    top.error = top.handle ? 0 : GetLastError();
    // Under Wine the handle is what a link leads to: only the name shows the link.
    top.link = ShowsLink(GetFileAttributesA(top.path.c_str())) ||
               (top.handle && ShowsLink(AttributesOf(top.handle.get())));
    return top;
}

// What the walk tells its caller once its handles are closed: the Windows
// error of the first that stays, and the seam's last stage.
void Done(TreeRemovalReport& report, const std::wstring& top) {
    report.firstError = report.firstStatus == 0 ? 0 : RtlNtStatusToDosError(report.firstStatus);
    if (walkHook) walkHook(WalkStage::Done, top);
}

TreeRemovalReport RemoveDirTree(TreeTop top, const TreeRemovalRules& rules) {
    TreeRemovalReport report;
    const std::wstring path = top.path.empty() ? L"" : WidePath(WithTrailingBackslash(top.path));
    RemoveTree(std::move(top), rules, report);
    Done(report, path);
    return report;
}

void FinishTreeRemoval(TreeRemovalReport& report, LastAct act) {
    if (report.lastEntry != TreeRemovalReport::LastEntry::Kept || !report.lastAct) return;
    const std::unique_ptr<KeptLastAct::State> kept = report.lastAct.Take();
    {
        TreeWalk walk(kept->rules, report, kept->top);
        walk.SetVolume(kept->volume);
        walk.Finish(std::move(kept->last), act);
    }
    Done(report, kept->top);
}

void SetTreeWalkHook(WalkHook hook) { walkHook = hook; }
void SetTreeOpenHook(OpenHook hook) { openHook = hook; }
void SetTreeWait(PendingDeletionWait* wait) { testWait = wait; }
void SetTreeListingCall(ListingCall call) { lister = call ? call : SystemListingCall; }
