// Who may change a folder (OnlyAdministratorsMayChange), on rights built from
// the input: owners of each kind, DACLs missing, cut short or with entries of
// every type, flag and mask. The answer and its reason are checked against a
// model of this file's own, which asks of each entry whom it lets change the
// folder itself, right by right, and against what may not change the answer:
// the order of the entries, and denials or entries without a change right put
// anywhere.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "uninstall/folder_rights.h"

namespace {

// The rights that change a folder itself or what it holds, one by one.
constexpr uint32_t kEachChangeRight[] = {0x2,     0x4,     0x10,       0x40,      0x100,
                                         0x10000, 0x40000, 0x80000, 0x10000000, 0x40000000};
// The rights that don't (reading, executing, synchronizing, and generic read and execute).
constexpr uint32_t kEachOtherRight[] = {0x1, 0x8, 0x20, 0x80, 0x20000, 0x100000, 0x1000000, 0x20000000, 0x80000000u};

// Entry types that take rights away; those laid out with a readable account.
bool Denies(uint8_t type) { return type == 1 || type == 6 || type == 10 || type == 12; }
bool NamesItsAccount(uint8_t type) { return type == 0 || type == 9; }

uint32_t MaskFrom(FuzzInput& in) {
    const uint8_t how = in.Next();
    uint32_t mask = 0;
    if (how < 32) {  // any mask at all
        for (int i = 0; i < 4; ++i) mask = mask << 8 | in.Next();
        return mask;
    }
    const uint8_t change = in.Next(), other = in.Next();
    for (int i = 0; i < 8; ++i) {
        if (change >> i & 1) mask |= kEachChangeRight[(i + how) % 10];
        if (other >> i & 1) mask |= kEachOtherRight[(i + how) % 9];
    }
    return mask;
}

AccessEntry EntryFrom(FuzzInput& in, int index) {
    static constexpr uint8_t kTypes[] = {0, 1, 5, 6, 9, 10, 11, 12, 2, 3, 4, 7, 8, 13, 17, 0};
    AccessEntry entry;
    const uint8_t type = in.Next();
    entry.type = type < 240 ? kTypes[type % 16] : in.Next();
    entry.flags = in.Next();
    entry.mask = MaskFrom(in);
    entry.account = static_cast<Account>(in.Next() % 3);
    entry.name = "S-1-5-21-" + std::to_string(index);
    return entry;
}

// Whether the entry lets someone who is not the administration change the folder itself.
bool GivesAway(const AccessEntry& entry) {
    if (Denies(entry.type)) return false;
    bool changes = false;
    for (uint32_t right : kEachChangeRight) changes = changes || (entry.mask & right) != 0;
    if (!changes) return false;
    if (!NamesItsAccount(entry.type)) return true;  // whom it is for cannot be told
    if (entry.account == Account::Administration) return false;
    const bool onlyForWhatItWillHold = (entry.flags & 0x08) != 0;
    return !(onlyForWhatItWillHold && entry.account == Account::CreatorOwner);
}

// The model: true, or false with the part of the reason that tells which failed.
bool Model(const FolderRights& rights, std::string& names) {
    names.clear();
    if (!rights.hasOwner) return names = "no owner", false;
    if (rights.owner != Account::Administration) return names = rights.ownerName, false;
    if (!rights.hasDacl) return names = "no DACL", false;
    for (const AccessEntry& entry : rights.dacl)
        if (GivesAway(entry))
            return names = NamesItsAccount(entry.type) ? entry.name + " may "
                                                        : "type " + std::to_string(entry.type) + " lets",
                   false;
    if (!rights.daclWhole) return names = "cannot be read", false;
    return true;
}

bool Judged(const FolderRights& rights) {
    std::string why;
    const bool allowed = OnlyAdministratorsMayChange(rights, why);
    FUZZ_CHECK(allowed == why.empty());
    return allowed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    FolderRights rights;
    const uint8_t head = in.Next();
    rights.hasOwner = (head & 1) != 0;
    static constexpr Account kOwners[4] = {Account::Administration, Account::CreatorOwner, Account::Other,
                                           Account::Administration};
    rights.owner = kOwners[head >> 1 & 3];
    rights.ownerName = "S-1-5-21-owner";
    rights.hasDacl = (head & 8) == 0;
    rights.daclWhole = (head & 16) == 0;
    for (int i = 0, count = in.Next() % 12; i < count; ++i) rights.dacl.push_back(EntryFrom(in, i));

    std::string why, names;
    const bool allowed = OnlyAdministratorsMayChange(rights, why);
    const bool expected = Model(rights, names);
    FUZZ_CHECK(allowed == expected);
    FUZZ_CHECK(allowed == why.empty());
    // The reason names the first entry that gives a right away (or the owner, the DACL).
    if (!allowed) FUZZ_CHECK(why.find(names) != std::string::npos);

    // Neither the order of the entries, nor a denial or an entry without a change right anywhere, changes the answer.
    FolderRights reversed = rights;
    reversed.dacl.assign(rights.dacl.rbegin(), rights.dacl.rend());
    FUZZ_CHECK(Judged(reversed) == allowed);
    FolderRights more = rights;
    AccessEntry extra = EntryFrom(in, 99);
    const std::size_t at = rights.dacl.empty() ? 0 : in.Next() % (rights.dacl.size() + 1);
    if (in.Next() % 2) extra.type = static_cast<uint8_t>(std::string("\x01\x06\x0a\x0c")[in.Next() % 4]);
    else
        for (uint32_t right : kEachChangeRight) extra.mask &= ~right;
    more.dacl.insert(more.dacl.begin() + static_cast<std::ptrdiff_t>(at), extra);
    FUZZ_CHECK(Judged(more) == allowed);
    return 0;
}
