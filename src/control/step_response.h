#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "control/closed_loop.h"

namespace vek {

class CSymbols;

enum class StepKind { kLoad, kLine };

// A step as asked for: unset members take the design's defaults (see ResolveStep).
struct StepRequest {
  StepKind kind = StepKind::kLoad;
  std::optional<double> from;  // A (load) or V (line)
  std::optional<double> to;
  double rise = 0.0;           // s; 0 is an ideal step
  std::optional<double> band;  // V, half-width of the settling band
  int points = 1000;
};

struct StepSpec {
  StepKind kind = StepKind::kLoad;
  double from = 0.0;
  double to = 0.0;
  double rise = 0.0;
  double band = 0.0;
  int points = 1000;
};

// Fills in the defaults and checks the request against the design: a load step runs from Io down
// to Io_step_per Io (the step the output capacitor was sized for), a line step from Vin_min to
// Vin_max, the settling band is 1 % of Vout. Refused with a one-line reason: a load below zero or
// above twice Io, a start load of zero (the models are linearised at the start), an input outside
// Vin_min .. Vin_max, equal start and end, a negative or non-finite rise time or band, fewer than
// 16 or more than 100000 points.
bool ResolveStep(const CSymbols& s, const StepRequest& request, StepSpec& spec, std::string& error);

// One operating point's response to the step.
struct StepWaveform {
  std::string label;
  std::string problem;          // not empty: no waveform (unstable loop, undefined model)
  std::vector<double> vout;     // V, absolute
  std::vector<double> current;  // A, absolute (the model's shown current)
  std::vector<double> duty;     // duty cycle the waveform needs
  double startVout = 0.0;
  double peakDeviation = 0.0;   // V, signed, the largest excursion from the start value
  double peakTime = 0.0;        // s after the step starts
  double settlingTime = 0.0;    // s after the step starts; NaN when not within the window
  double finalDeviation = 0.0;  // V, the DC regulation the loop leaves
  double startCurrent = 0.0;
  double finalCurrent = 0.0;  // A
  double dutyMin = 0.0;
  double dutyMax = 0.0;
  double dutyLimit = 0.0;      // the modulator's largest duty cycle
  double dutyLimitTime = 0.0;  // first time the waveform needs a duty cycle outside 0 .. limit; NaN if never
  bool ok() const { return problem.empty(); }
  bool dutyLimited() const;
};

// The step at the nominal point and every corner on one time axis (the first 5 % before the step).
struct TransientResult {
  StepSpec spec;
  std::string problem;  // not empty: nothing to show (no model at the nominal point)
  std::string currentName;
  std::vector<double> time;             // s, 0 at the start of the step
  std::vector<StepWaveform> waveforms;  // [0] nominal
  std::size_t worstPeak = 0;            // index of the largest |peak deviation|
  std::size_t worstSettling = 0;        // index of the longest settling time
};

// The response of one model on a given time axis (uniform, containing t = 0).
StepWaveform SimulateStep(const ClosedLoopModel& m, const StepSpec& spec, const std::vector<double>& time);

// Steps every corner: the window starts at ten crossover periods and doubles (at most four times)
// until every stable corner has settled in it; a response over in less than half of it is shown
// again on 2.5 times the longest settling time (at least five times the latest peak and three
// crossover period).
TransientResult AnalyseTransient(const CSymbols& s, const StepSpec& spec);
TransientResult AnalyseTransient(const std::vector<CornerModel>& corners, const StepSpec& spec, double crossover);

// The corner models a step needs: its start point in place of that quantity.
std::vector<CornerModel> StepCorners(const CSymbols& s, const StepSpec& spec);

}  // namespace vek
