#pragma once

#include <string>
#include <vector>

namespace vek::packaging {

// One term of a list section of the --help text: "calc" with its description, "--set NAME=VALUE"
// with its own, or a synopsis line of the Usage section (term only).
struct HelpEntry {
  std::string term;
  std::string description;  // the description's lines joined into one paragraph
};

// One section of the --help text. "Usage:", "Commands:" and "Options:" are lists; a heading that
// carries its text on the same line ("Exit status: 0 success; ...") is a paragraph.
struct HelpSection {
  std::string title;  // without the colon
  std::vector<HelpEntry> entries;
  std::string paragraph;
};

// Splits the --help text into its sections. The layout it reads is the one vek-cli prints: a
// heading at column 0, list terms at column 2, their descriptions either after two or more spaces
// on the term's line or on the following lines indented further.
std::vector<HelpSection> ParseHelpText(const std::string& text);

// The section with this title; nullptr when the text has none.
const HelpSection* FindSection(const std::vector<HelpSection>& sections, const std::string& title);

}  // namespace vek::packaging
