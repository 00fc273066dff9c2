// Application title: the file name up to its first dot, the rest lowered.
#include "fuzz/fuzz_check.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = BytesOf(data, size);
    for (unsigned char c : path) {
        const unsigned char lowered = static_cast<unsigned char>(AsciiLower(static_cast<char>(c)));
        FUZZ_CHECK(lowered == ((c >= 'A' && c <= 'Z') ? c + 32 : c));
    }

    const std::string title = TitleFromModulePath(path);
    FUZZ_CHECK(title.find_first_of("\\/.") == std::string::npos);
    for (std::size_t i = 1; i < title.size(); ++i) FUZZ_CHECK(!(title[i] >= 'A' && title[i] <= 'Z'));

    // It is the start of the last name, up to a dot or the end, its first byte
    // as it was and every other byte changed only by ASCII case.
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == '\\' || path[i] == '/') start = i + 1;
    const std::string name = path.substr(start);
    FUZZ_CHECK(title.size() <= name.size());
    FUZZ_CHECK(title.size() == name.size() || name[title.size()] == '.');
    for (std::size_t i = 0; i < title.size(); ++i)
        FUZZ_CHECK(title[i] == (i == 0 ? name[i] : AsciiLower(name[i])));

    // Folders in front of the name and letter case after its first byte don't matter.
    FUZZ_CHECK(TitleFromModulePath("C:\\Some.Folder/" + path) == title);
    std::string upper = path;
    for (std::size_t i = start + 1; i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 32);
    FUZZ_CHECK(TitleFromModulePath(upper) == title);
    return 0;
}
