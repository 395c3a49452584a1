#include "bode/measured_margins.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bode/bode_data.h"

namespace vek {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Index of the half turn the shown phase lies in, counted so that -180 degrees (and every whole
// turn from it) is a boundary.
double HalfTurnBand(double degrees) {
  return std::floor((degrees + 180) / 360);
}

}  // namespace

double MarginFromShownPhase(double shownDegrees) {
  if (!std::isfinite(shownDegrees)) return shownDegrees;
  double m = std::remainder(180 + shownDegrees, 360.0);
  if (m <= -180) m += 360;
  return m;
}

bool MeasureTableMargins(CBodeData& bode, int memory) {
  if (memory < 0 || memory >= kBodeMemories) return false;
  const auto m = static_cast<std::size_t>(memory);
  const std::vector<double>& f = bode.gainFreq[m];
  const std::vector<double>& g = bode.gain[m];
  const std::vector<double>& p = bode.phase[m];
  const std::size_t n = std::min({f.size(), g.size(), p.size()});
  const double turn = bode.minus180[m] ? -180.0 : 0.0;
  const auto shown = [&](std::size_t i) { return p[i] * kDegreesPerRadian + turn; };

  std::size_t i = 0;
  while (i + 1 < n && !(g[i] >= 0 && g[i + 1] < 0)) ++i;
  if (i + 1 >= n) return false;

  const double l0 = std::log10(f[i]);
  const double l1 = std::log10(f[i + 1]);
  const double t = g[i] / (g[i] - g[i + 1]);
  bode.measuredFx[m] = std::pow(10.0, l0 + t * (l1 - l0));
  bode.measuredSlope[m] = (g[i + 1] - g[i]) / (l1 - l0);
  bode.measuredPm[m] = MarginFromShownPhase(shown(i) + t * (shown(i + 1) - shown(i)));

  // The phase is continuous (unwrapped), so a pass through -180 degrees (or a whole turn from it)
  // shows as a change of band between neighbours; the first one from the crossover on counts.
  bode.measuredGm[m] = std::numeric_limits<double>::infinity();
  for (std::size_t k = i; k + 1 < n; ++k) {
    const double a = shown(k);
    const double b = shown(k + 1);
    const double bandA = HalfTurnBand(a);
    const double bandB = HalfTurnBand(b);
    if (bandA == bandB) continue;
    const double boundary = 360 * std::max(bandA, bandB) - 180;
    const double s = (boundary - a) / (b - a);
    bode.measuredGm[m] = -(g[k] + s * (g[k + 1] - g[k]));
    break;
  }
  return true;
}

}  // namespace vek

namespace vek {

void ApplyAnalyserMinus180(CBodeData& bode, bool minus180) {
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    if (bode.fromTable[i]) continue;
    bode.minus180[i] = minus180;
    if (!bode.IsEmpty(m)) bode.MeasureMargins(m);
  }
}

}  // namespace vek
