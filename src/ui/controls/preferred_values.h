#pragma once

namespace vek {

// The two E96 values that bracket a number (equal when the number is itself one of them).
struct PreferredValues {
  double lower = 0.0;
  double upper = 0.0;
  // False for a non-finite number, which has no neighbours in the series.
  bool valid = false;
};

// Nearest E96 values around v, keeping its sign: 4800 gives 4750 and 4870, 10000 gives 10000 twice,
// 0 gives 0.0976 and 0.1.
PreferredValues NearestE96(double v);

}  // namespace vek
