// Whether a top is reached as spelled (IsReachedAsSpelled), on wide paths built
// from the input: fullwidth and other look-alike letters, profiles moved or
// unknown, forms with no backslash at the end. The answer is checked against a
// model of this file's own that works on the paths' names, not on their text:
// reached exactly when the real path's names are the spelling's, or, below the
// nearest profile (the most names in common), that profile's real names
// followed by the rest of the spelling's.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "uninstall/folder_paths.h"

namespace {

// Names, with letters a code page best-fits or lacks, and their look-alikes.
const wchar_t* const kNames[16] = {
    L"A",      L"B",  L"AB",          L"USERS", L"\uFF3C", L"A\uFF3CB", L"\uFF21", L"\u0418\u0412",
    L"??",     L"?",  L"\u6771\u4EAC", L"..",    L" ",      L"A.",       L"a",      L"\u5927\u962A"};
const wchar_t* const kRoots[4] = {L"C:", L"D:", L"\\\\S\\H", L"C:\uFF3C"};

std::wstring Names(FuzzInput& in) {
    std::wstring names;
    for (int count = in.Next() % 4; count > 0; --count) {
        const uint8_t pick = in.Next();
        if (pick >= 24) {
            names += kNames[pick % 16];
        } else {  // now and then any wide letter at all, the backslash included
            const wchar_t high = in.Next();
            names += static_cast<wchar_t>(high << 8 | in.Next());
        }
        names += L'\\';
    }
    return names;
}

// A folder's form ("C:\A\B\"), now and then without its last backslash.
std::wstring Path(FuzzInput& in) {
    const uint8_t pick = in.Next();
    std::wstring path = std::wstring(kRoots[pick % 4]) + L"\\" + Names(in);
    if (pick >= 224) path.pop_back();
    return path;
}

// The names of a folder's form; false when it is not one (empty, or no backslash at the end).
bool NamesOf(const std::wstring& path, std::vector<std::wstring>& names) {
    names.clear();
    if (path.empty() || path.back() != L'\\') return false;
    std::size_t at = 0;
    for (std::size_t end; (end = path.find(L'\\', at)) != std::wstring::npos; at = end + 1)
        names.push_back(path.substr(at, end - at));
    return true;
}

bool StartsWith(const std::vector<std::wstring>& names, const std::vector<std::wstring>& prefix) {
    if (prefix.size() > names.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (names[i] != prefix[i]) return false;
    return true;
}

bool Model(const std::wstring& real, const std::wstring& spelled, const std::vector<ProfileRoot>& profiles) {
    std::vector<std::wstring> realNames, spelledNames, profileNames, nearestNames;
    if (!NamesOf(real, realNames) || !NamesOf(spelled, spelledNames)) return false;
    const ProfileRoot* nearest = nullptr;
    for (const ProfileRoot& profile : profiles) {
        if (!NamesOf(profile.spelled, profileNames) || !StartsWith(spelledNames, profileNames)) continue;
        if (!nearest || profileNames.size() > nearestNames.size()) {
            nearest = &profile;
            nearestNames = profileNames;
        }
    }
    if (!nearest) return realNames == spelledNames;
    std::vector<std::wstring> expected;
    if (!NamesOf(nearest->real, expected)) return false;
    expected.insert(expected.end(), spelledNames.begin() + static_cast<std::ptrdiff_t>(nearestNames.size()),
                    spelledNames.end());
    return realNames == expected;
}

// One letter of path changed for a look-alike: a backslash for a fullwidth one, a letter for its fullwidth form.
std::wstring LookAlike(std::wstring path, uint8_t at) {
    if (path.empty()) return path;
    wchar_t& c = path[at % path.size()];
    if (c == L'\\' || c == L'\uFF3C')
        c = c == L'\\' ? L'\uFF3C' : L'\\';
    else
        c = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 0xFEE0) : L'?';
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    std::vector<ProfileRoot> profiles(in.Next() % 4);
    for (ProfileRoot& profile : profiles) {
        profile.spelled = Path(in);
        switch (in.Next() % 4) {
            case 0: break;  // its real path could not be had
            case 1: profile.real = profile.spelled; break;
            case 2: profile.real = Path(in); break;
            default: profile.real = LookAlike(profile.spelled, in.Next()); break;
        }
    }
    // The spelling, often below one of the profiles.
    const uint8_t which = in.Next();
    const std::wstring spelled =
        !profiles.empty() && which % 2 ? profiles[which / 2 % profiles.size()].spelled + Names(in) : Path(in);
    std::wstring real;
    switch (in.Next() % 5) {
        case 0: real = spelled; break;
        case 1: real = Path(in); break;
        case 2: {  // behind a profile's real path, as a moved profile's link leads
            if (profiles.empty()) break;
            const ProfileRoot& profile = profiles[in.Next() % profiles.size()];
            real = profile.real + spelled.substr(std::min(profile.spelled.size(), spelled.size()));
            break;
        }
        case 3: real = LookAlike(spelled, in.Next()); break;
        default: break;  // could not be had
    }
    const bool reached = IsReachedAsSpelled(real, spelled, profiles);
    FUZZ_CHECK(reached == Model(real, spelled, profiles));
    // With no profile, a path with one letter changed for a look-alike is never reached.
    const std::wstring other = LookAlike(spelled, in.Next());
    if (other != spelled) FUZZ_CHECK(!IsReachedAsSpelled(other, spelled, {}));
    return 0;
}
