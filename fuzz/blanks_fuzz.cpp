// Blank test and trimming: what is cut is blank, what is kept is untouched.
#include "fuzz/fuzz_check.h"
#include "platform/text.h"
#include "tests/support/blanks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string s = BytesOf(data, size);
    for (unsigned char c : s) FUZZ_CHECK(IsBlank(c) == IsListedBlank(c));

    const std::string t = TrimBlanks(s);
    std::size_t lead = 0;
    while (lead < s.size() && IsListedBlank(static_cast<unsigned char>(s[lead]))) ++lead;
    if (lead == s.size()) {
        FUZZ_CHECK(t.empty());
    } else {
        FUZZ_CHECK(!t.empty());
        FUZZ_CHECK(!IsListedBlank(static_cast<unsigned char>(t.front())));
        FUZZ_CHECK(!IsListedBlank(static_cast<unsigned char>(t.back())));
        // t sits right after the leading blanks, and only blanks follow it.
        FUZZ_CHECK(s.compare(lead, t.size(), t) == 0);
        for (std::size_t i = lead + t.size(); i < s.size(); ++i)
            FUZZ_CHECK(IsListedBlank(static_cast<unsigned char>(s[i])));
    }
    FUZZ_CHECK(TrimBlanks(t) == t);
    // Blanks added around are cut again; a byte of 0x80 and above is not a blank.
    FUZZ_CHECK(TrimBlanks(std::string("\0 \t", 3) + s + "\r\n\x1f ") == t);
    const std::size_t keptEnd = t.empty() ? 0 : lead + t.size();
    FUZZ_CHECK(TrimBlanks("\xa0" + s) == "\xa0" + s.substr(0, keptEnd));
    return 0;
}
