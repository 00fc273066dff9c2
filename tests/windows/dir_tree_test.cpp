#include <gtest/gtest.h>

#include "cleanup/dir_tree.h"
#include "scratch.h"

namespace {

class DirTree : public ::testing::Test {
protected:
    ScratchDir scratch;
    std::string outside = scratch.Sub("outside");

    void SetUp() override {
        scratch.MakeFile("outside\\keep.txt");
        ASSERT_TRUE(ChangeToDir(outside));
    }
    void ExpectOutsideUntouched() {
        EXPECT_TRUE(PathExists(scratch.Sub("outside\\keep.txt")));
    }
};

class DirTreeSpelling : public DirTree, public ::testing::WithParamInterface<bool> {};

TEST_P(DirTreeSpelling, RemovesWithOrWithoutTrailingBackslash) {
    scratch.MakeFile("dir\\a.txt");
    scratch.MakeFile("dir\\sub\\b.txt");
    const std::string dir = GetParam() ? scratch.Sub("dir\\") : scratch.Sub("dir");
    RemoveDirTree(dir);
    EXPECT_FALSE(PathExists(scratch.Sub("dir")));
    EXPECT_EQ(CurrentDir(), outside);
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, DirTreeSpelling, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "trailing" : "bare"; });

TEST_F(DirTree, EmptyArgumentDoesNothing) {
    RemoveDirTree("");
    EXPECT_EQ(CurrentDir(), outside);
    ExpectOutsideUntouched();
}

TEST_F(DirTree, HiddenSystemAndDotNamedEntriesGo) {
    scratch.MakeFile("dir\\hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    scratch.MakeFile("dir\\system.txt", FILE_ATTRIBUTE_SYSTEM);
    scratch.MakeFile("dir\\both.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    scratch.MakeFile("dir\\.cfg");
    scratch.MakeFile("dir\\..x\\inner.txt");
    scratch.MakeFile("dir\\noextension");
    RemoveDirTree(scratch.Sub("dir"));
    EXPECT_FALSE(PathExists(scratch.Sub("dir")));
}

TEST_F(DirTree, ReadOnlyFileStaysWithTheFoldersAboveIt) {
    scratch.MakeFile("dir\\a\\b\\locked.txt", FILE_ATTRIBUTE_READONLY);
    scratch.MakeFile("dir\\a\\b\\free.txt");
    scratch.MakeFile("dir\\a\\other\\free.txt");
    scratch.MakeFile("dir\\free.txt");
    RemoveDirTree(scratch.Sub("dir"));
    EXPECT_TRUE(PathExists(scratch.Sub("dir\\a\\b\\locked.txt")));
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\a\\b\\free.txt")));
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\a\\other")));
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\free.txt")));
    EXPECT_EQ(CurrentDir(), outside);
}

TEST_F(DirTree, ThreeLevelsGoAndTheCurrentDirectoryIsRestored) {
    scratch.MakeFile("dir\\1.txt");
    scratch.MakeFile("dir\\l1\\2.txt");
    scratch.MakeFile("dir\\l1\\l2\\3.txt");
    scratch.MakeFile("dir\\l1\\l2\\l3\\4.txt");
    scratch.MakeDir("dir\\l1\\l2\\l3\\empty");
    RemoveDirTree(scratch.Sub("dir"));
    EXPECT_FALSE(PathExists(scratch.Sub("dir")));
    EXPECT_EQ(CurrentDir(), outside);
    ExpectOutsideUntouched();
}

TEST_F(DirTree, MissingDirChangesNothing) {
    RemoveDirTree(scratch.Sub("absent"));
    EXPECT_EQ(CurrentDir(), outside);
    ExpectOutsideUntouched();
    EXPECT_TRUE(PathExists(scratch.Path()));
}

TEST_F(DirTree, DirThatIsTheCurrentDirectoryGoesAndItsParentBecomesCurrent) {
    scratch.MakeFile("dir\\a.txt");
    scratch.MakeFile("dir\\sub\\b.txt");
    ASSERT_TRUE(ChangeToDir(scratch.Sub("dir")));
    RemoveDirTree(scratch.Sub("dir"));
    EXPECT_FALSE(PathExists(scratch.Sub("dir")));
    EXPECT_EQ(CurrentDir() + "\\", scratch.Path());
    ExpectOutsideUntouched();
}

TEST_F(DirTree, DirThatHoldsTheCurrentDirectoryGoesAndItsParentBecomesCurrent) {
    scratch.MakeFile("dir\\sub\\deeper\\b.txt");
    ASSERT_TRUE(ChangeToDir(scratch.Sub("dir\\sub\\deeper")));
    RemoveDirTree(scratch.Sub("dir"));
    EXPECT_FALSE(PathExists(scratch.Sub("dir")));
    EXPECT_EQ(CurrentDir() + "\\", scratch.Path());
}

TEST_F(DirTree, CurrentDirectoryGivenRelativelyRemovesOnlyItself) {
    scratch.MakeFile("dir\\a.txt");
    scratch.MakeFile("sibling.txt");
    ASSERT_TRUE(ChangeToDir(scratch.Sub("dir")));
    RemoveDirTree(".");
    EXPECT_FALSE(PathExists(scratch.Sub("dir")));
    EXPECT_TRUE(PathExists(scratch.Sub("sibling.txt")));
    ExpectOutsideUntouched();
}

TEST_F(DirTree, SiblingWithCommonPrefixIsNotTakenForTheCurrentDirectory) {
    scratch.MakeFile("dir\\a.txt");
    scratch.MakeFile("dir2\\keep.txt");
    ASSERT_TRUE(ChangeToDir(scratch.Sub("dir2")));
    RemoveDirTree(scratch.Sub("dir"));
    EXPECT_FALSE(PathExists(scratch.Sub("dir")));
    EXPECT_EQ(CurrentDir(), scratch.Sub("dir2"));
}

// What is left below dir that is not a link or a folder on the way to one.
std::vector<std::string> LeftoversOtherThanLinks(const std::string& dir) {
    std::vector<std::string> left;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return left;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == ".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const auto below = LeftoversOtherThanLinks(dir + "\\" + name);
            left.insert(left.end(), below.begin(), below.end());
        } else {
            left.push_back(dir + "\\" + name);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return left;
}

// C:\links is planted from the Linux side before the tests run: C:\links\tree
// holds a link "outside" to C:\links\target and a link "sub\loop" to the tree.
// Windows removes a directory link with RemoveDirectoryA; Wine refuses to while
// the link's target is not empty, so there the links (and the folders holding
// them) stay. Either way nothing behind a link is touched, and the walk ends.
TEST(DirTreeLinks, LinksAreNeverFollowed) {
    const DWORD attributes = GetFileAttributesA("C:\\links\\tree\\outside");
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the link fixture was not planted";
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(PathExists("C:\\links\\tree\\sub\\file.txt"));

    RemoveDirTree("C:\\links\\tree");

    EXPECT_TRUE(PathExists("C:\\links\\target\\keep.txt"));
    EXPECT_TRUE(PathExists("C:\\links\\target\\deeper\\keep.txt"));
    EXPECT_EQ(LeftoversOtherThanLinks("C:\\links\\tree"), std::vector<std::string>());
}

}  // namespace
