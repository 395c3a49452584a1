#pragma once

namespace vek {

class CSymbols;

// The state the exported switching simulations start from: the power stage's inductor currents at
// the start of a switching period, where the switch (the first drive of a bridge) turns on. The
// capacitors start at their operating-point voltages (the output at Vout, a SEPIC's coupling
// capacitor at the supply), set by the schematic itself.
//
// A run that starts from the averaged currents instead leaves the output filter ringing by a few
// percent for hundreds of periods: started here, it is at its periodic steady state from the first
// periods on, up to the difference between the simulated circuit and the design's calculation.
struct SpiceStartState {
  double outputInductor = 0.0;     // L0: the output filter (buck-derived) or boost inductor
  double primaryInductor = 0.0;    // LP: the half bridge's and flyback's magnetising current (on the
                                   // primary), the buck-boost's and SEPIC's inductor
  double secondaryInductor = 0.0;  // LS: the SEPIC's second winding
};

// The start state at the operating point: supplyVoltage in volts, dutyCycle the fraction of the
// switching period each switch is on. A current that would fall below zero within the period
// (discontinuous conduction) starts at zero, as the rectifier leaves it there.
SpiceStartState SpiceStartStateOf(const CSymbols& symbols, double supplyVoltage, double dutyCycle);

// How many switching periods the output filter needs to settle from what is left of the start
// state's error: twice its slowest time constant (an error of a few percent, the most the
// calculation and the simulated circuit differ by, falls below a fraction of a percent), at least
// twenty periods and at most the full length a run from zero would need (1000 periods, 2000 for
// the flyback, inverting buck-boost and SEPIC).
int SpiceSettlingPeriods(const CSymbols& symbols, double dutyCycle);

// The full length a run from zero needs, in switching periods, measured periods included.
int SpiceFullRunPeriods(const CSymbols& symbols);

}  // namespace vek
