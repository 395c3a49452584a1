#include "powerstage/power_stage.h"

#include <array>
#include <cmath>

#include "model/symbols.h"
#include "powerstage/operating_range.h"
#include "powerstage/sizing.h"
#include "powerstage/stresses.h"

namespace vek {

namespace {

// The stages converge geometrically; a design that has not settled after this many further runs
// oscillates or diverges and is reported instead of being run forever.
constexpr int kMaxRuns = 30;
constexpr double kSettled = 1e-13;

using Values = std::array<double, CSymbols::size()>;

void Take(const CSymbols& s, Values& v) {
  for (int i = 0; i < CSymbols::size(); ++i) v[i] = s[i].value;
}

bool Same(double a, double b) {
  if (a == b) return true;
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::fabs(a - b) <= kSettled * std::max(std::fabs(a), std::fabs(b));
}

bool Settled(const CSymbols& s, const Values& before) {
  for (int i = 0; i < CSymbols::size(); ++i)
    if (!Same(before[i], s[i].value)) return false;
  return true;
}

bool SameDuties(const CSymbols& s, const std::array<double, 3>& d) {
  return Same(d[0], s.Dswitch.value) && Same(d[1], s.Dswitch_min.value) && Same(d[2], s.Dswitch_max.value);
}

void RunOnce(CSymbols& s) {
  OperatingRangeStage(s);
  SizePowerStage(s);
  // The duty cycle is stated with the switch drop of the resistance the loss budget settles on, the
  // one the design shows, and the stresses are those of that duty cycle: the two are run in turn
  // until the duty cycle no longer moves.
  for (int run = 0; run < kMaxRuns; ++run) {
    const std::array<double, 3> duties = {s.Dswitch.value, s.Dswitch_min.value, s.Dswitch_max.value};
    ComputeStresses(s);
    UpdatePrimaryCurrent(s, false);
    DutyStage(s);
    if (run > 0 && SameDuties(s, duties)) return;
  }
}

}  // namespace

void DesignPowerStage(CSymbols& s) {
  RunOnce(s);
  Values before;
  for (int run = 1; run < kMaxRuns; ++run) {
    Take(s, before);
    RunOnce(s);
    if (Settled(s, before)) return;
  }
  s.TotalLosses.message =
      "The power-stage sizing does not settle: the loss budget and the component values it chooses keep changing "
      "each other. Check the loss budget (demanded efficiency) and the values entered by hand.";
}

}  // namespace vek
