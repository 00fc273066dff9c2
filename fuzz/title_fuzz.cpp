// Application title: the file name up to its first dot, the rest lowered.
#include "fuzz/fuzz_check.h"
#include "platform/text.h"

#include <cstring>

namespace {

// The 26 ASCII capitals and their small letters, spelled out: every other byte
// (0x80 and above included) has no other case.
const char kCapitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kSmall[] = "abcdefghijklmnopqrstuvwxyz";
char Swapped(char c, const char* from, const char* to) {
    const void* at = std::memchr(from, c, 26);
    return at ? to[static_cast<const char*>(at) - from] : c;
}
char Small(char c) { return Swapped(c, kCapitals, kSmall); }
char Capital(char c) { return Swapped(c, kSmall, kCapitals); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = BytesOf(data, size);
    for (char c : path) FUZZ_CHECK(AsciiLower(c) == Small(c));

    const std::string title = TitleFromModulePath(path);
    FUZZ_CHECK(title.find_first_of("\\/.") == std::string::npos);
    for (std::size_t i = 1; i < title.size(); ++i) FUZZ_CHECK(std::memchr(kCapitals, title[i], 26) == nullptr);

    // It is the start of the last name, up to a dot or the end, its first byte
    // as it was and every other byte changed only by ASCII case.
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == '\\' || path[i] == '/') start = i + 1;
    const std::string name = path.substr(start);
    FUZZ_CHECK(title.size() <= name.size());
    FUZZ_CHECK(title.size() == name.size() || name[title.size()] == '.');
    for (std::size_t i = 0; i < title.size(); ++i)
        FUZZ_CHECK(title[i] == (i == 0 ? name[i] : Small(name[i])));

    // Folders in front of the name and letter case after its first byte don't matter.
    FUZZ_CHECK(TitleFromModulePath("C:\\Some.Folder/" + path) == title);
    std::string upper = path;
    for (std::size_t i = start + 1; i < upper.size(); ++i) upper[i] = Capital(upper[i]);
    FUZZ_CHECK(TitleFromModulePath(upper) == title);
    return 0;
}
