#include "man_page.h"

#include <cctype>
#include <cstdio>

#include "model/ascii_text.h"

namespace vek::packaging {

namespace {

// Text for a roff line: backslashes and hyphens escaped (a hyphen in an option must stay an ASCII
// minus when copied from the page), a leading period or quote kept from reading as a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c >= 0x80) {
      // A UTF-8 sequence becomes groff's \[uXXXX], so the page reads the same without preconv.
      const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      unsigned codePoint = c & (0x3F >> (length - 1));
      for (int k = 1; k < length && i + 1 < text.size(); ++k) codePoint = (codePoint << 6) | (text[++i] & 0x3F);
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\[u%04X]", codePoint);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = AsciiUpper(c);
  return s;
}

// An option term such as "--set NAME=VALUE" or "-h, --help": options bold, placeholders italic.
std::string OptionTerm(const std::string& term) {
  std::string out;
  size_t i = 0;
  while (i < term.size()) {
    const size_t end = term.find(' ', i);
    std::string word = term.substr(i, end == std::string::npos ? std::string::npos : end - i);
    std::string tail;
    if (!word.empty() && word.back() == ',') {
      word.pop_back();
      tail = ",";
    }
    if (!out.empty()) out += ' ';
    out += (word.starts_with("-") ? "\\fB" : "\\fI") + Roff(word) + "\\fR" + tail;
    if (end == std::string::npos) break;
    i = end + 1;
  }
  return out;
}

}  // namespace

std::string ManPage(const std::vector<HelpSection>& help, const std::string& version, const std::string& docDir) {
  std::string out;
  out += ".\\\" Generated from the --help text of vek-cli; edit that text, not this file.\n";
  out += ".TH VEK\\-CLI 1 \"\" \"Vek " + Roff(version) + "\" \"User Commands\"\n";
  // No hyphenation: option names and coefficient kinds are copied from the page as they stand.
  out += ".nh\n";
  out += ".SH NAME\n";
  out += "vek\\-cli \\- design switch\\-mode power supplies and their feedback loops from the command line\n";

  if (const HelpSection* usage = FindSection(help, "Usage")) {
    out += ".SH SYNOPSIS\n.ad l\n";
    for (const HelpEntry& e : usage->entries) {
      const std::string program = "vek-cli";
      std::string rest = e.term.starts_with(program) ? e.term.substr(program.size()) : e.term;
      // The command word is bold with the program name.
      std::string command;
      const size_t start = rest.find_first_not_of(' ');
      if (start != std::string::npos && rest[start] != '[' && rest.compare(start, 2, "--") != 0) {
        const size_t end = rest.find(' ', start);
        command = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        rest = end == std::string::npos ? std::string() : rest.substr(end);
      }
      out += ".PP\n\\fB" + Roff(program) + (command.empty() ? "" : " " + Roff(command)) + "\\fR" + Roff(rest) + "\n";
    }
    out += ".ad\n";
  }

  out += ".SH DESCRIPTION\n";
  out += "\\fBvek\\-cli\\fR is the command\\-line front end of Vek: it creates, loads, recalculates, prints and\n";
  out += "saves designs, imports and exports frequency\\-response analyser files and writes and runs\n";
  out += "LTspice or ngspice simulations, with the same engine and the same rules as the desktop program\n";
  out += "\\fBvek\\fR.\n";

  for (const HelpSection& section : help) {
    if (section.title == "Usage") continue;
    out += ".SH " +
           (section.title.find(' ') == std::string::npos ? Upper(section.title) : "\"" + Upper(section.title) + "\"") +
           "\n";
    if (!section.paragraph.empty()) out += Roff(section.paragraph) + "\n";
    const bool options = section.title == "Options";
    for (const HelpEntry& e : section.entries) {
      out += ".TP\n";
      out += (options ? OptionTerm(e.term) : "\\fB" + Roff(e.term) + "\\fR") + "\n";
      out += Roff(e.description) + "\n";
    }
  }

  out += ".SH FILES\n";
  out += ".TP\n\\fI" + Roff(docDir + "/user-guide.md") + "\\fR\nThe user guide, with the pictures beside it.\n";
  out += ".TP\n\\fI" + Roff(docDir + "/examples/") + "\\fR\nExample designs.\n";
  out += ".SH \"SEE ALSO\"\n\\fBngspice\\fR(1)\n";
  return out;
}

}  // namespace vek::packaging
