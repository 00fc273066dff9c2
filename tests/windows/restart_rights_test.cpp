// Who may change a folder, judged from its security descriptor: only where no
// one but the system and the administrators may, can a deletion wait for the
// restart there.
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include "platform/handles.h"
#include "uninstall/restart_rights.h"
#include "support/restart.h"
#include "support/test_names.h"

namespace {

// A macro rather than a constant, because only string literals join with their neighbours into one
// SDDL string. SDDL has no two-letter alias for this service's SID, so it is spelled out.
#define TRUSTED_INSTALLER "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"

struct RightsCase {
    const char* label;
    const char* sddl;
    bool onlyAdministrators;
    const char* why;  // what the judgement says, in part ("" when it passes)
};
// Must stay in the namespace of RightsCase, where googletest finds it by argument lookup; without
// it a failing case would be printed as raw bytes.
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.label; }

class Rights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(Rights, AreJudgedByOwnerAndEveryEntry) {
    const RightsCase& c = GetParam();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // An assertion that ends the test, since a string that does not parse leaves no descriptor to
    // judge.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(c.sddl, SDDL_REVISION_1, &descriptor, nullptr))
        << c.sddl;
    // The conversion allocates the descriptor with LocalAlloc and leaves the freeing to its
    // caller, so the owner has to outlive each use of the descriptor below.
    const UniqueLocal owned(descriptor);
    std::string why;
    EXPECT_EQ(OnlyAdministratorsMayChange(descriptor, why), c.onlyAdministrators) << c.sddl << ": " << why;
    // An empty expectation needs its own branch: find("") returns 0 for any string, so a passing
    // case that still gave a reason would go unnoticed.
    if (*c.why)
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    else
        EXPECT_EQ(why, "");
}

// Most rows add one entry to the administrators' own, so that entry alone decides. The mask
// 0x1200a9 (read and run) has none of the bits 0x2, 0x4, 0x40 or DELETE (0x10000) and passes;
// 0x1301bf has 0x2 and fails as "may write". WD means two things: as a right it is changing the
// DACL, as a trustee it is Everyone, S-1-1-0. An inherit-only entry passes for CREATOR OWNER but
// fails for users, whom it would let into what is made below. An empty DACL grants nothing and
// passes, while a missing one fails.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, Rights,
    ::testing::Values(
        RightsCase{"administratorsOnly", kAdministratorsOnlySddl, true, ""},
        RightsCase{"ownedBySystem", "O:SYD:P" ADMINISTRATORS_ONLY_ENTRIES, true, ""},
        // Program Files as Windows makes it.
        RightsCase{"programFiles",
                   "O:" TRUSTED_INSTALLER "D:PAI(A;;FA;;;" TRUSTED_INSTALLER ")(A;CIIO;GA;;;" TRUSTED_INSTALLER
                   ")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
                   "(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;S-1-15-2-1)(A;OICIIO;GXGR;;;S-1-15-2-1)",
                   true, ""},
        RightsCase{"usersReadAndRun", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;OICI;0x1200a9;;;BU)", true, ""},
        RightsCase{"usersDenied", "O:BAD:P(D;OICI;FA;;;BU)" ADMINISTRATORS_ONLY_ENTRIES, true, ""},
        RightsCase{"usersMayWrite", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;OICI;0x1301bf;;;BU)", false, "S-1-5-32-545 may write"},
        RightsCase{"usersMayAddAFile", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;0x2;;;BU)", false, "S-1-5-32-545 may write"},
        RightsCase{"usersMayAddAFolder", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;0x4;;;BU)", false,
                   "S-1-5-32-545 may add a folder"},
        RightsCase{"usersMayDeleteAChild", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;0x40;;;BU)", false,
                   "may delete what it holds"},
        RightsCase{"usersMayDelete", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;SD;;;BU)", false, "may delete it"},
        RightsCase{"usersMayChangeTheRights", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;WD;;;BU)", false, "may change its rights"},
        RightsCase{"usersMayTakeOwnership", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;WO;;;BU)", false, "may take ownership"},
        RightsCase{"everyoneGenericWrite", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;GW;;;WD)", false, "S-1-1-0 may write"},
        RightsCase{"inheritOnlyCreatorOwner", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;OICIIO;GA;;;CO)", true, ""},
        RightsCase{"inheritOnlyUsers", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;OICIIO;GA;;;BU)", false, "S-1-5-32-545 may write"},
        RightsCase{"creatorOwnerHere", "O:BAD:P" ADMINISTRATORS_ONLY_ENTRIES "(A;;FA;;;CO)", false, "S-1-3-0 may write"},
        RightsCase{"aUserAsTheOwner", "O:S-1-5-21-1-2-3-1001D:P" ADMINISTRATORS_ONLY_ENTRIES, false,
                   "its owner is S-1-5-21-1-2-3-1001"},
        RightsCase{"noOwner", "D:P" ADMINISTRATORS_ONLY_ENTRIES, false, "no owner"},
        RightsCase{"emptyDacl", "O:BAD:P", true, ""},
        RightsCase{"noDacl", "O:BA", false, "no DACL"},
        // What Wine makes up of a Unix mode: the folder is its user's.
        RightsCase{"wineFolder", "O:S-1-5-21-0-0-0-1000D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-0-0-0-1000)",
                   false, "its owner is S-1-5-21-0-0-0-1000"}),
    ByLabel());

// A DACL that is there but null lets everyone do everything (Wine reads
// "D:NO_ACCESS_CONTROL" as an empty one, so it is made here).
TEST(RightsNullDacl, LetsEveryoneChangeIt) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Parsed only to get the administrators' SID as owner. The result is self-relative, a form the
    // setters below refuse, hence the second, absolute descriptor.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("O:BA", SDDL_REVISION_1, &descriptor, nullptr));
    const UniqueLocal owned(descriptor);
    SECURITY_DESCRIPTOR absolute;
    ASSERT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION));
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    // The owner pointer leads into the parsed descriptor, and the setter stores that pointer
    // without copying the SID, so the parsed descriptor must live as long as the absolute one.
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&absolute, owner, FALSE));
    // TRUE marks the DACL as present and nullptr makes it null; with FALSE it would be absent,
    // which is the noDacl row's case.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&absolute, TRUE, nullptr, FALSE));
    std::string why;
    // The owner is one that passes in other rows, so only the DACL can bring the refusal.
    EXPECT_FALSE(OnlyAdministratorsMayChange(&absolute, why));
    EXPECT_NE(why.find("no DACL"), std::string::npos) << why;
}

}  // namespace
