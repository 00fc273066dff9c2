// The demonstration run: plants a complete Tolvane 8 installation with the
// product's five programs running, runs Uninst.exe on it as a user would, and
// prints what was there, what it said, what went and what stayed.
// Ends 0 when the run ended as expected, 1 otherwise (2: bad usage).
//
// Usage: demo.exe [--record planted|absent|dword] [--ask-user] [--hold MS] [-- ARGS]
//   --record   planted: the installation as installed (the default);
//              absent: no installation record; dword: a record of the wrong type
//   --ask-user leave the message boxes to the person at the screen
//   --hold MS  leave each message box open MS milliseconds before answering it
//   ARGS       Uninst.exe's command line, passed on verbatim
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installation.h"
#include "../support/files.h"
#include "../support/restart.h"
#include "session.h"

namespace {

// Judges one run by comparing the machine's state before and after it. The chosen record decides
// what is planted and also what counts as right: only with the record planted should the product's
// traces go and its programs stop. The traces, their notes and their earlier presence sit in
// vectors matched by index, filled before the run and read again after it. Each check can only
// turn the verdict to failure, and that verdict becomes the exit code once the planted things have
// been cleared away.
enum class Record { Planted, Absent, Dword };

// The defaults are those of a bare demo.exe: the record as installed, message boxes answered by
// the program, no delay.
struct Options {
    Record record = Record::Planted;
    bool askUser = false;
    DWORD holdMs = 0;
    std::string arguments;  // Uninst.exe's
};

// Returns false for an unknown option, an unknown kind of record or a missing value: a final
// --hold fails the i + 1 < argc test and falls through to the last branch.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--ask-user") {
            options.askUser = true;
        } else if (arg == "--hold" && i + 1 < argc) {
            // Text that is not a number gives 0, which means no delay rather than a usage error.
            options.holdMs = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--record" && i + 1 < argc) {
            const std::string kind = argv[++i];
            if (kind == "planted") options.record = Record::Planted;
            else if (kind == "absent") options.record = Record::Absent;
            else if (kind == "dword") options.record = Record::Dword;
            else return false;
        } else {
            return false;
        }
    }
    // Everything after the first " -- " of the command line, as it was written.
    const std::string commandLine = GetCommandLineA();
    // Cut from the raw command line because argv has already lost its quotes. For demo.exe --hold
    // 500 -- /quiet "a b" the separator's four characters are skipped and /quiet "a b" remains.
    const std::size_t dashes = commandLine.find(" -- ");
    if (dashes != std::string::npos) options.arguments = commandLine.substr(dashes + 4);
    return true;
}

// Each mark brings its own leading comma, so the result can be appended to a note: a read-only,
// hidden file gives ", read-only, hidden". Registry traces and paths that do not exist give an
// empty string.
std::string Attributes(const Trace& trace) {
    if (trace.kind != Trace::File && trace.kind != Trace::Folder) return "";
    const DWORD a = GetFileAttributesA(trace.path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return "";
    std::string marks;
    if (a & FILE_ATTRIBUTE_READONLY) marks += ", read-only";
    if (a & FILE_ATTRIBUTE_HIDDEN) marks += ", hidden";
    if (a & FILE_ATTRIBUTE_SYSTEM) marks += ", system";
    return marks;
}

// A trace without a note would begin with the comma of its first mark, so that is cut: an empty
// note and ", system" become "system".
std::string Note(const Trace& trace, const std::string& attributes) {
    std::string note = trace.note + attributes;
    if (note.rfind(", ", 0) == 0) note.erase(0, 2);
    return note;
}

std::string Describe(const SeenDialog& dialog) {
    std::string text = "[" + dialog.caption + "] \"" + dialog.text + "\"  buttons:";
    for (const std::string& button : dialog.buttons) text += " " + button;
    return text;
}

// The three vectors must have the same length and order, as index i stands for the same trace in
// each.
void PrintInventory(const std::vector<Trace>& traces, const std::vector<bool>& present,
                    const std::vector<std::string>& notes) {
    std::printf("Inventory before the run (the product's traces and their neighbours):\n");
    for (std::size_t i = 0; i < traces.size(); ++i)
        std::printf("  %-8s %-10s %s  (%s)\n", present[i] ? "present" : "absent",
                    traces[i].productTrace ? "product" : "neighbour", traces[i].Label().c_str(),
                    notes[i].c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: demo.exe [--record planted|absent|dword] [--ask-user] [--hold MS] [-- ARGS]\n");
        return 2;
    }
    const InstallationLayout layout = DefaultLayout();
    // An empty folder has to stop the run before planting: a path joined to it, such as "\Tolvane
    // 8", would lie at the root of the current drive, and planting begins by clearing its paths.
    if (layout.programsDir.empty() || layout.desktopDir.empty()) {
        std::fprintf(stderr, "demo: this user has no Programs or Desktop folder in the registry\n");
        return 1;
    }

    PlantInstallation(layout);
    if (options.record == Record::Absent) {
        RemoveRecord();
    } else if (options.record == Record::Dword) {
        const DWORD one = 1;
        // Overwrites the planted string under the same value name, so the record is present but
        // not as text.
        SetRecord(REG_DWORD, &one, sizeof one);
    }
    std::vector<StartedProcess> programs;
    // Started in the order of kProductClasses, because the reports below name programs[i] by
    // kProductClasses[i].
    for (const char* windowClass : kProductClasses) programs.push_back(StartWindowOwner(windowClass));

    const std::vector<Trace> traces = AllTraces(layout);
    std::vector<std::string> notes;
    std::vector<bool> before;
    // Taken after the record was altered, so that a trace missing through that choice counts as
    // absent, not as removed by the run. The notes are made now because a removed file's
    // attributes can no longer be read.
    for (const Trace& t : traces) {
        notes.push_back(Note(t, Attributes(t)));
        before.push_back(t.Present());
    }
    std::printf("Planted a Tolvane 8 installation in %s\n", layout.installDir.c_str());
    // Stays FALSE if the call fails, and the WoW64 remark is then left out.
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    std::printf("A %d-bit program%s\n", static_cast<int>(sizeof(void*) * 8),
                wow64 ? " on 64-bit Windows (WoW64): its HKLM\\Software keys and COM classes are those of the 32-bit "
                        "registry view (Wow6432Node), where a 32-bit installer put them"
                      : "");
    std::printf("Running programs of the product (window class, process id):");
    for (std::size_t i = 0; i < programs.size(); ++i)
        std::printf(" %s %lu%s", kProductClasses[i], programs[i].Id(), i + 1 < programs.size() ? "," : "\n");
    PrintInventory(traces, before, notes);

    // Started as its installed-programs entry starts it: from inside the installation folder.
    const std::string program = layout.installDir + "\\Uninst.exe";
    // Copied in after the inventory, so the copy is not among the traces and its fate is checked
    // separately below. A copy already there is overwritten.
    if (!CopyFileA(ProgramBeside("Uninst.exe").c_str(), program.c_str(), FALSE)) {
        std::fprintf(stderr, "demo: Uninst.exe cannot be copied into %s\n", layout.installDir.c_str());
        return 1;
    }
    const std::string commandLine = "\"" + program + "\"" + (options.arguments.empty() ? "" : " " + options.arguments);
    std::printf("\nRunning: %s%s\n", commandLine.c_str(),
                options.askUser ? "   (answer its message boxes on the screen)"
                                : "   (each message box answered OK, as a user would)");
    // Output to a pipe or file is buffered; flushing here and after each dialog lets it be
    // followed while the run goes on.
    std::fflush(stdout);
    const DWORD holdMs = options.holdMs;
    // GetWindowRect gives edges, so the size is a difference: left 100 and right 500 print as 400
    // wide.
    const auto shown = [holdMs](const SeenDialog& dialog, HWND window) {
        RECT r = {};
        GetWindowRect(window, &r);
        std::printf("  shows %s  at %ld,%ld size %ldx%ld\n", Describe(dialog).c_str(), r.left, r.top,
                    r.right - r.left, r.bottom - r.top);
        std::fflush(stdout);
        if (holdMs) Sleep(holdMs);
    };
    const RunResult result =
        RunProgram(program, options.arguments,
                   {options.askUser ? Answer::None : Answer::Ok}, options.askUser ? 600000 : 60000, shown);

    bool asExpected = true;
    const bool removes = options.record == Record::Planted;
    std::printf("\nMessages it showed, in order:\n");
    if (result.dialogs.empty()) std::printf("  none\n");
    for (const SeenDialog& dialog : result.dialogs)
        std::printf("  %s%s\n", Describe(dialog).c_str(), options.askUser ? "" : "  -> answered OK");

    std::printf("\nPrograms of the product:\n");
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const bool stopped = programs[i].HasEnded(3000);
        // One comparison covers both directions: a program still running is wrong when the run
        // removes, a stopped one when it does not.
        const bool fine = stopped == removes;
        asExpected = asExpected && fine;
        std::printf("  %-12s %s%s\n", kProductClasses[i], stopped ? "stopped" : "still running",
                    fine ? "" : "   <-- unexpected");
    }

    std::printf("\nUninst.exe's own file, started from the installation folder:\n");
    const std::vector<std::string> aside = SetAsideFolders();
    // All three must hold: a copy deleted where it stood, or more than one folder set aside,
    // counts as not moved.
    const bool moved = !PathExists(program) && aside.size() == 1 && PathExists(aside[0] + "\\Uninst.exe");
    const bool fineOwn = moved == removes;
    asExpected = asExpected && fineOwn;
    if (moved)
        std::printf("  moved out into %s (a new folder only administrators may change), which goes at the next "
                    "restart, so that the installation folder went at once%s\n",
                    aside[0].c_str(), fineOwn ? "" : "   <-- unexpected");
    else
        std::printf("  %s%s\n", PathExists(program) ? "still in the installation folder" : "gone, not moved out",
                    fineOwn ? "" : "   <-- unexpected");

    std::printf("\nInventory, before -> after:\n");
    int gone = 0, stayed = 0, wrong = 0;
    for (std::size_t i = 0; i < traces.size(); ++i) {
        const Trace& t = traces[i];
        const bool after = t.Present();
        // A neighbour always stays; the product's traces go only in a run that removes.
        const bool expectedAfter = before[i] && (!t.productTrace || !removes);
        // A product trace present before a removing run has expectedAfter false, so it is wrong if
        // still there. One absent before must stay absent, so a trace that appears is wrong too.
        const bool fine = after == expectedAfter;
        std::string why = notes[i];
        if (!before[i]) why = "was never there; " + why;
        else if (after && t.productTrace)
            why += fine ? "; kept: this run removes nothing" : "; the product's, still there";
        // A trace absent both before and after falls through all three branches, so the totals may
        // add up to less than the number of traces.
        if (!fine) ++wrong;
        else if (after) ++stayed;
        else if (before[i]) ++gone;
        std::printf("  %-8s -> %-7s %s  (%s)%s\n", before[i] ? "present" : "absent",
                    after ? (before[i] ? "stayed" : "APPEARED") : (before[i] ? "gone" : "absent"),
                    t.Label().c_str(), why.c_str(), fine ? "" : "   <-- unexpected");
    }
    asExpected = asExpected && wrong == 0;

    // Only the record of the wrong type is expected to end in failure; with no record at all the
    // run removes nothing and still ends with 0.
    const DWORD expectedExit = options.record == Record::Dword ? 1 : 0;
    std::printf("\nUninst.exe %s", result.timedOut ? "did not end in time\n" : "ended with exit code ");
    if (!result.timedOut) std::printf("%lu\n", result.exitCode);
    asExpected = asExpected && !result.timedOut && result.exitCode == expectedExit;

    std::printf("Summary: %d traces gone, %d stayed as they should, %d not as expected.\n", gone, stayed, wrong);
    if (removes)
        std::printf("Expected: every product trace gone, every neighbour present, every program stopped, exit code 0.\n");
    else
        std::printf("Expected: nothing removed, no program stopped, exit code %lu.\n", expectedExit);
    std::printf("%s\n", asExpected ? "The run ended as expected." : "THE RUN DID NOT END AS EXPECTED.");

    programs.clear();
    // Must come before ClearPendingDeletions: these folders are found through the pending
    // deletions, and with that list emptied first they would stay behind.
    RemoveSetAsideFolders();
    ClearPendingDeletions();
    ClearInstallation(layout);
    return asExpected ? 0 : 1;
}
