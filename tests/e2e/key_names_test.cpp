// Key names outside the code page in the product's keys, and a name the code
// page would spell as a path through a registry link beside it: a /quiet run
// reaches each key by its own name, and never what a link leads to.
#include <gtest/gtest.h>

#include "uninstall_fixture.h"
#include "../support/registry_links.h"
#include "../support/scope_exit.h"
#include "../support/test_names.h"

namespace {

// The Cyrillic and Chinese for "open" (shell verbs a localised installation may
// register), which the code page cannot spell, and a fullwidth backslash, which
// best-fit conversion reads as a real one.
#define CYRILLIC L"\u043E\u0442\u043A\u0440\u044B\u0442\u044C"
#define CJK L"\u6253\u5F00"
#define FULLWIDTH_BACKSLASH L"\uFF3C"

// Planted below a key of the product's, each with a value named in its script.
const wchar_t* const kNamedKeys[] = {
    L"shell\\" CYRILLIC L"\\command",
    L"shell\\" CJK L"\\command",
    CYRILLIC L"\\" CJK L"\\" CYRILLIC,
};

LONG PlantWide(HKEY root, const std::wstring& path, const std::wstring& valueName) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    const UniqueHKey owned(key);
    return RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                          static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

bool KeyThere(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool ValueThere(HKEY root, const std::wstring& path, const wchar_t* name) {
    return RegGetValueW(root, path.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A key the run does not know, removed with all it holds (no links in it).
void RemovePlainTree(HKEY root, const std::wstring& path) {
    RegDeleteTreeW(root, path.c_str());
    RegDeleteKeyW(root, path.c_str());
}

// The user's classes hold no key of the product's before a test, and none after.
const wchar_t kUserClassesKey[] = L"Software\\Classes\\.qx";

class KeyNames : public Uninstall {
protected:
    void SetUp() override {
        RemovePlainTree(HKEY_CURRENT_USER, kUserClassesKey);
        Uninstall::SetUp();
    }
    void TearDown() override {
        RemovePlainTree(HKEY_CURRENT_USER, kUserClassesKey);
        Uninstall::TearDown();
    }
};

struct PlaceCase {
    const char* label;
    HKEY root;
    const wchar_t* key;  // a key of the product's, which the run removes
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.label; }

class KeyNamesIn : public KeyNames, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(KeyNamesIn, AreAllRemovedAndTheRunSucceeds) {
    const PlaceCase& c = GetParam();
    for (const wchar_t* rel : kNamedKeys) {
        const std::wstring path = std::wstring(c.key) + L"\\" + rel;
        ASSERT_EQ(PlantWide(c.root, path, CYRILLIC CJK), ERROR_SUCCESS);
        ASSERT_TRUE(ValueThere(c.root, path, CYRILLIC CJK));
    }

    const RunResult result = Run("/quiet", {Answer::None});

    EXPECT_EQ(result.exitCode, kSuccess);
    EXPECT_FALSE(KeyThere(c.root, c.key));
    ExpectAllProductTracesGone();
}

INSTANTIATE_TEST_SUITE_P(
    Places, KeyNamesIn,
    ::testing::Values(PlaceCase{"installationRecord", HKEY_LOCAL_MACHINE, L"Software\\QX8"},
                      PlaceCase{"machineClasses", HKEY_LOCAL_MACHINE, L"Software\\Classes\\.qx"},
                      PlaceCase{"userClasses", HKEY_CURRENT_USER, kUserClassesKey}),
    ByLabel());

// In the user's classes, a key named "L", U+FF3C, "Services" beside a registry
// link "L" to a key of the user's that holds "Services": through the code page
// that name is the path "L\Services", through the link. The link sorts first
// and goes first, unless the run cannot remove it (rights that let no one else
// list or delete it): then it stays, with the user's key above it, and the run
// says so.
struct LinkCase {
    const char* label;
    const wchar_t* linkRights;  // nullptr: the rights a new key has
    DWORD exitCode;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class KeyNamesBesideALink : public KeyNames, public ::testing::WithParamInterface<LinkCase> {};

const wchar_t kLinkTarget[] = L"Software\\UninstTests\\KeyNamesLinkTarget";

TEST_P(KeyNamesBesideALink, NeverReachWhatTheLinkLeadsTo) {
    const LinkCase& c = GetParam();
    const std::wstring link = std::wstring(kUserClassesKey) + L"\\L";
    const std::wstring services = std::wstring(kLinkTarget) + L"\\Services";
    const ScopeExit removeThem([&] {
        RemoveLinkAsItself(HKEY_CURRENT_USER, link);
        RemovePlainTree(HKEY_CURRENT_USER, kLinkTarget);
    });
    ASSERT_EQ(PlantWide(HKEY_CURRENT_USER, services, L"v"), ERROR_SUCCESS);
    ASSERT_EQ(PlantWide(HKEY_CURRENT_USER, kLinkTarget, L"v"), ERROR_SUCCESS);
    HKEY target = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kLinkTarget, 0, KEY_READ, &target), ERROR_SUCCESS);
    const UniqueHKey targetOwned(target);
    ASSERT_EQ(MakeRegistryLink(HKEY_CURRENT_USER, link, target), ERROR_SUCCESS);
    ASSERT_TRUE(ValueThere(HKEY_CURRENT_USER, link + L"\\Services", L"v")) << "the link does not lead to its target";
    const std::wstring spelled = std::wstring(kUserClassesKey) + L"\\L" FULLWIDTH_BACKSLASH L"Services";
    ASSERT_EQ(PlantWide(HKEY_CURRENT_USER, spelled, L"v"), ERROR_SUCCESS);
    if (c.linkRights) {
        ASSERT_TRUE(SetLinkRights(HKEY_CURRENT_USER, link, c.linkRights));
    }
    ASSERT_EQ(DeletableAsItself(HKEY_CURRENT_USER, link), !c.linkRights) << "the link's rights are not the case's";

    const RunResult result = Run("/quiet", {Answer::None});

    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_TRUE(ValueThere(HKEY_CURRENT_USER, kLinkTarget, L"v")) << "the link was followed";
    EXPECT_TRUE(ValueThere(HKEY_CURRENT_USER, services, L"v")) << "reached through the link by another spelling";
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, spelled));
    EXPECT_EQ(ExistsAsItself(HKEY_CURRENT_USER, link), c.linkRights != nullptr);
    EXPECT_EQ(ExistsAsItself(HKEY_CURRENT_USER, kUserClassesKey), c.linkRights != nullptr);
    if (c.exitCode == kSuccess) ExpectAllProductTracesGone();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyNamesBesideALink,
                         ::testing::Values(LinkCase{"removableLink", nullptr, kSuccess},
                                           LinkCase{"linkThatStays", kLockedKey, kFatal}),
                         ByLabel());

#undef CYRILLIC
#undef CJK
#undef FULLWIDTH_BACKSLASH

}  // namespace
