// Directory tree removal under Wine: what goes and what stays, links never
// followed, names the code page cannot spell, files in use and held a moment.
#include <gtest/gtest.h>

#include "cleanup/dir_tree.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "scratch.h"
#include "support/files.h"
#include "support/link_trees.h"
#include "tools/session.h"
#include "support/scope_exit.h"
#include "support/test_names.h"
#include "support/tree_removal.h"
#include "platform/folders.h"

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

// Trees that go whole, planted below "dir" of the scratch folder and given to
// the walk as a row spells them: nothing of them stays, and nothing beside them
// changes. The walk works through handles alone: the current directory stays
// the folder it was, unless it is the tree or lies inside it (a folder that
// holds a current directory cannot be removed): then the tree's parent becomes
// current.
std::string TreePath(const ScratchDir& scratch) { return scratch.Sub("dir"); }

struct WholeTreeCase {
    const char* label;
    void (*plant)(const ScratchDir& scratch);
    std::string (*spelled)(const ScratchDir& scratch) = TreePath;  // what the walk is given
    const char* current = "outside";     // the current directory during the walk, below the scratch folder
    const char* currentAfter = nullptr;  // after it, below the scratch folder ("" for itself); null: the same
};
void PrintTo(const WholeTreeCase& c, std::ostream* os) { *os << c.label; }

class DirTreeWhole : public DirTree, public ::testing::WithParamInterface<WholeTreeCase> {};

TEST_P(DirTreeWhole, GoesWithNothingBesideItAndTheCurrentDirectoryStaysOutOfIt) {
    const WholeTreeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.plant(scratch));
    ASSERT_TRUE(ChangeToDir(scratch.Sub(c.current)));
    const std::vector<std::string> beside = EntriesBelow(scratch.Path(), TreePath(scratch));
    ASSERT_FALSE(beside.empty());

    RemoveDirTree(c.spelled(scratch));

    EXPECT_FALSE(PathExists(TreePath(scratch)));
    EXPECT_EQ(EntriesBelow(scratch.Path(), TreePath(scratch)), beside);
    const std::string after = c.currentAfter ? c.currentAfter : c.current;
    EXPECT_EQ(CurrentDir(), after.empty() ? WithoutTrailingBackslash(scratch.Path()) : scratch.Sub(after));
}

void PlantNothing(const ScratchDir&) {}
void PlantTwoFiles(const ScratchDir& scratch) {
    scratch.MakeFile("dir\\a.txt");
    scratch.MakeFile("dir\\sub\\b.txt");
}
void PlantTwoLevels(const ScratchDir& scratch) {
    scratch.MakeFile("dir\\a.txt");
    scratch.MakeFile("dir\\sub\\deeper\\b.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirTreeWhole,
    ::testing::Values(
        WholeTreeCase{"threeLevels",
                      [](const ScratchDir& scratch) {
                          scratch.MakeFile("dir\\1.txt");
                          scratch.MakeFile("dir\\l1\\2.txt");
                          scratch.MakeFile("dir\\l1\\l2\\3.txt");
                          scratch.MakeFile("dir\\l1\\l2\\l3\\4.txt");
                          scratch.MakeDir("dir\\l1\\l2\\l3\\empty");
                      }},
        WholeTreeCase{"hiddenSystemAndDotNamedEntries",
                      [](const ScratchDir& scratch) {
                          scratch.MakeFile("dir\\hidden.txt", FILE_ATTRIBUTE_HIDDEN);
                          scratch.MakeFile("dir\\system.txt", FILE_ATTRIBUTE_SYSTEM);
                          scratch.MakeFile("dir\\both.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
                          scratch.MakeFile("dir\\.cfg");
                          scratch.MakeFile("dir\\..x\\inner.txt");
                          scratch.MakeFile("dir\\noextension");
                      }},
        WholeTreeCase{"tenThousandFilesInOneFolder",
                      [](const ScratchDir& scratch) {
                          scratch.MakeFile("dir\\sub\\inner.txt");
                          for (int i = 0; i < 10000; ++i) {
                              const std::string path = scratch.Sub("dir\\file-" + std::to_string(i) + ".dat");
                              const UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                                FILE_ATTRIBUTE_NORMAL, nullptr));
                              ASSERT_TRUE(file) << path;
                          }
                      }},
        WholeTreeCase{"namesWithEveryByteFrom0x80To0xFF",
                      [](const ScratchDir& scratch) {
                          for (int byte = 0x80; byte <= 0xFF; ++byte) {
                              const std::string name(1, static_cast<char>(byte));
                              scratch.MakeFile("dir\\file " + name + ".txt");
                              scratch.MakeFile("dir\\folder " + name + "\\" + name + name);
                          }
                      }},
        WholeTreeCase{"spelledWithoutTrailingBackslash", PlantTwoFiles},
        WholeTreeCase{"spelledWithTrailingBackslash", PlantTwoFiles,
                      [](const ScratchDir& scratch) { return scratch.Sub("dir\\"); }},
        WholeTreeCase{"emptyArgument", PlantNothing, [](const ScratchDir&) { return std::string(); }},
        WholeTreeCase{"missingFolder", PlantNothing, [](const ScratchDir& scratch) { return scratch.Sub("absent"); }},
        WholeTreeCase{"siblingWithCommonPrefixIsCurrent",
                      [](const ScratchDir& scratch) {
                          scratch.MakeFile("dir\\a.txt");
                          scratch.MakeFile("dir2\\keep.txt");
                      },
                      TreePath, "dir2"},
        WholeTreeCase{"isTheCurrentDirectory", PlantTwoLevels, TreePath, "dir", ""},
        WholeTreeCase{"holdsTheCurrentDirectory", PlantTwoLevels, TreePath, "dir\\sub\\deeper", ""},
        WholeTreeCase{"currentDirectoryGivenRelatively",
                      [](const ScratchDir& scratch) {
                          scratch.MakeFile("dir\\a.txt");
                          scratch.MakeFile("sibling.txt");
                      },
                      [](const ScratchDir&) { return std::string("."); }, "dir", ""}),
    ByLabel());

// What is left below dir that is not a link or a folder on the way to one.
std::vector<std::string> LeftoversOtherThanLinks(const std::string& dir) {
    std::vector<std::string> left;
    WIN32_FIND_DATAA entry;
    const UniqueFind find(FindFirstFileA((dir + "\\*").c_str(), &entry));
    if (!find) return left;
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
    } while (FindNextFileA(find.get(), &entry));
    return left;
}

// C:\links is planted from the Linux side before the tests run (support/link_trees.h):
// C:\links\tree holds a link "outside" to C:\links\target and a link "sub\loop" to the tree.
// Windows removes a directory link with RemoveDirectoryA; Wine refuses to while
// the link's target is not empty, so there the links (and the folders holding
// them) stay. Either way nothing behind a link is touched, and the walk ends.
TEST(DirTreeLinks, LinksAreNeverFollowed) {
    const DWORD attributes = GetFileAttributesA(links::kTreeOutside.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the link fixture was not planted";
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(PathExists(links::kTreeSubFile));

    RemoveDirTree(links::kTree);

    EXPECT_TRUE(PathExists(links::kTargetFile));
    EXPECT_TRUE(PathExists(links::kTargetDeeperFile));
    EXPECT_EQ(LeftoversOtherThanLinks(links::kTree), std::vector<std::string>());
}

// C:\links\top is planted as a link to C:\links\top-target: the removal of a
// link is the removal of the link alone, whichever way it is spelt.
class DirTreeTopLink : public ::testing::TestWithParam<std::string> {};

TEST_P(DirTreeTopLink, IsRemovedItselfAndNothingBehindItIsTouched) {
    const DWORD attributes = GetFileAttributesA(links::kTop.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the link fixture was not planted";
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(ChangeToDir(links::kRoot));

    const TreeRemovalReport report = RemoveDirTree(GetParam());

    EXPECT_TRUE(report.topIsLink);
    EXPECT_TRUE(PathExists(links::TargetFile(links::kTopTarget)));
    EXPECT_TRUE(PathExists(links::TargetSubFile(links::kTopTarget)));
    EXPECT_EQ(CurrentDir(), links::kRoot);
    EXPECT_EQ(report.scheduled, 0);
    // Windows opens the link as itself and removes it through that handle. Wine
    // opens what it leads to (see cleanup/dir_tree.cpp), so the link is never
    // deleted through that handle, which would reach the folder behind it: there
    // it stays, still a link, and the report says so with that reason.
    const bool stays = IsWine();
    const DWORD after = GetFileAttributesA(links::kTop.c_str());
    EXPECT_EQ(after != INVALID_FILE_ATTRIBUTES, stays) << (stays ? "the link went" : "the link stayed");
    if (stays) {
        EXPECT_TRUE(after & FILE_ATTRIBUTE_REPARSE_POINT) << "the link that stayed is no longer a link";
    }
    EXPECT_EQ(report.left, stays ? 1 : 0);
    EXPECT_EQ(report.firstError, stays ? static_cast<unsigned long>(ERROR_NOT_A_REPARSE_POINT) : 0ul);
}

INSTANTIATE_TEST_SUITE_P(Spellings, DirTreeTopLink,
                         ::testing::Values(links::kTop, links::kTop + "\\", std::string(links::kTopName)),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A folder listed as a plain folder is swapped for a link (to C:\links\swap\target-TAG)
// by scripts/link-swapper.sh at a given moment of the walk: once it is listed,
// once it has been opened and checked, just before it is listed itself, or
// while it is being emptied (after its first file went). What the link leads to
// holds files of the same names as the folder: a name resolved through the
// link would reach them.
struct SwapRequest {
    WalkStage stage;
    std::string folder;     // the path of the folder to swap, with its trailing backslash
    std::string relative;   // the same below C:\links\swap, for the swapper
    std::string tag;        // tells the requests of tests running side by side apart
    std::string outcome;    // what the swapper answered ("" when it was never asked)
};
SwapRequest* pendingSwap = nullptr;

void SwapWhenReached(WalkStage stage, const std::wstring& path) {
    SwapRequest* request = pendingSwap;
    if (!request || stage != request->stage ||
        lstrcmpiW(path.c_str(), std::wstring(request->folder.begin(), request->folder.end()).c_str()) != 0)
        return;
    pendingSwap = nullptr;
    const std::string tag = request->tag;
    const std::string done = links::SwapDone(tag);
    DeleteFileA(done.c_str());
    // Written aside and renamed, so the swapper never reads half a request.
    const std::string aside = links::kSwap + "\\writing." + tag;
    WriteTextFile(aside, request->relative);
    MoveFileExA(aside.c_str(), links::SwapRequest(tag).c_str(), MOVEFILE_REPLACE_EXISTING);
    for (int waited = 0; waited < 3000 && !PathExists(done); ++waited) Sleep(10);
    request->outcome = ReadText(done);
    DeleteFileA(done.c_str());
}

const char* StageName(WalkStage stage) {
    switch (stage) {
    case WalkStage::Listed: return "listed";
    case WalkStage::Checked: return "checked";
    case WalkStage::Emptying: return "emptying";
    case WalkStage::Done: return "done";
    }
    return "?";
}

class DirTreeSwap : public ::testing::TestWithParam<WalkStage> {
protected:
    std::string name = StageName(GetParam());
    std::string area = links::kSwap + "\\" + name;
    std::string moved = links::SwapMovedAside(name + "\\tree\\sub");
    std::string target = links::SwapTarget(name);
    // The files of the swapped folder, and what the link leads to holds under the same names.
    std::vector<std::string> subFiles = {"b.txt", "b2.txt", "b3.txt", "deeper\\c.txt"};
    void SetUp() override {
        ASSERT_TRUE(PathExists(links::kSwap)) << "the link fixture was not planted";
        ForceRemoveTree(area);
        ForceRemoveTree(moved);
        // A link left by an earlier run would lead the files below elsewhere.
        ASSERT_FALSE(PathExists(area)) << "left from an earlier run: plant the link trees anew";
        for (const char* file : {"tree\\a.txt", "tree\\zz.txt"}) WriteTextFile(area + "\\" + file, "gone");
        for (const std::string& file : subFiles) {
            WriteTextFile(area + "\\tree\\sub\\" + file, "gone");
            WriteTextFile(target + "\\" + file, "keep");
        }
        WriteTextFile(target + "\\keep.txt", "keep");
        WriteTextFile(target + "\\deeper\\keep.txt", "keep");
        ASSERT_TRUE(ChangeToDir(links::kSwap));
    }
    void TearDown() override {
        SetTreeWalkHook(nullptr);
        pendingSwap = nullptr;
    }
};

TEST_P(DirTreeSwap, FolderSwappedForALinkIsNeverReachedThrough) {
    SwapRequest request{GetParam(), area + "\\tree\\sub\\", name + "\\tree\\sub", name, ""};
    pendingSwap = &request;
    SetTreeWalkHook(SwapWhenReached);

    const TreeRemovalReport report = RemoveDirTree(area + "\\tree");

    ASSERT_EQ(request.outcome, "swapped\n") << "the swapper did not act (is scripts/link-swapper.sh running?)";
    EXPECT_TRUE(PathExists(target + "\\keep.txt"));
    for (const std::string& file : subFiles) EXPECT_TRUE(PathExists(target + "\\" + file)) << file;
    // The folder that was listed, moved aside, keeps what had not gone when it
    // was swapped: before it was entered, everything.
    EXPECT_TRUE(PathExists(moved + "\\deeper\\c.txt"));
    int kept = 0;
    for (const char* file : {"b.txt", "b2.txt", "b3.txt"}) kept += PathExists(moved + "\\" + file);
    EXPECT_EQ(kept, GetParam() == WalkStage::Emptying ? 2 : 3) << "what went after the swap, or before it was entered";
    EXPECT_FALSE(PathExists(area + "\\tree\\a.txt"));
    EXPECT_FALSE(PathExists(area + "\\tree\\zz.txt"));
    EXPECT_GE(report.left, 1);
    EXPECT_EQ(CurrentDir(), links::kSwap);
}

INSTANTIATE_TEST_SUITE_P(Moments, DirTreeSwap,
                         ::testing::Values(WalkStage::Listed, WalkStage::Checked, WalkStage::Emptying),
                         [](const auto& info) { return std::string(StageName(info.param)); });

// C:\links\walk\tree holds a file and "file-link.txt", a link to C:\links\walk\target.txt
// (tests/windows/plant-walk-links.sh). Windows lists the link with the
// reparse-point attribute and opens it as itself: the link goes, what it leads
// to stays. Wine lists it as a plain file, opens what it leads to whatever it
// is asked, and deletes that through any handle to it (DeleteFileA too): there
// only the handle's name would tell, a query that costs Wine as much as the
// deletion itself, and only a Linux program can make such a link.
TEST(DirTreeLinks, LinkToAFileGoesAsTheSystemShowsIt) {
    const DWORD listed = GetFileAttributesA(links::kWalkFileLink.c_str());
    ASSERT_NE(listed, INVALID_FILE_ATTRIBUTES) << "the walk's link fixture was not planted";
    ASSERT_TRUE(PathExists(links::kWalkTarget));

    RemoveDirTree(links::kWalkTree);

    EXPECT_FALSE(PathExists(links::kWalkTreeFile));
    if (listed & FILE_ATTRIBUTE_REPARSE_POINT) {
        EXPECT_TRUE(PathExists(links::kWalkTarget));
        EXPECT_FALSE(PathExists(links::kWalkTree));
    } else {
        EXPECT_FALSE(PathExists(links::kWalkTarget)) << "Wine now tells a link to a file apart";
    }
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Made with the wide functions and "\\?\" paths, which reach past MAX_PATH and
// take any name; path is ASCII.
void MakeDirW(const std::wstring& path) { ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)); }
bool ExistsW(const std::wstring& path) {
    return GetFileAttributesW((L"\\\\?\\" + path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A chain of folders whose paths reach past MAX_PATH, or far past it, a file in
// each (one with a name no code page holds) and a folder of the same names
// beside the top: the whole chain goes, and nothing beside it. (Wine cannot
// remove what lies past 4,096 bytes of Linux path: the chains stop short of it.)
struct DeepCase {
    const char* label;
    std::size_t length;  // of the deepest folder's path, at least
};
void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.label; }

class DirTreeDeep : public DirTree, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(DirTreeDeep, ChainGoesWhole) {
    scratch.MakeFile("deep\\shallow\\a.txt");
    scratch.MakeFile("deep\\top.txt");
    scratch.MakeFile("beside\\abcdefghijklmnop-level-0\\f.txt");
    const std::wstring path = MakeFolderChain(scratch.Sub("deep"), L"abcdefghijklmnop-level-", GetParam().length, true);
    ASSERT_TRUE(ExistsW(path + L"\\f.txt"));
    ASSERT_TRUE(ExistsW(path + L"\\" + kForeignFileName));

    const TreeRemovalReport report = RemoveDirTree(scratch.Sub("deep"));

    EXPECT_FALSE(ExistsW(Wide(scratch.Sub("deep")))) << path.size() << " characters deep";
    EXPECT_EQ(report.left, 0);
    EXPECT_EQ(report.firstError, 0u);
    EXPECT_EQ(CurrentDir(), outside);
    EXPECT_TRUE(PathExists(scratch.Sub("beside\\abcdefghijklmnop-level-0\\f.txt")));
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, DirTreeDeep,
                         ::testing::Values(DeepCase{"pastMaxPath", MAX_PATH + 40},
                                           DeepCase{"pastTwoThousand", 2100}),
                         ByLabel());

// Names that the ANSI code page cannot hold come through FindFirstFileA as the
// code page's nearest letters: fullwidth dots and backslashes read as "..\..",
// a fullwidth "..." as "...", CJK and emoji as "?", fullwidth letters as plain
// ones. Taken literally they lead out of the tree (or back into it, for ever),
// or to a neighbour of that spelling; without short names (Windows makes none
// where 8.3 names are off) they lead nowhere. The walk takes them wide.
struct ForeignNameCase {
    const char* label;
    std::wstring name;
    bool folder;
};
void PrintTo(const ForeignNameCase& c, std::ostream* os) { *os << c.label; }

class ForeignNames : public DirTree, public ::testing::WithParamInterface<ForeignNameCase> {};

std::string BestFitSpelling(const std::wstring& name) {
    char buffer[MAX_PATH] = "";
    const int length = WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), buffer,
                                           sizeof buffer, nullptr, nullptr);
    return std::string(buffer, length > 0 ? length : 0);
}

// One name a file or folder can have.
bool IsUsableName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ') return false;
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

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
    // A neighbour spelt as the code page spells the name, beside the tree.
    const std::string bestFit = BestFitSpelling(GetParam().name);
    const bool neighbour = IsUsableName(bestFit);
    if (neighbour) scratch.MakeFile("a\\b\\" + bestFit + (GetParam().folder ? "\\inner.txt" : ""));

    RemoveDirTree(scratch.Sub("a\\b\\tree"));

    if (neighbour) {
        EXPECT_TRUE(PathExists(scratch.Sub("a\\b\\" + bestFit))) << bestFit;
    }

    EXPECT_TRUE(PathExists(scratch.Sub("a\\b\\keep.txt")));
    EXPECT_TRUE(PathExists(scratch.Sub("a\\keep.txt")));
    ExpectOutsideUntouched();
    EXPECT_EQ(CurrentDir(), outside);
    EXPECT_FALSE(ExistsW(tree)) << "the entry is reached by its own name";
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
        ForeignNameCase{"fileWildcard", L"\xFF0A.txt", false},
        ForeignNameCase{"fileCjk", L"\x4E2D\x6587.txt", false},
        ForeignNameCase{"fileEmoji", L"\xD83D\xDE00 \xD83C\xDF89.txt", false},
        ForeignNameCase{"fileFullwidthLetters", L"\xFF41\xFF42.txt", false},
        ForeignNameCase{"folderFullwidthLetters", L"\xFF44\xFF49\xFF52", true}),
    ByLabel());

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

// A file another program holds open sharing its deletion (a virus scanner, the
// search indexer): its deletion succeeds, but where the system offers no POSIX
// deletion (Wine) its name stays until that program lets go, and its folder
// cannot go before. The walk waits for it only when nothing else keeps the
// folder; what then stays counts as in use.
enum class Beside { Nothing, FileInUse, ReadOnlyFile };
struct PendingCase {
    const char* label;
    bool letsGo;                      // 300 ms after its neighbour went; otherwise never
    Beside beside;                    // another file of its folder
    bool gone;                        // the whole tree goes
    bool waits;                       // the walk waits for it (where the name stays: under Wine)
    std::vector<std::wstring> asked;  // what is asked whether it may wait for the restart (below the top)
};
void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.label; }

class DirTreePending : public DirTree, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(DirTreePending, FolderWaitsForANameHeldAMomentButNotForAFileInUse) {
    const PendingCase& c = GetParam();
    scratch.MakeFile("dir\\top.txt");
    scratch.MakeFile("dir\\sub\\first.dat");
    scratch.MakeFile("dir\\sub\\held.dat");
    scratch.MakeFile("dir\\sub\\deeper\\x.txt");
    if (c.beside == Beside::FileInUse) scratch.MakeFile("dir\\sub\\busy.txt");
    if (c.beside == Beside::ReadOnlyFile) scratch.MakeFile("dir\\sub\\locked.txt", FILE_ATTRIBUTE_READONLY);
    std::vector<StartedProcess> holders;
    holders.push_back(StartSharingHolder(scratch.Sub("dir\\sub\\held.dat"),
                                         c.letsGo ? scratch.Sub("dir\\sub\\first.dat") : "", 300));
    if (c.beside == Beside::FileInUse) holders.push_back(StartFileHolder(scratch.Sub("dir\\sub\\busy.txt")));

    PendingDeletionWait wait(SystemWaitClock());
    std::vector<std::wstring> asked;
    TreeRemovalRules rules;
    SetTreeWait(&wait);
    const ScopeExit restoreWait([] { SetTreeWait(nullptr); });
    // Nothing is scheduled here (the restart's list is the end-to-end runs'): only asked.
    rules.mayWaitForRestart = [&](const std::wstring& belowTop) {
        asked.push_back(belowTop);
        return false;
    };
    const TreeRemovalReport report = RemoveDirTree(scratch.Sub("dir"), rules);

    // Where the system deletes with POSIX semantics, the held name went at once:
    // then only what else is in its folder keeps it.
    FileIdentity scratchFolder;
    ASSERT_TRUE(IdentityOf(scratch.Path(), scratchFolder));
    const bool nameStayed = PosixDeletionRefused(scratchFolder.volume);
    const bool gone = c.gone || (!nameStayed && c.beside == Beside::Nothing);
    EXPECT_EQ(!PathExists(scratch.Sub("dir")), gone);
    EXPECT_EQ(report.left == 0, gone);
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\top.txt")));
    EXPECT_FALSE(PathExists(scratch.Sub("dir\\sub\\deeper")));
    EXPECT_EQ(asked, gone ? std::vector<std::wstring>{} : c.asked);
    EXPECT_EQ(wait.SpentMs() > 0, c.waits && nameStayed) << wait.SpentMs() << " ms";
    if (c.beside == Beside::ReadOnlyFile) {
        EXPECT_TRUE(GetFileAttributesA(scratch.Sub("dir\\sub\\locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    }
    holders.clear();
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Holders, DirTreePending,
    ::testing::Values(PendingCase{"letsGoAMomentLater", true, Beside::Nothing, true, true, {}},
                      // Then its folder counts as in use, and is asked (refused here, it
                      // is left, and so is the top: nothing more is asked).
                      PendingCase{"neverLetsGo", false, Beside::Nothing, false, true, {L"sub"}},
                      PendingCase{"besideAFileInUse", true, Beside::FileInUse, false, false, {L"sub\\busy.txt"}},
                      PendingCase{"besideAReadOnlyFile", true, Beside::ReadOnlyFile, false, false, {}}),
    ByLabel());

}  // namespace
