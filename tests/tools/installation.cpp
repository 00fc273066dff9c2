// The planted installation (installation.h): its files, keys and shortcuts,
// its look-alike neighbours, and the inventory of what is there.
#include "installation.h"

#include <stdexcept>

#include "../support/files.h"
#include "../support/keys.h"
#include "../support/product_keys.h"

// Builds, lists and clears the planted installation from a single table. AllTraces turns a layout
// into a list of files, folders, keys and values, the product's own and their look-alikes, and
// both planting and clearing walk that list, so an entry added there is handled by both. Planting
// clears first, then writes each trace, and last puts in the details the table cannot express:
// file attributes and the real text of the installation record. A registry write that fails while
// planting throws, whereas clearing ignores what is already gone.
const char kRecordKey[] = "Software\\QX8";
const char kRecordValue[] = "qxdir";

namespace {

// Knows two roots by name and takes any other for HKCR, so a trace under a further root would be
// labelled wrongly unless it is added here.
std::string RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return "HKLM";
    if (root == HKEY_CURRENT_USER) return "HKCU";
    return "HKCR";
}

// Takes the status that the registry functions return, since they do not report through
// GetLastError.
void Require(LONG status, const std::string& what) {
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot plant " + what);
}

void MakeKey(HKEY root, const std::string& path) {
    LONG status = ERROR_SUCCESS;
    CreateKey(root, path, status);
    Require(status, RootName(root) + "\\" + path);
}

// The size counts the terminating null, as REG_SZ data must: "x" is stored as 2 bytes. An empty
// name sets the key's default value.
void SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
    Require(RegSetKeyValueA(root, path.c_str(), name.c_str(), REG_SZ, text.c_str(),
                            static_cast<DWORD>(text.size() + 1)),
            RootName(root) + "\\" + path + " " + name);
}

// "C:\Program Files\Tolvane 8" gives "C:\Program Files"; a path without a backslash comes back
// whole.
std::string ParentOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

}  // namespace

// Returns an empty string when the value is missing, is not text or does not fit the buffer, so
// callers must check before joining a path to it.
std::string ShellFolder(const char* name) {
    char buffer[2048] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueA(HKEY_CURRENT_USER, kShellFolders, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return "";
    return buffer;
}

// The two shell folders belong to the current user and may come back empty.
InstallationLayout DefaultLayout() {
    return {"C:\\Program Files\\Tolvane 8", ShellFolder("Programs"), ShellFolder("Desktop"),
            WindowsDirectory()};
}

// Also serves as the content planted in files and values. The trailing backslash tells a folder
// from a file, and a value's name follows its key in brackets.
std::string Trace::Label() const {
    switch (kind) {
        case File: return path;
        case Folder: return path + "\\";
        case Key: return RootName(root) + "\\" + path;
        case Value: return RootName(root) + "\\" + path + " [" + valueName + "]";
    }
    return path;
}

// A value whose key cannot be opened counts as absent. The value is queried without a buffer, so
// its type and data do not matter, only that it exists.
bool Trace::Present() const {
    if (kind == File || kind == Folder) return PathExists(path);
    const UniqueHKey key = OpenKey(root, path, KEY_READ);
    return key && (kind == Key || RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, nullptr,
                                                   nullptr) == ERROR_SUCCESS);
}

// The neighbours differ from product names by little, such as "Tolvane 80.LNK" beside "Tolvane
// 8.LNK", so a removal that matches by prefix or takes too much of a shared place shows up as a
// missing neighbour.
std::vector<Trace> AllTraces(const InstallationLayout& l) {
    const std::string group = l.programsDir + "\\Tolvane 8";
    const HKEY lm = HKEY_LOCAL_MACHINE, cr = HKEY_CLASSES_ROOT;
    const auto neighbour = [](const char* why) { return std::string("neighbour: not the product's, ") + why; };
    std::vector<Trace> traces = {
        {Trace::File, nullptr, l.windowsDir + "\\MarkOfQxInfo.ini", "", true, "the information file"},
        {Trace::File, nullptr, l.windowsDir + "\\MarkOfQxInfo.ini.txt", "", false, neighbour("longer name")},
        {Trace::Folder, nullptr, l.installDir, "", true, "the installation folder"},
        {Trace::File, nullptr, l.installDir + "\\QX7.exe", "", true, "a program of the product"},
        {Trace::File, nullptr, l.installDir + "\\data\\deep\\er\\level.dat", "", true, "four folders down"},
        {Trace::File, nullptr, l.installDir + "\\.cfg", "", true, "dot-named"},
        {Trace::File, nullptr, l.installDir + "\\sys.bin", "", true, ""},
        {Trace::File, nullptr, l.installDir + "\\..x\\a b c.txt", "", true, "in a folder named \"..x\""},
        {Trace::Folder, nullptr, l.installDir + "0", "", false, neighbour("the folder's name plus a character")},
        {Trace::File, nullptr, ParentOf(l.installDir) + "\\Tolvane.txt", "", false, neighbour("beside the installation folder")},
        {Trace::Folder, nullptr, group, "", true, "the Start-menu group"},
        {Trace::File, nullptr, group + "\\Tolvane 8.lnk", "", true, "a shortcut in the group"},
        {Trace::File, nullptr, l.programsDir + "\\Tolvane 7\\Tolvane 7.lnk", "", false, neighbour("another group")},
        {Trace::File, nullptr, l.desktopDir + "\\Tolvane Sprite.LNK", "", true, "a desktop shortcut"},
        {Trace::File, nullptr, l.desktopDir + "\\Tolvane 8.LNK", "", true, "a desktop shortcut"},
        {Trace::File, nullptr, l.desktopDir + "\\Tolvane 80.LNK", "", false, neighbour("another shortcut name")},
    };
    // An entry without a value name stands for a whole key; one with a name stands for that value
    // alone, and its key is not claimed as the product's.
    for (const ProductKey& k : kProductKeys)
        traces.push_back({k.valueName ? Trace::Value : Trace::Key, k.root, k.path, k.valueName ? k.valueName : "",
                          true, k.what});
    const std::vector<Trace> neighbours = {
        {Trace::Key, lm, "Software\\QX80", "", false, neighbour("the key's name plus a character")},
        {Trace::Value, lm, kRunKey, "QXstarter2", false, neighbour("another value of the same key")},
        {Trace::Key, lm, std::string(kUninstallKey) + "\\QX80", "", false, neighbour("the key's name plus a character")},
        {Trace::Key, cr, ".qxy", "", false, neighbour("another file type")},
        {Trace::Key, cr, "qxfile2", "", false, neighbour("the class's name plus a character")},
        {Trace::Key, cr, "CLSID\\{C47A2D19-8B35-4E6F-9D02-3F8E7B6A1C5A}", "", false, neighbour("another class identifier")},
        {Trace::Key, cr, "DirectAnimation.DAKrvNowlPze.0.4", "", false, neighbour("another version")},
    };
    traces.insert(traces.end(), neighbours.begin(), neighbours.end());
    return traces;
}

void PlantInstallation(const InstallationLayout& l) {
    // Starts from nothing, so that leftovers of an earlier run cannot pass for planted traces.
    ClearInstallation(l);
    for (const Trace& t : AllTraces(l)) {
        switch (t.kind) {
            case Trace::File: WriteTextFile(t.path, t.Label()); break;
            case Trace::Folder: MakeFolders(t.path); break;
            case Trace::Key:
                // Two levels of subkeys make each key need a recursive removal, since RegDeleteKey
                // refuses a key that still has subkeys.
                MakeKey(t.root, t.path + "\\Sub\\Deeper");
                SetString(t.root, t.path, "", t.Label());
                SetString(t.root, t.path + "\\Sub\\Deeper", "v", "x");
                break;
            case Trace::Value: SetString(t.root, t.path, t.valueName, t.Label()); break;
        }
    }
    // The product's information file is marked read-only and hidden; the
    // installation folder holds marked and dot-named entries too (planted plain above).
    WriteTextFile(l.windowsDir + "\\MarkOfQxInfo.ini", "[QX]",
                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    WriteTextFile(l.installDir + "\\.cfg", "", FILE_ATTRIBUTE_HIDDEN);
    WriteTextFile(l.installDir + "\\sys.bin", "", FILE_ATTRIBUTE_SYSTEM);
    WriteTextFile(l.installDir + "\\..x\\a b c.txt", "");
    // Comes after the loop, which fills values with their labels: the record must hold the
    // installation folder's path instead.
    SetRecordString(l.installDir);
}

// Takes away the neighbours as well as the product's traces, so nothing in the table is spared.
void ClearInstallation(const InstallationLayout& l) {
    for (const Trace& t : AllTraces(l)) {
        switch (t.kind) {
            case Trace::File:
            case Trace::Folder: ForceRemoveTree(t.path); break;
            case Trace::Key: RemoveKeyTree(t.root, t.path); break;
            // Deletes the value but leaves its key, which may hold values of other programs. The
            // result is ignored because the value may already be gone.
            case Trace::Value: RegDeleteKeyValueA(t.root, t.path.c_str(), t.valueName.c_str()); break;
        }
    }
}

// Type and data are left to the caller so that a record of the wrong type can be planted too; an
// existing one is replaced.
void SetRecord(DWORD type, const void* data, DWORD size) {
    MakeKey(HKEY_LOCAL_MACHINE, kRecordKey);
    Require(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kRecordKey, kRecordValue, type, data, size),
            "the installation record");
}

// Removes the whole key, not just the value, so anything else stored under it goes too.
void RemoveRecord() { RemoveKeyTree(HKEY_LOCAL_MACHINE, kRecordKey); }

void SetRecordString(const std::string& text) {
    SetRecord(REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}
