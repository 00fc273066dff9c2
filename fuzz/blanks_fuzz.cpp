// Blank test and trimming: what is cut is blank, what is kept is untouched.
#include "fuzz/fuzz_check.h"
#include "platform/text.h"

#include <cstring>

namespace {

// The blank bytes written out one by one (NUL, the control codes 1..31, the
// space), not computed as the code does: 0x7F, 0xA0 and the rest are not blanks.
const char kBlanks[] = "\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                       "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ";
bool Blank(unsigned char c) { return std::memchr(kBlanks, c, sizeof kBlanks - 1) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string s = BytesOf(data, size);
    for (unsigned char c : s) FUZZ_CHECK(IsBlank(c) == Blank(c));

    const std::string t = TrimBlanks(s);
    std::size_t lead = 0;
    while (lead < s.size() && Blank(static_cast<unsigned char>(s[lead]))) ++lead;
    if (lead == s.size()) {
        FUZZ_CHECK(t.empty());
    } else {
        FUZZ_CHECK(!t.empty());
        FUZZ_CHECK(!Blank(static_cast<unsigned char>(t.front())));
        FUZZ_CHECK(!Blank(static_cast<unsigned char>(t.back())));
        // t sits right after the leading blanks, and only blanks follow it.
        FUZZ_CHECK(s.compare(lead, t.size(), t) == 0);
        for (std::size_t i = lead + t.size(); i < s.size(); ++i)
            FUZZ_CHECK(Blank(static_cast<unsigned char>(s[i])));
    }
    FUZZ_CHECK(TrimBlanks(t) == t);
    // Blanks added around are cut again; a byte of 0x80 and above is not a blank.
    FUZZ_CHECK(TrimBlanks(std::string("\0 \t", 3) + s + "\r\n\x1f ") == t);
    const std::size_t keptEnd = t.empty() ? 0 : lead + t.size();
    FUZZ_CHECK(TrimBlanks("\xa0" + s) == "\xa0" + s.substr(0, keptEnd));
    return 0;
}
