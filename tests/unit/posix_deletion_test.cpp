// What the system's refusals of POSIX deletion say, and where the run stops
// asking for it: one volume whose file system lacks it (FAT) says nothing of
// the others; only a system that lacks the class says it for every volume.
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix_deletion.h"
#include "tests/support/test_names.h"

namespace {

using Refusal = PosixDeletionMemory::Refusal;

constexpr unsigned long kNtfs = 0x1111, kFat = 0x2222, kOther = 0x3333;

struct Told {
    unsigned long volume;
    unsigned long status;  // what the system answered the request for POSIX deletion there
};
struct PosixCase {
    const char* label;
    std::vector<Told> told;
    std::vector<bool> offered;  // then, for kNtfs, kFat, kOther
    Refusal firstRefusal;       // what the first answer says
};
void PrintTo(const PosixCase& c, std::ostream* os) { *os << c.label; }

class PosixDeletion : public ::testing::TestWithParam<PosixCase> {};

TEST_P(PosixDeletion, IsRememberedPerVolumeUnlessTheSystemLacksIt) {
    const PosixCase& c = GetParam();
    PosixDeletionMemory memory;
    EXPECT_TRUE(memory.AnswersWithoutVolume());
    for (const Told& told : c.told) memory.Note(told.volume, static_cast<long>(told.status));
    const std::vector<bool> offered = {memory.Offered(kNtfs), memory.Offered(kFat), memory.Offered(kOther)};
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(PosixDeletionMemory::RefusalOf(static_cast<long>(c.told.front().status)), c.firstRefusal);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PosixDeletion,
    ::testing::Values(
        PosixCase{"deletedEverywhere", {{kNtfs, 0}}, {true, true, true}, Refusal::None},
        // Refusals of the deletion itself say nothing of the class.
        PosixCase{"inUseSaysNothing", {{kNtfs, 0xC0000043}, {kFat, 0xC0000121}}, {true, true, true}, Refusal::None},
        PosixCase{"accessDeniedSaysNothing", {{kFat, 0xC0000022}}, {true, true, true}, Refusal::None},
        // A file system without it: that volume only.
        PosixCase{"fatSaysInvalidParameter", {{kFat, 0xC000000D}}, {true, false, true}, Refusal::ByTheVolume},
        PosixCase{"aShareSaysNotSupported", {{kFat, 0xC00000BB}}, {true, false, true}, Refusal::ByTheVolume},
        PosixCase{"aDeviceSaysInvalidRequest", {{kFat, 0xC0000010}}, {true, false, true}, Refusal::ByTheVolume},
        PosixCase{"twoVolumesRefuse", {{kFat, 0xC000000D}, {kOther, 0xC00000BB}, {kNtfs, 0}}, {true, false, false},
                  Refusal::ByTheVolume},
        // A system that lacks the class: every volume.
        PosixCase{"wineLacksTheClass", {{kNtfs, 0xC0000002}}, {false, false, false}, Refusal::ByTheSystem},
        PosixCase{"olderWindowsLacksTheClass", {{kFat, 0xC0000003}}, {false, false, false}, Refusal::ByTheSystem}),
    ByLabel());

TEST(PosixDeletionVolume, IsAskedOfTheFileOnlyOnceAVolumeRefused) {
    PosixDeletionMemory memory;
    memory.Note(kNtfs, 0);
    EXPECT_TRUE(memory.AnswersWithoutVolume());
    memory.Note(kFat, static_cast<long>(0xC000000DUL));
    EXPECT_FALSE(memory.AnswersWithoutVolume());
    memory.Note(kNtfs, static_cast<long>(0xC0000002UL));
    EXPECT_TRUE(memory.AnswersWithoutVolume());  // refused for all: no volume needs asking
}

}  // namespace
