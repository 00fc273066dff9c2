// Running programs as a user would (session.h): started, their dialogs
// answered, their windows found, and the helper programs started and awaited.
#include "session.h"

#include "holder_event.h"

#include <tlhelp32.h>

#include <algorithm>
#include <utility>
#include <stdexcept>

namespace {

// The buffer starts zeroed, so a window without text, or one that is already gone, gives "". Text
// past 4095 characters is cut off.
std::string WindowText(HWND window) {
    char buffer[4096] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

std::string ClassOf(HWND window) {
    char buffer[256] = {};
    GetClassNameA(window, buffer, sizeof buffer);
    return buffer;
}

// Filled by CollectPart through the LPARAM of EnumChildWindows, which returns only after the last
// callback, so a local of the caller can hold it.
struct DialogParts {
    std::string text;
    std::vector<std::string> buttons;
};

// Runs the text of several Static controls together with no separator. One without text, such as
// an icon, adds nothing, while a button is recorded even with an empty label, so the list's size
// is the number of buttons.
BOOL CALLBACK CollectPart(HWND child, LPARAM param) {
    auto* parts = reinterpret_cast<DialogParts*>(param);
    const std::string cls = ClassOf(child);
    const std::string text = WindowText(child);
    // Window class names ignore case in Windows, hence the comparison that does too.
    if (lstrcmpiA(cls.c_str(), "Static") == 0 && !text.empty())
        parts->text += text;
    else if (lstrcmpiA(cls.c_str(), "Button") == 0)
        parts->buttons.push_back(text);
    return TRUE;
}

struct WindowSearch {
    std::string className;
    DWORD processId;
    std::vector<HWND> found;
};

// Unlike CollectPart, it compares the class name exactly, case included. TRUE keeps the
// enumeration going, so later matches are collected as well.
BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if ((search->processId == 0 || owner == search->processId) && ClassOf(window) == search->className)
        search->found.push_back(window);
    return TRUE;
}

// The handles are a snapshot: a window may close before the caller uses its handle, so callers
// check visibility again.
std::vector<HWND> FindWindows(const std::string& className, DWORD processId) {
    WindowSearch search{className, processId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Posts instead of sending, so the watching thread doesn't wait while the program handles the
// answer, which may itself open the next dialog.
void Press(HWND dialog, Answer answer) {
    switch (answer) {
        case Answer::Ok:
        case Answer::Cancel: {
            const int id = answer == Answer::Ok ? IDOK : IDCANCEL;
            // Takes the form of a real button click: the id in the low word, BN_CLICKED in the
            // high word and the button's handle in lParam.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            break;
        }
        // SC_CLOSE is what the title bar's close button sends, so the dialog decides itself what
        // closing means.
        case Answer::Close: PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case Answer::None: break;
    }
}

}  // namespace

DialogAnswerer::DialogAnswerer(DWORD processId, std::vector<Answer> answers, DialogSeen onSeen)
    : processId_(processId), answers_(std::move(answers)), onSeen_(std::move(onSeen)) {
    // Poll takes 1 from the smaller of two sizes to get an index, so an empty list would wrap
    // below zero.
    if (answers_.empty()) answers_.push_back(Answer::Ok);
    stop_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // Created last, because Watch uses the answers, the callback and the stop event from its first
    // moment.
    thread_.reset(CreateThread(nullptr, 0, Watch, this, 0, nullptr));
    if (!stop_ || !thread_) throw std::runtime_error("cannot start the dialog answerer");
}

DialogAnswerer::~DialogAnswerer() { Stop(); }

// Signals, joins, then looks once more on the calling thread. The join comes before that Poll so
// that only one thread at a time touches seen_ and handled_, which have no lock. A second call, as
// from the destructor, finds no thread and just returns the list. Calling it from onSeen would
// make the watching thread wait for itself.
std::vector<SeenDialog> DialogAnswerer::Stop() {
    if (thread_) {
        SetEvent(stop_.get());
        WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
        Poll();  // a last look, for a dialog that appeared at the very end
    }
    return seen_;
}

// The 20 ms wait is both the pause between looks and the check for the stop event. A result other
// than a timeout ends the loop, a failed wait included.
DWORD WINAPI DialogAnswerer::Watch(void* self) {
    auto* answerer = static_cast<DialogAnswerer*>(self);
    while (WaitForSingleObject(answerer->stop_.get(), 20) == WAIT_TIMEOUT) answerer->Poll();
    return 0;
}

void DialogAnswerer::Poll() {
    for (HWND dialog : FindWindows("#32770", processId_)) {
        if (!IsWindowVisible(dialog)) continue;
        // A posted answer takes time to work, so a dialog may still be open at the next look;
        // without this it would be recorded and answered twice.
        if (std::find(handled_.begin(), handled_.end(), dialog) != handled_.end()) continue;
        DialogParts parts;
        EnumChildWindows(dialog, CollectPart, reinterpret_cast<LPARAM>(&parts));
        seen_.push_back({WindowText(dialog), parts.text, parts.buttons});
        handled_.push_back(dialog);
        if (onSeen_) onSeen_(seen_.back(), dialog);
        // The dialog is already in seen_, so the first one gets index 0. With two answers, the
        // third dialog gets min(3, 2) - 1 = 1, the last answer again.
        const std::size_t index = std::min(seen_.size(), answers_.size()) - 1;
        Press(dialog, answers_[index]);
    }
    // A closed dialog's handle may be reused by the next one.
    handled_.erase(std::remove_if(handled_.begin(), handled_.end(),
                                  [](HWND w) { return !IsWindow(w); }),
                   handled_.end());
}

// With no backslash in the path, find_last_of gives npos, and npos + 1 is 0, so the result is
// fileName alone.
std::string ProgramBeside(const std::string& fileName) {
    char buffer[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path = buffer;
    return path.substr(0, path.find_last_of('\\') + 1) + fileName;
}

StartedProcess::StartedProcess(const std::string& program, const std::string& arguments,
                               const std::string& currentDir) {
    // The quotes keep a program path with blanks together as the first argument. The arguments go
    // in as they are, so callers quote their own.
    std::string commandLine = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &info)) {
        // Read at once, before building the message can make calls that change it.
        const DWORD error = GetLastError();
        // Wine's answer when the new process ended before its start was done:
        // its Linux process died (a signal) or Wine's start-up gave up early,
        // which only Wine's err channel (WINEDEBUG=err+all) tells.
        const std::string why = error == ERROR_INTERNAL_ERROR
                                    ? " (the new process ended before its start was done: a signal from the Linux "
                                      "side, or an early exit of Wine's start-up; WINEDEBUG=err+all shows which)"
                                    : "";
        throw std::runtime_error("cannot start " + commandLine + ": Windows error " + std::to_string(error) + why);
    }
    const UniqueHandle thread(info.hThread);  // never used: closed here
    process_.reset(info.hProcess);
    id_ = info.dwProcessId;
}

StartedProcess::StartedProcess(StartedProcess&& other) noexcept
    : process_(std::move(other.process_)), id_(other.id_) {}

// TerminateProcess only starts the ending, so the wait gives the process up to five seconds to let
// go of its files and windows. An object without a process handle has nothing to end.
StartedProcess::~StartedProcess() {
    if (!process_) return;
    if (!HasEnded()) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

// With 0 it only asks. A failed wait counts as not ended.
bool StartedProcess::HasEnded(DWORD waitMs) const {
    return WaitForSingleObject(process_.get(), waitMs) == WAIT_OBJECT_0;
}

// Meaningful only after HasEnded: a running process reports STILL_ACTIVE (259).
DWORD StartedProcess::ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

// Owns the process, so returning after a timeout kills it; AwaitProgram alone leaves it running
// for its caller.
RunResult RunProgram(const std::string& program, const std::string& arguments,
                     std::vector<Answer> answers, DWORD timeoutMs, DialogSeen onSeen) {
    StartedProcess process(program, arguments);
    return AwaitProgram(process, std::move(answers), timeoutMs, std::move(onSeen));
}

RunResult AwaitProgram(const StartedProcess& process, std::vector<Answer> answers,
                       DWORD timeoutMs, DialogSeen onSeen) {
    DialogAnswerer answerer(process.Id(), std::move(answers), std::move(onSeen));
    RunResult result;
    result.timedOut = !process.HasEnded(timeoutMs);
    // Stopped before the timeout check, so a run that timed out still reports its dialogs. Its
    // exitCode stays 0, so timedOut must be read first.
    result.dialogs = answerer.Stop();
    if (result.timedOut) return result;  // the process is killed when its owner goes
    result.exitCode = process.ExitCode();
    return result;
}

bool WaitForDialog(const StartedProcess& process, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        for (HWND dialog : FindWindows("#32770", process.Id()))
            if (IsWindowVisible(dialog)) return true;
        // HasEnded(20) is also the pause between looks. The unsigned difference holds when the
        // tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (process.HasEnded(20) || GetTickCount() - start > timeoutMs) return false;
    }
}

int CountWindows(const std::string& className, DWORD processId) {
    return static_cast<int>(FindWindows(className, processId).size());
}

StartedProcess StartWindowOwner(const std::string& className) {
    return StartWindowOwner(className, ProgramBeside("window_owner.exe"));
}

StartedProcess StartWindowOwner(const std::string& className, const std::string& program) {
    StartedProcess owner(program, className);
    // Up to 500 waits of 20 ms, about ten seconds, cut short when the program ends. The count
    // after the loop decides, and a throw there ends the program through owner's destructor.
    for (int i = 0; i < 500 && CountWindows(className, owner.Id()) == 0; ++i) {
        if (owner.HasEnded(20)) break;
    }
    if (CountWindows(className, owner.Id()) == 0)
        throw std::runtime_error(program + " made no window of class " + className);
    return owner;
}

StartedProcess StartFileHolder(const std::string& path) {
    return StartFileHolder(path, ProgramBeside("file_holder.exe"));
}

namespace {

// Waits until the started file_holder.exe says, by its event, that it holds
// path; throws, saying how it ended if it did, when it does not.
StartedProcess HeldBy(StartedProcess holder, const std::string& path, const std::string& how) {
    // Named after the holder's process id, so holders running side by side don't share an event.
    // CreateEventA opens the event if the holder made it first, and manual reset keeps a signal
    // given before the wait.
    const UniqueHandle held(CreateEventA(nullptr, TRUE, FALSE, HolderEventName(holder.Id()).c_str()));
    // A holder that has already ended counts as failed even if it signalled, since it no longer
    // holds the file.
    for (int i = 0; held && i < 500 && !holder.HasEnded(0); ++i)
        if (WaitForSingleObject(held.get(), 20) == WAIT_OBJECT_0) return holder;
    const std::string ended = holder.HasEnded(0) ? " (it ended with " + std::to_string(holder.ExitCode()) + ")" : "";
    throw std::runtime_error("file_holder.exe did not take " + path + how + ended);
}

}  // namespace

StartedProcess StartFileHolder(const std::string& path, const std::string& program) {
    return HeldBy(StartedProcess(program, path), path, "");
}

StartedProcess StartSharingHolder(const std::string& path, const std::string& onceGone, DWORD letGoAfterMs) {
    // For example, 500 ms gives: /share-delete /let-go 500 "C:\b" "C:\a", with the held path last.
    const std::string letGo =
        onceGone.empty() ? "" : " /let-go " + std::to_string(letGoAfterMs) + " \"" + onceGone + "\"";
    return HeldBy(StartedProcess(ProgramBeside("file_holder.exe"), "/share-delete" + letGo + " \"" + path + "\""), path,
                  " sharing its deletion");
}

// Compares file names without folder or case, so a program of the same name elsewhere counts too.
// A snapshot that can't be taken gives false.
bool IsProcessRunning(const std::string& exeName) {
    bool running = false;
    // INVALID_HANDLE_VALUE when it fails, as CreateFile: UniqueFile's kind of handle.
    const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot) {
        PROCESSENTRY32 entry = {};
        // Process32First fails unless the size is set beforehand.
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot.get(), &entry); more && !running;
             more = Process32Next(snapshot.get(), &entry))
            running = lstrcmpiA(entry.szExeFile, exeName.c_str()) == 0;
    }
    return running;
}

// Looks at least once, even with a timeout of 0.
bool WaitUntilNoProcess(const std::string& exeName, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (IsProcessRunning(exeName)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}
