#pragma once

#include <cstdint>

#include "tolerance/tolerance_set.h"

namespace vek {

// The random numbers of one Monte Carlo sample. Each sample has a stream of its own, derived from the
// seed and the sample's number alone (SplitMix64), so a sample's values do not depend on which thread
// draws it, in what order, or how many samples run: the same seed gives the same board on any
// machine. The arithmetic is integer and IEEE double throughout; the normal distribution uses the
// C library's log, sqrt and cos.
class CSampleRandom {
 public:
  CSampleRandom(std::uint64_t seed, std::uint64_t sample);

  std::uint64_t Next();
  // Uniform in [0, 1) with 53 random bits.
  double Uniform();
  // Standard normal, cut at ±3 (values beyond are drawn again).
  double TruncatedNormal();
  // The factor on a nominal value for a part within lowFactor..highFactor: uniform over the range,
  // or normal about 1 with each side's limit at three standard deviations of that side.
  double Factor(double lowFactor, double highFactor, Distribution d);

 private:
  std::uint64_t m_state;
};

}  // namespace vek
