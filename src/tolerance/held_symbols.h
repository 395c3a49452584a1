#pragma once

#include <vector>

#include "tolerance/tolerance_set.h"

namespace vek {

class CSymbols;

// The symbols a built board keeps whatever its parts turn out to be: the power stage's parts (the
// inductances, capacitors, resistances, turns ratio, switch figures, sense gain and slope ramp) and the
// compensator as built — the analog network's component values, or the digital controller's placed
// poles and zeros with the coefficients they give. A sample pins each at the nominal design's value as
// a user value, so the design's own rules recalculate everything else around the board as built,
// never a re-designed one. Ordinals in a fixed order.
std::vector<int> HeldSymbols(const CSymbols& nominal);

// One part or parameter a sample varies: the symbol, the item whose tolerance applies, its value on
// the nominal built board and the factors its tolerance allows below and above that value.
struct VariedSymbol {
  int ordinal = 0;
  ToleranceItem item = ToleranceItem::kL0;
  double nominal = 0.0;
  double lowFactor = 1.0;   // the value at the lower tolerance limit is nominal * lowFactor
  double highFactor = 1.0;  // and at the upper one nominal * highFactor
  Distribution distribution = Distribution::kUniform;
};

// Every symbol the tolerance set varies on this design, in a fixed order (by item, then by ordinal).
// A symbol counts when the design uses it (active), holds a finite positive value and has a tolerance
// (or, for C0, a derating); a group item
// (CompR, CompC) contributes each of its parts. C0's nominal value is the derated capacitance. The
// optocoupler's limits follow CTRmin and CTRmax while its tolerance says so.
std::vector<VariedSymbol> VariedSymbols(const CSymbols& nominal, const ToleranceSet& set);

}  // namespace vek
