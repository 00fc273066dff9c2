// Path logic of the folder guard. The input is split at '\n': the first line is
// the installation folder, the other lines the protected folders. Canonical
// spellings are read back by a parser of this file's own, and the guard's
// answer is checked against an oracle built on that parser.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "uninstall/folder_paths.h"

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string Folded(std::string s) {
    for (char& c : s) c = Fold(c);
    return s;
}

std::string FlipCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

std::string SwapSlashes(std::string s) {
    for (char& c : s) c = c == '\\' ? '/' : c == '/' ? '\\' : c;
    return s;
}

// A canonical spelling taken apart: its root and the folder names below it.
struct Canon {
    std::string root;  // "X:\" or "\\server\share\"
    std::vector<std::string> names;
    std::string Text() const {
        std::string t = root;
        for (const auto& n : names) t += n + "\\";
        return t;
    }
};

bool ValidName(const std::string& n, bool trimmed) {
    if (n.empty() || n == "." || n == "..") return false;
    if (trimmed && (n.back() == '.' || n.back() == ' ')) return false;
    for (unsigned char c : n)
        if (c < 32 || std::strchr("*?<>|\":\\/", c) != nullptr) return false;
    return true;
}

// Reads "name\" at pos.
bool ReadName(const std::string& c, std::size_t& pos, std::string& name) {
    const std::size_t end = c.find('\\', pos);
    if (end == std::string::npos) return false;
    name = c.substr(pos, end - pos);
    pos = end + 1;
    return true;
}

bool ParseCanonical(const std::string& c, Canon& out) {
    std::size_t pos;
    if (c.size() >= 3 && c[0] >= 'A' && c[0] <= 'Z' && c[1] == ':' && c[2] == '\\') {
        out.root = c.substr(0, 3);
        pos = 3;
    } else if (c.compare(0, 2, "\\\\") == 0) {
        pos = 2;
        std::string server, share;
        if (!ReadName(c, pos, server) || !ValidName(server, false)) return false;
        if (!ReadName(c, pos, share) || !ValidName(share, false)) return false;
        out.root = c.substr(0, pos);
    } else {
        return false;
    }
    while (pos < c.size()) {
        std::string name;
        if (!ReadName(c, pos, name) || !ValidName(name, true)) return false;
        out.names.push_back(name);
    }
    return true;
}

// Whether folder a is b or lies below it, comparing whole names, ASCII case aside.
bool InsideOrSame(const Canon& a, const Canon& b) {
    if (Folded(a.root) != Folded(b.root) || a.names.size() < b.names.size()) return false;
    for (std::size_t i = 0; i < b.names.size(); ++i)
        if (Folded(a.names[i]) != Folded(b.names[i])) return false;
    return true;
}

Canon Parent(Canon c) {
    if (!c.names.empty()) c.names.pop_back();
    return c;
}

// Checks the canonical spelling of path and returns it taken apart (false when refused).
bool CheckCanonical(const std::string& path, Canon& canon) {
    const std::string c = CanonicalFolderPath(path);
    if (c.empty()) {
        // Other spellings of a refused path are refused too.
        FUZZ_CHECK(CanonicalFolderPath(SwapSlashes(path)).empty());
        FUZZ_CHECK(CanonicalFolderPath(FlipCase(path)).empty());
        return false;
    }
    FUZZ_CHECK(ParseCanonical(c, canon));
    FUZZ_CHECK(canon.Text() == c);
    FUZZ_CHECK(CanonicalFolderPath(c) == c);
    FUZZ_CHECK(FolderDepth(c) == static_cast<int>(canon.names.size()));

    // Every other spelling of the same folder gives the same canonical spelling.
    FUZZ_CHECK(CanonicalFolderPath(SwapSlashes(path)) == c);
    FUZZ_CHECK(Folded(CanonicalFolderPath(FlipCase(path))) == Folded(c));
    FUZZ_CHECK(CanonicalFolderPath(path + "\\.") == c);
    FUZZ_CHECK(CanonicalFolderPath(path + "/") == c);
    FUZZ_CHECK(CanonicalFolderPath(path + "\\x\\..") == c);
    FUZZ_CHECK(CanonicalFolderPath(Folded(c)) == c.substr(0, 1) + Folded(c).substr(1));
    const std::string longForm =
        c[0] == '\\' ? "\\\\?\\UNC\\" + c.substr(2) : "\\\\?\\" + c;
    FUZZ_CHECK(CanonicalFolderPath(longForm) == c);
    // Trailing dots and blanks of a name are dropped; ".." goes up, never above the root.
    FUZZ_CHECK(CanonicalFolderPath(path + "\\x. .") == c + "x\\");
    FUZZ_CHECK(CanonicalFolderPath(path + "\\..") == Parent(canon).Text());
    std::string above = path;
    for (std::size_t i = 0; i <= canon.names.size(); ++i) above += "\\..";
    FUZZ_CHECK(CanonicalFolderPath(above) == canon.root);
    return true;
}

bool Removable(const std::string& dir, const std::vector<std::string>& kept) {
    return InstallDirSpellingIsRemovable(dir, kept);
}

void CheckGuard(const std::string& dir, const std::vector<std::string>& kept) {
    const bool removable = Removable(dir, kept);

    Canon d;
    const bool absolute = CheckCanonical(dir, d);
    bool expected = absolute && !d.names.empty();
    for (const auto& k : kept) {
        Canon p;
        if (!CheckCanonical(k, p) || !absolute) continue;
        const bool inside = InsideOrSame(p, d);
        FUZZ_CHECK(IsSameOrInside(p.Text(), d.Text()) == inside);
        if (inside) expected = false;
    }
    FUZZ_CHECK(removable == expected);

    // The folder itself, a folder below it, or a folder above it is never removable
    // when that folder is protected.
    FUZZ_CHECK(!Removable(dir, {dir}));
    FUZZ_CHECK(!Removable(dir, {dir + "\\sub"}));
    FUZZ_CHECK(!Removable(dir + "\\..", {dir}));

    // Other spellings of the folder or of the protected ones give the same answer.
    FUZZ_CHECK(Removable(SwapSlashes(dir), kept) == removable);
    FUZZ_CHECK(Removable(FlipCase(dir), kept) == removable);
    FUZZ_CHECK(Removable(dir + "\\.\\", kept) == removable);
    std::vector<std::string> keptFlipped;
    for (const auto& k : kept) keptFlipped.push_back(SwapSlashes(FlipCase(k)));
    FUZZ_CHECK(Removable(dir, keptFlipped) == removable);

    // A drive or share root, however spelled, is never removable.
    if (absolute) {
        const std::string root = d.root;
        const std::string bare = root.substr(0, root.size() - 1);
        std::string above = dir;
        for (std::size_t i = 0; i < d.names.size(); ++i) above += "\\..";
        for (const std::string& r :
             {root, bare, SwapSlashes(root), FlipCase(root), root + "x\\..", root + ".",
              root + "..\\..", above, "\\\\?\\" + root, "\\\\?\\" + bare,
              "\\\\?\\UNC\\" + root.substr(2)})
            FUZZ_CHECK(!Removable(r, {}));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = BytesOf(data, size);
    Canon whole;
    CheckCanonical(input, whole);

    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = input.find('\n', pos);
        lines.push_back(input.substr(pos, end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    const std::vector<std::string> kept(lines.begin() + 1, lines.end());
    CheckGuard(lines[0], kept);
    return 0;
}
