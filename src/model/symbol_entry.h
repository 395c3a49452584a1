#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vek {

struct CSymbol;
class CSymbols;

// What a symbol may hold. One rule for every way a value gets in — a user's entry in the window, a
// --set of vek-cli, a design file — so the window and the command line accept and refuse the same
// values with the same words.

// The members an enumeration can take, ascending: the list's members, or for a radio-button
// enumeration the members its page offers. Empty for a real-valued symbol.
std::vector<int> EnumMembers(const CSymbol& symbol);

// "0 to 12" for a run of members, "2 or 3" / "0, 2 or 6" otherwise.
std::string EnumMembersText(const std::vector<int>& members);

// Why value cannot be a user's entry for symbol, or nothing when it can: an enumeration takes one of
// its members exactly; a real-valued quantity takes any finite number (an infinite or undefined
// voltage, time or ratio means nothing to any stage, and would spread into every result).
std::optional<std::string> RefusedEntry(const CSymbol& symbol, double value);

// Brings a freshly loaded table within the rule: an enumeration that is not one of its members gets
// its default member back (a stage may index by it). Returns one message per repair, naming the
// symbol, what it held, the valid members and what it holds now; and one per real-valued quantity the
// user had set to a non-finite number, which is kept (a design comes back as it was saved) but told.
std::vector<std::string> RepairLoadedSymbols(CSymbols& symbols);

}  // namespace vek
