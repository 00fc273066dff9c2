// The product's registry traces, which a run removes: each a key with all it
// holds, or one value of a key. Planted by the installation planter
// (tools/installation.cpp) and, one registry view at a time, by the view
// planter (tools/view_planter.cpp).
#pragma once
#include <windows.h>

struct ProductKey {
    HKEY root;
    const char* path;
    const char* valueName;  // a value of the key, or nullptr for the key itself
    const char* what;
    // Windows keeps the keys of installations, start-up and uninstall entries
    // and COM classes apart per registry view; since Windows 7 it shares file
    // types and program identifiers between the views.
    bool perView;
};

inline const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

inline const ProductKey kProductKeys[] = {
    {HKEY_LOCAL_MACHINE, "Software\\QX8", nullptr, "the installation record", true},
    {HKEY_LOCAL_MACHINE, kRunKey, "QXstarter", "the start-up entry", true},
    {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QX8", nullptr,
     "the uninstall entry", true},
    {HKEY_CLASSES_ROOT, ".qx", nullptr, "a file type", false},
    {HKEY_CLASSES_ROOT, ".qxx", nullptr, "a file type", false},
    {HKEY_CLASSES_ROOT, "qxfile", nullptr, "the file class", false},
    {HKEY_CLASSES_ROOT, "CLSID\\{5B1E7A93-2F64-4C0D-8E27-A9D3F61B4C85}", nullptr, "a COM class", true},
    {HKEY_CLASSES_ROOT, "CLSID\\{C47A2D19-8B35-4E6F-9D02-3F8E7B6A1C59}", nullptr, "a COM class", true},
    {HKEY_CLASSES_ROOT, "DirectAnimation.DAKrvNowlPze.0.3", nullptr, "a program identifier", false},
};
