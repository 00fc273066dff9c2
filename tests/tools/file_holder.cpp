// Holds a file open, as another program would, until it is ended or lets go.
//   file_holder.exe PATH
//     holds PATH (made if missing) without sharing, as a program that uses it;
//     a folder that exists is held so too (opened to be read, as a program
//     that lists it or works in it may).
//   file_holder.exe /share-delete [/let-go MS ONCE_GONE] PATH
//     holds PATH sharing everything, its deletion included, as a virus scanner,
//     the search indexer or the shell do: a deletion of it then succeeds, but
//     its name stays until this program lets go. With /let-go it lets go (ends)
//     MS milliseconds after the file ONCE_GONE, a neighbour of PATH that the
//     same removal deletes, is gone: so it lets go a moment after the removal
//     reached it, however long the remover took to start.
//
// Either way it sets the event Local\UninstTestFileHolder.PID once it holds
// the file. A test that probed the file instead would make this open fail
// whenever a probe of its own held the file at that moment, and probes in step
// with the tries kept it from ever opening.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "holder_event.h"

namespace {

// Says this program holds its file, by an event named for this process; the
// handle stays open until the program ends.
bool SayHeld() {
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, HolderEventName(GetCurrentProcessId()).c_str());
    return held && SetEvent(held);
}

HANDLE Hold(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 500 && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) return file;
        if (file == INVALID_HANDLE_VALUE) Sleep(10);
    }
    return file;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (!commandLine[0]) return 2;
    if (commandLine[0] != '/') {
        // The whole command line is the path, spaces and all.
        const DWORD attributes = GetFileAttributesA(commandLine);
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        HANDLE file = folder ? Hold(commandLine, GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS)
                             : Hold(commandLine, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
        if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? 4 : 3;
        if (!SayHeld()) return 5;
        Sleep(INFINITE);
        return 0;
    }
    // Options: the C runtime's arguments, quoted paths and all.
    int at = 1;
    if (__argc < 3 || std::strcmp(__argv[at++], "/share-delete") != 0) return 2;
    DWORD letGoAfterMs = INFINITE;
    std::string onceGone;
    if (std::strcmp(__argv[at], "/let-go") == 0) {
        if (__argc != 6) return 2;
        letGoAfterMs = static_cast<DWORD>(std::strtoul(__argv[at + 1], nullptr, 10));
        onceGone = __argv[at + 2];
        at += 3;
    }
    if (at != __argc - 1) return 2;
    HANDLE file = Hold(__argv[at], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? 4 : 3;
    if (!SayHeld()) return 5;
    if (onceGone.empty()) Sleep(INFINITE);
    while (GetFileAttributesA(onceGone.c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(5);
    Sleep(letGoAfterMs);
    CloseHandle(file);
    return 0;
}
