// Well-formed folder paths built from the input bytes: each is accepted, and
// its canonical spelling is the one worked out here name by name. This covers
// what folder_guard_fuzz can't: that a good path is not refused or misread.
#include <vector>

#include "fuzz/fuzz_check.h"
#include "uninstall/folder_paths.h"

namespace {

// Names a folder may have (none ends in a dot or a blank), high bytes included.
const char* const kNames[16] = {
    "a",     "Program Files", "Tolvane 8", " lead",  "x.y",  "...a", "\xe9t\xe9", "\x7f",
    "A~1",   "a b.c d",       "$",         "#%&'()+,;=@[]^_`{}~", "\xff", "..x", ".a", "Z"};
// What Windows drops from the end of a name.
const char* const kTrails[4] = {".", " ", ". .", "  ."};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const char letter = static_cast<char>('A' + data[1] % 26);
    const char lower = static_cast<char>(letter + 32);
    const std::string server = kNames[data[1] >> 4 & 15], share = kNames[data[2] & 15];
    std::string path, root;
    switch (data[0] % 6) {
        case 0: path = std::string(1, letter) + ":\\"; break;
        case 1: path = "\\\\?\\" + std::string(1, lower) + ":\\"; break;
        case 2: path = std::string(1, lower) + ":/"; break;
        case 3: path = "\\\\" + server + "\\" + share + "\\"; break;
        case 4: path = "\\\\?\\UNC\\" + server + "/" + share + "\\"; break;
        default: path = "//" + server + "/" + share + "/"; break;
    }
    root = data[0] % 6 < 3 ? std::string(1, letter) + ":\\" : "\\\\" + server + "\\" + share + "\\";

    std::vector<std::string> names;
    for (size_t i = 3; i < size; ++i) {
        const unsigned kind = data[i] & 7;
        const char sep = (data[i] >> 3 & 1) ? '/' : '\\';
        const std::string name = kNames[data[i] >> 4];
        switch (kind) {
            case 0: case 1: case 2: path += name; names.push_back(name); break;
            case 3: path += "."; break;
            case 4: path += ".."; if (!names.empty()) names.pop_back(); break;
            case 5: path += name + kTrails[data[i] >> 4 & 3]; names.push_back(name); break;
            case 6: break;  // an empty name: two separators in a row
            default: path += name; names.push_back(name); break;
        }
        path += sep;
    }
    std::string expected = root;
    for (const auto& n : names) expected += n + "\\";

    FUZZ_CHECK(CanonicalFolderPath(path) == expected);
    FUZZ_CHECK(FolderDepth(expected) == static_cast<int>(names.size()));
    FUZZ_CHECK(InstallDirSpellingIsRemovable(path, {}) == !names.empty());
    FUZZ_CHECK(InstallDirSpellingIsRemovable(path, {"relative", "", "C:"}) == !names.empty());
    return 0;
}
