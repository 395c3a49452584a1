/*
 * Turns a stored radian phase into shown degrees; fmod folds beyond one turn, so 370 becomes 10
 * and 720 becomes 360.
 */
#include "bode/measured_phase.h"

#include <cmath>

namespace vek {

double MeasuredPhaseDegrees(double radians, bool minus180) {
  double a = radians * 57.29577951308232;
  if (minus180) a -= 180;
  if (!std::isfinite(a)) return a;
  if (a > 360) {
    a = std::fmod(a, 360.0);
    if (a <= 0) a += 360;
  } else if (a < -360) {
    a = std::fmod(a, 360.0);
    if (a >= 0) a -= 360;
  }
  return a;
}

}  // namespace vek
