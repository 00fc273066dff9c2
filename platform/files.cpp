// Files and folders through handles: identities, relative opens, deletion on close (files.h).
#include "platform/files.h"

#include <winternl.h>

#include <vector>

#include "platform/code_page.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/posix_deletion.h"

std::string FullPath(const std::string& path) {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        // On success the length leaves out the terminating NUL; when the buffer is too small it is
        // the size needed, NUL included. So a length below the buffer's size is what tells a
        // complete path from a request for more room.
        const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return "";
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string FoldedLongForm(const std::string& path) {
    if (path.size() >= MAX_PATH) return "";
    char full[MAX_PATH + 1] = {};
    const DWORD fullLength = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (fullLength == 0 || fullLength >= sizeof full) return "";
    char longForm[MAX_PATH + 1] = {};
    const DWORD longLength = GetLongPathNameA(full, longForm, sizeof longForm);
    // The long form can only be had for a path that exists. For a missing one the full spelling
    // stands in, so it still gets a form to compare, with any short names left as written.
    std::string result = longLength > 0 && longLength < sizeof longForm ? longForm : full;
    if (!result.empty()) CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
    return CanonicalFolderPath(result);
}

namespace {

// A wide path folded as the system folds wide letters, ending with a backslash.
std::wstring FoldedWide(std::wstring path) {
    // An empty path means failure to the callers; adding the backslash would turn it into a path.
    if (path.empty()) return path;
    CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return WithTrailingBackslash(path);
}

}  // namespace

std::wstring FoldedWideForm(const std::string& path) {
    if (path.size() >= MAX_PATH) return L"";
    // Canonical in the spelling's own bytes first, as FoldedLongForm makes it.
    const std::string canonical = CanonicalFolderPath(FullPath(path));
    if (canonical.empty()) return L"";
    const std::wstring full = WidePath(canonical);
    // 32768 characters hold the longest path the wide functions handle, so one call is enough and
    // no growing loop is needed.
    std::vector<wchar_t> longForm(32768);
    const DWORD length = GetLongPathNameW(full.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
    return FoldedWide(length > 0 && length < longForm.size() ? std::wstring(longForm.data(), length) : full);
}

std::wstring RealPathOf(HANDLE file) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= buffer.size()) return L"";
    const std::wstring path(buffer.data(), length);
    // "\\?\C:\x" is "C:\x", "\\?\UNC\server\share" is "\\server\share", as spellings have them.
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    // Tested after the UNC prefix, which begins with the same four characters: in the other order
    // "\\?\UNC\server\share" would come out as "UNC\server\share".
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

std::wstring FinalPathOf(HANDLE file) { return FoldedWide(RealPathOf(file)); }

DWORD AttributesOf(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO info;
    IO_STATUS_BLOCK status;
    return NT_SUCCESS(NtQueryInformationFile(file, &status, &info, sizeof info, FileAttributeTagInformation))
               ? info.FileAttributes
               : INVALID_FILE_ATTRIBUTES;
}

bool ShowsLink(DWORD attributes) {
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a failed query would
    // read as a link; ShowsFolder needs the same test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool ShowsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD NameCountOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 0;
}

bool IdentityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    // Widened before the shift, since a 32-bit value cannot be shifted by 32. High 1 and low 2
    // give 0x100000002.
    identity.index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    if (path.size() >= MAX_PATH) return false;
    // Access 0 asks for no reading or writing, just enough to query the file, and full sharing
    // avoids conflicts with programs that have it open. Without FILE_FLAG_BACKUP_SEMANTICS a
    // folder could not be opened at all.
    const UniqueFile file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && IdentityOf(file.get(), identity);
}

bool IsSameFile(HANDLE a, HANDLE b) {
    FileIdentity first, second;
    // Two handles whose identity cannot be read are not taken as the same file, even though both
    // identities would still hold their zero defaults.
    return IdentityOf(a, first) && IdentityOf(b, second) && first == second;
}

LONGLONG FileIndexOf(HANDLE file) {
    LARGE_INTEGER index;
    IO_STATUS_BLOCK status;
    // An index of -1 is treated like a failed query, so callers have the single value 0 to test
    // for unknown.
    return NT_SUCCESS(NtQueryInformationFile(file, &status, &index, sizeof index, FileInternalInformation)) &&
                   index.QuadPart != -1
               ? index.QuadPart
               : 0;
}

bool ChangeToDir(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

std::string CurrentDir() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return "";
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

long OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG options,
                  UniqueFile& opened) {
    UNICODE_STRING unicode;
    unicode.Buffer = const_cast<PWSTR>(name.c_str());
    // Both lengths count bytes, not characters, and leave out the NUL: "abc" gives 6. The buffer
    // is borrowed from name, which outlives the call.
    unicode.Length = unicode.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    // With a folder handle as the root, the name is resolved from that open folder, so renaming
    // the folder's path in the meantime does not redirect the open.
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status;
    return NtOpenFile(opened.put(), access, &attributes, &status, share, options);
}

namespace {

// FileDispositionInformationEx and its flags (Windows 10 1709 and later; POSIX
// semantics from 1809): not in MinGW-w64's headers.
constexpr auto kDispositionEx = static_cast<FILE_INFORMATION_CLASS>(64);
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;

// What the system said of POSIX deletion so far, for the rest of the process.
PosixDeletionMemory& Posix() {
    static PosixDeletionMemory memory;
    return memory;
}

// The serial of the volume the handle's file lies on (0 when it cannot be told).
DWORD VolumeOf(HANDLE file) {
    FileIdentity identity;
    return IdentityOf(file, identity) ? identity.volume : 0;
}

}  // namespace

// Tries POSIX deletion first where the memory still offers it, then falls back to the classic
// disposition. Both only mark the file through the handle; the name goes at a later close, so the
// caller must still close it.
long DeleteWhenClosedStatus(HANDLE file, DWORD volume) {
    IO_STATUS_BLOCK status;
    // The volume is asked of the file only once some volume refused: one request more.
    if (volume == 0 && !Posix().AnswersWithoutVolume()) volume = VolumeOf(file);
    if (Posix().Offered(volume)) {
        ULONG flags = kDispositionDelete | kDispositionPosixSemantics;
        const NTSTATUS result = NtSetInformationFile(file, &status, &flags, sizeof flags, kDispositionEx);
        // Whatever RefusalOf does not count as a refusal is returned as it stands, failures
        // included. The classic request below therefore runs only after a refusal, or where the
        // memory no longer offers POSIX semantics.
        if (PosixDeletionMemory::RefusalOf(result) == PosixDeletionMemory::Refusal::None) return result;
        // Refused by the system itself (under Wine, without a request to its
        // server), never asked again; by a volume's file system, never again there.
        Posix().Note(volume ? volume : VolumeOf(file), result);
    }
    FILE_DISPOSITION_INFORMATION dispose = {TRUE};
    return NtSetInformationFile(file, &status, &dispose, sizeof dispose, FileDispositionInformation);
}

// Volume 0 stands for unknown and leaves the lookup to the other overload, which makes it only
// when needed.
long DeleteWhenClosedStatus(HANDLE file) { return DeleteWhenClosedStatus(file, 0); }

DWORD DeleteWhenClosed(HANDLE file) {
    const NTSTATUS status = DeleteWhenClosedStatus(file);
    // Turns the NTSTATUS into a Win32 error code, so callers can treat the result like one from
    // GetLastError.
    return NT_SUCCESS(status) ? ERROR_SUCCESS : RtlNtStatusToDosError(status);
}

// Answers from the memory that DeleteWhenClosedStatus fills, without asking the system, so it
// reflects only what deletions in this process have met so far.
bool PosixDeletionRefused(DWORD volume) { return !Posix().Offered(volume); }
