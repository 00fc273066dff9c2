// Path spelling: full, long, folded and wide forms of a path (paths.h).
#include "platform/paths.h"

#include <cstring>
#include <vector>

#include "platform/text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A string shorter than prefix compares unequal, since compare stops at the end of s, so no length
// check is needed.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Tests only the first three characters, so "C:\a" passes as well as "C:\", while "C:" and the
// drive-relative "C:a" fail.
bool IsDriveRoot(const std::string& s) {
    const char d = AsciiLower(s.size() > 0 ? s[0] : '\0');
    return s.size() >= 3 && d >= 'a' && d <= 'z' && s[1] == ':' && IsSeparator(s[2]);
}

bool IsPathName(const std::string& name) {
    for (unsigned char c : name)
        if (!IsPathNameByte(c)) return false;
    return true;
}

// Splits the part behind the root into names, resolving "." and "..".
bool ResolveNames(const std::string& rest, std::vector<std::string>& names) {
    std::size_t pos = 0;
    // pos may equal the size: after "a\" it is 2, which yields one empty name that is skipped.
    // After a last name without a separator it is one past the size, which ends the loop.
    while (pos <= rest.size()) {
        std::size_t end = pos;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::string name = rest.substr(pos, end - pos);
        pos = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // With no name left, ".." is dropped, so "C:\..\a" comes out as "C:\a".
            if (!names.empty()) names.pop_back();
            continue;
        }
        if (!IsPathName(name)) return false;
        // Windows drops trailing dots and blanks: "Windows. " names "Windows".
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        // A name of dots and blanks alone, such as "..." or ".. ", refuses the whole path;
        // skipping it would give a folder the caller did not spell.
        if (name.empty()) return false;
        names.push_back(name);
    }
    return true;
}

// Reads a "server\share" root; on success root is "\\server\share\" and rest follows it.
bool ReadShareRoot(const std::string& s, std::string& root, std::string& rest) {
    std::size_t i = 0;
    std::string parts[2];
    for (auto& part : parts) {
        while (i < s.size() && !IsSeparator(s[i])) part += s[i++];
        if (part.empty() || IsDotOrDotDot(part.data(), part.size()) || !IsPathName(part)) return false;
        if (i < s.size()) ++i;
    }
    root = "\\\\" + parts[0] + "\\" + parts[1] + "\\";
    // "server\share" without a final separator leaves i at the size and rest empty, which is the
    // share's root itself.
    rest = i <= s.size() ? s.substr(i) : std::string();
    return true;
}

}  // namespace

std::string ParentOf(const std::string& folder) {
    const std::string trimmed = folder.substr(0, folder.size() - 1);
    const std::size_t slash = trimmed.find_last_of('\\');
    // "C:\a\" has its last slash at 2 once trimmed and gives "C:\"; "\a\" has it at 0 and stays as
    // it is. "C:\" trims to "C:", where no slash is found.
    if (slash == std::string::npos || slash + 1 < 3) return folder;
    return trimmed.substr(0, slash + 1);
}

std::string WithoutLongPathPrefix(const std::string& path) {
    if (!StartsWith(path, "\\\\?\\") && !StartsWith(path, "//?/")) return path;
    const std::string tail = path.substr(4);
    if (IsDriveRoot(tail)) return tail;
    // "UNC" and its separator take four characters, so "UNC\server\share" goes on from "server"
    // behind two new backslashes.
    if (tail.size() > 4 && EqualsIgnoreCase(tail.substr(0, 3), "UNC") && IsSeparator(tail[3]))
        return "\\\\" + tail.substr(4);
    return path;
}

std::wstring WithLongPathPrefix(const std::wstring& path) {
    // Already behind the prefix: a second one would name no file ("\\?\UNC\?\C:\...").
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

// The range test must come first: strchr also finds the terminating NUL, and bytes from 128 up
// pass as parts of non-ASCII names.
bool IsPathNameByte(unsigned char c) { return c >= 32 && std::strchr("*?<>|\":", c) == nullptr; }

std::string CanonicalFolderPath(const std::string& spelled) {
    if (spelled.find('\0') != std::string::npos) return "";
    const std::string path = WithoutLongPathPrefix(spelled);
    std::string root, rest;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // Device paths ("\\.\", and "\\?\" ones other than a drive's or a
        // share's) are refused by the share reader ("." and "?").
        if (!ReadShareRoot(path.substr(2), root, rest)) return "";
    } else if (IsDriveRoot(path)) {
        root = path.substr(0, 2) + "\\";
        rest = path.substr(3);
    } else {
        return "";
    }
    // Clearing bit 0x20 makes a drive letter upper case ('c' 0x63 becomes 'C' 0x43). Server, share
    // and folder names keep their case, so comparisons must still ignore it.
    root[0] = root[0] == '\\' ? root[0] : static_cast<char>(root[0] & ~0x20);
    std::vector<std::string> names;
    if (!ResolveNames(rest, names)) return "";
    std::string result = root;
    for (const auto& name : names) result += name + "\\";
    return result;
}

int FolderDepth(const std::string& canonical) {
    int separators = 0;
    for (char c : canonical)
        if (c == '\\') ++separators;
    // "C:\" has one separator; "\\server\share\" has four.
    const int rootSeparators = StartsWith(canonical, "\\\\") ? 4 : 1;
    return separators - rootSeparators;
}

// The closing backslash of outer makes the prefix end at a whole name: "C:\ab\" is not inside
// "C:\a\". An empty outer would be a prefix of every path, hence its own test.
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
    return !outer.empty() && StartsWithIgnoreCase(inner, outer);
}

bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer) {
    if (outer.empty() || inner.size() < outer.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const wchar_t a = inner[i], b = outer[i];
        // Both must be below 128 before the cast to char, which would otherwise cut 0x0141 down to
        // 0x41 and take it for "A".
        if (a != b && !(a < 128 && b < 128 && AsciiLower(static_cast<char>(a)) == AsciiLower(static_cast<char>(b))))
            return false;
    }
    return true;
}
