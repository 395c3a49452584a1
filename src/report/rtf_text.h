#pragma once

#include <string>
#include <string_view>

#include "model/utf8_text.h"

namespace vek {

// Appends text (UTF-8) to an RTF stream so that any reader shows it as it is: "\", "{" and "}" are
// escaped, a tab becomes \tab, and every character beyond ASCII is written as \uN? with N its signed
// 16-bit value (two such words, a surrogate pair, beyond the basic plane) and "?" for readers that
// know no Unicode. A byte that does not start a valid UTF-8 sequence is taken as a Latin-1
// character, so that no byte of a foreign-encoded name is lost. Line breaks stay as they are (an
// RTF reader ignores them); other control characters are written as \uN?.
void AppendRtfText(std::string& out, std::string_view utf8);

// The text an RTF document shows, as UTF-8, with "\n" at every paragraph and line break and "\t"
// for tabs: font, colour and style tables, pictures, fields' instructions and every "\*" group are
// left out; \uN (with its fallback characters skipped), \'hh (Windows-1252) and the escaped
// characters are decoded. Unbalanced braces are tolerated, so any text gives an answer.
std::string RtfPlainText(std::string_view rtf);

}  // namespace vek
