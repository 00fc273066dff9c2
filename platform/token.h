// What the process's own access token says.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

// The process's user as a SID string ("S-1-5-21-..."); "" when it cannot be read.
std::string OwnSid();

// The backup and restore privileges, which loading a hive needs, enabled for
// as long as this lives and then set back: with them enabled, opening a file
// for backup would pass over its access rules.
class HivePrivileges {
public:
    HivePrivileges();
    ~HivePrivileges();
    HivePrivileges(const HivePrivileges&) = delete;
    HivePrivileges& operator=(const HivePrivileges&) = delete;
    bool Held() const { return held_; }  // both were granted and are enabled

private:
    struct Privileges {
        DWORD count;
        LUID_AND_ATTRIBUTES entries[2];
    };
    UniqueHandle token_;
    Privileges previous_ = {0, {}};
    bool adjusted_ = false;
    bool held_ = false;
};
