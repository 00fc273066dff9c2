// The blank bytes, written out one by one, not computed as the program does:
// NUL, the control codes 1..31, the space. 0x7F, 0x85, 0xA0 and every byte
// above them are not blanks. Portable: the unit tests and the fuzz targets share it.
#pragma once
#include <string>

inline const std::string kBlankBytes("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                                     "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ",
                                     33);

inline bool IsListedBlank(unsigned char c) { return kBlankBytes.find(static_cast<char>(c)) != std::string::npos; }
