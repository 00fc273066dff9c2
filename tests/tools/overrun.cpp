// Overruns a buffer on its own stack as its argument says, for the test of the
// stack guard's failure ends (tests/windows/stack_guard_test.cpp): "copy"
// through a checked copy (a memcpy whose length is known only at run time),
// "stack" by plain writes past its end, which only the guard on the stack sees;
// "none" writes within it. Ends with 0 when nothing stopped it.
// Usage: overrun.exe copy|stack|none
#include <cstring>

namespace {

const char kSource[64] = "sixty-four bytes, more than the buffer below can hold, and more";

__attribute__((noinline)) int Overrun(const char* how, std::size_t length) {
    char buffer[16] = {};
    if (std::strcmp(how, "copy") == 0) {
        std::memcpy(buffer, kSource, length);
    } else {
        char* volatile at = buffer;  // unseen by the compiler's checks: a plain write
        for (std::size_t i = 0; i < length; ++i) at[i] = kSource[i];
    }
    return buffer[0] == kSource[0] ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool within = std::strcmp(argv[1], "none") == 0;
    return Overrun(argv[1], within ? sizeof kSource / 8 : sizeof kSource);
}
