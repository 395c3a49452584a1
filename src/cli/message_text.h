#pragma once

#include <string>
#include <string_view>

namespace vek {
class CollectingReporter;
}

namespace vek::cli {

// Error messages are one line on stderr, whatever the user typed or a file layer reported.

// The text in single quotes, control characters shown as '?', cut after 80 bytes with "...".
std::string Quoted(std::string_view text);

// The text with line breaks and other control characters turned into blanks, trailing blanks removed.
std::string OneLine(std::string_view text);

// Appends the core's non-fatal messages as "vek-cli: warning: ..." lines.
void AppendWarnings(const CollectingReporter& reporter, std::string& warnings);

}  // namespace vek::cli
