/*
 * Builds and checks MeasuredCurves for the readers. AddCurvePoint validates each point and appends
 * it, keeping the three vectors the same length. FinishCurve runs once all points are in, checking
 * the count and unwrapping the phase. The complex helpers turn rectangular values into dB and
 * radians.
 */
#include "bode/measured_curve.h"

#include <cmath>
#include <numbers>

#include "model/number_text.h"

namespace vek {

bool AddCurvePoint(MeasuredCurve& curve, double frequency, double gainDb, double phaseRadians, std::size_t line,
                   std::string& error) {
  if (!std::isfinite(frequency) || !std::isfinite(gainDb) || !std::isfinite(phaseRadians)) {
    // The message names the first value that is not finite, in the order frequency, gain, phase.
    const char* what = !std::isfinite(frequency) ? "frequency" : !std::isfinite(gainDb) ? "gain" : "phase";
    error = CFormat("line %zu: the %s is not a finite number", line, what);
    return false;
  }
  if (frequency <= 0) {
    error = CFormat("line %zu: the frequency %g Hz is not above zero", line, frequency);
    return false;
  }
  // The frequency must rise strictly, so a repeated frequency is refused.
  if (!curve.frequency.empty() && frequency <= curve.frequency.back()) {
    error = CFormat("line %zu: the frequency %g Hz does not increase (%g Hz before it)", line, frequency,
                    curve.frequency.back());
    return false;
  }
  curve.frequency.push_back(frequency);
  curve.gain.push_back(gainDb);
  curve.phase.push_back(phaseRadians);
  return true;
}

bool FinishCurve(MeasuredCurve& curve, std::string& error) {
  if (curve.frequency.size() < kMinCurvePoints) {
    error = CFormat("%s has %zu points, at least %zu are needed", curve.name.c_str(), curve.frequency.size(),
                    kMinCurvePoints);
    return false;
  }
  // A table may hold the phase wrapped into one turn; a step of more than half a turn between
  // neighbours is such a wrap, never a real change between two points of a sweep.
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // correction accumulates, so every later point is shifted by the same whole turns.
  double correction = 0.0;
  double previous = curve.phase[0];
  for (std::size_t i = 1; i < curve.phase.size(); ++i) {
    const double d = curve.phase[i] - previous;
    // previous keeps the raw value, so each step compares two readings as read. For example, 3.0
    // then -3.0 gives d = -6.0, which rounds to -1 turn, so -3.0 becomes about 3.28.
    previous = curve.phase[i];
    const double turns = std::round(d / kTwoPi);
    correction -= turns * kTwoPi;
    curve.phase[i] += correction;
  }
  return true;
}

double ComplexGainDb(double re, double im) {
  // A zero value gives log10(0) = -inf dB, which AddCurvePoint later refuses.
  return 20 * std::log10(std::hypot(re, im));
}

double ComplexPhase(double re, double im) {
  return std::atan2(im, re);
}

}  // namespace vek
