#include <gtest/gtest.h>

#include "cleanup/dir_tree.h"
#include "scratch.h"
#include "tools/session.h"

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

// C:\links\top is planted as a link to C:\links\top-target: the removal of a
// link is the removal of the link alone, whichever way it is spelt.
class DirTreeTopLink : public ::testing::TestWithParam<const char*> {};

TEST_P(DirTreeTopLink, IsRemovedItselfAndNothingBehindItIsTouched) {
    const DWORD attributes = GetFileAttributesA("C:\\links\\top");
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the link fixture was not planted";
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(ChangeToDir("C:\\links"));

    TreeRemovalReport report;
    RemoveDirTree(GetParam(), report);

    EXPECT_TRUE(report.topIsLink);
    EXPECT_TRUE(PathExists("C:\\links\\top-target\\keep.lnk"));
    EXPECT_TRUE(PathExists("C:\\links\\top-target\\sub\\keep.txt"));
    EXPECT_EQ(CurrentDir(), "C:\\links");
    // Windows removes the link; Wine cannot remove a link to a folder that holds
    // something, and says why.
    if (PathExists("C:\\links\\top")) {
        EXPECT_EQ(report.left, 1);
        EXPECT_NE(report.firstError, 0u);
    }
    EXPECT_EQ(report.scheduled, 0);
}

INSTANTIATE_TEST_SUITE_P(Spellings, DirTreeTopLink,
                         ::testing::Values("C:\\links\\top", "C:\\links\\top\\", "top"),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A folder listed as a plain folder is swapped for a link (to C:\links\swap\target-TAG)
// by scripts/link-swapper.sh at a given moment of the walk: once it is listed, or
// once it has been checked, just before it is entered.
struct SwapRequest {
    WalkStage stage;
    std::string folder;     // the path of the folder to swap, with its trailing backslash
    std::string relative;   // the same below C:\links\swap, for the swapper
    std::string tag;        // tells the requests of tests running side by side apart
    std::string outcome;    // what the swapper answered ("" when it was never asked)
};
SwapRequest* pendingSwap = nullptr;

std::string ReadAll(const std::string& path) {
    std::string text;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

void SwapWhenReached(WalkStage stage, const std::string& path) {
    SwapRequest* request = pendingSwap;
    if (!request || stage != request->stage || lstrcmpiA(path.c_str(), request->folder.c_str()) != 0) return;
    pendingSwap = nullptr;
    const std::string tag = request->tag;
    const std::string done = "C:\\links\\swap\\done." + tag;
    DeleteFileA(done.c_str());
    // Written aside and renamed, so the swapper never reads half a request.
    const std::string aside = "C:\\links\\swap\\writing." + tag;
    WriteTextFile(aside, request->relative);
    MoveFileExA(aside.c_str(), ("C:\\links\\swap\\request." + tag).c_str(), MOVEFILE_REPLACE_EXISTING);
    for (int waited = 0; waited < 3000 && !PathExists(done); ++waited) Sleep(10);
    request->outcome = ReadAll(done);
    DeleteFileA(done.c_str());
}

class DirTreeSwap : public ::testing::TestWithParam<WalkStage> {
protected:
    std::string name = GetParam() == WalkStage::Listed ? "listed" : "checked";
    std::string area = "C:\\links\\swap\\" + name;
    std::string moved = "C:\\links\\swap\\moved-" + name + "-tree-sub";
    std::string target = "C:\\links\\swap\\target-" + name;
    void SetUp() override {
        ASSERT_TRUE(PathExists(target + "\\deeper\\keep.txt"))
            << "the link fixture was not planted";
        ForceRemoveTree(area);
        ForceRemoveTree(moved);
        // A link left by an earlier run would lead the files below elsewhere.
        ASSERT_FALSE(PathExists(area)) << "left from an earlier run: plant the link trees anew";
        for (const char* file : {"tree\\a.txt", "tree\\sub\\b.txt", "tree\\sub\\deeper\\c.txt",
                                 "tree\\zz.txt"})
            WriteTextFile(area + "\\" + file, "gone");
        ASSERT_TRUE(ChangeToDir("C:\\links\\swap"));
    }
    void TearDown() override {
        SetTreeWalkHook(nullptr);
        pendingSwap = nullptr;
    }
};

TEST_P(DirTreeSwap, FolderSwappedForALinkBeforeItIsEnteredIsLeftAlone) {
    SwapRequest request{GetParam(), area + "\\tree\\sub\\", name + "\\tree\\sub", name, ""};
    pendingSwap = &request;
    SetTreeWalkHook(SwapWhenReached);

    TreeRemovalReport report;
    RemoveDirTree(area + "\\tree", report);

    ASSERT_EQ(request.outcome, "swapped\n") << "the swapper did not act (is scripts/link-swapper.sh running?)";
    EXPECT_TRUE(PathExists(target + "\\keep.txt"));
    EXPECT_TRUE(PathExists(target + "\\deeper\\keep.txt"));
    // The folder that was listed, moved aside, is as it was: it was never entered.
    EXPECT_TRUE(PathExists(moved + "\\b.txt"));
    EXPECT_TRUE(PathExists(moved + "\\deeper\\c.txt"));
    EXPECT_FALSE(PathExists(area + "\\tree\\a.txt"));
    EXPECT_FALSE(PathExists(area + "\\tree\\zz.txt"));
    EXPECT_GE(report.left, 1);
    EXPECT_EQ(CurrentDir(), "C:\\links\\swap");
}

INSTANTIATE_TEST_SUITE_P(Moments, DirTreeSwap, ::testing::Values(WalkStage::Listed, WalkStage::Checked),
                         [](const auto& info) { return info.param == WalkStage::Listed ? "listed" : "checked"; });

}  // namespace

namespace {

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Made with the wide functions and "\\?\" paths, which reach past MAX_PATH and
// take any name; path is ASCII.
void MakeDirW(const std::wstring& path) { ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)); }
void MakeFileW(const std::wstring& path) {
    const HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}
bool ExistsW(const std::wstring& path) {
    return GetFileAttributesW((L"\\\\?\\" + path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A chain of folders reaching well past MAX_PATH, a file in each; beside it a
// shallow folder. The walk goes through the current directory, which cannot be
// set to a folder of MAX_PATH characters or more: what lies there stays, with
// the folders above it, and everything it can reach goes.
TEST_F(DirTree, TreeDeeperThanMaxPathLeavesWhatItCannotEnterAndRemovesTheRest) {
    scratch.MakeFile("deep\\shallow\\a.txt");
    scratch.MakeFile("deep\\top.txt");
    std::vector<std::wstring> levels;
    std::wstring path = Wide(scratch.Sub("deep"));
    while (path.size() < 2 * MAX_PATH) {
        path += L"\\level-" + std::to_wstring(levels.size()) + L"-abcdefghijklmnop";
        MakeDirW(path);
        MakeFileW(path + L"\\f.txt");
        levels.push_back(path);
    }
    std::vector<bool> enterable;
    for (const auto& level : levels) enterable.push_back(ChangeToDir(std::string(level.begin(), level.end())));
    ASSERT_TRUE(enterable.front());
    ASSERT_FALSE(enterable.back()) << "the chain does not reach past what can be entered";
    ASSERT_TRUE(ChangeToDir(outside));

    RemoveDirTree(scratch.Sub("deep"));

    EXPECT_EQ(CurrentDir(), outside);
    ExpectOutsideUntouched();
    EXPECT_FALSE(PathExists(scratch.Sub("deep\\shallow")));
    EXPECT_FALSE(PathExists(scratch.Sub("deep\\top.txt")));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::wstring file = levels[i] + L"\\f.txt";
        if (file.size() < MAX_PATH) {
            EXPECT_FALSE(ExistsW(file)) << "level " << i << " was reachable";
        }
        if (!enterable[i]) {
            EXPECT_TRUE(ExistsW(file)) << "level " << i << " cannot be entered";
        }
        EXPECT_TRUE(ExistsW(levels[i])) << "level " << i << " holds what stays";
    }
}

TEST_F(DirTree, TenThousandFilesInOneFolderAllGo) {
    scratch.MakeFile("many\\sub\\inner.txt");
    for (int i = 0; i < 10000; ++i) {
        const std::string path = scratch.Sub("many\\file-" + std::to_string(i) + ".dat");
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        CloseHandle(file);
    }
    RemoveDirTree(scratch.Sub("many"));
    EXPECT_FALSE(PathExists(scratch.Sub("many")));
    EXPECT_EQ(CurrentDir(), outside);
    ExpectOutsideUntouched();
}

TEST_F(DirTree, NamesWithEveryByteFrom0x80To0xFFGo) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string name(1, static_cast<char>(byte));
        scratch.MakeFile("high\\file " + name + ".txt");
        scratch.MakeFile("high\\folder " + name + "\\" + name + name);
    }
    RemoveDirTree(scratch.Sub("high"));
    EXPECT_FALSE(PathExists(scratch.Sub("high")));
    ExpectOutsideUntouched();
}

// Names that the ANSI code page cannot hold come through FindFirstFileA as the
// code page's nearest letters: fullwidth dots and backslashes read as "..\..",
// a fullwidth "..." as "...", CJK as "?". Taken literally they lead out of the
// tree (or back into it, for ever).
struct ForeignNameCase {
    const char* label;
    std::wstring name;
    bool folder;
};
void PrintTo(const ForeignNameCase& c, std::ostream* os) { *os << c.label; }

class ForeignNames : public DirTree, public ::testing::WithParamInterface<ForeignNameCase> {};

TEST_P(ForeignNames, LeadNowhereButToTheEntryItself) {
    // C:\scratch\<test>\a\b\tree; "..\..\.." from inside tree is the scratch folder.
    const std::wstring tree = Wide(scratch.Sub("a\\b\\tree"));
    scratch.MakeFile("a\\b\\tree\\plain.txt");
    scratch.MakeFile("a\\b\\keep.txt");
    scratch.MakeFile("a\\keep.txt");
    const std::wstring entry = tree + L"\\" + GetParam().name;
    if (GetParam().folder) {
        MakeDirW(entry);
        MakeFileW(entry + L"\\inner.txt");
    } else {
        MakeFileW(entry);
    }

    RemoveDirTree(scratch.Sub("a\\b\\tree"));

    EXPECT_TRUE(PathExists(scratch.Sub("a\\b\\keep.txt")));
    EXPECT_TRUE(PathExists(scratch.Sub("a\\keep.txt")));
    ExpectOutsideUntouched();
    EXPECT_EQ(CurrentDir(), outside);
    EXPECT_FALSE(ExistsW(tree)) << "the entry is reached by its short name";
}

const wchar_t kDots2[] = L"\xFF0E\xFF0E";
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignNames,
    ::testing::Values(
        ForeignNameCase{"folderDotDotUp", std::wstring(kDots2) + L"\xFF3C" + kDots2, true},
        ForeignNameCase{"folderDotDot", kDots2, true},
        ForeignNameCase{"folderThreeDots", L"\xFF0E\xFF0E\xFF0E", true},
        ForeignNameCase{"folderDotBlank", L"\xFF0E\x3000", true},
        ForeignNameCase{"folderCjk", L"\x4E2D\x6587", true},
        ForeignNameCase{"fileUpToOutside",
                        std::wstring(kDots2) + L"\xFF3C" + kDots2 + L"\xFF3C" + kDots2 + L"\xFF3C" +
                            L"outside\xFF3Ckeep.txt",
                        false},
        ForeignNameCase{"fileUpOne", std::wstring(kDots2) + L"\xFF3C" + L"keep.txt", false},
        ForeignNameCase{"fileWildcard", L"\xFF0A.txt", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DirTree, FileHeldOpenByAnotherProgramStaysAndTheRestGoes) {
    scratch.MakeFile("held\\sub\\busy.txt");
    scratch.MakeFile("held\\sub\\free.txt");
    scratch.MakeFile("held\\other\\free.txt");
    scratch.MakeFile("held\\free.txt");
    {
        StartedProcess holder = StartFileHolder(scratch.Sub("held\\sub\\busy.txt"));
        RemoveDirTree(scratch.Sub("held"));
        EXPECT_TRUE(PathExists(scratch.Sub("held\\sub\\busy.txt")));
        EXPECT_FALSE(PathExists(scratch.Sub("held\\sub\\free.txt")));
        EXPECT_FALSE(PathExists(scratch.Sub("held\\other")));
        EXPECT_FALSE(PathExists(scratch.Sub("held\\free.txt")));
        EXPECT_EQ(CurrentDir(), outside);
    }
    ExpectOutsideUntouched();
}

}  // namespace
