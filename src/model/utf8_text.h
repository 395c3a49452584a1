#pragma once

#include <string>

namespace vek {

// Appends a Unicode code point as UTF-8 (a surrogate or a value beyond U+10FFFF as U+FFFD). Every
// reader of foreign text (RTF, LTspice logs in their several encodings) decodes into UTF-8 here.
void AppendUtf8(std::string& out, char32_t cp);

// The character of a Windows-1252 byte. The five bytes the code page leaves undefined map to the C1
// control with the same number, as Windows itself converts them; the other bytes outside 0x80 to
// 0x9F are the Latin-1 characters of the same number.
char32_t Cp1252ToUnicode(unsigned char byte);

}  // namespace vek
