#include "cli/analysis_numbers.h"

#include <charconv>
#include <cmath>

#include "cli/message_text.h"
#include "model/number_text.h"

namespace vek::cli {

std::optional<std::uint64_t> ParseCount(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<std::string> ParseOptionNumber(const char* option, std::string_view text, double& out) {
  const std::optional<double> v = ParseSiValue(text);
  if (!v || !std::isfinite(*v)) return std::string(option) + " expects a number, got " + Quoted(text);
  out = *v;
  return std::nullopt;
}

}  // namespace vek::cli
