// The tree walk's bookkeeping, told by a fake walk what the real one would
// tell it: what stays, what waits for the next restart, which folders follow
// what stayed in them, and what becomes of the entry taken out last.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/last_entry.h"
#include "cleanup/tree_outcome.h"
#include "tests/support/test_names.h"

namespace {

// What the system answers, as the walk tells it (NTSTATUS values).
using nt_status::kAccessDenied;
using nt_status::kSharingViolation;
constexpr long kDirNotEmpty = nt_status::kDirectoryNotEmpty;
constexpr long kLockViolation = nt_status::kFileLockConflict;
constexpr long kFileNotFound = nt_status::kObjectNameNotFound;
constexpr long kPathNotFound = nt_status::kObjectPathNotFound;
// What taking an entry out answers: a Windows error.
constexpr unsigned long kWindowsAccessDenied = 5;
constexpr unsigned long kWindowsSharingViolation = 32;
using LastEntry = TreeOutcome::LastEntry;

// What the walk tells, in the order it happens, of the folder it is in (the
// top, until a step enters a subfolder).
enum class Kind { Enter, ListedAll, Stays, InUse, Last, Done };
struct Step {
    Kind kind;
    std::wstring name;
    long status = 0;
};
Step Enter(const std::wstring& name) { return {Kind::Enter, name}; }
Step ListedAll() { return {Kind::ListedAll, L""}; }  // its listing was read to the end
Step Stays(const std::wstring& name, long status) { return {Kind::Stays, name, status}; }
Step InUse(const std::wstring& name, long status = kSharingViolation) { return {Kind::InUse, name, status}; }
// An entry taken out last, found by its name and held, never deleted by the walk.
Step Last(const std::wstring& name) { return {Kind::Last, name}; }
// The folder's walk is over and its deletion answered status; the walk goes up.
Step Done(long status = 0) { return {Kind::Done, L"", status}; }

// How the walk's caller (and the system) answer.
struct Caller {
    bool asks = true;                          // the question is set
    std::vector<std::wstring> refuses;         // below the top: what the question refuses
    std::vector<std::wstring> cannotSchedule;  // full paths whose scheduling fails
    bool pendingGo = false;                    // names pending deletion go while their folder waits
    bool takeOut = true;                       // the caller's last act takes the entries out
    unsigned long takeOutError = 0;
    std::vector<std::wstring> failing;         // full paths of the entries whose taking out fails (none: all)
};
Caller Allows() { return {}; }
Caller Unasked() {
    Caller c;
    c.asks = false;
    return c;
}
Caller Refusing(const std::wstring& belowTop) {
    Caller c;
    c.refuses = {belowTop};
    return c;
}
Caller FailingToSchedule(const std::wstring& full) {
    Caller c;
    c.cannotSchedule = {full};
    return c;
}
Caller LettingGo() {
    Caller c;
    c.pendingGo = true;
    return c;
}
Caller TakeOutFails(unsigned long error, std::vector<std::wstring> failing = {}) {
    Caller c;
    c.takeOutError = error;
    c.failing = std::move(failing);
    return c;
}
// The caller keeps them where they are (something else of what it removes stays).
Caller KeepsThem() {
    Caller c;
    c.takeOut = false;
    return c;
}

using Paths = std::vector<std::wstring>;
struct Want {
    Paths asked;                // below the top, in the order asked
    Paths scheduled;            // full paths, in order
    Paths left;                 // the named leftovers, in order
    long firstStatus;
    Paths waited = {};          // folders that waited for names pending deletion
    LastEntry lastEntry = LastEntry::NotInTree;
    bool kept = false;          // the last act waited for its caller (nothing else of the tree stayed)
    int unnamedLeft = 0;        // left beyond the named
};

struct TallyCase {
    const char* label;
    std::vector<Step> steps;
    Caller caller;
    Want want;
};
void PrintTo(const TallyCase& c, std::ostream* os) { *os << c.label; }

bool Has(const Paths& paths, const std::wstring& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

const std::wstring kTop = L"T";

// Walks as the real walk does: no files, no processes, no waits. Each folder is
// known by its full path; the top by kTop.
class FakeWalk {
public:
    explicit FakeWalk(const Caller& caller) : caller_(caller) {
        if (caller.asks)
            question_ = [this](const std::wstring& belowTop) {
                asked.push_back(belowTop);
                return !Has(caller_.refuses, belowTop);
            };
        const auto schedule = [this](const std::wstring& full) {
            if (Has(caller_.cannotSchedule, full)) return false;
            scheduled.push_back(full);
            return true;
        };
        tally_.emplace(outcome, question_, schedule, kTop.size() + 1);
        stack_.push_back({kTop});
    }

    void Tell(const Step& step) {
        ASSERT_FALSE(stack_.empty()) << "a step after the top was done";
        Folder& folder = stack_.back();
        const std::wstring path = folder.path + L"\\" + step.name;
        switch (step.kind) {
            case Kind::Enter: stack_.push_back({path}); break;
            case Kind::ListedAll: folder.outcome.listedAll = true; break;
            case Kind::Stays:
            case Kind::InUse:
                tally_->Stays(Of(path), step.status, step.kind == Kind::InUse ? Refusal::InUse : Refusal::Final,
                              folder.outcome.below);
                break;
            case Kind::Last:
                folder.outcome.holdsLast = true;
                last_.Hold({}, BelowTop(folder.path), step.name);
                ++found_;
                break;
            case Kind::Done: {
                Folder done = std::move(stack_.back());
                stack_.pop_back();
                Leftovers& above = stack_.empty() ? stays_ : stack_.back().outcome.below;
                done.status = step.status;
                if (done.outcome.holdsLast) {
                    std::wstring belowTop = BelowTop(done.path);
                    last_.HoldFolder(std::move(done), std::move(belowTop), stack_.size(),
                                     stack_.empty() ? nullptr : &stack_.back().outcome);
                } else {
                    Remove(done, Of(done.path), above);
                }
                break;
            }
        }
    }

    // The end of the walk, and its caller's last act when it waits for one.
    void End() {
        ASSERT_TRUE(stack_.empty()) << "a case's steps end with the top done";
        if (!last_.Found()) return;
        kept = tally_->KeepsLastAct();
        if (kept) {
            EXPECT_EQ(outcome.lastEntry, LastEntry::Kept);
        }
        last_.Act(
            kept && caller_.takeOut ? LastAct::TakeOut : LastAct::Stays, *tally_, kTop + L"\\", stays_,
            [&](Nothing&, const std::wstring& belowTop, const std::wstring& name) {
                ++takeOuts;
                const std::wstring path = kTop + L"\\" + belowTop + name;
                const bool fails = caller_.failing.empty() || Has(caller_.failing, path);
                return fails ? caller_.takeOutError : 0;
            },
            [&](Folder& held, const std::wstring&, Leftovers& above) {
                // A folder that still holds an entry, or a folder that stays, is not empty.
                if (held.outcome.below.left) held.status = kDirNotEmpty;
                Remove(held, Of(held.path), above);
            });
    }

    TreeOutcome outcome;
    Paths asked, scheduled, waited;
    int takeOuts = 0;
    bool kept = false;
    std::size_t Found() const { return found_; }

private:
    struct Folder {
        std::wstring path;
        FolderOutcome outcome = {};
        long status = 0;  // what its deletion answers (a held folder's: once the entries in it went)
    };
    struct Nothing {};  // what the fake holds of an entry: no handle

    static std::wstring BelowTop(const std::wstring& path) {
        return path.size() > kTop.size() ? path.substr(kTop.size() + 1) + L"\\" : std::wstring();
    }

    static TreeTally::Path Of(const std::wstring& path) {
        return [path] { return path; };
    }

    void Remove(Folder& folder, const TreeTally::Path& path, Leftovers& above) {
        long status = folder.status;
        const bool pending = TreeTally::KeptByPendingNames(folder.outcome, status);
        if (pending) {
            waited.push_back(folder.path);
            if (caller_.pendingGo) status = 0;
        }
        tally_->FolderDone(path, folder.outcome, status,
                           pending ? TreeTally::Kept::ByPendingNames : TreeTally::Kept::ByAnything, above);
    }

    const Caller& caller_;
    RestartQuestion question_;
    std::optional<TreeTally> tally_;
    std::vector<Folder> stack_;
    LastEntries<Nothing, Folder> last_;
    std::size_t found_ = 0;
    Leftovers stays_;
};

class TreeBookkeeping : public ::testing::TestWithParam<TallyCase> {};

TEST_P(TreeBookkeeping, CountsWhatStaysAndAsksOnlyForWhatMayWaitForTheRestart) {
    const TallyCase& c = GetParam();
    FakeWalk walk(c.caller);
    for (const Step& step : c.steps) walk.Tell(step);
    walk.End();
    const TreeOutcome& outcome = walk.outcome;
    EXPECT_EQ(walk.asked, c.want.asked);
    EXPECT_EQ(walk.scheduled, c.want.scheduled);
    EXPECT_EQ(outcome.scheduled, static_cast<int>(walk.scheduled.size()));
    EXPECT_EQ(outcome.leftPaths, c.want.left);
    EXPECT_EQ(outcome.left, static_cast<int>(c.want.left.size()) + c.want.unnamedLeft);
    EXPECT_EQ(outcome.firstStatus, c.want.firstStatus);
    EXPECT_EQ(walk.waited, c.want.waited);
    EXPECT_EQ(outcome.lastEntry, c.want.lastEntry);
    EXPECT_EQ(walk.kept, c.want.kept);
    const bool tried = c.want.lastEntry == LastEntry::TakenOut || c.want.lastEntry == LastEntry::NotTakenOut;
    EXPECT_EQ(walk.takeOuts, tried ? static_cast<int>(walk.Found()) : 0);
    EXPECT_EQ(outcome.takeOutError, c.want.lastEntry == LastEntry::NotTakenOut ? c.caller.takeOutError : 0);
}

// A folder sub with one file in it, and the top around it.
std::vector<Step> InSub(const Step& file, unsigned long subError, unsigned long topError) {
    return {ListedAll(), Enter(L"sub"), ListedAll(), file, Done(subError), Done(topError)};
}

std::vector<Step> TwelveReadOnlyFiles() {
    std::vector<Step> steps{ListedAll()};
    for (int i = 0; i < 12; ++i) steps.push_back(Stays(L"f" + std::to_wstring(i), kAccessDenied));
    steps.push_back(Done(kDirNotEmpty));
    return steps;
}
Paths TenOfThem() {
    Paths paths;
    for (int i = 0; i < 10; ++i) paths.push_back(L"T\\f" + std::to_wstring(i));
    return paths;
}

// The entry taken out last in sub.
std::vector<Step> LastInSub(std::vector<Step> besideIt = {}) {
    std::vector<Step> steps{ListedAll()};
    steps.insert(steps.end(), besideIt.begin(), besideIt.end());
    for (const Step& step : {Enter(L"sub"), ListedAll(), Last(L"u.exe"), Done(), Done()}) steps.push_back(step);
    return steps;
}

// Two entries taken out last, in sibling folders a and b, with c beside them
// in a (nothing kept in it), and one at the top.
std::vector<Step> LastInThreePlaces() {
    return {ListedAll(), Last(L"t.exe"), Enter(L"a"), ListedAll(), Enter(L"c"), ListedAll(), Done(), Last(L"u.exe"),
            Done(), Enter(L"b"), ListedAll(), Last(L"v.exe"), Done(), Done()};
}

const Paths kSubAndTop = {L"T\\sub\\a", L"T\\sub", L"T"};
const Paths kLastAndItsFolders = {L"T\\sub\\u.exe", L"T\\sub", L"T"};

INSTANTIATE_TEST_SUITE_P(
    Walks, TreeBookkeeping,
    ::testing::Values(
        TallyCase{"everythingGoes", {ListedAll(), Enter(L"sub"), ListedAll(), Done(), Done()}, Allows(),
                  {{}, {}, {}, 0}},
        TallyCase{"goneMeanwhileIsNoLeftover",
                  {ListedAll(), Stays(L"a", kFileNotFound), InUse(L"b", kPathNotFound), Done()}, Allows(),
                  {{}, {}, {}, 0}},
        // A file that is not in use (read-only, no right) stays, and so does every folder above it.
        TallyCase{"readOnlyFileStaysWithItsFolders", InSub(Stays(L"a", kAccessDenied), kDirNotEmpty, kDirNotEmpty),
                  Allows(), {{}, {}, kSubAndTop, kAccessDenied}},
        TallyCase{"fileInUseWaitsForTheRestartWithItsFolders", InSub(InUse(L"a"), kDirNotEmpty, kDirNotEmpty),
                  Allows(), {{L"sub\\a", L"sub", L""}, kSubAndTop, {}, 0}},
        TallyCase{"fileLockedWaitsToo", InSub(InUse(L"a", kLockViolation), kDirNotEmpty, kDirNotEmpty), Allows(),
                  {{L"sub\\a", L"sub", L""}, kSubAndTop, {}, 0}},
        // Without a question, nothing is scheduled: what is in use is left.
        TallyCase{"unaskedNothingWaits", InSub(InUse(L"a"), kDirNotEmpty, kDirNotEmpty), Unasked(),
                  {{}, {}, kSubAndTop, kSharingViolation}},
        TallyCase{"refusedFileIsLeftAndItsFoldersAreNotAsked", InSub(InUse(L"a"), kDirNotEmpty, kDirNotEmpty),
                  Refusing(L"sub\\a"), {{L"sub\\a"}, {}, kSubAndTop, kSharingViolation}},
        TallyCase{"refusedFolderIsLeftAboveWhatWaits", InSub(InUse(L"a"), kDirNotEmpty, kDirNotEmpty),
                  Refusing(L"sub"), {{L"sub\\a", L"sub"}, {L"T\\sub\\a"}, {L"T\\sub", L"T"}, kDirNotEmpty}},
        TallyCase{"unscheduledFileIsLeft", InSub(InUse(L"a"), kDirNotEmpty, kDirNotEmpty),
                  FailingToSchedule(L"T\\sub\\a"), {{L"sub\\a"}, {}, kSubAndTop, kSharingViolation}},
        // A folder whose listing was not read to the end may hold what was never seen.
        TallyCase{"folderNotListedToTheEndNeverWaits",
                  {ListedAll(), Enter(L"sub"), InUse(L"a"), Done(kDirNotEmpty), Done(kDirNotEmpty)}, Allows(),
                  {{L"sub\\a"}, {L"T\\sub\\a"}, {L"T\\sub", L"T"}, kDirNotEmpty}},
        TallyCase{"namesPendingThatGoAreWaitedFor",
                  {ListedAll(), Enter(L"sub"), ListedAll(), Done(kDirNotEmpty), Done()}, LettingGo(),
                  {{}, {}, {}, 0, {L"T\\sub"}}},
        // Names that stay pending make their folder count as in use.
        TallyCase{"namesPendingThatStayWaitForTheRestart",
                  {ListedAll(), Enter(L"sub"), ListedAll(), Done(kDirNotEmpty), Done(kDirNotEmpty)}, Allows(),
                  {{L"sub", L""}, {L"T\\sub", L"T"}, {}, 0, {L"T\\sub"}}},
        TallyCase{"namesPendingThatStayUnaskedAreLeft",
                  {ListedAll(), Enter(L"sub"), ListedAll(), Done(kDirNotEmpty), Done(kDirNotEmpty)}, Unasked(),
                  {{}, {}, {L"T\\sub", L"T"}, kDirNotEmpty, {L"T\\sub"}}},
        TallyCase{"namesPendingBesideWhatIsLeftAreNotWaitedFor",
                  InSub(Stays(L"a", kAccessDenied), kDirNotEmpty, kDirNotEmpty), LettingGo(),
                  {{}, {}, kSubAndTop, kAccessDenied}},
        TallyCase{"namesPendingBesideWhatWaitsAreNotWaitedFor", InSub(InUse(L"a"), kDirNotEmpty, kDirNotEmpty),
                  LettingGo(), {{L"sub\\a", L"sub", L""}, kSubAndTop, {}, 0}},
        TallyCase{"folderInUseWaitsForTheRestart",
                  {ListedAll(), Enter(L"sub"), ListedAll(), Done(kSharingViolation), Done(kDirNotEmpty)}, Allows(),
                  {{L"sub", L""}, {L"T\\sub", L"T"}, {}, 0}},
        TallyCase{"topLockedWaitsForTheRestart", {ListedAll(), Done(kLockViolation)}, Allows(),
                  {{L""}, {L"T"}, {}, 0}},
        // No right to delete a folder is no right at the restart either.
        TallyCase{"folderDeniedIsLeft",
                  {ListedAll(), Enter(L"sub"), ListedAll(), Done(kAccessDenied), Done(kDirNotEmpty)}, Allows(),
                  {{}, {}, {L"T\\sub", L"T"}, kAccessDenied}},
        TallyCase{"firstErrorIsTheFirstLeftsNotTheScheduleds",
                  {ListedAll(), InUse(L"a"), Stays(L"b", kAccessDenied), Done(kDirNotEmpty)}, Allows(),
                  {{L"a"}, {L"T\\a"}, {L"T\\b", L"T"}, kAccessDenied}},
        TallyCase{"onlyTheFirstTenLeftAreNamed", TwelveReadOnlyFiles(), Allows(),
                  {{}, {}, TenOfThem(), kAccessDenied, {}, LastEntry::NotInTree, false, 3}},

        // The entry taken out last goes after everything else, its caller's
        // last act, and the folders holding it after it.
        TallyCase{"lastTakenOutThenItsFolders", LastInSub(), Allows(), {{}, {}, {}, 0, {}, LastEntry::TakenOut, true}},
        TallyCase{"lastAtTheTopTakenOut", {ListedAll(), Last(L"u.exe"), Done()}, Allows(),
                  {{}, {}, {}, 0, {}, LastEntry::TakenOut, true}},
        // Where something else stays, it stays with it, left even when in use, never tried.
        TallyCase{"lastStaysWithTheRest", LastInSub({Stays(L"r", kAccessDenied)}), Allows(),
                  {{}, {}, {L"T\\r", L"T\\sub\\u.exe", L"T\\sub", L"T"}, kAccessDenied, {},
                   LastEntry::StaysWithTheRest}},
        // Not taken out: left, with its folders, never asked to wait for the restart
        // (the program its caller keeps in place; its deletion was never tried).
        TallyCase{"lastNotTakenOutIsLeft", LastInSub(), TakeOutFails(kWindowsSharingViolation),
                  {{}, {}, kLastAndItsFolders, nt_status::FromWindowsError(kWindowsSharingViolation), {},
                   LastEntry::NotTakenOut, true}},
        // The caller keeps it in place: it stays with its folders, left.
        TallyCase{"lastActWaitsThenStays", LastInSub(), KeepsThem(),
                  {{}, {}, kLastAndItsFolders, kDirNotEmpty, {}, LastEntry::StaysWithTheRest, true}},
        // Several entries: each folder that holds one goes after the entries and folders it holds.
        TallyCase{"lastInThreePlacesAllTakenOut", LastInThreePlaces(), Allows(),
                  {{}, {}, {}, 0, {}, LastEntry::TakenOut, true}},
        TallyCase{"lastInThreePlacesOneNotTakenOutKeepsOnlyItsFolders", LastInThreePlaces(),
                  TakeOutFails(kWindowsAccessDenied, {L"T\\a\\u.exe"}),
                  {{}, {}, {L"T\\a\\u.exe", L"T\\a", L"T"}, nt_status::FromWindowsError(kWindowsAccessDenied), {},
                   LastEntry::NotTakenOut, true}},
        TallyCase{"lastInThreePlacesStayWithTheRest", LastInThreePlaces(), KeepsThem(),
                  {{}, {}, {L"T\\t.exe", L"T\\a\\u.exe", L"T\\b\\v.exe", L"T\\a", L"T\\b", L"T"}, kDirNotEmpty, {},
                   LastEntry::StaysWithTheRest, true}}),
    ByLabel());

// The one rule for what the system's answer to an open or a deletion means,
// which the walk and its bookkeeping both read: a row for each status.
struct MeaningCase {
    const char* label;
    unsigned long status;  // the NTSTATUS answered
    bool readOnly;         // the entry bears the read-only mark
    Meaning meaning;
};
void PrintTo(const MeaningCase& c, std::ostream* os) { *os << c.label; }

class SystemAnswer : public ::testing::TestWithParam<MeaningCase> {};

TEST_P(SystemAnswer, MeansOneThingForTheWalkAndItsBookkeeping) {
    EXPECT_EQ(MeaningOf(static_cast<long>(GetParam().status), GetParam().readOnly), GetParam().meaning);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, SystemAnswer,
    ::testing::Values(MeaningCase{"deleted", 0x00000000, false, Meaning::Went},                 // STATUS_SUCCESS
                      MeaningCase{"pendingSuccess", 0x00000103, false, Meaning::Went},          // STATUS_PENDING
                      MeaningCase{"oplockBreak", 0x00000108, false, Meaning::InUse},            // STATUS_OPLOCK_BREAK_IN_PROGRESS
                      MeaningCase{"noSuchFile", 0xC000000F, false, Meaning::Gone},              // STATUS_NO_SUCH_FILE
                      MeaningCase{"gone", 0xC0000034, false, Meaning::Gone},                    // STATUS_OBJECT_NAME_NOT_FOUND
                      MeaningCase{"pathGone", 0xC000003A, false, Meaning::Gone},                // STATUS_OBJECT_PATH_NOT_FOUND
                      MeaningCase{"fileNotFoundAsAWindowsError", 0xC0070002, false, Meaning::Gone},
                      MeaningCase{"pathNotFoundAsAWindowsError", 0xC0070003, false, Meaning::Gone},
                      MeaningCase{"deletePending", 0xC0000056, false, Meaning::OnItsWayOut},    // STATUS_DELETE_PENDING
                      MeaningCase{"heldWithoutSharing", 0xC0000043, false, Meaning::InUse},     // STATUS_SHARING_VIOLATION
                      MeaningCase{"aRunningProgram", 0xC0000121, false, Meaning::InUse},        // STATUS_CANNOT_DELETE
                      MeaningCase{"readOnly", 0xC0000121, true, Meaning::Final},                // the same, with the mark
                      MeaningCase{"readOnlyHeldWithoutSharing", 0xC0000043, true, Meaning::InUse},
                      MeaningCase{"locked", 0xC0000054, false, Meaning::InUse},                 // STATUS_FILE_LOCK_CONFLICT
                      MeaningCase{"lockNotGranted", 0xC0000055, false, Meaning::InUse},         // STATUS_LOCK_NOT_GRANTED
                      MeaningCase{"folderNotEmpty", 0xC0000101, false, Meaning::NotEmpty},      // STATUS_DIRECTORY_NOT_EMPTY
                      MeaningCase{"noRightToDelete", 0xC0000022, false, Meaning::Final},        // STATUS_ACCESS_DENIED
                      MeaningCase{"accessDeniedAsAWindowsError", 0xC0070005, false, Meaning::Final},
                      MeaningCase{"notALink", 0xC0000275, false, Meaning::Final},               // STATUS_NOT_A_REPARSE_POINT
                      MeaningCase{"writeProtected", 0xC00000A2, false, Meaning::Final},         // STATUS_MEDIA_WRITE_PROTECTED
                      MeaningCase{"diskFull", 0xC000007F, false, Meaning::Final}),              // STATUS_DISK_FULL
    ByLabel());

}  // namespace
