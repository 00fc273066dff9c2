// Runs as deployment tools start them: where no one sees a window, with the
// product's programs running without a window, and on a machine where the
// user who has the product is not the run's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "uninstall_fixture.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {




// What hidden_station.exe saw of a program it ran on a window station no one sees.
struct HiddenRun {
    bool reported = false;  // the helper ran and wrote its result
    bool visible = true;    // the station's WSF_VISIBLE
    bool timedOut = false;
    DWORD exitCode = 0;
    std::vector<std::string> windows;  // classes of the program's top-level windows
    std::string text;                  // the helper's result, for a failure message
};

HiddenRun RunOnHiddenStation(const std::string& arguments, DWORD timeoutMs = 20000) {
    const std::string resultPath = ProgramBeside("hidden-station.txt");
    DeleteFileA(resultPath.c_str());
    const ScopeExit removeResult([&] { DeleteFileA(resultPath.c_str()); });
    const std::string helperArgs = "\"" + resultPath + "\" " + std::to_string(timeoutMs) + " \"" +
                                   ProgramBeside("Uninst.exe") + "\"" + (arguments.empty() ? "" : " " + arguments);
    const RunResult helper = RunProgram(ProgramBeside("hidden_station.exe"), helperArgs, {Answer::None},
                                        timeoutMs + 30000);
    HiddenRun run;
    if (helper.timedOut || helper.exitCode != 0) return run;
    run.text = ReadText(resultPath);
    std::istringstream lines(run.text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("visible ", 0) == 0) run.visible = line.substr(8) != "0";
        if (line == "timedout") run.timedOut = true;
        if (line.rfind("exit ", 0) == 0) run.exitCode = std::stoul(line.substr(5));
        if (line.rfind("window ", 0) == 0) run.windows.push_back(line.substr(7));
    }
    run.reported = true;
    return run;
}

// ---------------------------------------------------------------------------
// No one at the screen.

// Nothing installed: the installation record is absent, the rest planted.
enum class Before { Installed, RecordIsADword, AnotherRunWaits, NothingInstalled };

struct ScreenCase {
    const char* label;
    const char* arguments;
    Before before;
    DWORD exitCode;
    bool removesAll;      // otherwise nothing may be removed
    DWORD thenQuietCode;  // of a /quiet run afterwards (the record set back): it finds
                          // the machine free, and the product's traces all go
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.label; }

class NoOneAtTheScreen : public Uninstall, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(NoOneAtTheScreen, ShowsNoWindowWaitsForNoOneAndEndsWithItsCode) {
    const ScreenCase& c = GetParam();
    std::vector<StartedProcess> firstRun;
    if (c.before == Before::RecordIsADword) {
        const DWORD one = 1;
        SetRecord(REG_DWORD, &one, sizeof one);
    } else if (c.before == Before::NothingInstalled) {
        RemoveRecord();
    } else if (c.before == Before::AnotherRunWaits) {
        // A run at its question on the visible desktop holds the mutex.
        firstRun.emplace_back(ProgramBeside("Uninst.exe"), "");
        ASSERT_TRUE(WaitForDialog(firstRun.back())) << "the first run shows no question";
    }

    const HiddenRun run = RunOnHiddenStation(c.arguments);
    ASSERT_TRUE(run.reported) << "hidden_station.exe did not run";
    ASSERT_FALSE(run.visible) << "the station made for the run is visible:\n" << run.text;
    EXPECT_FALSE(run.timedOut) << "the run waited for an answer no one can give";
    EXPECT_EQ(run.windows, std::vector<std::string>{}) << "the run made a window";
    if (!run.timedOut) {
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
    // The record a case took away is put back first: the run was to remove nothing else.
    if (c.before == Before::NothingInstalled) SetRecordString(layout.installDir);
    if (c.removesAll) {
        ExpectAllProductTracesGone();
    } else {
        ExpectNothingRemoved();
        SetRecordString(layout.installDir);  // a string again (a case plants a DWORD), for the next run
    }
    firstRun.clear();  // ended: its mutex is abandoned, which the next run takes

    const RunResult next = Run("/quiet", {Answer::None});
    EXPECT_EQ(next.exitCode, c.thenQuietCode) << "the machine was not left free for the next run";
    ExpectAllProductTracesGone();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoOneAtTheScreen,
    ::testing::Values(
        ScreenCase{"noSwitchWouldAskSoRemovesNothing", "", Before::Installed, kCancelled, false, kSuccess},
        ScreenCase{"yesSwitchRemovesAllWithoutTheFinishMessage", "/y", Before::Installed, kSuccess, true,
                   kNotInstalled},
        ScreenCase{"recordOfTheWrongTypeNoErrorBox", "", Before::RecordIsADword, 1, false, kSuccess},
        ScreenCase{"anotherRunHoldsTheMachine", "/y", Before::AnotherRunWaits, kAnotherRun, false, kSuccess},
        ScreenCase{"nothingInstalledNoMessage", "", Before::NothingInstalled, kSuccess, false, kSuccess}),
    ByLabel());

// ---------------------------------------------------------------------------
// The product's programs wherever they run: here, a program without a window
// (a copy of file_holder.exe holding a file), started from a folder.
class ProductProcesses : public Uninstall {
protected:
    std::string logPath;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Uninstall::SetUp());
        logPath = FreshLog("processes.log");
    }
    // Starts program (a copy of file_holder.exe) holding held; its process id.
    DWORD StartWindowless(const std::string& program, const std::string& held) {
        if (!CopyFileA(ProgramBeside("file_holder.exe").c_str(), program.c_str(), FALSE))
            throw std::runtime_error("cannot copy file_holder.exe to " + program);
        programs.push_back(StartFileHolder(held, program));
        return programs.back().Id();
    }
};

TEST_F(ProductProcesses, WindowlessProgramInTheInstallationFolderIsEnded) {
    const std::string program = layout.installDir + "\\QXhelper.exe";
    const DWORD helperId = StartWindowless(program, layout.installDir + "\\data\\held.dat");

    const RunResult result = Run("/quiet /log=" + logPath, {Answer::None});
    const std::string log = ReadText(logPath);
    EXPECT_EQ(result.exitCode, kSuccess) << log;
    EXPECT_EQ(PendingDeletions(), std::vector<std::string>{});
    EXPECT_TRUE(programs.back().HasEnded(3000)) << "the windowless program still runs";
    EXPECT_TRUE(Contains(log, "program " + program + ": ended process " + std::to_string(helperId))) << log;
    ExpectAllProductTracesGone();
}

// A record naming the Windows folder makes it no installation folder of the
// product's: nothing started from there is ended, the system's own programs least.
TEST_F(ProductProcesses, ProgramInTheWindowsFolderIsNotEndedWhenTheRecordNamesThatFolder) {
    const std::string program = layout.windowsDir + "\\tolvane-helper.exe";
    const std::string held = layout.windowsDir + "\\tolvane-held.dat";
    RemoveAfterTheTest(program);  // after the test's programs have ended
    RemoveAfterTheTest(held);
    StartWindowless(program, held);
    SetRecordString(layout.windowsDir);

    Run("/quiet /log=" + logPath, {Answer::None});
    const std::string log = ReadText(logPath);
    EXPECT_EQ(PendingDeletions(), std::vector<std::string>{});
    EXPECT_FALSE(programs.back().HasEnded(1000)) << "a program in the Windows folder was ended\n" << log;
    EXPECT_TRUE(IsProcessRunning("explorer.exe")) << "the system's own programs were ended";
    EXPECT_TRUE(IsProcessRunning("services.exe")) << "the system's own programs were ended";
    EXPECT_FALSE(Contains(log, ": ended process ")) << log;
    EXPECT_TRUE(Contains(log, "programs in the installation folder: skipped")) << log;
    EXPECT_TRUE(PathExists(program));
}

}  // namespace
