#pragma once

#include <string>

namespace vek {

class CSymbols;

// Whether a digital loop can settle at all. With an integrator in the loop the output only sits
// still when some duty step puts it inside the ADC bin of the reference; that needs the output step
// of one modulator step (a PWM count, a high-resolution PWM step or a DAC count in peak current
// mode) to be finer than the output step of one ADC count. Otherwise the loop hunts between two
// duty steps: a limit cycle about one modulator step high. The integrator must also not move the
// duty by more than one modulator step per sample for a one-count error.
struct ResolutionReport {
  bool applies = false;         // a digital design in voltage or peak current mode with a plant model
  bool currentMode = false;     // the modulator step is a DAC count, not a PWM step
  bool highResolution = false;  // the step is a high-resolution PWM step
  double vinLow = 0.0;          // the input-voltage corners, V (equal in peak current mode)
  double vinHigh = 0.0;
  double modulatorStepLow = 0.0;  // output volts of one modulator step at vinLow and vinHigh
  double modulatorStepHigh = 0.0;
  double adcStep = 0.0;            // output volts of one ADC count
  double integratorGain = 0.0;     // modulator steps per sample for a one-count error
  bool limitCycle = false;         // the larger modulator step is not finer than the ADC step
  bool integratorTooFast = false;  // integratorGain above 1
  // What would satisfy the condition, each on its own.
  double neededHrStep = 0.0;   // s; the high-resolution step at most this (voltage mode)
  int maxAdcBits = 0;          // an ADC of at most this many bits (0: none would do)
  double neededCounts = 0.0;   // PWM counts per period at least this (voltage mode)
  double neededClock = 0.0;    // Hz; the PWM clock for those counts at Fs (voltage mode)
  double neededDacBits = 0.0;  // peak current mode: DAC bits at least this
  std::string limitCycleText;  // the warnings, empty when the condition holds
  std::string integratorText;
};

// The resolution conditions of the design as it stands (after its plant and digital controller are
// computed). hrStep is the high-resolution PWM step in seconds of a part that has one (0: the PWM
// moves in whole counts of Fclk). Reads only.
ResolutionReport AnalyseResolution(const CSymbols& s, double hrStep = 0.0);

// Puts the warnings of AnalyseResolution on PWMticks (limit cycle) and Fcp0 (integrator gain),
// after any message they already carry. Part of the vendor coefficient step of a recalculation.
void CheckResolution(CSymbols& s);

}  // namespace vek
