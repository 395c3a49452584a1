#pragma once

#include <string>
#include <vector>

namespace vek {

class CSymbols;

// Whether the designed loop can be built and is stable, with the reasons when it is not: no gain
// crossover, a negative phase or gain margin (at the nominal point or a corner of the operating
// range), an achieved phase margin far below the specified one, compensator zeros or poles at
// negative frequencies, component values that are negative or not numbers. The window, the summary
// and vek-cli all ask this one function, so they agree on what is invalid.
struct LoopVerdict {
  bool invalid = false;   // the design cannot be built as calculated
  bool unstable = false;  // the loop it describes is unstable somewhere in the operating range
  std::vector<std::string> reasons;

  bool ok() const { return !invalid && !unstable; }
};

LoopVerdict JudgeLoop(const CSymbols& s);

// Every message of an active symbol, one line each, as "name: message" in ordinal order.
std::vector<std::string> ActiveWarnings(const CSymbols& s);

}  // namespace vek
