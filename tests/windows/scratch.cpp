// The Windows tests' scratch key and folder (scratch.h): made for the running
// test and removed after it.
#include "scratch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "cleanup/registry_ops.h"
#include "support/keys.h"

namespace {
const char kScratchRoot[] = "Software\\UninstTests";

void Check(bool ok, const std::string& what) {
    // Throws because googletest's fatal assertions return from a void function and so cannot be
    // used in the constructors that call this; the exception fails the test before its body runs.
    if (!ok) throw std::runtime_error("scratch setup failed: " + what);
}
}  // namespace

std::string ScratchName() {
    // Null when no test is running, so scratch objects may only be made inside one, never as
    // globals.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, and a backslash would start another level
    // of key or folder: "Holders/WalkWait" becomes "Holders_WalkWait".
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    return name;
}

// Wine's RegDeleteTreeA recurses once per level and overflows its stack on the
// deep keys some tests make; DeleteRegKey walks them on the heap.
ScratchKey::ScratchKey() : path_(std::string(kScratchRoot) + "\\" + ScratchName()) {
    // Clears what a run that ended before its destructor left behind.
    DeleteRegKey(HKEY_CURRENT_USER, path_);
    CreateKey("");
}

ScratchKey::~ScratchKey() {
    DeleteRegKey(HKEY_CURRENT_USER, path_);
    RegDeleteKeyA(HKEY_CURRENT_USER, kScratchRoot);  // fails, as it should, while others use it
}

void ScratchKey::CreateKey(const std::string& rel) const {
    const std::string path = rel.empty() ? path_ : Sub(rel);
    // The call below needs its leading ::, or the name would find this method instead.
    LONG status = ERROR_SUCCESS;
    ::CreateKey(HKEY_CURRENT_USER, path, status);
    Check(status == ERROR_SUCCESS, "create " + path);
}

bool ScratchKey::KeyExists(const std::string& rel) const {
    return static_cast<bool>(::OpenKey(HKEY_CURRENT_USER, rel.empty() ? path_ : Sub(rel), KEY_READ));
}

void ScratchKey::SetValue(const std::string& rel, const std::string& name, DWORD type,
                          const void* data, DWORD size) const {
    CreateKey(rel);
    const std::string path = rel.empty() ? path_ : Sub(rel);
    Check(RegSetKeyValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str(), type, data, size) ==
              ERROR_SUCCESS,
          "set " + path + " " + name);
}

void ScratchKey::SetString(const std::string& rel, const std::string& name,
                           const std::string& text) const {
    // REG_SZ data counts its terminating null: "abc" is stored as 4 bytes.
    SetValue(rel, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool ScratchKey::ValueExists(const std::string& rel, const std::string& name) const {
    const std::string path = rel.empty() ? path_ : Sub(rel);
    return RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

ScratchDir::ScratchDir() : path_("C:\\scratch\\" + ScratchName() + "\\") {
    char buffer[MAX_PATH + 1];
    // The call returns the length without the null, and it fills the buffer before assign copies
    // from it.
    savedCurrentDir_.assign(buffer, GetCurrentDirectoryA(sizeof buffer, buffer));
    ForceRemoveTree(path_);
    // Unchecked, since it fails when the folder is already there; a real failure shows in the next
    // call, which cannot make missing parents.
    CreateDirectoryA("C:\\scratch", nullptr);
    Check(CreateDirectoryA(path_.c_str(), nullptr) != 0, "mkdir " + path_);
}

ScratchDir::~ScratchDir() {
    // Comes first because Windows keeps the current directory open, and a test that moved into the
    // scratch folder would block its removal.
    SetCurrentDirectoryA(savedCurrentDir_.c_str());
    ForceRemoveTree(path_);
}

void ScratchDir::MakeDir(const std::string& rel) const { MakeFolders(Sub(rel)); }

void ScratchDir::MakeFile(const std::string& rel, DWORD attributes) const {
    WriteTextFile(Sub(rel), rel, attributes);
}
