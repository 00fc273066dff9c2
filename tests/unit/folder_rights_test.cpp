// Who may change a folder, judged from its owner and DACL entries as plain
// values: only the system and the administrators may, or the folder is refused.
#include <gtest/gtest.h>

#include "tests/support/test_names.h"
#include "uninstall/folder_rights.h"

namespace {

// Rights as restart_rights.cpp reads them from a descriptor: an owner and the
// DACL's entries, each account told apart.
AccessEntry Entry(std::uint8_t type, std::uint8_t flags, std::uint32_t mask, Account account,
                  const char* name = "S-1-5-21-7") {
    // The default name is the one most messages in the table quote for an ordinary account. Cases
    // that must tell accounts apart, such as two failing entries in one DACL, pass their own name.
    return AccessEntry{type, flags, mask, account, name};
}

// The baseline that is accepted: an administrative owner and a DACL that is present and was read
// whole. The other helpers start from it and spoil one thing, so a refusal can be put down to that
// thing. Changing a value here shifts the ground under all the cases. Passing false for whole
// stands for a DACL whose entries could not all be read.
FolderRights ByAdministrators(std::vector<AccessEntry> dacl, bool whole = true) {
    FolderRights rights;
    rights.hasOwner = true;
    rights.owner = Account::Administration;
    rights.ownerName = "S-1-5-32-544";
    rights.hasDacl = true;
    rights.dacl = std::move(dacl);
    rights.daclWhole = whole;
    return rights;
}

// The DACL stays empty and whole, so the owner alone can cause the refusal. The name differs from
// the default of Entry, which shows in the message whether the owner or an entry was named. With
// hasOwner false the account may still say Administration, as in the case noOwner, so the flag has
// to be looked at before the account.
FolderRights OwnedBy(Account owner, bool hasOwner = true) {
    FolderRights rights = ByAdministrators({});
    rights.hasOwner = hasOwner;
    rights.owner = owner;
    rights.ownerName = "S-1-5-21-9";
    return rights;
}

// The list of entries is empty and still marked whole, so hasDacl alone separates this from the
// case emptyDacl. The two mean opposite things in Windows: an empty DACL grants nobody access, a
// missing one grants everybody full access.
FolderRights WithoutDacl() {
    FolderRights rights = ByAdministrators({});
    rights.hasDacl = false;
    return rights;
}

// Together 0x1200A9. The case aUserMayRead grants this whole mask to an ordinary account and
// expects no refusal, so a bit that lets someone change the folder must not be added here.
constexpr std::uint32_t kReadAndList = 0x1 | 0x8 | 0x20 | 0x80 | 0x20000 | 0x100000;  // read, execute, synchronize

// The reason is compared with a std::string, so it must be "" and not null when the folder is
// allowed.
struct RightsCase {
    const char* label;
    FolderRights rights;
    bool onlyAdministrators;
    const char* why;  // "" when allowed
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RightsCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.label; }

class PortableRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(PortableRights, LetOnlyTheAdministrationChangeAFolder) {
    // Starting with stale text proves that an allowed folder clears the reason. Had it started
    // empty, a function that leaves the string untouched would pass as well.
    std::string why = "left from before";
    EXPECT_EQ(OnlyAdministratorsMayChange(GetParam().rights, why), GetParam().onlyAdministrators);
    EXPECT_EQ(why, GetParam().why);
}

// Some cases hold rules that are easy to break. An inherit-only entry is harmless for the creator
// owner but refused for an ordinary user, since it will apply to what the folder holds. An entry
// of type 5 is refused even for the administration. theFirstThatFailsIsNamed has two failing
// entries and a DACL cut short: the first entry gives the reason, ahead of the second and of the
// missing rest. aDaclCutShort has one harmless entry, so there the missing rest decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortableRights,
    ::testing::Values(
        RightsCase{"emptyDacl", ByAdministrators({}), true, ""},
        RightsCase{"noOwner", OwnedBy(Account::Administration, false), false, "it has no owner"},
        RightsCase{"ownedByAUser", OwnedBy(Account::Other), false, "its owner is S-1-5-21-9"},
        RightsCase{"ownedByTheCreatorOwner", OwnedBy(Account::CreatorOwner), false, "its owner is S-1-5-21-9"},
        RightsCase{"noDacl", WithoutDacl(), false, "it has no DACL, so everyone may change it"},
        RightsCase{"aUserMayRead", ByAdministrators({Entry(ace::kAllowed, 0, kReadAndList, Account::Other)}), true,
                   ""},
        RightsCase{"aUserMayAddAFolder", ByAdministrators({Entry(ace::kAllowed, 0, ace::kAppendData, Account::Other)}),
                   false, "S-1-5-21-7 may add a folder to it"},
        RightsCase{"aUserMayChangeTheAttributes",
                   ByAdministrators({Entry(ace::kAllowedCallback, 0, ace::kWriteAttributes, Account::Other)}), false,
                   "S-1-5-21-7 may change its attributes"},
        RightsCase{"theAdministrationMayDoAnything",
                   ByAdministrators({Entry(ace::kAllowed, 0, ace::kGenericAll, Account::Administration)}), true, ""},
        RightsCase{"denialsGiveNothing",
                   ByAdministrators({Entry(ace::kDenied, 0, ace::kGenericAll, Account::Other),
                                     Entry(ace::kDeniedObject, 0, ace::kGenericAll, Account::Other),
                                     Entry(ace::kDeniedCallback, 0, ace::kGenericAll, Account::Other),
                                     Entry(ace::kDeniedCallbackObject, 0, ace::kGenericAll, Account::Other)}),
                   true, ""},
        RightsCase{"creatorOwnerForWhatItWillHold",
                   ByAdministrators({Entry(ace::kAllowed, ace::kInheritOnly, ace::kGenericAll, Account::CreatorOwner)}),
                   true, ""},
        RightsCase{"creatorOwnerOnTheFolderItself",
                   ByAdministrators({Entry(ace::kAllowed, 0, ace::kDelete, Account::CreatorOwner, "S-1-3-0")}), false,
                   "S-1-3-0 may delete it"},
        RightsCase{"aUserForWhatItWillHold",
                   ByAdministrators({Entry(ace::kAllowed, ace::kInheritOnly, ace::kWriteDac, Account::Other)}), false,
                   "S-1-5-21-7 may change its rights"},
        RightsCase{"anEntryOfAnotherKind",
                   ByAdministrators({Entry(5, 0, ace::kWriteOwner, Account::Administration)}), false,
                   "an entry of its DACL of type 5 lets someone take ownership of it"},
        RightsCase{"theFirstThatFailsIsNamed",
                   ByAdministrators({Entry(ace::kAllowed, 0, ace::kDeleteChild, Account::Other, "S-1-5-21-1"),
                                     Entry(ace::kAllowed, 0, ace::kGenericWrite, Account::Other, "S-1-5-21-2")},
                                    false),
                   false, "S-1-5-21-1 may delete what it holds"},
        RightsCase{"aDaclCutShort",
                   ByAdministrators({Entry(ace::kAllowed, 0, ace::kGenericAll, Account::Administration)}, false),
                   false, "its DACL cannot be read"}),
    ByLabel());

}  // namespace
