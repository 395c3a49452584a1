#pragma once

#include <vector>

#include "model/engine_values.h"

namespace vek {

class CSymbols;

// The compensator's poles and zeros as angular frequencies, read once per evaluation.
struct CompensatorParams {
  bool typeIII = false;
  bool digital = false;
  double w0 = 0.0;  // integrator unity-gain frequency
  double wz1 = 0.0;
  double wp1 = 0.0;
  double wz2 = 0.0;
  double wp2 = 0.0;
  double Td = 0.0;
  double Fsamp = 0.0;
  double Fs = 0.0;
};

struct CompensatorPoint {
  double gain;   // dB
  double phase;  // radians
};

// The compensator as the loop sees it: an analog network at its actual (component-rounded)
// frequencies, a digital controller at its placed ones with its computation and PWM delays.
CompensatorParams MakeCompensatorParams(const CSymbols& s);
CompensatorPoint CompensatorAt(const CompensatorParams& c, double omega);

// The digital controller's delay in seconds: Td sampling periods of computation and transport plus
// half a switching period of PWM hold; 0 for an analog design.
double CompensatorDelay(const CompensatorParams& c);

// The design's logarithmic grid: 1000 points from 50 Hz up to, not including, Fs, with the specified
// crossover Fx put in once in place of the grid point just below it. Empty for the Generic topology,
// whose frequencies are those of the measurement.
std::vector<double> BuildFrequencyGrid(const CSymbols& s);

// Fills out with plant, compensator and loop at each frequency (Hz). Unsupported topology and
// control combinations leave the record empty. For the Generic topology the frequencies are ignored:
// the record's measured plant (Freq, PlantGain, PlantPhase) is kept and the compensator and loop are
// computed at its frequencies. Appends only; never throws.
void EvaluateResponse(const CSymbols& s, const std::vector<double>& freqs, FrequencyResponse& out);

// Bode plot limits from NominalResponse: gains rounded outward to 20 dB steps, phases to 45 degrees.
void ComputeAxisRanges(CSymbols& s);

}  // namespace vek
