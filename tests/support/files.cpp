// File helpers for tests (files.h): writing, reading and removing files and
// folders of the prefix with plain Win32 calls.
#include "files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/handles.h"

// Builds the files and folders a test needs, reads them back or lists them, and removes them
// again. WriteTextFile goes through MakeFolders first, so a test can name a file in a folder that
// is not there yet, while MakeFolderChain makes its own levels and fills them through MakeFileW.
// EntriesBelow and ForceRemoveTree each prepare their paths and hand over to a recursive helper
// that does not enter links. The makers throw when a path cannot be made; the removal passes over
// what it cannot delete.
void MakeFolders(const std::string& path) {
    std::string partial;
    for (char c : path + "\\") {
        // Runs before the backslash joins partial: "C:\a\b" makes "C:\a", then "C:\a\b" at the
        // appended backslash, and the size test skips "C:". Failures are ignored here because a
        // folder already there fails too.
        if (c == '\\' && partial.size() > 2) CreateDirectoryA(partial.c_str(), nullptr);
        partial += c;
    }
    if (!PathExists(path)) throw std::runtime_error("cannot make " + path);
}

void WriteTextFile(const std::string& path, const std::string& text, DWORD attributes) {
    const std::size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos) MakeFolders(path.substr(0, slash));
    // CREATE_ALWAYS is refused on an existing hidden, system or read-only file, so a leftover is
    // made normal first. When there is no file yet this fails harmlessly.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    {
        const UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) throw std::runtime_error("cannot create " + path);
        DWORD written = 0;
        WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    if (!SetFileAttributesA(path.c_str(), attributes))
        throw std::runtime_error("cannot set the attributes of " + path);
}

namespace {

// Wide names and "\\?\" paths: any name, at any depth, taken literally (an ANSI
// listing would give best-fit names such as "..\..").
void ForceRemoveTreeW(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // A read-only file or folder would refuse deletion. The attributes read before still decide
    // below what kind of entry this is.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // DeleteFileW refuses a link to a folder; RemoveDirectoryW then removes the link itself
        // and leaves its target alone.
        if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW entry;
    // The find handle lives only as long as this if, so it is closed before the folder itself is
    // removed; an open one would keep the folder in place.
    if (const UniqueFind find{FindFirstFileW((path + L"\\*").c_str(), &entry)}) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") ForceRemoveTreeW(path + L"\\" + name);
        } while (FindNextFileW(find.get(), &entry));
    }
    RemoveDirectoryW(path.c_str());
}

void ListBelow(const std::string& folder, const std::string& except, std::vector<std::string>& entries) {
    WIN32_FIND_DATAA entry;
    const UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &entry));
    if (!find) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        // Compared without regard to case, and before both the push and the recursion, so nothing
        // under except is listed either.
        if (lstrcmpiA(path.c_str(), except.c_str()) == 0) continue;
        entries.push_back(path);
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            ListBelow(path, except, entries);
    } while (FindNextFileA(find.get(), &entry));
}

// ListBelow joins with its own backslash, so a trailing one would double it and except would never
// equal a built path. "C:\" becomes "C:", which is listed as "C:\*".
std::string WithoutBackslashAtTheEnd(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

std::vector<std::string> EntriesBelow(const std::string& folder, const std::string& except) {
    std::vector<std::string> entries;
    ListBelow(WithoutBackslashAtTheEnd(folder), WithoutBackslashAtTheEnd(except), entries);
    // The order of a listing depends on the file system; sorting lets two lists be compared
    // directly.
    std::sort(entries.begin(), entries.end());
    return entries;
}

void ForceRemoveTree(const std::string& path) {
    std::string dir = path;
    while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    // The extra character keeps the buffer from being empty for an empty path. A failed conversion
    // returns 0, which leaves wide empty and makes the check below throw.
    std::wstring wide(dir.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, dir.c_str(), static_cast<int>(dir.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    // A "\\?\" path is not resolved against the current folder, so a relative path has to be
    // refused here.
    if (wide.size() < 3 || wide[1] != L':') throw std::runtime_error("not an absolute path: " + path);
    ForceRemoveTreeW(L"\\\\?\\" + wide);
}

std::string ReadText(const std::string& path) {
    // Binary mode keeps "\r\n" as it is in the file.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void MakeFileW(const std::wstring& path) {
    const UniqueFile file(CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw std::runtime_error("cannot create a file by its wide name");
}

std::wstring MakeFolderChain(const std::string& top, const std::wstring& step, std::size_t length,
                             bool filePerLevel) {
    std::wstring path(top.begin(), top.end());
    // With top "C:\t", step "d" and length 10, the path grows from 4 to 7 to 10 characters, so d0
    // and d1 are made. A top already long enough gets no folder, only the file at the bottom.
    for (int level = 0; path.size() < length; ++level) {
        path += L"\\" + step + std::to_wstring(level);
        // An existing folder fails here too, so a chain left from an earlier run must be removed
        // first.
        if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr))
            throw std::runtime_error("cannot make level " + std::to_string(level) + " of a folder chain");
        if (filePerLevel) MakeFileW(path + L"\\f.txt");
    }
    MakeFileW(path + L"\\" + kForeignFileName);
    return path;
}
