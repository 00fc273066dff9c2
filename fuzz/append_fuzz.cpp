// WithTrailingBackslash and WithoutTrailingBackslash on any bytes.
#include "fuzz/fuzz_check.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string s = BytesOf(data, size);

    const std::string r = WithTrailingBackslash(s);
    if (s.empty()) {
        FUZZ_CHECK(r.empty());
    } else {
        FUZZ_CHECK(r.back() == '\\');
        FUZZ_CHECK(r.compare(0, s.size(), s) == 0);
        FUZZ_CHECK(r.size() == s.size() + (s.back() == '\\' ? 0 : 1));
    }
    FUZZ_CHECK(WithTrailingBackslash(r) == r);
    // Taking it off gives back what was there, a drive root's aside.
    const std::string back = WithoutTrailingBackslash(r);
    if (r.size() > 3) FUZZ_CHECK(back == (s.back() == '\\' ? s.substr(0, s.size() - 1) : s));
    else FUZZ_CHECK(back == r);
    return 0;
}
