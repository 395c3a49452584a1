#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek {

class CSymbols;
struct FirmwareController;

// Where the modulator puts the edge it moves, relative to the sample at the start of the switching
// period: the small-signal delay the modulator adds on top of the computation delay Td.
enum class ModulatorSampling {
  kAligned,    // the sample is taken at the edge the modulator moves: no further delay
  kTrailing,   // trailing-edge PWM: the falling edge moves, D·Ts after the period start
  kLeading,    // leading-edge PWM: the rising edge moves, (1 - D)·Ts after the period start
  kSymmetric,  // symmetric (centre-aligned) PWM: the first moving edge, D·Ts/2 after the period start
};

// "aligned", "trailing", "leading", "symmetric".
std::string_view ModulatorSamplingName(ModulatorSampling m);
bool FindModulatorSampling(std::string_view name, ModulatorSampling& m);

// One loop gain curve: gain in dB and phase in radians (continuous, not wrapped) over frequency.
struct LoopCurve {
  std::vector<double> freq;
  std::vector<double> gainDb;
  std::vector<double> phase;
};

// Crossover and margins measured on a curve, interpolated between its points.
struct LoopMargins {
  bool hasCrossover = false;
  double crossover = 0.0;    // Hz, the first fall through 0 dB
  double phaseMargin = 0.0;  // degrees: 180 + the phase at crossover
  bool hasGainMargin = false;
  double gainMargin = 0.0;  // dB below 0 where the phase first falls through -180 degrees after crossover
  double phaseCrossover = 0.0;
};

LoopMargins MeasureMargins(const LoopCurve& curve);

// The digital loop seen three ways, each from the design's plant:
//  - continuous: the design's nominal response (the controller's continuous prototype and a pure
//    delay of Td sampling periods plus half a switching period);
//  - ideal: the discrete controller K·C(z) with the designed coefficients, same delay;
//  - quantised: the same with the controller as the firmware format holds it (words decoded back);
//  - sampled: the sampled-data loop, the plant behind a zero-order hold of one sampling period and
//    the computation plus modulator delay, summed over the aliases of the sampling frequency,
//    with the ideal discrete controller.
// The discrete curves stop below half the sampling frequency, where they are defined.
struct DigitalLoopReport {
  bool applies = false;
  LoopCurve continuous;
  LoopCurve ideal;
  LoopCurve quantised;  // empty without a controller
  LoopCurve sampled;    // empty without a plant model (Generic topology: measured plant)
  LoopMargins continuousMargins;
  LoopMargins idealMargins;
  LoopMargins quantisedMargins;
  LoopMargins sampledMargins;
  double modulatorDelay = 0.0;      // s, the modulator's part of the sampled loop's delay
  std::string quantisationWarning;  // crossover moved > 2 % or a margin > 1 degree / 1 dB
  double integratorPole = 1.0;      // where the held coefficients put the integrator (1: exact)
  std::string integratorWarning;    // the integrator is no longer exact: drifts or leaks
};

// controller may be null (no quantised curve). Reads only; an analog design does not apply.
DigitalLoopReport AnalyseDigitalLoop(const CSymbols& s, const FirmwareController* controller,
                                     ModulatorSampling modulator = ModulatorSampling::kAligned);

// The sampled-data loop gain at angular frequency omega (rad/s) as a complex number, alias terms
// up to +-aliases sampling frequencies; exposed for its tests.
struct ComplexPoint {
  double re = 0.0;
  double im = 0.0;
};
ComplexPoint SampledLoopAt(const CSymbols& s, double omega, double delay, int aliases);

// The report's lines for a terminal or a page: margins of each curve and the warnings.
std::string DigitalLoopText(const DigitalLoopReport& r);

}  // namespace vek
