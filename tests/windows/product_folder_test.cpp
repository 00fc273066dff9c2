// What the removal of a product folder reports is what the walk saw through
// its handles, never what its path shows once they are closed: a user who
// renames their group away right then, or puts another folder at its name,
// changes nothing of what the run reports or keeps registered.
#include <gtest/gtest.h>

#include <string>

#include "cleanup/dir_tree.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "support/files.h"
#include "support/scope_exit.h"
#include "support/test_names.h"
#include "uninstall/product_traces.h"
#include "uninstall/removal.h"
#include "uninstall/run_log.h"

namespace {

const char kGroup[] = "C:\\outcome-test\\Tolvane 8";
const char kAway[] = "C:\\outcome-test\\renamed away";

enum class Plant { Nothing, PlainFile, ReadOnlyFile };
enum class Then { Nothing, RenameAway, PutAFolderThere };  // at the moment the walk's handles close
struct OutcomeCase {
    const char* label;
    Plant plant;
    Then then;
    Removal::State want;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.label; }

Then then = Then::Nothing;

void ActWhenDone(WalkStage stage, const std::wstring& path) {
    if (stage != WalkStage::Done || path != WidePath(std::string(kGroup) + "\\")) return;
    if (then == Then::RenameAway) MoveFileA(kGroup, kAway);
    if (then == Then::PutAFolderThere) CreateDirectoryA(kGroup, nullptr);
}

class ProductFolderOutcome : public ::testing::TestWithParam<OutcomeCase> {
protected:
    void TearDown() override {
        SetTreeWalkHook(nullptr);
        then = Then::Nothing;
        ForceRemoveTree("C:\\outcome-test");
    }
};

TEST_P(ProductFolderOutcome, IsWhatTheWalkSawNotWhatItsPathShowsAfterwards) {
    const OutcomeCase& c = GetParam();
    MakeFolders("C:\\outcome-test");
    if (c.plant == Plant::PlainFile) WriteTextFile(std::string(kGroup) + "\\Tolvane 8.lnk", "link");
    if (c.plant == Plant::ReadOnlyFile)
        WriteTextFile(std::string(kGroup) + "\\Tolvane 8.lnk", "link", FILE_ATTRIBUTE_READONLY);
    then = c.then;
    SetTreeWalkHook(ActWhenDone);
    RunLog log;
    Removals removals(log);

    RemoveProductFolder(kGroup, InUse::Stays, removals);

    ASSERT_EQ(removals.All().size(), 1u) << log.Text();
    EXPECT_EQ(static_cast<int>(removals.All()[0].state), static_cast<int>(c.want)) << log.Text();
    // What stays keeps the product registered (1603), whatever the path shows now.
    EXPECT_EQ(AnyLeft(removals.All()), c.want == Removal::State::Left);
    if (c.then == Then::RenameAway) {
        EXPECT_TRUE(PathExists(kAway)) << "the test renamed nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ProductFolderOutcome,
    ::testing::Values(OutcomeCase{"absent", Plant::Nothing, Then::Nothing, Removal::State::WasAbsent},
                      OutcomeCase{"removed", Plant::PlainFile, Then::Nothing, Removal::State::Removed},
                      OutcomeCase{"left", Plant::ReadOnlyFile, Then::Nothing, Removal::State::Left},
                      OutcomeCase{"leftThenRenamedAway", Plant::ReadOnlyFile, Then::RenameAway,
                                  Removal::State::Left},
                      OutcomeCase{"removedThenAnotherFolderPutAtItsName", Plant::PlainFile, Then::PutAFolderThere,
                                  Removal::State::Removed}),
    ByLabel());

}  // namespace
