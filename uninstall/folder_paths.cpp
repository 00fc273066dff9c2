#include "uninstall/folder_paths.h"

#include <cstring>

#include "platform/text.h"

void AppendCharIfMissing(char ch, std::string& s) {
    if (!s.empty() && s.back() != ch) s += ch;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsNameByte(unsigned char c) {
    return c >= 32 && std::strchr("*?<>|\":", c) == nullptr;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Splits the part behind the root into names, resolving "." and "..".
bool ResolveNames(const std::string& rest, std::vector<std::string>& names) {
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        std::size_t end = pos;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::string name = rest.substr(pos, end - pos);
        pos = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        for (unsigned char c : name)
            if (!IsNameByte(c)) return false;
        // Windows drops trailing dots and blanks: "Windows. " names "Windows".
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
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
        if (part.empty() || part == "." || part == "..") return false;
        for (unsigned char c : part)
            if (!IsNameByte(c)) return false;
        if (i < s.size()) ++i;
    }
    root = "\\\\" + parts[0] + "\\" + parts[1] + "\\";
    rest = i <= s.size() ? s.substr(i) : std::string();
    return true;
}

bool IsDriveRoot(const std::string& s) {
    const char d = AsciiLower(s.size() > 0 ? s[0] : '\0');
    return s.size() >= 3 && d >= 'a' && d <= 'z' && s[1] == ':' && IsSeparator(s[2]);
}

}  // namespace

std::string CanonicalFolderPath(const std::string& path) {
    if (path.find('\0') != std::string::npos) return "";
    std::string root, rest;
    if (StartsWith(path, "\\\\?\\") || StartsWith(path, "//?/")) {
        const std::string tail = path.substr(4);
        if (IsDriveRoot(tail)) {
            root = tail.substr(0, 2) + "\\";
            rest = tail.substr(3);
        } else if (tail.size() > 4 && EqualsIgnoreCase(tail.substr(0, 3), "UNC") && IsSeparator(tail[3])) {
            if (!ReadShareRoot(tail.substr(4), root, rest)) return "";
        } else {
            return "";
        }
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // "\\.\" and "\\?\" device paths are refused by the share reader ("." and "?").
        if (!ReadShareRoot(path.substr(2), root, rest)) return "";
    } else if (IsDriveRoot(path)) {
        root = path.substr(0, 2) + "\\";
        rest = path.substr(3);
    } else {
        return "";
    }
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

bool InstallDirIsRemovable(const std::string& installDir,
                           const std::vector<std::string>& protectedFolders) {
    const std::string dir = CanonicalFolderPath(installDir);
    if (dir.empty() || FolderDepth(dir) < 1) return false;
    for (const auto& folder : protectedFolders) {
        const std::string kept = CanonicalFolderPath(folder);
        if (!kept.empty() && IsSameOrInside(kept, dir)) return false;
    }
    return true;
}
