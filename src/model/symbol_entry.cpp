/*
 * Decides which values a design symbol may hold, for user entries and for freshly loaded tables
 * alike. EnumMembers builds an enumeration's sorted member list, either from its enumeration table
 * or, when it has none, from the matching radio range. That list feeds both IsMember, which checks
 * a value, and EnumMembersText, which wording the messages uses. RefusedEntry turns a failed check
 * into a refusal message, and RepairLoadedSymbols turns it into a reset plus a report.
 */
#include "model/symbol_entry.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

// The members a radio-button enumeration can take: its page offers exactly these, and a stage may
// index by the member.
struct RadioRange {
  std::string_view name;
  int lo;
  int hi;
};
constexpr RadioRange kRadioRanges[] = {
    {"ad", 0, 1},
    {"ur", 0, 1},
    {"mt", 0, 1},
    {"rt", 0, 2},
    {"calc", 0, 3},
    {"coeff", 0, 2},
    {"ifx_coeff", 0, 1},
    {"coeffSigned", 0, 1},
    {"simRange", 0, 3},
    {"am", 0, 1},
    {"ti_slope_comp", 0, 1},
    {"ot", 0, 1},
    {"m180", 0, 1},
    {"plant180", 0, 1},
    {"error_shift", 0, 1},
};

// Needs members sorted ascending, as EnumMembers returns them. The 1e9 bound keeps the later int
// cast within range, so the cast is defined.
bool IsMember(const std::vector<int>& members, double value) {
  // A member is an exact integer: 2.5, NaN or 1e300 is none, whatever a cast would make of it.
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e9) return false;
  return std::binary_search(members.begin(), members.end(), static_cast<int>(value));
}

}  // namespace

std::vector<int> EnumMembers(const CSymbol& symbol) {
  std::vector<int> members;
  if (!symbol.IsEnum()) return members;
  // A table, when present, takes precedence over the radio ranges. A name that matches no range
  // yields an empty list, and callers then accept any value.
  if (const CEnumEx* table = EnumTableOf(symbol.ordinal)) {
    for (const CEnumMember& m : table->members) members.push_back(m.value);
  } else {
    for (const RadioRange& r : kRadioRanges)
      if (r.name == symbol.name)
        for (int v = r.lo; v <= r.hi; ++v) members.push_back(v);
  }
  // Sorting serves the binary search in IsMember and the front/back span test in EnumMembersText.
  std::sort(members.begin(), members.end());
  return members;
}

std::string EnumMembersText(const std::vector<int>& members) {
  // For example, {0,1,2,3} gives 3-0+1 = 4, which equals the size, so the text is "0 to 3". {0,1}
  // is listed instead as "0 or 1".
  const bool contiguous =
      members.size() > 2 && members.back() - members.front() + 1 == static_cast<int>(members.size());
  if (contiguous) return CFormat("%d to %d", members.front(), members.back());
  std::string out;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Only the final gap gets " or ", so {0,2,6} becomes "0, 2 or 6".
    if (i > 0) out += i + 1 == members.size() ? " or " : ", ";
    out += CFormat("%d", members[i]);
  }
  return out;
}

std::optional<std::string> RefusedEntry(const CSymbol& symbol, double value) {
  if (symbol.IsEnum()) {
    const std::vector<int> members = EnumMembers(symbol);
    // An empty member list refuses nothing.
    if (members.empty() || IsMember(members, value)) return std::nullopt;
    return CFormat("invalid value %s for %s: not a member (expected %s)", FormatExact(value).c_str(),
                   symbol.name.c_str(), EnumMembersText(members).c_str());
  }
  if (std::isfinite(value)) return std::nullopt;
  return CFormat("invalid value %s for %s: expected a finite number", FormatExact(value).c_str(), symbol.name.c_str());
}

std::vector<std::string> RepairLoadedSymbols(CSymbols& symbols) {
  std::vector<std::string> repairs;
  for (int i = 0; i < CSymbols::size(); ++i) {
    CSymbol& s = symbols[i];
    if (s.IsEnum()) {
      const std::vector<int> members = EnumMembers(s);
      // A symbol with no members, or one already holding a member, is left untouched and gets no
      // message.
      if (members.empty() || IsMember(members, s.value)) continue;
      repairs.push_back(CFormat("%s held %s, which is not one of its members (%s); it was reset to %s", s.name.c_str(),
                                FormatExact(s.value).c_str(), EnumMembersText(members).c_str(),
                                FormatExact(s.defaultValue).c_str()));
      s.Restore(s.defaultValue, s.defaultValue, false);
    } else if (s.userSet && !std::isfinite(s.value)) {
      // Kept as the file has it (a saved design comes back bit for bit), but not in silence.
      repairs.push_back(
          CFormat("%s holds %s as the user's value, which is no finite number; what depends on it "
                  "will not be a number either",
                  s.name.c_str(), FormatExact(s.value).c_str()));
    }
  }
  return repairs;
}

}  // namespace vek
