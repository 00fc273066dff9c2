// Who may change a folder, as its security descriptor says: the judgement on a
// portable form of the descriptor (its owner and its DACL's entries, each
// account already told apart), so it builds and fuzzes natively. Reading a real
// descriptor into this form is restart_rights.cpp's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The values of the descriptor's own format that the judgement reads.
namespace ace {
// Entry types.
constexpr std::uint8_t kAllowed = 0;
constexpr std::uint8_t kDenied = 1;
constexpr std::uint8_t kDeniedObject = 6;
constexpr std::uint8_t kAllowedCallback = 9;
constexpr std::uint8_t kDeniedCallback = 10;
constexpr std::uint8_t kDeniedCallbackObject = 12;
// Entry flags.
constexpr std::uint8_t kInheritOnly = 0x08;
// Access rights of a folder.
constexpr std::uint32_t kWriteData = 0x2;  // in a folder: add a file
constexpr std::uint32_t kAppendData = 0x4; // in a folder: add a folder
constexpr std::uint32_t kWriteEa = 0x10;
constexpr std::uint32_t kDeleteChild = 0x40;
constexpr std::uint32_t kWriteAttributes = 0x100;
constexpr std::uint32_t kDelete = 0x10000;
constexpr std::uint32_t kWriteDac = 0x40000;
constexpr std::uint32_t kWriteOwner = 0x80000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;
// Those that change a folder or what it holds, and the generic ones that hold them.
constexpr std::uint32_t kChangeRights = kWriteData | kAppendData | kWriteEa | kWriteAttributes | kDeleteChild |
                                        kDelete | kWriteDac | kWriteOwner | kGenericWrite | kGenericAll;
}  // namespace ace

// Which accounts the judgement tells apart: the system, the administrators and
// TrustedInstaller; the creator-owner; anyone else (an unreadable SID too).
enum class Account { Administration, CreatorOwner, Other };

// An entry of the DACL. Whom it is for is read only for the kinds laid out as
// the plain allowing entry (kAllowed, kAllowedCallback); for any other kind,
// account and name tell nothing.
struct AccessEntry {
    std::uint8_t type = ace::kAllowed;
    std::uint8_t flags = 0;
    std::uint32_t mask = 0;
    Account account = Account::Other;
    std::string name;  // the SID as text, for the reason
};

struct FolderRights {
    bool hasOwner = false;
    Account owner = Account::Other;
    std::string ownerName;
    bool hasDacl = false;           // present and not null (a null DACL lets everyone do everything)
    std::vector<AccessEntry> dacl;  // its entries in order, up to the first that could not be read
    bool daclWhole = true;          // false when an entry could not be read
};

// Whether the rights let no one but the system, the administrators and
// TrustedInstaller change the folder: its owner is one of them (an owner may
// always change the rights), and no entry of its DACL grants anyone else a
// right to write, add a file or folder, delete, delete a child, change the
// rights or take ownership (a denial takes rights away and never gives one;
// entries that only pass on to what the folder will hold are allowed for the
// creator-owner; an entry of another kind that grants such a right is refused,
// whomever it is for). An empty DACL lets no one but the owner. why says what
// fails ("" when nothing does): the first entry that fails, in the DACL's order.
bool OnlyAdministratorsMayChange(const FolderRights& rights, std::string& why);
