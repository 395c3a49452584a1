/*
 * Turns the figures the loop analysis leaves in the symbols (the nominal record, crossover,
 * margins, sweep minima, compensator frequencies and part values) into a verdict: each finding
 * sets the invalid or unstable flag and adds a reason. ActiveWarnings lists the messages of active
 * symbols in symbol order.
 */
#include "control/loop_verdict.h"

#include <cmath>

#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

// An achieved margin this far below the specified one means the placement failed.
constexpr double kMarginShortfallDegrees = 10.0;

void Add(LoopVerdict& v, bool& flag, std::string reason) {
  flag = true;
  v.reasons.push_back(std::move(reason));
}

std::string Shown(const CSymbol& c) {
  return CFormat("%.4g %s", c.value / c.scale, c.unit.c_str());
}

}  // namespace

LoopVerdict JudgeLoop(const CSymbols& s) {
  LoopVerdict v;
  // An empty nominal record ends the check here, with this single reason.
  if (s.NominalResponse.size() == 0) {
    Add(v, v.invalid, "the loop response could not be evaluated");
    return v;
  }
  // Fx_calc is NaN when there is no crossover.
  if (!std::isfinite(s.Fx_calc.value)) {
    Add(v, v.invalid, "the loop gain does not cross 0 dB: there is no crossover and no margin");
  } else {
    // The shortfall test applies only to a non-negative margin: specified 60, achieved 49 is
    // invalid (49 < 50), while 51 passes.
    if (s.Omd_calc.value < 0)
      Add(v, v.unstable,
          CFormat("the phase margin is %.1f degrees at %.0f Hz: the loop is unstable", s.Omd_calc.value,
                  s.Fx_calc.value));
    else if (s.Omd_calc.value < s.Omd.value - kMarginShortfallDegrees)
      Add(v, v.invalid,
          CFormat("the achieved phase margin is %.1f degrees, the specified one %.1f degrees", s.Omd_calc.value,
                  s.Omd.value));
    // A loop with no gain margin holds +inf and is never flagged.
    if (s.Gm_calc.value < 0)
      Add(v, v.unstable,
          CFormat("the gain margin is %.1f dB: the loop gain is above 0 dB where its phase passes -180 degrees",
                  s.Gm_calc.value));
  }
  // A corner minimum is reported only when the nominal figure is not already negative, so one
  // fault gives one reason; a NaN nominal figure still lets it through.
  if (s.PmMin < 0 && !(s.Omd_calc.value < 0))
    Add(v, v.unstable, CFormat("the phase margin falls to %.1f degrees at a corner of the operating range", s.PmMin));
  if (s.GmMin < 0 && !(s.Gm_calc.value < 0))
    Add(v, v.unstable, CFormat("the gain margin falls to %.1f dB at a corner of the operating range", s.GmMin));

  for (const CSymbol* c : {&s.Fcz1, &s.Fcp1, &s.Fcz2, &s.Fcp2}) {
    if (!c->active) continue;
    // The negated test also catches NaN.
    if (!(c->value > 0)) Add(v, v.invalid, c->name + " is " + Shown(*c) + ": a compensator cannot place it there");
  }
  if (s.ad.enumValue == kAnalog) {
    for (const CSymbol* c : {&s.R1, &s.R2, &s.R3, &s.C1, &s.C2, &s.C3, &s.Rled}) {
      if (!c->active) continue;
      // Zero passes; negative or NaN values are flagged.
      if (!(c->value >= 0)) Add(v, v.invalid, c->name + " is " + Shown(*c) + ": no part has that value");
    }
  }
  return v;
}

std::vector<std::string> ActiveWarnings(const CSymbols& s) {
  std::vector<std::string> lines;
  for (int i = 0; i < CSymbols::size(); ++i) {
    const CSymbol& c = s[i];
    if (c.active && !c.message.empty()) lines.push_back(c.name + ": " + c.message);
  }
  return lines;
}

}  // namespace vek
