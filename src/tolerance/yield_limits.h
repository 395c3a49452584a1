#pragma once

#include <optional>
#include <string>

#include "tolerance/sample_results.h"

namespace vek {

class CSymbols;

// The limits a built board must meet to count towards the yield.
enum class YieldLimit : int { kPhaseMargin, kGainMargin, kCrossoverLow, kCrossoverHigh, kRipple };
inline constexpr int kYieldLimitCount = 5;

struct YieldLimits {
  double minPhaseMargin = 45.0;  // degrees, at every corner
  double minGainMargin = 10.0;   // dB, at every corner
  double minCrossover = 0.0;     // Hz, at every corner
  double maxCrossover = 0.0;     // Hz; 0: no upper limit
  double maxRipple = 0.0;        // V peak to peak; 0: no limit
};

// The defaults for a design: 45 degrees, 10 dB, crossover from half to twice the specified one and
// the ripple the specification demands (Vr).
YieldLimits DefaultYieldLimits(const CSymbols& nominal);

// Why the limits cannot be used: a non-finite number, a negative frequency or ripple, a band whose
// upper end lies below its lower one.
std::optional<std::string> RefusedYieldLimits(const YieldLimits& limits);

// Whether the outcome breaks that limit (a failed sample breaks every one).
bool BreaksLimit(const SampleOutcome& o, const YieldLimits& limits, YieldLimit which);
std::string YieldLimitText(const YieldLimits& limits, YieldLimit which);

}  // namespace vek
