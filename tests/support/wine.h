// Whether the tests run under Wine, whose gaps (links, access lists, restart-time
// deletion) some tests expect by name instead of accepting either outcome.
#pragma once
#include <windows.h>

inline bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }
