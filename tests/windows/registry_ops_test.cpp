#include <gtest/gtest.h>

#include "cleanup/registry_ops.h"
#include "platform/registry.h"
#include "scratch.h"

namespace {

class RegistryOps : public ::testing::Test {
protected:
    ScratchKey scratch;
    std::string Read(const std::string& name) {
        return ReadRegString(HKEY_CURRENT_USER, scratch.Path(), name);
    }
};

TEST_F(RegistryOps, DeleteKeyRemovesThreeLevelsAndLeavesSiblings) {
    scratch.SetString("target", "top", "1");
    scratch.SetString("target\\a", "v", "2");
    scratch.SetString("target\\a\\b", "v", "3");
    scratch.SetString("target\\a\\b\\c", "v", "4");
    scratch.CreateKey("target\\a\\b2\\c2");
    scratch.CreateKey("target\\z");
    scratch.SetString("targetSibling", "v", "stays");
    scratch.SetString("", "value", "stays");

    DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("target"));

    EXPECT_FALSE(scratch.KeyExists("target"));
    EXPECT_TRUE(scratch.KeyExists("targetSibling"));
    EXPECT_TRUE(scratch.ValueExists("targetSibling", "v"));
    EXPECT_TRUE(scratch.ValueExists("", "value"));
}

TEST_F(RegistryOps, DeleteKeyOfAbsentKeyChangesNothing) {
    scratch.SetString("present", "v", "stays");
    DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("absent"));
    DeleteRegKey(HKEY_CURRENT_USER, scratch.Sub("absent\\deeper"));
    EXPECT_TRUE(scratch.ValueExists("present", "v"));
    EXPECT_TRUE(scratch.KeyExists(""));
}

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
        ReadCase{"emptyDword", REG_DWORD, std::string(), ""}),
    [](const auto& info) { return std::string(info.param.label); });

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
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
