#include "cli/symbol_assignment.h"

#include <algorithm>
#include <cctype>

#include "cli/message_text.h"
#include "model/ascii_text.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbol_entry.h"

namespace vek::cli {

namespace {

// No symbol name is longer than this; a longer text gets no suggestions (and the edit distance
// stays cheap whatever the user passes).
constexpr std::size_t kMaxSuggestLength = 64;

char Lower(char c) {
  return AsciiLower(c);
}

std::size_t EditDistanceIgnoringCase(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t substitute = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> NearestSymbolNames(const CSymbols& symbols, std::string_view text, std::size_t maxCount) {
  std::vector<std::string> names;
  if (text.empty() || text.size() > kMaxSuggestLength) return names;
  // A typo changes a few characters; beyond a third of the name it is a different word.
  const std::size_t limit = std::max<std::size_t>(2, text.size() / 3);
  std::vector<std::pair<std::size_t, int>> scored;
  for (int i = 0; i < CSymbols::size(); ++i) {
    const std::size_t d = EditDistanceIgnoringCase(text, symbols[i].name);
    if (d <= limit) scored.emplace_back(d, i);
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < scored.size() && k < maxCount; ++k) names.push_back(symbols[scored[k].second].name);
  return names;
}

bool ResolveAssignment(const CSymbols& symbols, const SetArgument& set, SymbolAssignment& out, std::string& error) {
  const int ordinal = symbols.FindByName(set.name);
  if (ordinal < 0) {
    error = "unknown symbol " + Quoted(set.name);
    const std::vector<std::string> near = NearestSymbolNames(symbols, set.name);
    for (std::size_t i = 0; i < near.size(); ++i) {
      error += i == 0 ? "; did you mean " : (i + 1 == near.size() ? " or " : ", ");
      error += near[i];
    }
    if (!near.empty()) error += '?';
    return false;
  }
  const CSymbol& symbol = symbols[ordinal];

  if (symbol.IsEnum()) {
    const std::optional<int> member = ParseInt(set.value);
    const std::vector<int> members = EnumMembers(symbol);
    const std::string expected = members.empty() ? "an integer" : "an integer member: " + EnumMembersText(members);
    if (!member) {
      error = "invalid value " + Quoted(set.value) + " for " + symbol.name + ": expected " + expected;
      return false;
    }
    if (const auto refused = RefusedEntry(symbol, *member)) {
      error = *refused;
      return false;
    }
    out = {ordinal, static_cast<double>(*member)};
    return true;
  }

  const std::optional<double> v = ParseSiValue(set.value);
  if (!v) {
    error = "invalid value " + Quoted(set.value) + " for " + symbol.name +
            ": expected a number in base SI units, optionally followed by one of p n u \xC2\xB5 m k M G";
    return false;
  }
  // The same rule as a user's entry in the window: a non-finite number is no value of a quantity.
  if (const auto refused = RefusedEntry(symbol, *v)) {
    error = *refused;
    return false;
  }
  out = {ordinal, *v};
  return true;
}

}  // namespace vek::cli
