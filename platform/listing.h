// A folder's listing, read through its handle a part at a time
// (NtQueryDirectoryFile, FileIdFullDirectoryInformation: names, attributes and
// file indexes in one call, without the short names Wine makes up for each
// long name), never by a path.
#pragma once
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <vector>

#include "platform/paths.h"

// What the walk reads of one entry.
struct ListedEntry {
    const wchar_t* name;     // not terminated
    std::size_t length;      // in characters
    DWORD attributes;
    LONGLONG index;          // the file index (0 when the file system has none)
};

// The call that reads one more part of a folder's listing, with the statuses
// and buffer as NtQueryDirectoryFile gives them; restart: from its start.
using ListingCall = long (*)(HANDLE folder, PIO_STATUS_BLOCK status, PVOID buffer, ULONG length, BOOLEAN restart);
long SystemListingCall(HANDLE folder, PIO_STATUS_BLOCK status, PVOID buffer, ULONG length, BOOLEAN restart);

// How a listing ended: read to the end (the call that answers that no entry
// is left is made), stopped by its reader or its bound, or cut short by the
// system's answer.
enum class ListingEnd { All, Stopped, Failed };

// A buffer for one listing at a time: about a thousand entries with names of
// up to 80 characters in one call, aligned as the entries need.
class ListingBuffer {
public:
    ListingBuffer() : words_(kBytes / sizeof(ULONGLONG)) {}
    void* data() { return words_.data(); }
    ULONG size() const { return static_cast<ULONG>(words_.size() * sizeof(ULONGLONG)); }

private:
    static constexpr ULONG kBytes = 256 * 1024;
    std::vector<ULONGLONG> words_;
};

// Reads the listing of folder from its start through call, handing each
// entry but "." and ".." to each (bool each(const ListedEntry&): false stops);
// stopped once the system gave more than maxEntries, "." and ".." counted: a
// folder that keeps growing holds its reader no longer.
template <typename Each>
ListingEnd ListFolder(HANDLE folder, ListingCall call, ListingBuffer& buffer, std::size_t maxEntries, Each each) {
    constexpr long kNoMoreFiles = static_cast<long>(0x80000006UL);
    std::size_t given = 0;
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
        IO_STATUS_BLOCK status;
        const long result = call(folder, &status, buffer.data(), buffer.size(), restart);
        if (result == kNoMoreFiles) return ListingEnd::All;
        if (result < 0) return ListingEnd::Failed;
        const auto* bytes = static_cast<const unsigned char*>(buffer.data());
        for (;;) {
            if (++given > maxEntries) return ListingEnd::Stopped;
            const auto* entry = reinterpret_cast<const FILE_ID_FULL_DIR_INFORMATION*>(bytes);
            const ListedEntry listed{entry->FileName, entry->FileNameLength / sizeof(wchar_t), entry->FileAttributes,
                                     entry->FileId.QuadPart};
            if (!IsDotOrDotDot(listed.name, listed.length) && !each(listed)) return ListingEnd::Stopped;
            if (entry->NextEntryOffset == 0) break;
            bytes += entry->NextEntryOffset;
        }
    }
}
