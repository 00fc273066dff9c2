// One run at a time: a run started while another holds the machine-wide mutex
// ends at once (/quiet, 1618) or waits for it; a run ended abruptly leaves the
// mutex free and its removal to the next run.
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "uninstall_fixture.h"
#include "platform/handles.h"
#include "platform/token.h"
#include "../support/keys.h"
#include "../support/test_names.h"

namespace {

const char kOneRunMutex[] = "Global\\Tolvane8.Uninstall.OneRun";


class OneRun : public Uninstall {
protected:
    const std::string uninst = ProgramBeside("Uninst.exe");

    // A first run with no argument, waiting at its question: it holds the mutex.
    StartedProcess StartWaitingRun() {
        StartedProcess first(uninst, "");
        EXPECT_TRUE(WaitForDialog(first)) << "the first run shows no question";
        return first;
    }
};

TEST_F(OneRun, QuietRunDuringAnotherEndsAtOnceWith1618AndChangesNothing) {
    StartProductPrograms();
    StartedProcess first = StartWaitingRun();
    const std::string logPath = FreshLog("busy.log");

    // The first run waits for its answer for ever: a waiting second run would time out.
    const RunResult quiet = RunProgram(uninst, "/quiet /log=" + logPath, {Answer::None}, 20000);
    ASSERT_FALSE(quiet.timedOut) << "the /quiet run waited for the other";
    EXPECT_EQ(quiet.exitCode, kAnotherRun);
    EXPECT_EQ(quiet.dialogs, Dialogs{});
    ExpectProgramsRunning(true);
    ExpectNothingRemoved();
    const std::string log = ReadText(logPath);
    EXPECT_NE(log.find("another run of the uninstaller is in progress"), std::string::npos) << log;
    EXPECT_EQ(log.find("InstallDir"), std::string::npos) << "the record was read:\n" << log;
    EXPECT_TRUE(EndsWith(log, "exit code: 1618\r\n")) << log;

    ASSERT_FALSE(first.HasEnded());
    const RunResult firstResult = AwaitProgram(first, {Answer::Ok});
    ASSERT_FALSE(firstResult.timedOut);
    EXPECT_EQ(firstResult.dialogs, (Dialogs{kConfirm, kFinish}));
    EXPECT_EQ(firstResult.exitCode, 0u);
    ExpectProgramsRunning(false);
    ExpectAllProductTracesGone();
}

TEST_F(OneRun, SecondRunWaitsSilentlyForTheFirstThenFindsNothing) {
    StartedProcess first = StartWaitingRun();
    StartedProcess second(uninst, "/y");
    EXPECT_FALSE(second.HasEnded(3000)) << "the second run did not wait";
    EXPECT_EQ(CountWindows("#32770", second.Id()), 0) << "the second run shows something";
    ExpectNothingRemoved();

    const RunResult firstResult = AwaitProgram(first, {Answer::Ok});
    ASSERT_FALSE(firstResult.timedOut);
    EXPECT_EQ(firstResult.dialogs, (Dialogs{kConfirm, kFinish}));
    EXPECT_EQ(firstResult.exitCode, 0u);

    const RunResult secondResult = AwaitProgram(second, {Answer::Ok});
    ASSERT_FALSE(secondResult.timedOut);
    EXPECT_EQ(secondResult.dialogs, Dialogs{kNotFound});
    EXPECT_EQ(secondResult.exitCode, 0u);
    ExpectAllProductTracesGone();
}

// A run ended while it held the mutex (a deployment tool's time-out, a crash)
// leaves it abandoned when another handle keeps it: the next run goes on as if
// it were free. (With no other handle the mutex goes with the ended run.)
TEST_F(OneRun, RunWaitingForARunThatIsEndedGoesOn) {
    StartedProcess first = StartWaitingRun();
    StartedProcess second(uninst, "/y");
    ASSERT_FALSE(second.HasEnded(2000));
    ASSERT_TRUE(TerminateProcess(first.Handle(), 1));
    ASSERT_TRUE(first.HasEnded(5000));

    const RunResult secondResult = AwaitProgram(second, {Answer::Ok});
    ASSERT_FALSE(secondResult.timedOut);
    EXPECT_EQ(secondResult.dialogs, Dialogs{kFinish});
    EXPECT_EQ(secondResult.exitCode, 0u);
    ExpectAllProductTracesGone();
}

TEST_F(OneRun, QuietRunAfterAnEndedRunGoesOn) {
    StartedProcess first = StartWaitingRun();
    // Another handle, as a waiting run has one, keeps the mutex after its holder ends.
    const UniqueHandle other(OpenMutexA(SYNCHRONIZE, FALSE, kOneRunMutex));
    ASSERT_TRUE(other) << GetLastError();
    ASSERT_TRUE(TerminateProcess(first.Handle(), 1));
    ASSERT_TRUE(first.HasEnded(5000));
    ExpectNothingRemoved();

    const RunResult next = Run("/quiet", {Answer::None});
    EXPECT_EQ(next.exitCode, kSuccess);
    EXPECT_EQ(next.dialogs, Dialogs{});
    ExpectAllProductTracesGone();
}

// A run ended in the middle of its largest removal (a power loss, a deployment
// tool's time-out) leaves what it had not reached, and the next run finishes it.
TEST_F(OneRun, RunEndedInTheMiddleOfTheTreeIsFinishedByTheNext) {
    constexpr int kFolders = 200, kFilesEach = 20;
    const auto folder = [&](int i) { return layout.installDir + "\\bulk\\d" + std::to_string(i); };
    for (int i = 0; i < kFolders; ++i)
        for (int j = 0; j < kFilesEach; ++j)
            WriteTextFile(folder(i) + "\\f" + std::to_string(j) + ".dat", "data");
    const auto foldersGone = [&] {
        int gone = 0;
        for (int i = 0; i < kFolders; ++i) gone += !PathExists(folder(i));
        return gone;
    };
    StartProductPrograms();

    // Ended once a tenth of the tree is gone: the removal's pace varies, so poll.
    StartedProcess cut(uninst, "/quiet");
    const DWORD start = GetTickCount();
    while (foldersGone() < kFolders / 10) {
        ASSERT_FALSE(cut.HasEnded(0)) << "the run ended before it could be cut short";
        ASSERT_LT(GetTickCount() - start, 60000u) << "the tree removal never began";
    }
    ASSERT_TRUE(TerminateProcess(cut.Handle(), 1));
    ASSERT_TRUE(cut.HasEnded(5000));
    const int goneWhenEnded = foldersGone();
    ASSERT_LT(goneWhenEnded, kFolders) << "the run was not cut short inside the tree";
    EXPECT_TRUE(PathExists(layout.installDir));
    EXPECT_FALSE(PathExists(layout.windowsDir + "\\MarkOfQxInfo.ini")) << "removed before the tree";
    ASSERT_TRUE(OpenKey(HKEY_LOCAL_MACHINE, kRecordKey, KEY_READ)) << "the installation record went before the folders";
    ExpectProgramsRunning(false);

    const RunResult next = Run("/quiet", {Answer::None});
    EXPECT_EQ(next.exitCode, kSuccess);
    EXPECT_EQ(next.dialogs, Dialogs{});
    EXPECT_FALSE(PathExists(layout.installDir));
    ExpectAllProductTracesGone();
    EXPECT_TRUE(PendingDeletions().empty());
    std::cout << "cut short with " << goneWhenEnded << " of " << kFolders << " folders gone\n";
}

// The mutex's name made first by a program that is no administrator's: owned by
// the user, open to all or to none, held or not, or an event. No run may trust it.
struct PlantedCase {
    const char* label;
    const char* dacl;
    bool held;
    bool event = false;  // an event of the name, not a mutex
};
void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.label; }

class PlantedMutex : public OneRun, public ::testing::WithParamInterface<PlantedCase> {
protected:
    UniqueHandle planted;

    void SetUp() override {
        OneRun::SetUp();
        const std::string sid = OwnSid();
        ASSERT_FALSE(sid.empty());
        ASSERT_NE(sid, "S-1-5-32-544");
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
            ("O:" + sid + GetParam().dacl).c_str(), SDDL_REVISION_1, &descriptor, nullptr));
        const UniqueLocal ownedDescriptor(descriptor);
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
        planted.reset(GetParam().event ? CreateEventA(&attributes, TRUE, FALSE, kOneRunMutex)
                                       : CreateMutexA(&attributes, GetParam().held, kOneRunMutex));
        const DWORD error = GetLastError();
        ASSERT_TRUE(planted);
        ASSERT_NE(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    void TearDown() override {
        if (planted && GetParam().held && !GetParam().event) ReleaseMutex(planted.get());
        planted.reset();
        OneRun::TearDown();
    }
};

TEST_P(PlantedMutex, QuietRunEndsAsAFatalErrorAndSaysWhy) {
    const std::string logPath = FreshLog("planted.log");
    const RunResult result = RunProgram(uninst, "/quiet /log " + logPath, {Answer::None}, 20000);
    ASSERT_FALSE(result.timedOut) << "the /quiet run waits on a planted mutex";
    EXPECT_EQ(result.exitCode, kFatal);
    EXPECT_EQ(result.dialogs, Dialogs{});
    ExpectNothingRemoved();
    const std::string log = ReadText(logPath);
    EXPECT_NE(log.find(std::string("not run: the one-run mutex ") + kOneRunMutex), std::string::npos) << log;
    EXPECT_TRUE(EndsWith(log, "exit code: 1603\r\n")) << log;
}

TEST_P(PlantedMutex, InteractiveRunShowsTheErrorAndRemovesNothing) {
    const RunResult result = RunProgram(uninst, "/y", {Answer::Ok}, 20000);
    ASSERT_FALSE(result.timedOut) << "the run waits on a planted mutex";
    EXPECT_EQ(result.exitCode, 1u);
    ASSERT_EQ(result.dialogs.size(), 1u);
    EXPECT_EQ(result.dialogs[0].caption, "Application Error");
    EXPECT_NE(result.dialogs[0].text.find(kOneRunMutex), std::string::npos) << result.dialogs[0].text;
    ExpectNothingRemoved();
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedMutex,
                         ::testing::Values(PlantedCase{"openToAllAndHeld", "D:(A;;GA;;;WD)", true},
                                           PlantedCase{"openToAllFree", "D:(A;;GA;;;WD)", false},
                                           PlantedCase{"openToNone", "D:", false},
                                           PlantedCase{"eventOpenToAll", "D:(A;;GA;;;WD)", false, true}),
                         ByLabel());

}  // namespace
