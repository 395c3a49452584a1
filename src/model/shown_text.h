#pragma once

#include <string>
#include <string_view>

namespace vek {

// A text from a file or a path, ready for a one-line message: in double quotes, control
// characters shown as blanks, cut after limit bytes with "..." (never inside a UTF-8 sequence).
std::string ShownText(std::string_view text, std::size_t limit = 80);

// A path in a message: the same, with room for long paths.
inline std::string ShownPath(std::string_view path) {
  return ShownText(path, 4096);
}

}  // namespace vek
