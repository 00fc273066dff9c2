// The folder guard under Wine: the folder judged by its opened handle, not by
// its spelling; real paths of look-alike names; the protected shell folders.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "cleanup/dir_tree.h"
#include "platform/code_page.h"
#include "platform/folders.h"
#include "support/files.h"
#include "support/link_trees.h"
#include "support/scope_exit.h"
#include "uninstall/folder_guard.h"
#include "uninstall/folder_paths.h"
#include "support/test_names.h"

namespace {

std::string ShortForm(const std::string& path) {
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? buffer : "";
}

struct GuardCase {
    const char* label;
    std::string installDir;  // "<short>" + rest: the short form of links::kGuardProtected, then rest
    bool removable;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.label; }

class FolderGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(FolderGuard, JudgesTheFolderNotItsSpelling) {
    ASSERT_TRUE(PathExists(links::kGuardProtectedInner)) << "the guard fixture was not planted";
    std::string dir = GetParam().installDir;
    if (dir.rfind("<short>", 0) == 0) {
        const std::string shortForm = ShortForm(links::kGuardProtected);
        ASSERT_NE(shortForm, "");
        ASSERT_NE(shortForm, links::kGuardProtected) << "no short name to test";
        dir = shortForm + dir.substr(7);
    }
    const TreeTop top = OpenTreeTop(dir);
    EXPECT_EQ(OpenedInstallFolderIsRemovable(dir, {links::kGuardProtected}, top.handle), GetParam().removable)
        << dir;
}

// What the guard judges is the folder it is handed, opened once, whatever the
// spelling now names: a swap after the open changes nothing.
TEST(FolderGuardHandle, JudgesTheOpenedFolderNotWhatItsSpellingNamesLater) {
    ASSERT_TRUE(PathExists(links::kGuardProtectedInner)) << "the guard fixture was not planted";
    const TreeTop other = OpenTreeTop(links::kGuardOther);
    const TreeTop protectedOne = OpenTreeTop(links::kGuardProtected);
    ASSERT_TRUE(other.handle && protectedOne.handle);
    EXPECT_TRUE(OpenedInstallFolderIsRemovable(links::kGuardOther, {links::kGuardProtected}, other.handle));
    EXPECT_FALSE(
        OpenedInstallFolderIsRemovable(links::kGuardOther, {links::kGuardProtected}, protectedOne.handle));
}

// A folder that is there but could not be opened (held without sharing by
// another program) cannot be judged by what it is: refused. One that is not
// there has nothing to judge but its spelling.
TEST(FolderGuardHandle, RefusesAFolderThatIsThereButCouldNotBeOpened) {
    ASSERT_TRUE(PathExists(links::kGuardOther)) << "the guard fixture was not planted";
    EXPECT_FALSE(OpenedInstallFolderIsRemovable(links::kGuardOther, {links::kGuardProtected}, UniqueFile(nullptr)));
    EXPECT_FALSE(
        OpenedInstallFolderIsRemovable(links::kGuardOther, {links::kGuardProtected}, UniqueFile(INVALID_HANDLE_VALUE)));
    const std::string absent = std::string(links::kGuardOther) + "\\not-there";
    ASSERT_FALSE(PathExists(absent));
    EXPECT_TRUE(OpenedInstallFolderIsRemovable(absent, {links::kGuardProtected}, UniqueFile(nullptr)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderGuard,
    // The upper-case, forward-slash and mixed-case cases spell the places of
    // links::kGuard out, as a user could: their spelling is what they test.
    ::testing::Values(
        GuardCase{"itself", links::kGuardProtected, false},
        GuardCase{"upperCaseBeyondAscii", "C:\\LINKS\\GUARD\\PROT\xC4", false},
        GuardCase{"dotAndDotDot", links::kGuardProtectedInner + "\\..\\.", false},
        GuardCase{"longPrefix", "\\\\?\\" + links::kGuardProtected, false},
        GuardCase{"forwardSlashes", "C:/links/guard/Prot\xE4/", false},
        GuardCase{"shortName", "<short>", false},
        GuardCase{"shortNameTrailing", "<short>\\", false},
        GuardCase{"link", links::kGuardToProtected, false},
        GuardCase{"holder", "c:\\Links\\Guard", false},
        GuardCase{"linkToHolder", links::kGuardToGuard, false},
        GuardCase{"linkToHolderUpperCase", "C:\\LINKS\\GUARD\\TO-GUARD\\", false},
        GuardCase{"tooLong", links::kGuardOther + "\\" + std::string(300, 'x'), false},
        GuardCase{"tooLongButDots", links::kGuardOther + [] {
                      std::string dots;
                      while (dots.size() < 300) dots += "\\.";
                      return dots;
                  }(), false},
        GuardCase{"sibling", links::kGuardOther, true},
        GuardCase{"inside", links::kGuardProtectedInner, true},
        GuardCase{"insideThroughLink", links::kGuardToProtected + "\\inner", true},
        GuardCase{"otherLetter", links::kGuard + "\\Prot\xE5", true},
        GuardCase{"absent", links::kGuard + "\\absent", true}),
    ByLabel());

const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::string ReadString(HKEY root, const char* key, const char* name, DWORD flags) {
    char buffer[4096] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueA(root, key, name, flags, nullptr, buffer, &size) != ERROR_SUCCESS) return "";
    return buffer;
}

bool Holds(const std::vector<std::string>& folders, const std::string& folder) {
    const std::string wanted = CanonicalFolderPath(folder);
    for (const auto& f : folders)
        if (!wanted.empty() && CanonicalFolderPath(f) == wanted) return true;
    return false;
}

// Names the code page reads alike: a best-fit letter (a fullwidth backslash reads
// as a backslash, a fullwidth letter as the letter) or letters it lacks (each a
// question mark). The real path of each, read from its handle, is its own, and
// no folder is reached as spelled by its look-alike's spelling.
struct LookAlikeCase {
    const char* label;
    const wchar_t* name;       // a folder below the test's own (a chain of them where it holds a backslash)
    const wchar_t* lookAlike;  // another one, which the code page reads as name
};
void PrintTo(const LookAlikeCase& c, std::ostream* os) { *os << c.label; }

class RealPath : public ::testing::TestWithParam<LookAlikeCase> {};

// path as the ANSI functions read it: in the code page, best-fit letters and all.
std::string InCodePage(const std::wstring& path) {
    const int size = WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), text.data(), size, nullptr,
                            nullptr);
    return text;
}

UniqueFile OpenFolderW(const std::wstring& path) {
    return UniqueFile(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

TEST_P(RealPath, TellsApartNamesTheCodePageReadsAlike) {
    const std::string base = "C:\\real-path-test\\";
    const ScopeExit removeFolders([&] { ForceRemoveTree(base); });
    MakeFolders(base);
    const std::wstring wideBase = WidePath(base), name = GetParam().name, lookAlike = GetParam().lookAlike;
    ASSERT_EQ(InCodePage(name), InCodePage(lookAlike)) << "the code page tells them apart: nothing to test";
    for (const std::wstring& folder : {name, lookAlike}) {
        for (std::size_t end = 0; end != std::wstring::npos;) {
            end = folder.find(L'\\', end + 1);
            CreateDirectoryW((wideBase + folder.substr(0, end)).c_str(), nullptr);
        }
    }
    const UniqueFile opened = OpenFolderW(wideBase + name), other = OpenFolderW(wideBase + lookAlike);
    ASSERT_TRUE(opened && other);

    const std::wstring real = FinalPathOf(opened.get());
    std::wstring expected = wideBase + name + L"\\";
    CharUpperBuffW(expected.data(), static_cast<DWORD>(expected.size()));
    EXPECT_EQ(real, expected);
    EXPECT_NE(real, FinalPathOf(other.get()));
    // The look-alike spelled in the code page, where it can be: the folder it names is reached so, the other is not.
    const std::string spelling = base + InCodePage(lookAlike);
    if (CanonicalFolderPath(spelling).empty()) return;
    EXPECT_TRUE(IsReachedAsSpelled(FinalPathOf(other.get()), FoldedWideForm(spelling), {}));
    EXPECT_FALSE(IsReachedAsSpelled(real, FoldedWideForm(spelling), {}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealPath,
    ::testing::Values(LookAlikeCase{"fullwidthBackslash", L"a\uFF3Cb", L"a\\b"},
                      LookAlikeCase{"fullwidthLetters", L"\uFF34\uFF2F\uFF2C", L"TOL"},
                      LookAlikeCase{"cyrillic", L"\u0418\u0432\u0430\u043D", L"\u041F\u0435\u0442\u0440"},
                      LookAlikeCase{"cjk", L"\u6771\u4EAC", L"\u5927\u962A"}),
    ByLabel());

// Each folder Windows names for the user and for all users, read from the registry.
TEST(ProtectedFolders, HoldEveryShellFolderOfTheUserAndOfAllUsers) {
    const auto folders = ProtectedFolders("");
    int seen = 0;
    for (const char* name : {"Desktop", "Personal", "AppData", "Local AppData", "Start Menu", "Programs",
                             "Startup", "Favorites", "My Pictures", "My Music", "My Video", "Templates",
                             "SendTo", "Recent", "NetHood", "PrintHood", "Cookies", "Cache", "History",
                             "{374DE290-123F-4565-9164-39C4925E467B}"}) {
        // RRF_RT_REG_SZ with expansion: REG_EXPAND_SZ comes back expanded.
        for (const std::string& path : {ReadString(HKEY_CURRENT_USER, kShellFolders, name, RRF_RT_REG_SZ),
                                        ReadString(HKEY_CURRENT_USER, kUserShellFolders, name,
                                                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ)}) {
            if (path.empty()) continue;
            ++seen;
            EXPECT_TRUE(Holds(folders, path)) << name << ": " << path;
        }
    }
    for (const char* name : {"Common Desktop", "Common Documents", "Common AppData", "Common Start Menu",
                             "Common Programs", "Common Startup", "Common Templates"}) {
        const std::string path = ReadString(HKEY_LOCAL_MACHINE, kShellFolders, name, RRF_RT_REG_SZ);
        if (path.empty()) continue;
        ++seen;
        EXPECT_TRUE(Holds(folders, path)) << name << ": " << path;
    }
    EXPECT_GE(seen, 12) << "too few shell folders named in this prefix to judge";
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_TRUE(Holds(folders, windows));
    EXPECT_TRUE(Holds(ProtectedFolders("C:\\groups\\"), "C:\\groups"));
}

// Reading them changes nothing, and values that are no strings or too long are passed over.
TEST(ProtectedFolders, OnlyReadAndPassOverValuesThatAreNoFolders) {
    // The user's real Shell Folders key, which the end-to-end runs read: emptied
    // of the test's values even when a step below fails.
    const ScopeExit removeTestValues([] {
        for (const char* name : {"UninstTestsDword", "UninstTestsHuge", "UninstTestsMulti"})
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kShellFolders, name);
    });
    const DWORD one = 1;
    const std::string huge(1 << 20, 'x');
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kShellFolders, "UninstTestsDword", REG_DWORD, &one, sizeof one),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kShellFolders, "UninstTestsHuge", REG_SZ, huge.c_str(),
                              static_cast<DWORD>(huge.size() + 1)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kShellFolders, "UninstTestsMulti", REG_MULTI_SZ,
                              "C:\\multi\0\0", 11),
              ERROR_SUCCESS);
    const std::string desktop = ReadString(HKEY_CURRENT_USER, kShellFolders, "Desktop", RRF_RT_REG_SZ);

    const auto folders = ProtectedFolders("");

    EXPECT_FALSE(Holds(folders, "C:\\multi"));
    for (const auto& f : folders) EXPECT_LT(f.size(), huge.size());
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kShellFolders, "UninstTestsDword", RRF_RT_ANY, &type, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kShellFolders, "Desktop", RRF_RT_REG_SZ), desktop);
}

// Another user's profile folder, as the machine's profile list names it (an
// expandable path), and the folder holding it: neither may be emptied, while
// a folder inside it, or beside it, may.
struct ProfileCase {
    const char* label;
    const char* installDir;
    bool removable;
};
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.label; }

class ProfileFolder : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileFolder, OfAnyUserIsRefusedWithTheFoldersAboveIt) {
    const std::string entry =
        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-1-2-3-4321";
    const ScopeExit removeEntry([&] { RegDeleteKeyExA(HKEY_LOCAL_MACHINE, entry.c_str(), KEY_WOW64_64KEY, 0); });
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, entry.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char path[] = "%SystemDrive%\\profiles-test\\someone";
    const LONG set = RegSetValueExA(key, "ProfileImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path),
                                    sizeof path);
    RegCloseKey(key);
    ASSERT_EQ(set, ERROR_SUCCESS);

    const TreeTop top = OpenTreeTop(GetParam().installDir);
    EXPECT_EQ(OpenedInstallFolderIsRemovable(GetParam().installDir, ProtectedFolders(""), top.handle),
              GetParam().removable);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFolder,
                         ::testing::Values(ProfileCase{"itself", "C:\\profiles-test\\someone", false},
                                           ProfileCase{"upperCase", "C:\\PROFILES-TEST\\SOMEONE\\", false},
                                           ProfileCase{"aboveIt", "C:\\profiles-test", false},
                                           ProfileCase{"insideIt", "C:\\profiles-test\\someone\\Tolvane 8", true},
                                           ProfileCase{"besideIt", "C:\\profiles-test\\other", true}),
                         ByLabel());

// The profile list's paths are expanded with the system's variables, whatever
// the process's own environment says: "<windows>" in a row stands for the
// system's Windows folder, "<drive>" for its drive.
struct ExpansionCase {
    const char* label;
    std::wstring text;
    std::wstring expanded;  // "" : too long
};
void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << c.label; }

class SystemVariables : public ::testing::TestWithParam<ExpansionCase> {};

const char kMachineVariables[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
// Variables the process sets otherwise than the system.
constexpr const wchar_t* kLyingVariables[] = {L"SystemDrive", L"SystemRoot", L"windir", L"TolvaneTestVar",
                                              L"TolvaneUnset"};

std::wstring WithTheSystemsFolders(std::wstring text) {
    wchar_t windows[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    for (const auto& [mark, value] : {std::pair<std::wstring, std::wstring>{L"<windows>", windows},
                                      {L"<drive>", std::wstring(windows, 2)}})
        for (std::size_t at; (at = text.find(mark)) != std::wstring::npos;) text.replace(at, mark.size(), value);
    return text;
}

TEST_P(SystemVariables, ExpandTheProfileListsPathsNotTheProcesssOwn) {
    const ScopeExit restore([] {
        for (const wchar_t* name : kLyingVariables) SetEnvironmentVariableW(name, nullptr);
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kMachineVariables, "TolvaneTestVar");
    });
    // Whatever this process had: gone with the test, as the process's own they are beside the point.
    for (const wchar_t* name : kLyingVariables) ASSERT_TRUE(SetEnvironmentVariableW(name, L"C:\\decoy"));
    const char machineValue[] = "%SystemRoot%\\tolvane";
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kMachineVariables, "TolvaneTestVar", REG_EXPAND_SZ, machineValue,
                              sizeof machineValue),
              ERROR_SUCCESS);

    const ExpansionCase& c = GetParam();
    EXPECT_EQ(SystemExpanded(WithTheSystemsFolders(c.text), MAX_PATH + 1), WithTheSystemsFolders(c.expanded));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemVariables,
    ::testing::Values(ExpansionCase{"systemDrive", L"%SystemDrive%\\Users\\ana", L"<drive>\\Users\\ana"},
                      ExpansionCase{"systemRootInAnyCase", L"%systemroot%\\ServiceProfiles", L"<windows>\\ServiceProfiles"},
                      ExpansionCase{"windir", L"%WINDIR%", L"<windows>"},
                      ExpansionCase{"machineVariableWithItsOwnReference", L"%TolvaneTestVar%\\x",
                                    L"<windows>\\tolvane\\x"},
                      ExpansionCase{"unsetStaysAsWritten", L"%TolvaneUnset%\\x", L"%TolvaneUnset%\\x"},
                      ExpansionCase{"signThatOpensNoName", L"C:\\100%\\%SystemDrive%", L"C:\\100%\\<drive>"},
                      ExpansionCase{"twoSigns", L"C:\\%%\\x", L"C:\\%%\\x"},
                      ExpansionCase{"unclosed", L"C:\\%SystemDrive", L"C:\\%SystemDrive"},
                      ExpansionCase{"noVariable", L"C:\\Users\\ana", L"C:\\Users\\ana"},
                      ExpansionCase{"tooLongOnceExpanded", L"%SystemRoot%\\" + std::wstring(MAX_PATH - 3, L'x'), L""}),
    ByLabel());

}  // namespace
