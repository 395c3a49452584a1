/*
 * Orders dot-separated decimal versions. SplitVersion turns each text into a list of ints and
 * fails on any empty or non-digit part. CompareVersions then compares the two lists element by
 * element, and the longer list wins a tie.
 */
#include "update/version_compare.h"

#include <algorithm>
#include <vector>

#include "model/number_text.h"

namespace vek {

namespace {

std::optional<std::vector<int>> SplitVersion(std::string_view text) {
  std::vector<int> parts;
  while (true) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // Digits only: ParseInt alone would also take blanks and signs.
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    const std::optional<int> number = ParseInt(part);
    // A run of digits too large for an int fails here.
    if (!number) return std::nullopt;
    parts.push_back(*number);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  const auto pa = SplitVersion(a);
  const auto pb = SplitVersion(b);
  if (!pa || !pb) return std::nullopt;
  const size_t shared = std::min(pa->size(), pb->size());
  for (size_t i = 0; i < shared; ++i) {
    if ((*pa)[i] != (*pb)[i]) return (*pa)[i] < (*pb)[i] ? -1 : 1;
  }
  if (pa->size() == pb->size()) return 0;
  return pa->size() < pb->size() ? -1 : 1;
}

bool IsNewerVersion(std::string_view candidate, std::string_view running) {
  const std::optional<int> order = CompareVersions(candidate, running);
  return order && *order > 0;
}

}  // namespace vek
