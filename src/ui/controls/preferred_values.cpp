#include "ui/controls/preferred_values.h"

#include <array>
#include <cmath>

namespace vek {

namespace {

// The E96 mantissas from 10.0 to 97.6, with the neighbours of the next lower and higher decade at
// both ends so that a mantissa of exactly 10 or one above 97.6 still has a lower and an upper value.
constexpr std::array<double, 98> kE96{
    9.76, 10.0, 10.2, 10.5, 10.7, 11.0, 11.3, 11.5, 11.8, 12.1, 12.4, 12.7, 13.0,  13.3, 13.7, 14.0, 14.3,
    14.7, 15.0, 15.4, 15.8, 16.2, 16.5, 16.9, 17.4, 17.8, 18.2, 18.7, 19.1, 19.6,  20.0, 20.5, 21.0, 21.5,
    22.1, 22.6, 23.2, 23.7, 24.3, 24.9, 25.5, 26.1, 26.7, 27.4, 28.0, 28.7, 29.4,  30.1, 30.9, 31.6, 32.4,
    33.2, 34.0, 34.8, 35.7, 36.5, 37.4, 38.3, 39.2, 40.2, 41.2, 42.2, 43.2, 44.2,  45.3, 46.4, 47.5, 48.7,
    49.9, 51.1, 52.3, 53.6, 54.9, 56.2, 57.6, 59.0, 60.4, 61.9, 63.4, 64.9, 66.5,  68.1, 69.8, 71.5, 73.2,
    75.0, 76.8, 78.7, 80.6, 82.5, 84.5, 86.6, 88.7, 90.9, 93.1, 95.3, 97.6, 100.0,
};

// mantissa * 10^exponent, dividing for negative exponents so that e.g. 32.4 * 10^-1 gives the
// double nearest to 3.24 rather than 32.4 * 0.1.
double Scaled(double mantissa, int exponent) {
  return exponent >= 0 ? mantissa * std::pow(10.0, exponent) : mantissa / std::pow(10.0, -exponent);
}

}  // namespace

PreferredValues NearestE96(double v) {
  PreferredValues result;
  if (!std::isfinite(v)) {
    result.lower = result.upper = v;
    return result;
  }
  const double sign = v < 0 ? -1.0 : 1.0;
  double a = std::fabs(v);
  int n = 0;
  if (v != 0) {
    while (a >= 1) {
      a /= 10;
      ++n;
    }
    while (a < 0.1) {
      a *= 10;
      --n;
    }
  }
  a *= 100;

  // First table value from 10.0 on that is not below a; the table ends at 100.0, which a never
  // exceeds, but a rounding error must not run off the end.
  std::size_t upper = 1;
  while (upper + 1 < kE96.size() && kE96[upper] < a) ++upper;
  const std::size_t lower = kE96[upper] == a ? upper : upper - 1;

  result.lower = Scaled(kE96[lower] * sign, n - 2);
  result.upper = Scaled(kE96[upper] * sign, n - 2);
  result.valid = true;
  return result;
}

}  // namespace vek
