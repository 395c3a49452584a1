#pragma once

#include <string>

namespace vek {

inline constexpr char kPlbExceededText[] = "WARNING: Exceeded PLB!";
inline constexpr char kPlbInitialText[] = "Power Loss Budget Used (100%)";

// What the status bar's loss-budget panes show for the used loss, the allowed loss and the used
// fraction of the budget.
struct PlbStatus {
  int percent = 0;        // the fraction in percent, truncated towards zero
  int gaugePosition = 1;  // 1..100
  bool gaugeShown = true;
  std::string gaugeText;   // empty, or the warning shown in place of the gauge
  std::string lossText;    // "Power Loss Budget: %2.1f W used of %2.1f W allowed", then the efficiency
  bool nearLimit = false;  // 90 % of the budget or more: the gauge is coloured as a caution
};

// outputPower and demandedEfficiency, when both are numbers, add the efficiency the losses imply
// and the demanded one to the loss text, so an overrun reads as what it costs.
PlbStatus ComputePlbStatus(double totalLosses, double plbPower, double plbFraction, double outputPower = 0.0,
                           double demandedEfficiency = 0.0);

}  // namespace vek
