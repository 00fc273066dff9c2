// Plants the product's registry traces in one registry view, as an installer of
// that many bits puts them on 64-bit Windows, and look-alikes of the same names
// in the other view (of those Windows keeps per view: support/product_keys.h); reports which of them are there. Built 64-bit, it names
// each view explicitly (KEY_WOW64_32KEY, KEY_WOW64_64KEY).
//
// Usage: view_planter64.exe plant 32|64 INSTALL_DIR OTHER_DIR
//        view_planter64.exe check 32|64 REPORT_FILE
//        view_planter64.exe clear 32|64
//   32|64        the product's view; the look-alikes go to the other one
//   INSTALL_DIR  the installation record's qxdir in the product's view
//   OTHER_DIR    the look-alike record's qxdir, in the other view
//   REPORT_FILE  one line per trace: present|absent, product|look-alike, its name
// Ends 0 when done, 1 when a trace could not be planted, 2 on bad usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../support/keys.h"
#include "../support/product_keys.h"

namespace {

std::string Label(const ProductKey& t, REGSAM view) {
    std::string label = t.root == HKEY_LOCAL_MACHINE ? "HKLM\\" : "HKCR\\";
    label += t.path;
    if (t.valueName) label += std::string(" [") + t.valueName + "]";
    return label + (view == KEY_WOW64_32KEY ? " (32-bit view)" : " (64-bit view)");
}

bool SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// The key (with a subkey holding a value, so its removal must walk) or the value.
bool Plant(const ProductKey& t, REGSAM view, const std::string& installDir) {
    LONG status = ERROR_SUCCESS;
    const UniqueHKey key = CreateKey(t.root, t.path, status, KEY_ALL_ACCESS | view);
    if (!key) return false;
    if (t.valueName) return SetString(key.get(), t.valueName, Label(t, view));
    bool done = SetString(key.get(), nullptr, Label(t, view));
    if (std::strcmp(t.path, "Software\\QX8") == 0) done = done && SetString(key.get(), "qxdir", installDir);
    const UniqueHKey sub = CreateKey(key.get(), "Sub", status, KEY_ALL_ACCESS | view);
    return done && sub && SetString(sub.get(), "v", "x");
}

bool Present(const ProductKey& t, REGSAM view) {
    const UniqueHKey key = OpenKey(t.root, t.path, KEY_READ | view);
    return key && (!t.valueName ||
                   RegQueryValueExA(key.get(), t.valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
}

void Clear(const ProductKey& t, REGSAM view) {
    if (t.valueName) {
        if (const UniqueHKey key = OpenKey(t.root, t.path, KEY_SET_VALUE | view)) RegDeleteValueA(key.get(), t.valueName);
        return;
    }
    if (const UniqueHKey key = OpenKey(t.root, t.path, KEY_ALL_ACCESS | view)) RegDeleteTreeA(key.get(), nullptr);
    RegDeleteKeyExA(t.root, t.path, view, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 2 ? argv[1] : "";
    const std::string bits = argc > 2 ? argv[2] : "";
    if ((bits != "32" && bits != "64") || !((command == "plant" && argc == 5) ||
                                            (command == "check" && argc == 4) || (command == "clear" && argc == 3))) {
        std::fprintf(stderr, "usage: view_planter64.exe plant|check|clear 32|64 [...]\n");
        return 2;
    }
    const REGSAM product = bits == "32" ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    const REGSAM other = bits == "32" ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

    if (command == "plant") {
        bool planted = true;
        for (const ProductKey& t : kProductKeys) {
            planted = Plant(t, product, argv[3]) && planted;
            if (t.perView) planted = Plant(t, other, argv[4]) && planted;
        }
        return planted ? 0 : 1;
    }
    if (command == "clear") {
        for (const ProductKey& t : kProductKeys) {
            Clear(t, product);
            Clear(t, other);
        }
        return 0;
    }
    FILE* report = std::fopen(argv[3], "w");
    if (!report) return 1;
    for (const ProductKey& t : kProductKeys) {
        std::fprintf(report, "%s\tproduct\t%s\n", Present(t, product) ? "present" : "absent",
                     Label(t, product).c_str());
        if (t.perView)
            std::fprintf(report, "%s\tlook-alike\t%s\n", Present(t, other) ? "present" : "absent",
                         Label(t, other).c_str());
    }
    return std::fclose(report) == 0 ? 0 : 1;
}
