#include "cli/message_text.h"

#include "model/reporter.h"

namespace vek::cli {

namespace {

constexpr std::size_t kMaxQuoted = 80;

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::size_t n = text.size();
  bool cut = false;
  if (n > kMaxQuoted) {
    n = kMaxQuoted;
    // Do not split a UTF-8 sequence: back up to the start of the character at the cut.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    cut = true;
  }
  std::string out = "'";
  for (std::size_t i = 0; i < n; ++i) out += IsControl(text[i]) ? '?' : text[i];
  if (cut) out += "...";
  out += '\'';
  return out;
}

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += IsControl(c) ? ' ' : c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void AppendWarnings(const CollectingReporter& reporter, std::string& warnings) {
  for (const std::string& m : reporter.messages) warnings += "vek-cli: warning: " + OneLine(m) + "\n";
}

}  // namespace vek::cli
