// Every wait of the tree walk that a user can cause has a bound the user
// cannot move: an oplock that a user's program never acknowledges, a name
// already pending deletion that never goes, a folder whose listing keeps
// growing. Wine shows none of these, so the walk's seams answer for the
// system (its opens, its listing) and a fake clock stands for the time.
#include <gtest/gtest.h>

#include <winternl.h>

#include <functional>
#include <string>
#include <vector>

#include "cleanup/dir_tree.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "scratch.h"
#include "support/scope_exit.h"
#include "support/test_names.h"
#include "support/tree_removal.h"

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apcRoutine, PVOID apcContext,
                                               PIO_STATUS_BLOCK status, PVOID buffer, ULONG length,
                                               FILE_INFORMATION_CLASS infoClass, BOOLEAN singleEntry,
                                               PUNICODE_STRING fileName, BOOLEAN restartScan);

namespace {

// Time passes only when the walk sleeps; each pause may do what a holder does meanwhile.
class FakeClock final : public WaitClock {
public:
    std::uint64_t NowMs() override { return now; }
    void SleepMs(std::uint32_t ms) override {
        now += ms;
        ++pauses;
        if (onPause) onPause(pauses);
    }
    std::uint64_t now = 5000;
    int pauses = 0;
    std::function<void(int pause)> onPause;
};

// What the seam answers for one entry (its full path, wide): the status, for as
// many opens as told (-1: every one), then nothing (the system answers).
struct Answering {
    std::wstring path;
    long status = 0;
    int times = -1;
    int opens = 0;
};
Answering* answering = nullptr;

long AnswerForTheSystem(const std::wstring& path) {
    if (!answering || CompareStringOrdinal(path.c_str(), -1, answering->path.c_str(), -1, TRUE) != CSTR_EQUAL)
        return 0;
    ++answering->opens;
    if (answering->times >= 0 && answering->opens > answering->times) return 0;
    return answering->status;
}

constexpr long kOplockBreak = 0x00000108;                           // STATUS_OPLOCK_BREAK_IN_PROGRESS
constexpr long kDeletePending = static_cast<long>(0xC0000056UL);    // STATUS_DELETE_PENDING

struct WaitCase {
    const char* label;
    long status;       // what the seam answers for the entry's opens
    int times;         // for how many (-1: all)
    int goesAtPause;   // a name pending deletion: the pause at which its holder lets go (0: never)
    bool gone;         // the whole tree went
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.label; }

class WalkWait : public ::testing::TestWithParam<WaitCase> {
protected:
    void TearDown() override {
        SetTreeOpenHook(nullptr);
        answering = nullptr;
    }
    ScratchDir scratch;
};

TEST_P(WalkWait, EndsWithinTheRunsBudgetWhateverAUserHoldsOut) {
    const WaitCase& c = GetParam();
    scratch.MakeFile("dir\\sub\\held.txt");
    scratch.MakeFile("dir\\sub\\other.txt");
    scratch.MakeFile("dir\\top.txt");
    const std::string held = scratch.Sub("dir\\sub\\held.txt");
    Answering entry{WidePath(held), c.status, c.times};
    answering = &entry;
    SetTreeOpenHook(AnswerForTheSystem);
    FakeClock clock;
    // A name pending deletion goes when its holder lets go: here, at a pause of the walk's.
    if (c.goesAtPause > 0)
        clock.onPause = [&](int pause) {
            if (pause == c.goesAtPause) DeleteFileA(held.c_str());
        };
    PendingDeletionWait wait(clock);
    TreeRemovalRules rules;
    SetTreeWait(&wait);
    const ScopeExit restoreWait([] { SetTreeWait(nullptr); });
    std::vector<std::wstring> asked;
    rules.mayWaitForRestart = [&](const std::wstring& belowTop) {
        asked.push_back(belowTop);
        return false;
    };

    const TreeRemovalReport report = RemoveDirTree(scratch.Sub("dir"), rules);

    EXPECT_EQ(!PathExists(scratch.Sub("dir")), c.gone);
    EXPECT_EQ(report.left == 0, c.gone) << report.left;
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\sub\\other.txt")));
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\top.txt")));
    // Never longer than the one budget of the run, however the holder holds out.
    EXPECT_LE(wait.SpentMs(), PendingDeletionWait::kBudgetMs);
    if (c.gone) {
        EXPECT_EQ(asked, std::vector<std::wstring>{});
        return;
    }
    // Once the budget is spent, what stays is in use: asked whether it may wait for the restart.
    EXPECT_EQ(wait.SpentMs(), PendingDeletionWait::kBudgetMs);
    const std::vector<std::wstring> inUse = {c.status == kOplockBreak ? L"sub\\held.txt" : L"sub"};
    EXPECT_EQ(asked, inUse);
    if (c.status == kDeletePending) {
        // A name on its way out is no leftover of its own: its folder stays for it.
        EXPECT_EQ(report.leftPaths, (std::vector<std::wstring>{WidePath(scratch.Sub("dir\\sub")),
                                                               WidePath(scratch.Sub("dir"))}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, WalkWait,
    ::testing::Values(
        // An oplock whose holder acknowledges the break: the open is tried again after growing pauses.
        WaitCase{"oplockBrokenAfterThreeTries", kOplockBreak, 3, 0, true},
        // One never acknowledged: in use once the run's budget is spent.
        WaitCase{"oplockNeverBroken", kOplockBreak, -1, 0, false},
        // A name another program deleted and still holds: its folder waits for it.
        WaitCase{"pendingNameGoesAfterThreeRetries", kDeletePending, -1, 3, true},
        WaitCase{"pendingNameNeverGoes", kDeletePending, -1, 0, false}),
    ByLabel());

// A folder that a user's program keeps filling as the walk lists it: the
// listing stops at the rules' bound, and what the folder still holds stays.
int listings = 0;
int created = 0;
constexpr int kCreatedAtMost = 2000;  // the program stops some time: without a bound, the walk empties the folder

long GrowingListing(HANDLE folder, PIO_STATUS_BLOCK status, PVOID buffer, ULONG length, BOOLEAN restart) {
    NTSTATUS result = NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, status, buffer, length,
                                           FileIdFullDirectoryInformation, FALSE, nullptr, restart);
    // Only the folder named grow is filled.
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD size = GetFinalPathNameByHandleW(folder, path, MAX_PATH, FILE_NAME_NORMALIZED);
    const std::wstring final(path, size < MAX_PATH ? size : 0);
    if (final.size() < 5 || CompareStringOrdinal(final.c_str() + final.size() - 5, 5, L"\\grow", 5, TRUE) != CSTR_EQUAL)
        return result;
    ++listings;
    if (result == static_cast<NTSTATUS>(0x80000006) && created > 0 && created < kCreatedAtMost)
        result = NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, status, buffer, length,
                                      FileIdFullDirectoryInformation, FALSE, nullptr, TRUE);
    // One more file after each part of the listing, as fast as the walk deletes them.
    if (created < kCreatedAtMost) {
        const std::wstring name = L"grow" + std::to_wstring(created++) + L".tmp";
        UNICODE_STRING unicode;
        unicode.Buffer = const_cast<PWSTR>(name.c_str());
        unicode.Length = unicode.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
        IO_STATUS_BLOCK io;
        HANDLE file = nullptr;
        if (NT_SUCCESS(NtCreateFile(&file, GENERIC_WRITE | SYNCHRONIZE, &attributes, &io, nullptr,
                                    FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr,
                                    0)))
            CloseHandle(file);
    }
    return result;
}

TEST(WalkListing, StopsAtItsBoundInAFolderThatKeepsGrowing) {
    ScratchDir scratch;
    scratch.MakeFile("dir\\grow\\first.txt");
    scratch.MakeFile("dir\\quiet\\a.txt");
    listings = created = 0;
    SetTreeListingCall(GrowingListing);
    const ScopeExit restore([] { SetTreeListingCall(nullptr); });
    TreeRemovalRules rules;
    rules.maxListed = 100;

    const TreeRemovalReport report = RemoveDirTree(scratch.Sub("dir"), rules);

    // The walk ended long before the program stopped; the growing folder stays, the rest went.
    EXPECT_LT(created, kCreatedAtMost);
    EXPECT_LE(listings, 3 * 100);
    EXPECT_TRUE(PathExists(scratch.Sub("dir\\grow")));
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\quiet")));
    EXPECT_GE(report.left, 2);  // the growing folder and the top
    EXPECT_NE(report.firstError, 0u);
}

}  // namespace
