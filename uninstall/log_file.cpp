// Writing the log of an unattended run to the file it names, never inside a removed folder (log_file.h).
#include "uninstall/log_file.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "uninstall/run_log.h"

namespace {

// The log file itself, never a file behind a link: a new one is made only where
// nothing is (CREATE_NEW does not follow a link that is there), an existing one
// is taken only when it is a plain file with one name, and either only when
// the path asked for is the path it is reached by (Wine follows a file link even
// with FILE_FLAG_OPEN_REPARSE_POINT, and shows no reparse point).
UniqueFile OpenLogFile(const std::string& path) {
    const DWORD access = GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    UniqueFile file(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW, flags, nullptr));
    const bool made = static_cast<bool>(file);
    if (!made) {
        if (GetLastError() != ERROR_FILE_EXISTS) return {};
        file.reset(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr));
        if (!file) return {};
    }
    const DWORD attributes = AttributesOf(file.get());
    const bool plain = attributes != INVALID_FILE_ATTRIBUTES && !ShowsLink(attributes) && !ShowsFolder(attributes) &&
                       NameCountOf(file.get()) == 1;
    const std::wstring asked = FoldedWideForm(path);
    if (plain && !asked.empty() && FinalPathOf(file.get()) == asked) return file;
    if (made) DeleteWhenClosed(file.get());  // made behind a link in the path: take it back
    return {};
}

}  // namespace

void WriteLog(const std::string& path, const RunLog& log, const std::vector<std::string>& foldersAttempted) {
    const std::string where = CanonicalFolderPath(path);
    if (where.empty()) return;
    for (const std::string& folder : foldersAttempted) {
        const std::string removed = CanonicalFolderPath(folder);
        if (removed.empty() || IsSameOrInside(where, removed)) return;
    }
    const UniqueFile file = OpenLogFile(path);
    if (!file || !SetEndOfFile(file.get())) return;
    DWORD written = 0;
    WriteFile(file.get(), log.Text().data(), static_cast<DWORD>(log.Text().size()), &written, nullptr);
}
