// AppendCharIfMissing: the first byte is the character, the rest the string.
#include "fuzz/fuzz_check.h"
#include "uninstall/folder_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char ch = static_cast<char>(data[0]);
    const std::string s = BytesOf(data + 1, size - 1);

    std::string r = s;
    AppendCharIfMissing(ch, r);
    if (s.empty()) {
        FUZZ_CHECK(r.empty());
    } else {
        FUZZ_CHECK(r.back() == ch);
        FUZZ_CHECK(r.compare(0, s.size(), s) == 0);
        FUZZ_CHECK(r.size() == s.size() + (s.back() == ch ? 0 : 1));
    }
    std::string again = r;
    AppendCharIfMissing(ch, again);
    FUZZ_CHECK(again == r);
    return 0;
}
