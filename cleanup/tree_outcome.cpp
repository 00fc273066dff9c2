// The bookkeeping of a tree removal (tree_outcome.h).
#include "cleanup/tree_outcome.h"

#include <utility>

TreeTally::TreeTally(TreeOutcome& outcome, const RestartQuestion& mayWaitForRestart, Schedule schedule,
                     std::size_t topLength)
    : outcome_(outcome), mayWaitForRestart_(mayWaitForRestart), schedule_(std::move(schedule)), topLength_(topLength) {}

void TreeTally::Stays(const Path& path, unsigned long error, Refusal refusal, Leftovers& holder) {
    if (error == tree_error::kFileNotFound || error == tree_error::kPathNotFound) return;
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
    if (outcome_.firstError == 0) outcome_.firstError = error;
    if (outcome_.leftPaths.size() < TreeOutcome::kNamedLeft) outcome_.leftPaths.push_back(path());
}

bool TreeTally::KeptByPendingNames(const FolderOutcome& folder, unsigned long error) {
    return error == tree_error::kDirNotEmpty && folder.listedAll && !folder.below.left && !folder.below.scheduled;
}

void TreeTally::FolderDone(const Path& path, FolderOutcome& folder, unsigned long error, bool pending,
                           Leftovers& above) {
    if (error) {
        // A folder in use: opened elsewhere without sharing its deletion (an
        // access denial is no right to delete it, now or at the restart).
        const bool inUse = error == tree_error::kSharingViolation || error == tree_error::kLockViolation;
        // Only a folder whose contents were seen and all went or were scheduled
        // (or are pending deletion, which a restart ends) may follow them: it
        // counts as in use.
        const bool mayWait = folder.listedAll && !folder.below.left && (folder.below.scheduled || inUse || pending);
        Stays(path, error, mayWait ? Refusal::InUse : Refusal::Final, folder.below);
    }
    above.Add(folder.below);
}

bool TreeTally::KeepsLastAct(bool lastActLater) {
    if (!lastActLater || outcome_.left != 0) return false;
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
    if (!tried.takenOut) Stays(path, tried.error, Refusal::Final, holder);
}
