// Whether what is in use may wait for the next restart: the rights of the
// folders on its way (restart_rights.h).
#include "uninstall/restart_rights.h"

#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <vector>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "uninstall/folder_guard.h"
#include "uninstall/folder_rights.h"

namespace {

const char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The portable judgement reads the descriptor's own values.
static_assert(ace::kAllowed == ACCESS_ALLOWED_ACE_TYPE && ace::kDenied == ACCESS_DENIED_ACE_TYPE &&
              ace::kDeniedObject == ACCESS_DENIED_OBJECT_ACE_TYPE &&
              ace::kAllowedCallback == ACCESS_ALLOWED_CALLBACK_ACE_TYPE &&
              ace::kDeniedCallback == ACCESS_DENIED_CALLBACK_ACE_TYPE &&
              ace::kDeniedCallbackObject == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE &&
              ace::kInheritOnly == INHERIT_ONLY_ACE);
static_assert(ace::kWriteData == FILE_WRITE_DATA && ace::kAppendData == FILE_APPEND_DATA &&
              ace::kWriteEa == FILE_WRITE_EA && ace::kDeleteChild == FILE_DELETE_CHILD &&
              ace::kWriteAttributes == FILE_WRITE_ATTRIBUTES && ace::kDelete == DELETE &&
              ace::kWriteDac == WRITE_DAC && ace::kWriteOwner == WRITE_OWNER && ace::kGenericAll == GENERIC_ALL &&
              ace::kGenericWrite == GENERIC_WRITE);

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return "an unreadable account";
    const UniqueLocal owned(text);
    return text;
}

bool IsTrustedInstaller(PSID sid) {
    PSID trusted = nullptr;
    if (!ConvertStringSidToSidA(kTrustedInstaller, &trusted)) return false;
    const UniqueLocal owned(trusted);
    return EqualSid(sid, trusted) != FALSE;
}

bool IsAdministration(PSID sid) {
    return IsValidSid(sid) && (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
                               IsTrustedInstaller(sid));
}

Account AccountOf(PSID sid) {
    if (IsAdministration(sid)) return Account::Administration;
    return IsValidSid(sid) && IsWellKnownSid(sid, WinCreatorOwnerSid) ? Account::CreatorOwner : Account::Other;
}

constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);

// Opens name below folder (or the path itself when folder is null) as a plain
// folder to read its descriptor: links open as themselves.
NTSTATUS OpenFolder(HANDLE folder, const std::wstring& name, UniqueFile& opened) {
    return OpenRelative(folder, name, READ_CONTROL | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, opened);
}

// Under Wine only: the descriptor the test environment gives for folder (full
// path with a trailing backslash), or null.
UniqueLocal StandIn(const std::wstring& folder) {
    if (!IsWine()) return UniqueLocal();
    const std::string lines = Environment(kFolderRightsVariable);
    std::string chosen;
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        const std::wstring named = WidePath(line.substr(0, bar));
        if (line.compare(0, bar, "*") == 0) {
            if (chosen.empty()) chosen = line.substr(bar + 1);
        } else if (CompareStringOrdinal(named.c_str(), static_cast<int>(named.size()), folder.c_str(),
                                        static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL) {
            chosen = line.substr(bar + 1);
            break;
        }
    }
    UniqueLocal descriptor;
    if (!chosen.empty())
        ConvertStringSecurityDescriptorToSecurityDescriptorA(chosen.c_str(), SDDL_REVISION_1, descriptor.put(),
                                                             nullptr);
    return descriptor;
}

std::vector<std::wstring> NamesOf(const std::wstring& path) {
    std::vector<std::wstring> names;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos) end = path.size();
        if (end > at) names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// The descriptor's owner and DACL in the portable form the judgement reads
// (folder_rights.h): each account told apart, each entry's kind, flags and mask.
FolderRights RightsOf(PSECURITY_DESCRIPTOR descriptor) {
    FolderRights rights;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner) {
        rights.hasOwner = true;
        rights.owner = AccountOf(owner);
        rights.ownerName = SidText(owner);
    }
    BOOL present = FALSE;
    PACL dacl = nullptr;
    rights.hasDacl = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present && dacl;
    if (!rights.hasDacl) return rights;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) {
            rights.daclWhole = false;
            break;
        }
        AccessEntry entry;
        entry.type = header->AceType;
        entry.flags = header->AceFlags;
        // Every kind of entry holds its mask right after its header.
        entry.mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
        if (entry.type == ACCESS_ALLOWED_ACE_TYPE || entry.type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
            const PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart;
            entry.account = AccountOf(sid);
            entry.name = SidText(sid);
        }
        rights.dacl.push_back(std::move(entry));
    }
    return rights;
}

}  // namespace


bool OnlyAdministratorsMayChange(PSECURITY_DESCRIPTOR descriptor, std::string& why) {
    return OnlyAdministratorsMayChange(RightsOf(descriptor), why);
}

bool FolderOnlyAdministratorsMayChange(HANDLE folder, const std::wstring& path, std::string& why) {
    UniqueLocal descriptor = StandIn(path);
    if (!descriptor) {
        const DWORD error = GetSecurityInfo(folder, SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                            nullptr, nullptr, nullptr, descriptor.put());
        if (error != ERROR_SUCCESS) {
            why = "its rights cannot be read, Windows error " + std::to_string(error);
            return false;
        }
    }
    return OnlyAdministratorsMayChange(descriptor.get(), why);
}

RestartRights::RestartRights(const std::string& top)
    : top_(FoldedLongForm(top)), programFiles_(ProgramFilesHolding(top_)) {}

bool RestartRights::Allow(const std::wstring& belowTop, std::string& why) const {
    if (programFiles_.empty()) {
        why = "it lies in no Program Files folder";
        return false;
    }
    // The chain: the Program Files folder, the folders down to the top (named
    // in the log), and those below it (never named).
    struct Step {
        std::wstring name;
        std::string named;
    };
    std::vector<Step> steps;
    std::string named = programFiles_;
    for (const std::wstring& name : NamesOf(WidePath(top_.substr(programFiles_.size())))) {
        named = top_.substr(0, top_.find('\\', named.size()) + 1);
        steps.push_back({name, named});
    }
    for (const std::wstring& name : NamesOf(belowTop)) steps.push_back({name, "a folder inside " + top_});

    // The Program Files folder by its path (only administrators change what
    // holds it); every folder below it through its parent's handle, as itself.
    std::wstring path = WidePath(programFiles_);
    named = programFiles_;
    UniqueFile folder;
    NTSTATUS status = OpenFolder(nullptr, L"\\??\\" + WithoutTrailingBackslash(path), folder);
    for (std::size_t i = 0;; ++i) {
        if (!NT_SUCCESS(status)) {
            why = named + " cannot be opened, Windows error " + std::to_string(RtlNtStatusToDosError(status));
            return false;
        }
        const DWORD attributes = AttributesOf(folder.get());
        if (attributes == INVALID_FILE_ATTRIBUTES || ShowsLink(attributes)) {
            why = named + " is a link";
            return false;
        }
        std::string judged;
        if (!FolderOnlyAdministratorsMayChange(folder.get(), path, judged)) {
            why = named + ": " + judged;
            return false;
        }
        if (i == steps.size()) return true;
        UniqueFile below;
        status = OpenFolder(folder.get(), steps[i].name, below);
        // The last name may be a file: its folder, judged above, decides who may swap it.
        if (status == kNotADirectory && i + 1 == steps.size()) return true;
        folder = std::move(below);
        path += steps[i].name + L"\\";
        named = steps[i].named;
    }
}
