// The bench program: plants folder and registry trees, removes them with our
// cleanup functions or the platform's own, and prints how long that took.
// bench/run.sh drives it inside a sandboxed Wine prefix; every command prints
// one line on stdout (a figure in milliseconds, or counts) and returns 0 on success.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cleanup/dir_tree.h"
#include "cleanup/registry_ops.h"
#include "platform/handles.h"
#include "path_walk.h"

namespace {

class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Milliseconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
               static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};

// The bounds of one timed removal in Wine's server trace: bench/run.sh counts
// the requests this thread makes between the two (a named event each, made only
// while WINEDEBUG=+server is on, so the timed runs make no request for them).
class TraceMarks {
public:
    explicit TraceMarks(const std::string& what) : on_(TracingServer()) {
        if (on_) begin_.reset(CreateEventA(nullptr, FALSE, FALSE, ("uninst-bench-begin " + what).c_str()));
    }
    void End(const std::string& what) {
        if (on_) end_.reset(CreateEventA(nullptr, FALSE, FALSE, ("uninst-bench-end " + what).c_str()));
    }

private:
    static bool TracingServer() {
        char value[256] = "";
        const DWORD length = GetEnvironmentVariableA("WINEDEBUG", value, sizeof value);
        return length > 0 && length < sizeof value && std::string(value).find("+server") != std::string::npos;
    }
    bool on_;
    UniqueHandle begin_, end_;
};

// The program's peak memory so far, in KiB: working set and committed (pagefile) bytes.
std::string PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return "0 0";
    return std::to_string(counters.PeakWorkingSetSize / 1024) + " " + std::to_string(counters.PeakPagefileUsage / 1024);
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "tree_bench: %s (error %lu)\n", what.c_str(), GetLastError());
    return 1;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Folder counts per level of a planted tree; the last level takes what is left.
// Each folder of a level hangs below folder (index mod size) of the level above,
// so the tree is as broad as it is deep everywhere.
std::vector<int> LevelSizes(int total, const std::vector<int>& upper) {
    std::vector<int> sizes;
    int left = total;
    for (int size : upper) {
        if (left <= 0) break;
        sizes.push_back(size < left ? size : left);
        left -= sizes.back();
    }
    if (left > 0) sizes.push_back(left);
    return sizes;
}

// The attributes of the n-th planted file: a few hidden, system, or both.
DWORD FileAttributesFor(int n) {
    DWORD attributes = 0;
    if (n % 997 == 5) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (n % 1499 == 7 || n % 4001 == 5) attributes |= FILE_ATTRIBUTE_SYSTEM;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string FileNameFor(int n) {
    switch (n % 4) {
        case 0: return "file " + std::to_string(n) + ".dat";
        case 1: return "Read Me " + std::to_string(n) + ".txt";
        case 2: return "lib" + std::to_string(n) + ".dll";
        default: return "no extension " + std::to_string(n);
    }
}

// plant-files DIR FILES FOLDERS: DIR must not exist; FOLDERS in four levels below
// it, FILES spread evenly over them, sizes 0 to 4 KiB.
int PlantFiles(const std::string& root, int files, int folders) {
    if (Exists(root)) return Fail(root + " exists already");
    if (!CreateDirectoryA(root.c_str(), nullptr)) return Fail("cannot create " + root);
    const std::vector<int> sizes = LevelSizes(folders, {8, 40, 240});
    std::vector<std::string> above{root};
    std::vector<std::string> all;
    for (std::size_t level = 0; level < sizes.size(); ++level) {
        std::vector<std::string> here;
        for (int i = 0; i < sizes[level]; ++i) {
            const std::string path = above[i % above.size()] + "\\Folder " + std::to_string(level + 1) +
                                     "." + std::to_string(i);
            if (!CreateDirectoryA(path.c_str(), nullptr)) return Fail("cannot create " + path);
            here.push_back(path);
        }
        all.insert(all.end(), here.begin(), here.end());
        above = here;
    }
    const std::string content(4096, 'x');
    for (int n = 0; n < files; ++n) {
        const std::string path = all[n % all.size()] + "\\" + FileNameFor(n);
        UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FileAttributesFor(n), nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            return Fail("cannot create " + path);
        }
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>((n * 37) % 4097);
        if (size && !WriteFile(file.get(), content.data(), size, &written, nullptr))
            return Fail("cannot write " + path);
    }
    std::printf("%d files in %zu folders\n", files, all.size());
    return 0;
}

struct FileCounts {
    long files = 0, folders = 0, hidden = 0, system = 0;
};

void CountBelow(const std::string& dir, FileCounts& counts) {
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA((dir + "\\*").c_str(), &entry));
    if (!search) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ++counts.hidden;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) ++counts.system;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ++counts.folders;
            CountBelow(dir + "\\" + name, counts);
        } else {
            ++counts.files;
        }
    } while (FindNextFileA(search.get(), &entry));
}

// count-files DIR: what a planted copy holds, as Windows sees it.
int CountFiles(const std::string& root) {
    FileCounts counts;
    CountBelow(root, counts);
    std::printf("%ld files %ld folders %ld hidden %ld system\n", counts.files, counts.folders,
                counts.hidden, counts.system);
    return 0;
}

// The naive recursive delete: full paths, the ANSI calls, no check of any kind
// (it would follow a link to a folder, and stops at nothing): what the bare
// deletions cost without a walk around them.
void RemoveNaively(const std::string& dir) {
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveNaively(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

// remove-files ours|before|naive DIR: RemoveDirTree, the walk through the
// current directory (path_walk.cpp), or the naive delete, timed; fails
// when anything is left.
// Prints the milliseconds, then the program's peak working set and peak
// committed memory in KiB.
int RemoveFiles(const std::string& how, const std::string& root) {
    TraceMarks marks("remove-files " + how);
    const Stopwatch watch;
    if (how == "ours")
        RemoveDirTree(OpenTreeTop(root));
    else if (how == "before")
        path_walk::RemoveDirTree(root);
    else
        RemoveNaively(root);
    const double ms = watch.Milliseconds();
    marks.End("remove-files " + how);
    if (Exists(root)) return Fail(root + " is still there");
    std::printf("%.1f %s\n", ms, PeakMemory().c_str());
    return 0;
}

// spawn COMMAND-LINE: runs it with its output thrown away and prints how long
// it took from start to exit.
int Spawn(const std::string& commandLine) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueHandle nul(CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    const Stopwatch watch;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return Fail("cannot start " + commandLine);
    UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    std::printf("%.1f\n", watch.Milliseconds());
    return 0;
}

// plant-keys KEY KEYS: KEYS keys in five levels below HKCU\KEY (which must not
// exist), each with a string, a number and a few bytes.
int PlantKeys(const std::string& root, int keys) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
        RegCloseKey(opened);
        return Fail("HKCU\\" + root + " exists already");
    }
    const std::vector<int> sizes = LevelSizes(keys - 1, {5, 25, 125, 625});
    std::vector<std::string> above{root};
    std::vector<std::string> all{root};
    for (std::size_t level = 0; level < sizes.size(); ++level) {
        std::vector<std::string> here;
        for (int i = 0; i < sizes[level]; ++i)
            here.push_back(above[i % above.size()] + "\\Key " + std::to_string(level + 1) + "." +
                           std::to_string(i));
        all.insert(all.end(), here.begin(), here.end());
        above = here;
    }
    for (std::size_t n = 0; n < all.size(); ++n) {
        HKEY created = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, all[n].c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &created, nullptr) != ERROR_SUCCESS)
            return Fail("cannot create HKCU\\" + all[n]);
        UniqueHKey key(created);
        const std::string text = "C:\\Program Files\\Somewhere\\" + std::to_string(n);
        const DWORD number = static_cast<DWORD>(n);
        const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, static_cast<BYTE>(n)};
        if (RegSetValueExA(key.get(), "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS ||
            RegSetValueExA(key.get(), "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number) != ERROR_SUCCESS ||
            RegSetValueExA(key.get(), nullptr, 0, REG_BINARY, bytes, sizeof bytes) != ERROR_SUCCESS)
            return Fail("cannot set values of HKCU\\" + all[n]);
    }
    std::printf("%zu keys\n", all.size());
    return 0;
}

long CountKeysBelow(HKEY key) {
    DWORD subkeys = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    long count = 0;
    char name[256];
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        HKEY opened = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
        UniqueHKey sub(opened);
        count += 1 + CountKeysBelow(sub.get());
    }
    return count;
}

// count-keys KEY: HKCU\KEY and the keys below it (0 when it is absent).
int CountKeys(const std::string& root) {
    HKEY opened = nullptr;
    long count = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
        UniqueHKey key(opened);
        count = 1 + CountKeysBelow(key.get());
    }
    std::printf("%ld keys\n", count);
    return 0;
}

bool KeyExists(const std::string& root) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// remove-keys ours|tree KEY: DeleteRegKey or RegDeleteTreeA on HKCU\KEY, timed.
int RemoveKeys(const std::string& how, const std::string& root) {
    TraceMarks marks("remove-keys " + how);
    const Stopwatch watch;
    if (how == "ours")
        DeleteRegKey(HKEY_CURRENT_USER, root);
    else if (RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str()) != ERROR_SUCCESS)
        return Fail("RegDeleteTreeA failed on HKCU\\" + root);
    const double ms = watch.Milliseconds();
    marks.End("remove-keys " + how);
    if (KeyExists(root)) return Fail("HKCU\\" + root + " is still there");
    std::printf("%.1f\n", ms);
    return 0;
}

// set-install DIR: the installation folder the uninstaller reads.
int SetInstall(const std::string& dir) {
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\QX8", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        return Fail("cannot create HKLM\\Software\\QX8");
    UniqueHKey key(created);
    if (RegSetValueExA(key.get(), "qxdir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                       static_cast<DWORD>(dir.size() + 1)) != ERROR_SUCCESS)
        return Fail("cannot set qxdir");
    std::printf("qxdir %s\n", dir.c_str());
    return 0;
}

struct BoxSearch {
    DWORD processId;
    HWND box;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = "";
    if (owner == search->processId && IsWindowVisible(window) &&
        GetClassNameA(window, className, sizeof className) && std::string(className) == "#32770") {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

// run-uninst EXE: runs "EXE /y" and prints the milliseconds from its start until
// its finish box shows, then closes the box with its OK button and waits for the
// end. Prints "skipped" when the program ends without showing a box.
int RunUninst(const std::string& exe) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = "\"" + exe + "\" /y";
    const Stopwatch watch;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return Fail("cannot start " + exe);
    UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    BoxSearch search{process.dwProcessId, nullptr};
    for (;;) {
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.box) break;
        if (WaitForSingleObject(process.hProcess, 2) == WAIT_OBJECT_0) {
            std::printf("skipped\n");
            return 0;
        }
        if (watch.Milliseconds() > 120000) {
            TerminateProcess(process.hProcess, 1);
            return Fail("no finish box within two minutes");
        }
    }
    const double ms = watch.Milliseconds();
    // The box may not take input at the moment it shows: press OK again until it goes.
    bool ended = false;
    for (int attempt = 0; attempt < 60 && !ended; ++attempt) {
        if (IsWindow(search.box))
            PostMessageA(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(search.box, IDOK)));
        ended = WaitForSingleObject(process.hProcess, 500) == WAIT_OBJECT_0;
    }
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
        return Fail("the uninstaller did not end after its box was closed");
    }
    std::printf("%.1f\n", ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string command = args.empty() ? "" : args[0];
    if (command == "plant-files" && args.size() == 4)
        return PlantFiles(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
    if (command == "count-files" && args.size() == 2) return CountFiles(args[1]);
    if (command == "remove-files" && args.size() == 3 &&
        (args[1] == "ours" || args[1] == "before" || args[1] == "naive"))
        return RemoveFiles(args[1], args[2]);
    if (command == "spawn" && args.size() >= 2) {
        std::string line = args[1];
        for (std::size_t i = 2; i < args.size(); ++i) line += " " + args[i];
        return Spawn(line);
    }
    if (command == "plant-keys" && args.size() == 3) return PlantKeys(args[1], std::atoi(args[2].c_str()));
    if (command == "count-keys" && args.size() == 2) return CountKeys(args[1]);
    if (command == "remove-keys" && args.size() == 3 && (args[1] == "ours" || args[1] == "tree"))
        return RemoveKeys(args[1], args[2]);
    if (command == "set-install" && args.size() == 2) return SetInstall(args[1]);
    if (command == "run-uninst" && args.size() == 2) return RunUninst(args[1]);
    std::fprintf(stderr,
                 "usage: tree_bench plant-files DIR FILES FOLDERS | count-files DIR\n"
                 "     | remove-files ours|before|naive DIR\n"
                 "     | spawn COMMAND... | plant-keys KEY KEYS | count-keys KEY\n"
                 "     | remove-keys ours|tree KEY | set-install DIR | run-uninst EXE\n");
    return 2;
}
