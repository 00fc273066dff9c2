// Holds the file named on its command line open without sharing, as a program
// that uses it would, until it is ended; a folder that exists is held so too
// (opened to be read, as a program that lists it or works in it may).
//
// The test that starts it probes the file until an open fails with a sharing
// violation; a probe that happens to hold the file at the moment of this open
// makes it fail the same way, so that failure is retried for a while.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (!commandLine[0]) return 2;
    const DWORD attributes = GetFileAttributesA(commandLine);
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 500 && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = folder ? CreateFileA(commandLine, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr)
                      : CreateFileA(commandLine, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) return 3;
        if (file == INVALID_HANDLE_VALUE) Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE) return 4;
    Sleep(INFINITE);
    return 0;
}
