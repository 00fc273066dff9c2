// Portable text helpers: blanks, command-line splitting, the title, case-blind comparison (text.h).
#include "platform/text.h"

// Byte-wise string work that keeps no state between calls. A command line is cut at its first NUL,
// then read in one of two ways: as arguments, taken one after another by a position that moves
// forward, or as program paths to try. The case-blind comparisons fold both sides through one
// ASCII function.
bool IsBlank(unsigned char c) { return c <= 32; }

std::string TrimBlanks(const std::string& s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && IsBlank(static_cast<unsigned char>(s[first]))) ++first;
    while (last > first && IsBlank(static_cast<unsigned char>(s[last - 1]))) --last;
    // When all is blank, first meets last and the result is empty.
    return s.substr(first, last - first);
}

namespace {

// Reads one argument starting at pos; returns it and moves pos behind it.
std::string NextArgument(const std::string& line, std::size_t& pos) {
    const auto at = [&](std::size_t i) -> unsigned char {
        // Past the end reads as 0, which ends the loops below and lets them look at pos + 1
        // without a bounds check.
        return i < line.size() ? static_cast<unsigned char>(line[i]) : 0;
    };
    for (;;) {
        while (at(pos) != 0 && at(pos) <= 32) ++pos;
        if (at(pos) == '"' && at(pos + 1) == '"')
            pos += 2;
        else
            break;
    }
    std::string arg;
    // Quotes may open and close inside an argument: a" b"c gives a bc.
    while (at(pos) > 32) {
        if (at(pos) == '"') {
            ++pos;
            while (at(pos) != 0 && at(pos) != '"') arg += line[pos++];
            // An unclosed quote runs to the end of the line, where pos stays.
            if (at(pos) != 0) ++pos;
        } else {
            arg += line[pos++];
        }
    }
    return arg;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    // A NUL ends the line, as it would end the platform's C string.
    const std::string line = commandLine.substr(0, commandLine.find('\0'));
    std::vector<std::string> args;
    std::size_t pos = 0;
    for (;;) {
        std::string arg = NextArgument(line, pos);
        if (arg.empty()) break;
        args.push_back(std::move(arg));
    }
    return args;
}

namespace {

std::string AsProgram(const std::string& path) {
    const std::size_t name = path.find_last_of("\\/");
    // Only a dot behind the last separator counts: C:\v1.2\setup still gets .exe.
    const bool dotted = path.find('.', name == std::string::npos ? 0 : name + 1) != std::string::npos;
    return dotted ? path : path + ".exe";
}

}  // namespace

std::vector<std::string> ProgramPathCandidates(const std::string& commandLine) {
    const std::string line = TrimBlanks(commandLine.substr(0, commandLine.find('\0')));
    if (line.empty()) return {};
    if (line[0] == '"') {
        // With no closing quote, find gives npos and substr cuts the length to the rest of the
        // line.
        const std::string quoted = line.substr(1, line.find('"', 1) - 1);
        return quoted.empty() ? std::vector<std::string>{} : std::vector<std::string>{AsProgram(quoted)};
    }
    std::vector<std::string> candidates;
    for (std::size_t i = 1; i < line.size(); ++i)
        if (IsBlank(static_cast<unsigned char>(line[i])) && !IsBlank(static_cast<unsigned char>(line[i - 1])))
            candidates.push_back(AsProgram(line.substr(0, i)));
    candidates.push_back(AsProgram(line));
    return candidates;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string TitleFromModulePath(const std::string& modulePath) {
    const std::size_t slash = modulePath.find_last_of("\\/");
    std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    // Without a dot, npos keeps the whole name; C:\x\SETUP.OLD.EXE gives Setup.
    name = name.substr(0, name.find('.'));
    for (std::size_t i = 1; i < name.size(); ++i) name[i] = AsciiLower(name[i]);
    return name;
}

bool StartsWithIgnoreCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}
