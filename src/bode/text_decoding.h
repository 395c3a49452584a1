#pragma once

#include <string>
#include <string_view>

namespace vek {

// The text of a file written by some other program, as UTF-8: a UTF-8 or UTF-16 byte order mark
// decides; without one, text with a zero in every other byte of its start is UTF-16 (little or
// big endian by where the zeros are, as simulators on Windows write their exports), valid UTF-8
// stays as it is and anything else is read as Windows-1252, the code page such programs write by
// default. Broken UTF-16 (a lone surrogate, an odd last byte) becomes U+FFFD; nothing is refused.
std::string DecodeForeignText(std::string_view bytes);

}  // namespace vek
