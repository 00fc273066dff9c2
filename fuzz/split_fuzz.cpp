// Command-line splitting: checked against a second, independently written
// splitter and against properties that hold for every line.
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/text.h"

namespace {

// The splitting rules written as a quote-toggling walk, unlike the helper's
// nested loops, so that a slip in either shows as a disagreement.
std::vector<std::string> ReferenceSplit(const std::string& input) {
    const std::string line = input.substr(0, input.find('\0'));
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::vector<std::string> args;
    std::size_t i = 0;
    for (;;) {
        if (i < line.size() && blank(line[i])) {
            ++i;
            continue;
        }
        if (line.compare(i, 2, "\"\"") == 0) {
            i += 2;
            continue;
        }
        std::string arg;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (!quoted && blank(line[i]))
                break;
            else
                arg += line[i];
        }
        if (arg.empty()) return args;
        args.push_back(arg);
    }
}

std::string Join(const std::vector<std::string>& args, bool quote) {
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line += ' ';
        line += quote ? "\"" + a + "\"" : a;
    }
    return line;
}

bool HasSeparatorByte(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 1 && c <= 32) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line = BytesOf(data, size);
    const std::vector<std::string> args = SplitCommandLine(line);
    const std::string beforeNul = line.substr(0, line.find('\0'));
    const bool hadQuote = beforeNul.find('"') != std::string::npos;

    FUZZ_CHECK(args == ReferenceSplit(line));
    for (const auto& a : args) {
        FUZZ_CHECK(!a.empty());
        FUZZ_CHECK(a.find('\0') == std::string::npos);
        FUZZ_CHECK(a.find('"') == std::string::npos);
        FUZZ_CHECK(!HasSeparatorByte(a) || hadQuote);
    }
    // Nothing is invented: the arguments hold no more bytes than the line.
    FUZZ_CHECK(Join(args, false).size() <= beforeNul.size());

    // The quoted form gives the same arguments back, and so does the plain
    // form when no argument holds a separator byte.
    FUZZ_CHECK(SplitCommandLine(Join(args, true)) == args);
    bool plain = true;
    for (const auto& a : args) plain = plain && !HasSeparatorByte(a);
    if (plain) FUZZ_CHECK(SplitCommandLine(Join(args, false)) == args);
    // Whatever follows a NUL is never read.
    FUZZ_CHECK(SplitCommandLine(beforeNul) == args);
    return 0;
}
