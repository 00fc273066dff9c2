// Running programs as a user would: started with a command line, their message
// boxes read and answered, their windows found.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/handles.h"

struct SeenDialog {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
};

enum class Answer { Ok, Cancel, Close, None };

// Called on the watching thread for each dialog as it is seen, before it is
// answered (the dialog's window is still open).
using DialogSeen = std::function<void(const SeenDialog&, HWND dialog)>;

// Watches for the dialogs (window class "#32770") of one process, records each
// and answers it with the next answer of the list (the last one repeats; with
// Answer::None, dialogs are only recorded and left open).
class DialogAnswerer {
public:
    DialogAnswerer(DWORD processId, std::vector<Answer> answers, DialogSeen onSeen = {});
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    std::vector<SeenDialog> Stop();  // stops watching; returns what was seen, in order

private:
    static DWORD WINAPI Watch(void* self);
    void Poll();

    DWORD processId_;
    std::vector<Answer> answers_;
    DialogSeen onSeen_;
    std::vector<SeenDialog> seen_;
    std::vector<HWND> handled_;
    UniqueHandle stop_;
    UniqueHandle thread_;
};

struct RunResult {
    DWORD exitCode = 0;
    bool timedOut = false;
    std::vector<SeenDialog> dialogs;
};

// The path of a program in the folder of the running test program.
std::string ProgramBeside(const std::string& fileName);

// A started program (in currentDir, or in the test's own current directory);
// ended and closed when it goes out of scope.
class StartedProcess {
public:
    StartedProcess(const std::string& program, const std::string& arguments, const std::string& currentDir = "");
    ~StartedProcess();
    StartedProcess(StartedProcess&& other) noexcept;
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.get(); }
    bool HasEnded(DWORD waitMs = 0) const;
    DWORD ExitCode() const;

private:
    UniqueHandle process_;
    DWORD id_ = 0;
};

// Runs program with the command line "\"program\" arguments", answering its
// dialogs; kills it after timeoutMs.
RunResult RunProgram(const std::string& program, const std::string& arguments,
                     std::vector<Answer> answers, DWORD timeoutMs = 60000,
                     DialogSeen onSeen = {});

// Answers the dialogs of a program already started (one it shows already
// included) until it ends or timeoutMs pass; then as RunProgram.
RunResult AwaitProgram(const StartedProcess& process, std::vector<Answer> answers,
                       DWORD timeoutMs = 60000, DialogSeen onSeen = {});

// Waits (up to timeoutMs) until the process shows a dialog, and leaves it open;
// false if none came or the process ended first.
bool WaitForDialog(const StartedProcess& process, DWORD timeoutMs = 30000);

// Starts window_owner.exe with a top-level window of className and waits until
// that window exists.
// program: a copy of window_owner.exe elsewhere (a running program of the product).
StartedProcess StartWindowOwner(const std::string& className);
StartedProcess StartWindowOwner(const std::string& className, const std::string& program);

// Starts file_holder.exe on path and waits until it says, by its event, that
// it holds the file (or the folder that exists there) open without sharing.
// program: a copy of file_holder.exe elsewhere (a windowless program of the product).
StartedProcess StartFileHolder(const std::string& path);
StartedProcess StartFileHolder(const std::string& path, const std::string& program);

// Starts file_holder.exe on path (which exists) holding it open sharing
// everything, its deletion included, as a virus scanner or the search indexer
// does, and waits until it holds it. With onceGone (a neighbour of path that the
// same removal deletes) it lets go letGoAfterMs after that one is gone, and
// ends; without, it holds the file until it is ended.
StartedProcess StartSharingHolder(const std::string& path, const std::string& onceGone = "",
                                  DWORD letGoAfterMs = 0);

// The number of top-level windows of className owned by process id (0: any).
int CountWindows(const std::string& className, DWORD processId = 0);

// Waits (up to timeoutMs) until no process of that file name runs; false if one still does.
// Wine starts wineboot.exe beside the first program after its server starts, and
// wineboot rewrites the user's "Shell Folders" values as it goes.
bool WaitUntilNoProcess(const std::string& exeName, DWORD timeoutMs = 30000);
bool IsProcessRunning(const std::string& exeName);
