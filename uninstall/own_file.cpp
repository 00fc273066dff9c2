// The running program's own file, moved out of the folder the run removes
// (own_file.h).
#include "uninstall/own_file.h"

#include <sddl.h>
#include <winternl.h>

#include <vector>

#include "platform/app.h"
#include "platform/code_page.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "uninstall/restart_rights.h"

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
// at), from its handle; "" when it cannot be had, or the code page cannot spell it.
std::string VolumeRootOf(HANDLE file) {
    const std::wstring path = RealPathOf(file);
    if (path.empty()) return "";
    std::vector<wchar_t> root(path.size() + 2);
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return "";
    return FileApiText(root.data());
}

// The error of a call that failed, never 0 (Wine's MoveFileExW may leave none).
DWORD ErrorOfFailure() {
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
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

// Where file lies below folder (opened): one of the folders above the file,
// as the system resolves the path the file was opened by, is that folder by
// volume and file index, whatever either is spelt like. The path below it
// (with a trailing backslash, "" at its top) and the file's name; false when
// it lies elsewhere or cannot be told.
bool PlaceBelow(const UniqueFile& file, const UniqueFile& folder, std::wstring& below, std::wstring& name) {
    FileIdentity target;
    if (!file || !folder || !IdentityOf(folder.get(), target)) return false;
    const std::wstring full = RealPathOf(file.get());
    std::wstring path = full;
    for (std::size_t cut = path.find_last_of(L'\\'); cut != std::wstring::npos && cut > 0;
         cut = path.find_last_of(L'\\')) {
        path.resize(cut);
        const UniqueFile above(CreateFileW(WithLongPathPrefix(WithTrailingBackslash(path)).c_str(),
                                           FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        FileIdentity identity;
        if (above && IdentityOf(above.get(), identity) && identity == target) {
            const std::wstring rest = full.substr(cut + 1);
            const std::size_t slash = rest.find_last_of(L'\\');
            below = slash == std::wstring::npos ? L"" : rest.substr(0, slash + 1);
            name = rest.substr(slash == std::wstring::npos ? 0 : slash + 1);
            return !name.empty();
        }
    }
    return false;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The file name of the program a command line names, read from its wide form
// (for a line the code page cannot spell): the quoted text, or the text up to
// the first blank, after its last backslash.
std::wstring ProgramFileName(const std::wstring& line) {
    std::size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return L"";
    std::size_t end;
    if (line[start] == L'"') {
        end = line.find(L'"', ++start);
    } else {
        end = line.find_first_of(L" \t", start);
    }
    const std::wstring program = line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const std::size_t slash = program.find_last_of(L"\\/");
    return slash == std::wstring::npos ? program : program.substr(slash + 1);
}

std::string Spelled(const std::wstring& wide) {
    const std::string text = FileApiText(wide);
    return text.empty() && !wide.empty() ? "(a name the code page cannot spell)" : text;
}

// Adds program to found unless a program is kept at its name already.
void Keep(Uninstaller& found, EntryProgram program, const std::string& told) {
    for (const EntryProgram& kept : found.programs)
        if (kept.anyFolder == program.anyFolder && SameName(kept.name, program.name) &&
            (kept.anyFolder || SameName(kept.folder, program.folder)))
            return;
    found.programs.push_back(std::move(program));
    found.told.push_back(told);
}

void CannotTell(Uninstaller& found, const std::wstring& name, const std::string& why) {
    if (name.empty()) return;
    EntryProgram program;
    program.name = name;
    program.anyFolder = true;
    Keep(found, std::move(program),
         "the program the uninstall entry starts cannot be told, since " + why + ": every file named \"" +
             Spelled(name) + "\" in the installation folder stays while anything else of the product stays");
}

// The programs one command line starts, as the system would try them: the
// first candidate that is there decides; one whose place cannot be told is kept by its name.
void FindNamedBy(const UniqueFile& top, const std::wstring& line, const FileIdentity& own, Uninstaller& found) {
    const std::string narrow = FileApiText(line);
    if (narrow.empty()) return CannotTell(found, ProgramFileName(line), "its command line cannot be spelled in the code page");
    for (const std::string& path : ProgramPathCandidates(narrow)) {
        const std::size_t slash = path.find_last_of("\\/");
        const std::wstring name = WidePath(slash == std::string::npos ? path : path.substr(slash + 1));
        if (path.find('%') != std::string::npos) {
            CannotTell(found, name, "\"" + path + "\" names a variable the machine does not set");
            continue;
        }
        // A relative path would be looked for in the starter's current folder.
        if (CanonicalFolderPath(path).empty() || path.size() >= MAX_PATH) {
            CannotTell(found, name, "\"" + path + "\" is not an absolute path");
            continue;
        }
        // Not a folder: without backup semantics, a folder does not open.
        const UniqueFile file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
            CannotTell(found, name, "\"" + path + "\" cannot be opened, Windows error " + std::to_string(error));
            continue;
        }
        EntryProgram program;
        if (!IdentityOf(file.get(), program.identity)) {
            CannotTell(found, name, "what \"" + path + "\" is cannot be read");
            continue;
        }
        // The first program that is there is the one started: elsewhere, nothing inside is it.
        if (!PlaceBelow(file, top, program.folder, program.name)) return;
        // Another name of the running program's file: moved out as the running one is.
        program.running = own.index != 0 && program.identity == own;
        Keep(found, std::move(program),
             "the program the uninstall entry starts: \"" + path + "\", in the installation folder");
        return;
    }
}

// Whether no one but the system and the administrators may change the volume
// root (a drive's, "D:"): a volume mounted at a folder is not judged (the
// folders on its way lie on another volume), and counts as refused.
bool RootOnlyAdministratorsMayChange(const std::string& root, std::string& why) {
    const std::string drive = root.substr(0, root.find_last_not_of('\\') + 1);
    if (drive.size() != 2 || drive[1] != ':') {
        why = root + " is a volume mounted at a folder, not a drive's root";
        return false;
    }
    const std::string spelled = drive + "\\";
    const std::wstring path = WidePath(spelled);
    const UniqueFile opened(CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened) {
        why = spelled + " cannot be opened, Windows error " + std::to_string(GetLastError());
        return false;
    }
    std::string judged;
    if (FolderOnlyAdministratorsMayChange(opened.get(), path, judged)) return true;
    why = spelled + ": " + judged;
    return false;
}

// Moves file (the running program's own, opened with DELETE access; name is its
// file name) into a new folder that only the system and administrators can
// change, and leaves the file and that folder for deletion at the next
// restart. The folder is made anew with a name no one can guess (never one
// that exists already) on the file's own volume, since a rename cannot cross
// volumes: in the Windows folder's Temp, or at the root of the file's volume
// when that is another one, and only where no one but the system and the
// administrators may change that root (a drive's; refused says why not, and
// ERROR_ACCESS_DENIED is returned: the file stays where it is). Returns 0 with
// the new folder in folder, or the Windows error; where the file cannot be
// left for deletion at the restart, it is moved back and the folder removed
// (the error is returned). folderStays: 0, or why the folder itself cannot be
// left for deletion at the restart (it then stays, empty).
unsigned long SetOwnFileAside(HANDLE file, const std::wstring& name, std::string& folder,
                              unsigned long& folderStays, std::string& refused) {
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
        // Deleted at the restart by path: only where no one else may rename the
        // new folder away and put a link at its name meanwhile.
        if (!RootOnlyAdministratorsMayChange(parent, refused)) return ERROR_ACCESS_DENIED;
    }

    const std::string random = RandomName();
    if (random.empty()) return ERROR_GEN_FAILURE;
    const std::string asidePath = WithTrailingBackslash(parent) + random;
    const std::wstring aside = WidePath(asidePath);
    UniqueLocal descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kAdminsOnly, SDDL_REVISION_1, descriptor.put(), nullptr))
        return GetLastError();
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.get(), FALSE};
    // Fails on a folder that exists already: nothing someone else made is used.
    if (!CreateDirectoryW(aside.c_str(), &attributes)) return GetLastError();
    const std::wstring moved = aside + L"\\" + name;
    const std::wstring original = RealPathOf(file);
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

}  // namespace

bool Uninstaller::Running() const {
    for (const EntryProgram& program : programs)
        if (program.running) return true;
    return false;
}

const EntryProgram* UninstallerTakenOutLast::At(const std::wstring& folderBelowTop, const std::wstring& name) const {
    for (const EntryProgram& program : uninstaller_.programs)
        if (program.name.size() == name.size() && SameName(program.name, name) &&
            (program.anyFolder || SameName(program.folder, folderBelowTop)))
            return &program;
    return nullptr;
}

bool UninstallerTakenOutLast::Names(const std::wstring& folderBelowTop, const std::wstring& name) const {
    return At(folderBelowTop, name) != nullptr;
}

bool UninstallerTakenOutLast::Is(HANDLE file, const std::wstring& folderBelowTop, const std::wstring& name) const {
    const EntryProgram* program = At(folderBelowTop, name);
    FileIdentity identity;
    return program && (program->anyFolder || (IdentityOf(file, identity) && identity == program->identity));
}

unsigned long UninstallerTakenOutLast::TakeOut(HANDLE file, const std::wstring& folderBelowTop,
                                               const std::wstring& name) {
    const EntryProgram* program = At(folderBelowTop, name);
    if (program && program->running) return SetOwnFileAside(file, name, folder_, folderStays_, refused_);
    // Through the handle the walk checked: deleted once it closes.
    return DeleteWhenClosed(file);
}

Uninstaller FindUninstaller(const UniqueFile& top, const std::vector<std::wstring>& commandLines) {
    Uninstaller found;
    const UniqueFile own = OpenOwnProgramFile();
    EntryProgram running;
    running.running = true;
    if (!own || !IdentityOf(own.get(), running.identity)) running.identity = FileIdentity();
    if (running.identity.index != 0 && PlaceBelow(own, top, running.folder, running.name))
        Keep(found, running, "the program the uninstall entry starts: this one, from inside the installation folder");
    for (const std::wstring& line : commandLines) FindNamedBy(top, line, running.identity, found);
    return found;
}

void SetOwnFileOnAnotherVolume(bool other) { onAnotherVolume = other; }
