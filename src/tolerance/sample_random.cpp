#include "tolerance/sample_random.h"

#include <cmath>
#include <numbers>

namespace vek {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

CSampleRandom::CSampleRandom(std::uint64_t seed, std::uint64_t sample)
    : m_state(Mix(Mix(seed + kGolden) ^ Mix((sample + 1) * kGolden))) {}

std::uint64_t CSampleRandom::Next() {
  m_state += kGolden;
  return Mix(m_state);
}

double CSampleRandom::Uniform() {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

double CSampleRandom::TruncatedNormal() {
  for (;;) {
    // Box-Muller; 1 - u keeps the logarithm's argument above zero.
    const double r = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
    const double z = r * std::cos(2.0 * std::numbers::pi * Uniform());
    if (std::fabs(z) <= 3.0) return z;
  }
}

double CSampleRandom::Factor(double lowFactor, double highFactor, Distribution d) {
  switch (d) {
    case Distribution::kUniform:
      return lowFactor + (highFactor - lowFactor) * Uniform();
    case Distribution::kNormal: {
      const double z = TruncatedNormal();
      return z < 0.0 ? 1.0 + z * (1.0 - lowFactor) / 3.0 : 1.0 + z * (highFactor - 1.0) / 3.0;
    }
  }
  return 1.0;
}

}  // namespace vek
