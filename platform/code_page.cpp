// Between wide text and the file functions' code page (code_page.h).
#include "platform/code_page.h"

#include <windows.h>

namespace {

UINT FileApiCodePage() { return AreFileApisANSI() ? GetACP() : GetOEMCP(); }

// wide in the file functions' code page, with unsayable for each character it
// lacks; with none, "" when there is such a character. UTF-8 lacks none, and
// takes neither a default character nor the best-fit flag.
std::string Narrowed(const std::wstring& wide, const char* unsayable) {
    if (wide.empty()) return "";
    const UINT codePage = FileApiCodePage();
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* defaultChar = utf8 ? nullptr : unsayable;
    BOOL lossy = FALSE;
    BOOL* usedDefault = utf8 || unsayable ? nullptr : &lossy;
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, defaultChar, usedDefault);
    if (size <= 0 || lossy) return "";
    std::string narrow(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, narrow.data(), size, defaultChar, usedDefault) !=
            size ||
        lossy)
        return "";
    return narrow;
}

}  // namespace

std::wstring WidePath(const std::string& text) {
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string FileApiText(const std::wstring& wide) { return Narrowed(wide, nullptr); }

std::string LogSpelling(const std::wstring& wide) { return Narrowed(wide, "?"); }
