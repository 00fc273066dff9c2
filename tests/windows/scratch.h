// Scratch data for the Windows tests: a registry key under HKCU and a folder
// under C:\scratch, each named after the running test and removed afterwards.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "../support/files.h"

std::string ScratchName();  // "Suite.Test" of the running test, made safe for paths

class ScratchKey {
public:
    ScratchKey();   // HKCU\Software\UninstTests\<test>, empty
    ~ScratchKey();  // removes it, and the parent when nothing else is left there
    const std::string& Path() const { return path_; }
    std::string Sub(const std::string& rel) const { return path_ + "\\" + rel; }

    void CreateKey(const std::string& rel) const;
    bool KeyExists(const std::string& rel) const;
    void SetValue(const std::string& rel, const std::string& name, DWORD type,
                  const void* data, DWORD size) const;
    void SetString(const std::string& rel, const std::string& name, const std::string& text) const;
    bool ValueExists(const std::string& rel, const std::string& name) const;

private:
    std::string path_;
};

class ScratchDir {
public:
    ScratchDir();   // C:\scratch\<test>\, empty
    ~ScratchDir();  // restores the current directory and removes the folder
    const std::string& Path() const { return path_; }  // ends with a backslash
    std::string Sub(const std::string& rel) const { return path_ + rel; }

    void MakeDir(const std::string& rel) const;
    void MakeFile(const std::string& rel, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const;

private:
    std::string path_;
    std::string savedCurrentDir_;
};
