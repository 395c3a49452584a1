/*
 * Supplies default yield limits from a design's symbols, refuses unusable limits, tells whether
 * one sample outcome breaks one limit, and words a limit for display. A maxCrossover or maxRipple
 * of 0 means no limit, both in BreaksLimit and in YieldLimitText. Comparisons are written so that
 * a NaN figure counts as breaking a limit.
 */
#include "tolerance/yield_limits.h"

#include <cmath>

#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

YieldLimits DefaultYieldLimits(const CSymbols& s) {
  YieldLimits l;
  const double fx = s.Fx.value;
  // A missing or non-positive Fx leaves the band at 0 to 0, which accepts any crossover. Example:
  // Fx 10 kHz gives 5 kHz to 20 kHz.
  if (std::isfinite(fx) && fx > 0.0) {
    l.minCrossover = 0.5 * fx;
    l.maxCrossover = 2.0 * fx;
  }
  if (std::isfinite(s.Vr.value) && s.Vr.value > 0.0) l.maxRipple = s.Vr.value;
  return l;
}

std::optional<std::string> RefusedYieldLimits(const YieldLimits& l) {
  if (!std::isfinite(l.minPhaseMargin) || !std::isfinite(l.minGainMargin))
    return std::string("the margin limits must be numbers");
  if (!std::isfinite(l.minCrossover) || !std::isfinite(l.maxCrossover) || l.minCrossover < 0.0 || l.maxCrossover < 0.0)
    return std::string("the crossover band must be given by frequencies of 0 Hz or more");
  // Only checked when an upper end is set; an upper end of 0 accepts any start.
  if (l.maxCrossover > 0.0 && l.maxCrossover < l.minCrossover)
    return "the crossover band ends (" + FormatExact(l.maxCrossover) + " Hz) below its start (" +
           FormatExact(l.minCrossover) + " Hz)";
  if (!std::isfinite(l.maxRipple) || l.maxRipple < 0.0) return std::string("the ripple limit must be 0 V or more");
  return std::nullopt;
}

bool BreaksLimit(const SampleOutcome& o, const YieldLimits& l, YieldLimit which) {
  if (o.failed) return true;
  switch (which) {
    case YieldLimit::kPhaseMargin:
      // Negated >= so that a NaN phase margin breaks the limit instead of passing it.
      return !(o[SampleResult::kPmMin] >= l.minPhaseMargin);
    case YieldLimit::kGainMargin:
      return !(o[SampleResult::kGmMin] >= l.minGainMargin);
    case YieldLimit::kCrossoverLow:
      return !(o[SampleResult::kFxMin] >= l.minCrossover);
    case YieldLimit::kCrossoverHigh:
      return l.maxCrossover > 0.0 && !(o[SampleResult::kFxMax] <= l.maxCrossover);
    case YieldLimit::kRipple:
      return l.maxRipple > 0.0 && !(o[SampleResult::kRipple] <= l.maxRipple);
  }
  // Reached only for a value outside the enumerators; it is treated as broken.
  return true;
}

std::string YieldLimitText(const YieldLimits& l, YieldLimit which) {
  switch (which) {
    case YieldLimit::kPhaseMargin:
      return CFormat("phase margin >= %g deg", l.minPhaseMargin);
    case YieldLimit::kGainMargin:
      return CFormat("gain margin >= %g dB", l.minGainMargin);
    case YieldLimit::kCrossoverLow:
      return CFormat("crossover >= %g Hz", l.minCrossover);
    case YieldLimit::kCrossoverHigh:
      return l.maxCrossover > 0.0 ? CFormat("crossover <= %g Hz", l.maxCrossover)
                                  : std::string("crossover: no upper limit");
    case YieldLimit::kRipple:
      return l.maxRipple > 0.0 ? CFormat("ripple <= %g V", l.maxRipple) : std::string("ripple: no limit");
  }
  return {};
}

}  // namespace vek
