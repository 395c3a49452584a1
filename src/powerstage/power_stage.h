#pragma once

namespace vek {

class CSymbols;

// The operating range, the sizing and the stresses with their loss budget, run until the values
// they hand each other settle. The sizing reads what the loss budget concluded in the run before
// (switch and winding resistances, the switch drop), so a single run of the three stages would
// leave a design whose numbers move at every later recalculation.
void DesignPowerStage(CSymbols& s);

}  // namespace vek
