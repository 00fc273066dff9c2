// The bookkeeping of a tree removal (tree_outcome.h).
#include "cleanup/tree_outcome.h"

#include <utility>

TreeTally::TreeTally(TreeOutcome& outcome, const RestartQuestion& mayWaitForRestart, Schedule schedule,
                     std::size_t topLength)
    : outcome_(outcome), mayWaitForRestart_(mayWaitForRestart), schedule_(std::move(schedule)), topLength_(topLength) {}

Meaning MeaningOf(long status, bool readOnly) {
    using namespace nt_status;
    if (status == kOplockBreakInProgress) return Meaning::InUse;
    if (status >= 0) return Meaning::Went;
    switch (status) {
        case kNoSuchFile:
        case kObjectNameNotFound:
        case kObjectPathNotFound:
        case FromWindowsError(2):  // ERROR_FILE_NOT_FOUND, as a Windows call answers it
        case FromWindowsError(3):  // ERROR_PATH_NOT_FOUND
            return Meaning::Gone;
        case kDeletePending: return Meaning::OnItsWayOut;
        case kCannotDelete: return readOnly ? Meaning::Final : Meaning::InUse;
        case kSharingViolation:
        case kFileLockConflict:
        case kLockNotGranted: return Meaning::InUse;
        case kDirectoryNotEmpty: return Meaning::NotEmpty;
        default: return Meaning::Final;
    }
}

void TreeTally::Stays(const Path& path, long status, Refusal refusal, Leftovers& holder) {
    if (MeaningOf(status) == Meaning::Gone) return;
    if (refusal == Refusal::InUse && mayWaitForRestart_) {
        const std::wstring full = path();
        const std::wstring belowTop = full.size() > topLength_ ? full.substr(topLength_) : std::wstring();
        if (mayWaitForRestart_(belowTop) && schedule_(full)) {
            ++outcome_.scheduled;
            holder.scheduled = true;
            return;
        }
    }
    holder.left = true;
    ++outcome_.left;
    if (outcome_.firstStatus == 0) outcome_.firstStatus = status;
    if (outcome_.leftPaths.size() < TreeOutcome::kNamedLeft) outcome_.leftPaths.push_back(path());
}

bool TreeTally::KeptByPendingNames(const FolderOutcome& folder, long status) {
    return MeaningOf(status) == Meaning::NotEmpty && folder.listedAll && !folder.below.left && !folder.below.scheduled;
}

void TreeTally::FolderDone(const Path& path, FolderOutcome& folder, long status, Kept kept, Leftovers& above) {
    const bool pending = kept == Kept::ByPendingNames;
    if (MeaningOf(status) != Meaning::Went) {
        // A folder in use: opened elsewhere without sharing its deletion (an
        // access denial is no right to delete it, now or at the restart).
        const bool inUse = MeaningOf(status) == Meaning::InUse;
        // Only a folder whose contents were seen and all went or were scheduled
        // (or are pending deletion, which a restart ends) may follow them: it
        // counts as in use.
        const bool mayWait = folder.listedAll && !folder.below.left && (folder.below.scheduled || inUse || pending);
        Stays(path, status, mayWait ? Refusal::InUse : Refusal::Final, folder.below);
    }
    above.Add(folder.below);
}

bool TreeTally::KeepsLastAct() {
    if (outcome_.left != 0) return false;
    outcome_.lastEntry = TreeOutcome::LastEntry::Kept;
    return true;
}

TreeTally::LastTry TreeTally::TakeOutLast(LastAct act, const std::function<unsigned long()>& takeOutNow) {
    using LastEntry = TreeOutcome::LastEntry;
    // Only as the last thing of the tree (and of what its caller removes):
    // where anything else stays, its folder stays anyway, and the entries with it.
    if (act != LastAct::TakeOut || outcome_.left != 0) {
        outcome_.lastEntry = LastEntry::StaysWithTheRest;
        return {};
    }
    if (const unsigned long error = takeOutNow()) {
        outcome_.lastEntry = LastEntry::NotTakenOut;
        if (outcome_.takeOutError == 0) outcome_.takeOutError = error;
        return {false, error};
    }
    if (outcome_.lastEntry != LastEntry::NotTakenOut) outcome_.lastEntry = LastEntry::TakenOut;
    return {true, 0};
}

void TreeTally::LastStays(const LastTry& tried, const Path& path, Leftovers& holder) {
    if (!tried.takenOut) Stays(path, nt_status::FromWindowsError(tried.error), Refusal::Final, holder);
}
