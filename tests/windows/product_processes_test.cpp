// Ending a program by its window: the process that is ended is the one that
// owns the window once its process is held, never one that took its id.
#include <gtest/gtest.h>

#include "tools/session.h"
#include "uninstall/product_processes.h"
#include "support/scope_exit.h"
#include "support/test_names.h"

namespace {

const char kWindowClass[] = "TUninstLookupTest";

// What happens between the look-up of the window's owner and the opening of its process.
enum class Meanwhile {
    Nothing,
    IdGivenToAnother,  // the owner ended and its id went to another process
    OwnerEnded,        // the owner ended (its id still held by the test)
};

struct LookupCase {
    const char* label;
    Meanwhile meanwhile;
    WindowOwnerEnd::Outcome outcome;
    bool ownerEnds;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.label; }

// The seam's state: a hook takes no context.
Meanwhile meanwhile = Meanwhile::Nothing;
const StartedProcess* owner = nullptr;
const StartedProcess* other = nullptr;

void ActMeanwhile(HWND, unsigned long& processId) {
    if (meanwhile == Meanwhile::IdGivenToAnother) processId = other->Id();
    if (meanwhile == Meanwhile::OwnerEnded) {
        TerminateProcess(owner->Handle(), 7);
        WaitForSingleObject(owner->Handle(), 10000);
        for (int i = 0; i < 100 && CountWindows(kWindowClass) > 0; ++i) Sleep(20);
    }
}

class WindowOwner : public ::testing::TestWithParam<LookupCase> {};

TEST_P(WindowOwner, IsEndedOnlyWhileItStillOwnsTheWindow) {
    const LookupCase& c = GetParam();
    const StartedProcess product = StartWindowOwner(kWindowClass);
    const StartedProcess bystander = StartWindowOwner("TUninstBystanderTest");
    meanwhile = c.meanwhile;
    owner = &product;
    other = &bystander;
    SetWindowLookupHook(ActMeanwhile);
    const ScopeExit unhook([] { SetWindowLookupHook(nullptr); });

    const WindowOwnerEnd end = TerminateByWindowClass(kWindowClass);

    EXPECT_EQ(end.outcome, c.outcome);
    EXPECT_EQ(end.processId, c.meanwhile == Meanwhile::IdGivenToAnother ? bystander.Id() : product.Id());
    EXPECT_FALSE(bystander.HasEnded(500)) << "a process that took the id was ended";
    if (c.meanwhile != Meanwhile::OwnerEnded) {
        EXPECT_EQ(product.HasEnded(3000), c.ownerEnds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOwner,
    ::testing::Values(LookupCase{"nothing", Meanwhile::Nothing, WindowOwnerEnd::Ended, true},
                      LookupCase{"idGivenToAnother", Meanwhile::IdGivenToAnother, WindowOwnerEnd::Changed, false},
                      LookupCase{"ownerEnded", Meanwhile::OwnerEnded, WindowOwnerEnd::Changed, true}),
    ByLabel());

TEST(WindowOwnerAbsent, NoWindowEndsNothing) {
    const WindowOwnerEnd end = TerminateByWindowClass("TUninstNoSuchWindowClass");
    EXPECT_EQ(end.outcome, WindowOwnerEnd::NotRunning);
    EXPECT_EQ(end.processId, 0u);
}

}  // namespace
