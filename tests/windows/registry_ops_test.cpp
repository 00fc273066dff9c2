// Registry removal and reading under Wine, in a scratch key: trees of any depth
// and any names, values, data of the wrong type, registry links left as links.
#include <gtest/gtest.h>

#include <vector>

#include "cleanup/registry_ops.h"
#include "platform/registry.h"
#include "scratch.h"
#include "support/keys.h"
#include "support/registry_links.h"
#include "support/test_names.h"

namespace {

class RegistryOps : public ::testing::Test {
protected:
    ScratchKey scratch;
    std::string Read(const std::string& name) {
        return ReadRegString(HKEY_CURRENT_USER, scratch.Path(), name);
    }
};

TEST_F(RegistryOps, DeleteValueRemovesOnlyThatValue) {
    scratch.SetString("", "gone", "x");
    scratch.SetString("", "stays", "y");
    scratch.SetString("gone", "v", "a key of the same name stays");
    DeleteRegValue(HKEY_CURRENT_USER, scratch.Path(), "gone");
    EXPECT_FALSE(scratch.ValueExists("", "gone"));
    EXPECT_TRUE(scratch.ValueExists("", "stays"));
    EXPECT_TRUE(scratch.KeyExists("gone"));
}

TEST_F(RegistryOps, DeleteValueOfAbsentValueOrKeyChangesNothing) {
    scratch.SetString("", "stays", "y");
    DeleteRegValue(HKEY_CURRENT_USER, scratch.Path(), "absent");
    DeleteRegValue(HKEY_CURRENT_USER, scratch.Sub("absentKey"), "stays");
    EXPECT_TRUE(scratch.ValueExists("", "stays"));
    EXPECT_FALSE(scratch.KeyExists("absentKey"));
}

struct ReadCase {
    const char* label;
    DWORD type;
    std::string data;  // the bytes stored, exactly
    std::string expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }


class RegistryRead : public RegistryOps, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryRead, ReadsTheTextUpToTheFirstNulOrTheEndOfTheData) {
    const ReadCase& c = GetParam();
    scratch.SetValue("", "value", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    EXPECT_EQ(Read("value"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryRead,
    ::testing::Values(
        ReadCase{"plain", REG_SZ, std::string("C:\\Tolvane 8\0", 13), "C:\\Tolvane 8"},
        ReadCase{"expandUnexpanded", REG_EXPAND_SZ, std::string("%SystemRoot%\\x\0", 15),
                 "%SystemRoot%\\x"},
        ReadCase{"onlyNul", REG_SZ, std::string("\0", 1), ""},
        ReadCase{"noData", REG_SZ, std::string(), ""},
        ReadCase{"nulInTheMiddle", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
        ReadCase{"noTerminatingNul", REG_SZ, std::string("abc"), "abc"},
        ReadCase{"blanksKept", REG_SZ, std::string(" C:\\x \0", 7), " C:\\x "},
        // The size is asked before the type is looked at: a value with no data
        // reads as empty, whatever its type (docs/security.md, "Bad registry values").
        ReadCase{"emptyDword", REG_DWORD, std::string(), ""}),
    ByLabel());

TEST_F(RegistryOps, AbsentValueOrKeyReadsEmpty) {
    EXPECT_EQ(Read("absent"), "");
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, scratch.Sub("absent"), "value"), "");
    EXPECT_FALSE(scratch.KeyExists("absent"));  // reading never creates a key
}

struct TypeCase {
    const char* label;
    DWORD type;
    std::string data;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.label; }


class RegistryReadWrongType : public RegistryOps, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(RegistryReadWrongType, ThrowsInvalidDataTypeNamingTheValue) {
    const TypeCase& c = GetParam();
    scratch.SetValue("", "qxdir", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    try {
        Read("qxdir");
        FAIL() << "no error for type " << c.type;
    } catch (const RegistryReadError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'qxdir'");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryReadWrongType,
    ::testing::Values(TypeCase{"dword", REG_DWORD, std::string("\1\0\0\0", 4)},
                      TypeCase{"binary", REG_BINARY, std::string("C:\\x\0", 5)},
                      TypeCase{"multiSz", REG_MULTI_SZ, std::string("C:\\x\0\0", 6)}),
    ByLabel());

}  // namespace

namespace {

TEST_F(RegistryOps, DeleteKeyRemovesAThousandSubkeys) {
    for (int i = 0; i < 1000; ++i) scratch.SetString("wide\\sub" + std::to_string(i), "v", "x");
    scratch.SetString("wideSibling", "v", "stays");
    DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("wide"));
    EXPECT_FALSE(scratch.KeyExists("wide"));
    EXPECT_TRUE(scratch.ValueExists("wideSibling", "v"));
}

// Windows stops at 512 levels; Wine has no limit (100,000 levels were made, each
// below the last; only a full path of more than 32,767 characters is refused).
// The walk must not use the stack for each level.
TEST_F(RegistryOps, DeleteKeyRemovesAKeyNestedFarDeeperThanWindowsAllows) {
    // Twenty times the 512 levels Windows allows, and more than a walk down the
    // call stack would survive. No deeper: Wine's server grows slower with the
    // depth, and every program of the prefix waits on it; at 40,000 levels the
    // 32-bit build's case ran past ten minutes, and the runs of Uninst.exe
    // beside it timed out.
    constexpr int kLevels = 10240;
    scratch.CreateKey("deep");
    UniqueHKey key = OpenKey(HKEY_CURRENT_USER, scratch.Sub("deep"), KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    for (int level = 0; level < kLevels; ++level) {
        LONG status = ERROR_SUCCESS;
        key = CreateKey(key.get(), level % 2 ? "k" : "\xE9\xFF", status);  // the one above closed
        ASSERT_EQ(status, ERROR_SUCCESS) << "level " << level;
    }
    RegSetValueExA(key.get(), "bottom", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    key.reset();
    scratch.SetString("deepSibling", "v", "stays");

    DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("deep"));

    EXPECT_FALSE(scratch.KeyExists("deep"));
    EXPECT_TRUE(scratch.ValueExists("deepSibling", "v"));
}

TEST_F(RegistryOps, DeleteKeyRemovesNamesWithEveryByteFrom0x80To0xFF) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string name = "n" + std::string(2, static_cast<char>(byte)) + std::to_string(byte);
        scratch.SetString("high\\" + name, name, "x");
        scratch.SetString("high\\" + name + "\\" + name + "\\" + name, name, "x");
        scratch.SetString("high", name, "x");
    }
    scratch.SetString("high\xFF", "v", "stays");
    DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("high"));
    EXPECT_FALSE(scratch.KeyExists("high"));
    EXPECT_TRUE(scratch.ValueExists("high\xFF", "v"));
}

// Value names ignore letter case, in the code page too ("\x8A" and "\x9A" are one
// letter): the number keeps the names apart.
std::string HighName(int byte) { return "v" + std::string(1, static_cast<char>(byte)) + std::to_string(byte); }

TEST_F(RegistryOps, ValuesNamedWithBytesFrom0x80To0xFFAreReadAndDeletedByName) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string name = HighName(byte);
        scratch.SetString("", name, name);
    }
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string name = HighName(byte);
        EXPECT_EQ(Read(name), name) << byte;
        DeleteRegValue(HKEY_CURRENT_USER, scratch.Path(), name);
        EXPECT_FALSE(scratch.ValueExists("", name)) << byte;
        if (byte < 0xFF) {
            const std::string next = HighName(byte + 1);
            EXPECT_TRUE(scratch.ValueExists("", next)) << byte << " took its neighbour";
        }
    }
}

// A key goes with everything below it, at every level, and nothing beside it
// (a sibling whose name starts with its own, the scratch key's own value) goes.
// What DeleteRegKey returns is the status of the removal of the key itself, as
// a removal by name gives it, whether the key is a tree, a leaf or absent.
struct DeleteKeyCase {
    const char* label;
    std::vector<const char*> made;  // keys below the scratch key, each with a value
    std::vector<const char*> bare;  // keys below the scratch key, with none
    const char* deleted;
    LONG status;
};
void PrintTo(const DeleteKeyCase& c, std::ostream* os) { *os << c.label; }

class RegistryDeleteKey : public RegistryOps, public ::testing::WithParamInterface<DeleteKeyCase> {};

TEST_P(RegistryDeleteKey, GoesWholeAloneAndReturnsTheStatusOfTheKeyItself) {
    const DeleteKeyCase& c = GetParam();
    for (const char* key : c.made) scratch.SetString(key, "v", "x");
    for (const char* key : c.bare) scratch.CreateKey(key);
    scratch.SetString("targetSibling", "v", "stays");
    scratch.SetString("", "value", "stays");

    EXPECT_EQ(DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub(c.deleted)), c.status);

    EXPECT_FALSE(scratch.KeyExists(c.deleted));
    EXPECT_TRUE(scratch.ValueExists("targetSibling", "v"));
    EXPECT_TRUE(scratch.ValueExists("", "value"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryDeleteKey,
    ::testing::Values(
        DeleteKeyCase{"threeLevels",
                      {"target", "target\\a", "target\\a\\b", "target\\a\\b\\c"},
                      {"target\\a\\b2\\c2", "target\\z"},
                      "target",
                      ERROR_SUCCESS},
        DeleteKeyCase{"leaf", {"target"}, {}, "target", ERROR_SUCCESS},
        DeleteKeyCase{"absent", {"present"}, {}, "absent", ERROR_FILE_NOT_FOUND},
        DeleteKeyCase{"absentBelowAbsent", {"present"}, {}, "absent\\deeper", ERROR_FILE_NOT_FOUND}),
    ByLabel());

// A tree that a user keeps growing (subkeys added to a key of HKCU as fast as
// they are removed) holds the removal no longer than its bound: past so many
// subkeys nothing more is listed, and the key stays with what it holds. Here
// a tree larger than a small bound stands for one that never ends.
TEST_F(RegistryOps, DeleteKeyStopsAtItsBoundAndTheKeyStays) {
    for (int i = 0; i < 30; ++i) scratch.CreateKey("target\\k" + std::to_string(i) + "\\below");
    scratch.SetString("targetSibling", "v", "stays");

    EXPECT_EQ(DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("target"), 20), ERROR_KEY_HAS_CHILDREN);

    EXPECT_TRUE(scratch.KeyExists("target"));
    EXPECT_TRUE(scratch.ValueExists("targetSibling", "v"));
    // Within the bound, the same tree goes whole.
    EXPECT_EQ(DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("target"), 100), ERROR_SUCCESS);
    EXPECT_FALSE(scratch.KeyExists("target"));
}

}  // namespace

namespace {

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A registry link below the scratch key, leading to another key of it; removed
// as itself after the test, whatever the removal under test did.
class RegistryLink : public RegistryOps {
protected:
    // rights: the link's SDDL, set once it leads to its target (nullptr: the default).
    void MakeLink(const std::string& rel, const std::string& targetRel, const wchar_t* rights = nullptr) {
        const UniqueHKey target = OpenKey(HKEY_CURRENT_USER, scratch.Sub(targetRel), KEY_READ);
        ASSERT_TRUE(target);
        const std::wstring path = Widen(scratch.Sub(rel));
        links.push_back(path);
        ASSERT_EQ(MakeRegistryLink(HKEY_CURRENT_USER, path, target.get()), ERROR_SUCCESS);
        ASSERT_TRUE(scratch.ValueExists(rel, "v")) << "the link does not lead to its target";
        if (rights) {
            ASSERT_TRUE(SetLinkRights(HKEY_CURRENT_USER, path, rights));
        }
    }
    bool LinkExists(const std::string& path) const { return ExistsAsItself(HKEY_CURRENT_USER, Widen(path)); }
    void TearDown() override {
        for (const std::wstring& link : links) RemoveLinkAsItself(HKEY_CURRENT_USER, link);
    }
    std::vector<std::wstring> links;
};

struct LinkCase {
    const char* label;
    const char* link;     // the link, below the scratch key
    const char* deleted;  // the key removed: the link itself or a key above it
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class RegistryLinkRemoval : public RegistryLink, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RegistryLinkRemoval, GoesAsItselfAndItsTargetStays) {
    const LinkCase& c = GetParam();
    scratch.SetString("target", "v", "stays");
    scratch.SetString("target\\inner", "v", "stays");
    scratch.CreateKey("product\\sub");
    ASSERT_NO_FATAL_FAILURE(MakeLink(c.link, "target"));

    DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub(c.deleted));

    EXPECT_FALSE(LinkExists(scratch.Sub(c.link))) << "the link stays";
    EXPECT_FALSE(LinkExists(scratch.Sub(c.deleted)));
    EXPECT_TRUE(scratch.ValueExists("target", "v")) << "the link was followed";
    EXPECT_TRUE(scratch.ValueExists("target\\inner", "v")) << "the link was followed";
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryLinkRemoval,
                         ::testing::Values(LinkCase{"belowTheKey", "product\\sub\\link", "product"},
                                           LinkCase{"theKeyItself", "product\\link", "product\\link"}),
                         ByLabel());

}  // namespace

namespace {

// Names the code page cannot spell (the Cyrillic and Chinese for "open", shell
// verbs a localised installation may register), and a fullwidth backslash,
// which best-fit conversion reads as a real one.
#define CYRILLIC L"\u043E\u0442\u043A\u0440\u044B\u0442\u044C"
#define CJK L"\u6253\u5F00"
#define FULLWIDTH_BACKSLASH L"\uFF3C"

// The scratch key's rel, by its wide name, made with a value named and holding
// its own last part.
void PlantWide(const ScratchKey& scratch, const std::wstring& rel) {
    const std::wstring path = Widen(scratch.Path()) + L"\\" + rel;
    const std::wstring name = rel.substr(rel.find_last_of(L'\\') + 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const UniqueHKey owned(key);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                             static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

bool WideKeyExists(const ScratchKey& scratch, const std::wstring& rel) {
    const std::wstring path = Widen(scratch.Path()) + L"\\" + rel;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Keys below "target", each with a value of its own name: all go with it.
struct WideNamesCase {
    const char* label;
    std::vector<const wchar_t*> keys;
};
void PrintTo(const WideNamesCase& c, std::ostream* os) { *os << c.label; }

class RegistryWideNames : public RegistryOps, public ::testing::WithParamInterface<WideNamesCase> {};

TEST_P(RegistryWideNames, AreAllRemovedAndTheirNeighboursStay) {
    const WideNamesCase& c = GetParam();
    for (const wchar_t* key : c.keys) ASSERT_NO_FATAL_FAILURE(PlantWide(scratch, std::wstring(L"target\\") + key));
    // Beside the tree, named as its keys are, and as the code page spells them.
    ASSERT_NO_FATAL_FAILURE(PlantWide(scratch, CYRILLIC));
    ASSERT_NO_FATAL_FAILURE(PlantWide(scratch, CJK));
    ASSERT_NO_FATAL_FAILURE(PlantWide(scratch, L"target" CYRILLIC));
    scratch.SetString("??", "v", "stays");

    EXPECT_EQ(DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("target")), ERROR_SUCCESS);

    EXPECT_FALSE(scratch.KeyExists("target"));
    EXPECT_TRUE(WideKeyExists(scratch, CYRILLIC));
    EXPECT_TRUE(WideKeyExists(scratch, CJK));
    EXPECT_TRUE(WideKeyExists(scratch, L"target" CYRILLIC));
    EXPECT_TRUE(scratch.ValueExists("??", "v"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryWideNames,
    ::testing::Values(
        WideNamesCase{"cyrillicVerb", {L"shell\\" CYRILLIC L"\\command"}},
        WideNamesCase{"cjkVerb", {L"shell\\" CJK L"\\command"}},
        WideNamesCase{"atEachDepth",
                      {CYRILLIC, CYRILLIC L"\\" CJK, CYRILLIC L"\\" CJK L"\\" CYRILLIC, L"a\\b\\" CJK,
                       L"a\\b\\" CJK L"\\c\\" CYRILLIC CJK}},
        // Beside a key named as the code page spells the other: each is reached as itself.
        WideNamesCase{"besideItsQuestionMarks", {CYRILLIC, L"???????", CJK L"\\x", L"??\\x"}},
        WideNamesCase{"besideItsBestFitLetters", {L"\uFF21\uFF22", L"AB", L"\u0100b\\x", L"Ab\\x"}}),
    ByLabel());

// A key whose name, read through the code page, is a path through a registry
// link beside it ("L", U+FF3C, "Services" reads "L\Services"): the walk reaches
// it as itself, and what the link leads to stays. The link sorts first and goes
// first, unless the walk cannot remove it (kLockedKey: a user may plant such a
// link in their own keys): then it stays, and so does the key above it.
struct LinkSpellingCase {
    const char* label;
    const wchar_t* linkRights;  // SDDL of the link, or nullptr for the default
};
void PrintTo(const LinkSpellingCase& c, std::ostream* os) { *os << c.label; }

class RegistryLinkSpelling : public RegistryLink, public ::testing::WithParamInterface<LinkSpellingCase> {};

TEST_P(RegistryLinkSpelling, NeverReachesWhatTheLinkLeadsTo) {
    const LinkSpellingCase& c = GetParam();
    scratch.SetString("target", "v", "stays");
    scratch.SetString("target\\Services", "v", "stays");
    scratch.CreateKey("product");
    ASSERT_NO_FATAL_FAILURE(MakeLink("product\\L", "target", c.linkRights));
    ASSERT_NO_FATAL_FAILURE(PlantWide(scratch, L"product\\L" FULLWIDTH_BACKSLASH L"Services"));
    ASSERT_EQ(DeletableAsItself(HKEY_CURRENT_USER, Widen(scratch.Sub("product\\L"))), !c.linkRights)
        << "the link's rights are not what the case needs";

    const LONG status = DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("product"));

    EXPECT_TRUE(scratch.ValueExists("target", "v")) << "the link was followed";
    EXPECT_TRUE(scratch.ValueExists("target\\Services", "v")) << "reached through the link by another spelling";
    EXPECT_FALSE(WideKeyExists(scratch, L"product\\L" FULLWIDTH_BACKSLASH L"Services"));
    const bool linkStays = c.linkRights != nullptr;
    EXPECT_EQ(LinkExists(scratch.Sub("product\\L")), linkStays);
    EXPECT_EQ(scratch.KeyExists("product"), linkStays);
    EXPECT_EQ(status == ERROR_SUCCESS, !linkStays) << status;
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryLinkSpelling,
                         ::testing::Values(LinkSpellingCase{"removableLink", nullptr},
                                           LinkSpellingCase{"linkThatStays", kLockedKey}),
                         ByLabel());

#undef CYRILLIC
#undef CJK
#undef FULLWIDTH_BACKSLASH

}  // namespace
