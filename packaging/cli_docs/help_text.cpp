#include "help_text.h"

#include <sstream>

namespace vek::packaging {

namespace {

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void AppendWords(std::string& paragraph, const std::string& words) {
  const std::string w = Trim(words);
  if (w.empty()) return;
  if (!paragraph.empty()) paragraph += ' ';
  paragraph += w;
}

size_t Indent(const std::string& line) {
  const size_t n = line.find_first_not_of(' ');
  return n == std::string::npos ? line.size() : n;
}

// A section as printed: its heading line and the indented lines under it (blank lines dropped).
struct RawSection {
  std::string heading;
  std::vector<std::string> lines;
};

// The column a list section's descriptions start in: where its continuation lines are indented to.
// A term as long as the column leaves one space before its description ("--bode FILE.bode3 calc,
// save ..."), so the column, not the gap, tells term from description.
size_t DescriptionColumn(const RawSection& raw) {
  size_t column = 0;
  for (const std::string& line : raw.lines) {
    const size_t indent = Indent(line);
    if (indent > 2 && (column == 0 || indent < column)) column = indent;
  }
  return column;
}

}  // namespace

std::vector<HelpSection> ParseHelpText(const std::string& text) {
  // First the sections as printed: a heading at column 0; a heading that carries its text on the
  // same line is a paragraph that goes on over the unindented lines until a blank line.
  std::vector<RawSection> raws;
  std::vector<HelpSection> sections;
  std::istringstream in(text);
  std::string line;
  bool paragraphOpen = false;
  while (std::getline(in, line)) {
    if (Trim(line).empty()) {
      paragraphOpen = false;
      continue;
    }
    if (Indent(line) == 0) {
      if (paragraphOpen) {
        AppendWords(sections.back().paragraph, line);
        continue;
      }
      const size_t colon = line.find(':');
      HelpSection section;
      section.title = line.substr(0, colon);
      if (colon != std::string::npos && colon + 1 < line.size()) {
        AppendWords(section.paragraph, line.substr(colon + 1));
        paragraphOpen = true;
      }
      sections.push_back(std::move(section));
      raws.push_back({line, {}});
      continue;
    }
    if (raws.empty()) {
      raws.push_back({});
      sections.push_back({});
    }
    raws.back().lines.push_back(line);
  }

  // Then the terms of each list section: a line indented by two starts one.
  for (size_t s = 0; s < raws.size(); ++s) {
    HelpSection& section = sections[s];
    const bool synopsis = section.title == "Usage";
    const size_t column = DescriptionColumn(raws[s]);
    for (const std::string& l : raws[s].lines) {
      if (Indent(l) == 2) {
        HelpEntry entry;
        // A term longer than the column has its description on the lines below.
        if (synopsis || column == 0 || l.size() <= column || l[column - 1] != ' ') {
          entry.term = Trim(l);
        } else {
          entry.term = Trim(l.substr(0, column));
          AppendWords(entry.description, l.substr(column));
        }
        section.entries.push_back(std::move(entry));
      } else if (section.entries.empty()) {
        AppendWords(section.paragraph, l);
      } else if (synopsis) {
        AppendWords(section.entries.back().term, l);
      } else {
        AppendWords(section.entries.back().description, l);
      }
    }
  }
  return sections;
}

const HelpSection* FindSection(const std::vector<HelpSection>& sections, const std::string& title) {
  for (const HelpSection& s : sections)
    if (s.title == title) return &s;
  return nullptr;
}

}  // namespace vek::packaging
