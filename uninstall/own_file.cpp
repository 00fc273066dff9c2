// The running program's own file, moved out of the folder the run removes
// (own_file.h).
#include "uninstall/own_file.h"

#include <sddl.h>
#include <winternl.h>

#include <vector>

#include "platform/app.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

bool onAnotherVolume = false;

// Full control for the system and the administrators, inherited by what the
// folder holds, and nothing else: protected, so no inherited entry of Temp
// (where every user may create files) reaches it.
const char kAdminsOnly[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

std::string RandomName() {
    unsigned char bytes[16];
    if (!SystemRandomBytes(bytes, sizeof bytes)) return "";
    std::string name = "Uninst-";
    for (unsigned char byte : bytes) {
        name += "0123456789abcdef"[byte >> 4];
        name += "0123456789abcdef"[byte & 15];
    }
    return name;
}

// Renames the file through its handle: the file that was checked moves, whatever
// its old path now leads to.
DWORD RenameTo(HANDLE file, const std::wstring& path) {
    const std::wstring target = L"\\??\\" + path;
    struct RenameInformation {
        BOOLEAN replaceIfExists;
        HANDLE rootDirectory;
        ULONG fileNameLength;
        WCHAR fileName[1];
    };
    std::vector<unsigned char> buffer(sizeof(RenameInformation) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
    info->replaceIfExists = FALSE;
    info->rootDirectory = nullptr;
    info->fileNameLength = static_cast<ULONG>(target.size() * sizeof(wchar_t));
    target.copy(info->fileName, target.size());
    IO_STATUS_BLOCK status;
    constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
    const NTSTATUS result =
        NtSetInformationFile(file, &status, info, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
    return NT_SUCCESS(result) ? ERROR_SUCCESS : RtlNtStatusToDosError(result);
}

// The root of the volume the file lies on ("D:\\", or the folder it is mounted
// at), from its handle; "" when it cannot be had.
std::string VolumeRootOf(HANDLE file) {
    std::vector<char> path(32768);
    const DWORD length = GetFinalPathNameByHandleA(file, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) return "";
    const std::string plain = WithoutLongPathPrefix(std::string(path.data(), length));
    std::vector<char> root(plain.size() + 2);
    if (!GetVolumePathNameA(plain.c_str(), root.data(), static_cast<DWORD>(root.size()))) return "";
    return root.data();
}

// The error of a call that failed, never 0 (Wine's MoveFileExW may leave none).
DWORD ErrorOfFailure() {
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

// The path the file is reached by as the system spells it ("\\?\C:\..." or
// "\\?\UNC\..."), without that prefix; "" when it cannot be had.
std::wstring WidePathOf(HANDLE file) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= buffer.size()) return L"";
    const std::wstring path(buffer.data(), length);
    return path.compare(0, 4, L"\\\\?\\") == 0 ? path.substr(4) : path;
}

// The running program's own file, opened by its module path.
UniqueFile OpenOwnProgramFile() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return UniqueFile();
    return UniqueFile(CreateFileW(path.data(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
}

// Whether the running program's own file lies inside folder (opened): one of
// the folders above the file, as the system resolves its path, is that folder
// by volume and file index, whatever either is spelt like.
bool OwnFileLiesInside(HANDLE folder) {
    FileIdentity target;
    const UniqueFile own = OpenOwnProgramFile();
    if (!own || !folder || folder == INVALID_HANDLE_VALUE || !IdentityOf(folder, target)) return false;
    std::wstring path = WidePathOf(own.get());
    for (std::size_t cut = path.find_last_of(L'\\'); cut != std::wstring::npos && cut > 0;
         cut = path.find_last_of(L'\\')) {
        path.resize(cut);
        const UniqueFile above(CreateFileW(WithLongPathPrefix(WithTrailingBackslash(path)).c_str(),
                                           FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        FileIdentity identity;
        if (above && IdentityOf(above.get(), identity) && identity == target) return true;
    }
    return false;
}

}  // namespace

bool IdentifyOwnProgramFile(FileIdentity& identity) {
    const UniqueFile file = OpenOwnProgramFile();
    return file && IdentityOf(file.get(), identity);
}

unsigned long SetOwnFileAside(HANDLE file, const std::wstring& name, std::string& folder,
                              unsigned long& folderStays) {
    folderStays = ERROR_SUCCESS;
    const std::string windows = WindowsDirectory();
    if (windows.empty()) return ERROR_PATH_NOT_FOUND;
    const std::string temp = WithTrailingBackslash(windows) + "Temp";
    FileIdentity own, tempFolder;
    const UniqueFile tempHandle(CreateFileW(WidePath(temp).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!tempHandle) return GetLastError();
    if (!IdentityOf(file, own) || !IdentityOf(tempHandle.get(), tempFolder)) return GetLastError();
    // A rename cannot cross volumes, and a copy would leave the running file
    // where it is: on another volume, the new folder is made at its root.
    std::string parent = temp;
    if (onAnotherVolume || own.volume != tempFolder.volume) {
        parent = WithoutTrailingBackslash(VolumeRootOf(file));
        if (parent.empty()) return ERROR_NOT_SAME_DEVICE;
    }

    const std::string random = RandomName();
    if (random.empty()) return ERROR_GEN_FAILURE;
    const std::string asidePath = WithTrailingBackslash(parent) + random;
    const std::wstring aside = WidePath(asidePath);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kAdminsOnly, SDDL_REVISION_1, &descriptor, nullptr))
        return GetLastError();
    UniqueLocal ownedDescriptor(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    // Fails on a folder that exists already: nothing someone else made is used.
    if (!CreateDirectoryW(aside.c_str(), &attributes)) return GetLastError();
    const std::wstring moved = aside + L"\\" + name;
    const std::wstring original = WidePathOf(file);
    if (original.empty()) {
        const DWORD error = GetLastError();
        RemoveDirectoryW(aside.c_str());
        return error ? error : ERROR_PATH_NOT_FOUND;
    }
    if (const DWORD error = RenameTo(file, moved)) {
        RemoveDirectoryW(aside.c_str());
        return error;
    }
    // The file first: a folder is deleted at restart only once it is empty.
    if (!MoveFileExW(WithLongPathPrefix(moved).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        const DWORD error = ErrorOfFailure();
        // Moved out but never deleted, it would stay for good: back where it was, as a file in use.
        if (RenameTo(file, original) == ERROR_SUCCESS) RemoveDirectoryW(aside.c_str());
        return error;
    }
    folder = asidePath;
    if (!MoveFileExW(WithLongPathPrefix(aside).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        folderStays = ErrorOfFailure();
    return ERROR_SUCCESS;
}

bool UninstallerTakenOutLast::Is(HANDLE file) const {
    FileIdentity identity;
    return IdentityOf(file, identity) && identity == uninstaller_.identity;
}

unsigned long UninstallerTakenOutLast::TakeOut(HANDLE file, const std::wstring& name) {
    if (uninstaller_.running) return SetOwnFileAside(file, name, folder_, folderStays_);
    // Through the handle the walk checked: deleted once it closes.
    return DeleteWhenClosed(file);
}

bool FindUninstaller(HANDLE top, const std::string& uninstallString, Uninstaller& found) {
    FileIdentity own;
    const bool ownKnown = IdentifyOwnProgramFile(own);
    if (ownKnown && OwnFileLiesInside(top)) {
        found = {own, true};
        return true;
    }
    for (const std::string& path : ProgramPathCandidates(uninstallString)) {
        // A relative path would be looked for in the current folder, wherever the run was started.
        if (CanonicalFolderPath(path).empty() || path.size() >= MAX_PATH) continue;
        // Not a folder: without backup semantics, a folder does not open.
        const UniqueFile file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        FileIdentity identity;
        if (!file || !IdentityOf(file.get(), identity)) continue;
        found = {identity, ownKnown && identity == own};
        return true;
    }
    return false;
}

void SetOwnFileOnAnotherVolume(bool other) { onAnotherVolume = other; }
