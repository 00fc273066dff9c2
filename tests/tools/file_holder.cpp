// Holds the file named on its command line open without sharing, as a program
// that uses it would, until it is ended.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (!commandLine[0]) return 2;
    HANDLE file = CreateFileA(commandLine, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    Sleep(INFINITE);
    return 0;
}
