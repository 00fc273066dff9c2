// Between wide text and the code page the ANSI file functions read (the ANSI
// code page, or the OEM one after SetFileApisToOEM): the one conversion each
// way. Never a best-fit letter standing for another (a fullwidth backslash
// would read as a separator, another name as this one).
#pragma once
#include <string>

// text as the ANSI file functions read it, for the wide ones.
std::wstring WidePath(const std::string& text);

// wide as the ANSI file functions would be given it; "" when the code page
// cannot spell it.
std::string FileApiText(const std::wstring& wide);

// wide for a line of the log, which may hold what the code page cannot spell:
// each character it lacks is a question mark.
std::string LogSpelling(const std::wstring& wide);
