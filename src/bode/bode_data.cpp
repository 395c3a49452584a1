#include "bode/bode_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "bode/measured_margins.h"
#include "bode/measured_phase.h"
#include "model/engine_values.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool ValidMemory(int memory) {
  return memory >= 0 && memory < kBodeMemories;
}

// Index of the entry with the smallest distance(value), searching from index `from`, the first one
// winning on ties. A NaN distance never wins, but a NaN first candidate does not block the search
// either, so a damaged point cannot hide the real crossover behind it.
template <typename Distance>
std::size_t NearestIndex(const std::vector<double>& values, std::size_t from, Distance distance) {
  std::size_t index = from;
  double best = distance(values[from]);
  for (std::size_t i = from + 1; i < values.size(); ++i) {
    const double d = distance(values[i]);
    if (d < best || (std::isnan(best) && !std::isnan(d))) {
      best = d;
      index = i;
    }
  }
  return index;
}

// A measured phase shifted into the range the Generic plant works with. The analyser's phase is
// at most a few turns from zero, so this loops once or twice; a value far outside (only a damaged
// file gives one) takes the remainder directly instead of looping for ever.
double ReducePlantPhase(double p) {
  if (!std::isfinite(p)) return p;
  constexpr double kManyTurns = 64 * kTwoPi;
  if (p > kManyTurns || p < -kManyTurns) {
    p = std::fmod(p, kTwoPi);
  }
  while (p > kTwoPi) p -= kTwoPi;
  while (p < -kTwoPi) p += kTwoPi;
  return p;
}

}  // namespace

void CBodeData::Clear() {
  traceNames.clear();
  traceMemory.clear();
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    memoryName[i] = CFormat("%d *Empty*", m);
    measuredFx[i] = measuredPm[i] = measuredGm[i] = measuredSlope[i] = 0.0;
    phase[i].clear();
    phaseFreq[i].clear();
    gain[i].clear();
    gainFreq[i].clear();
    minus180[i] = true;
    fromTable[i] = false;
  }
  dataLoaded = false;
  traceFiles.clear();
}

bool CBodeData::AnyLoaded() const {
  for (int m = 0; m < kBodeMemories; ++m)
    if (!IsEmpty(m)) return true;
  return false;
}

void CBodeData::UnwrapPhase(int memory) {
  if (!ValidMemory(memory)) return;
  std::vector<double>& p = phase[static_cast<std::size_t>(memory)];
  if (p.size() < 2) return;
  // A step between neighbours within [-pi, pi] (both ends included) is kept; any other step is
  // moved by whole turns and the correction is carried on to every later point. Each step is
  // judged on the values as they are written back, not on the values as read: the correction
  // carried so far is rounded into every point, and a step judged before that rounding could land
  // just beyond half a turn afterwards, so a second unwrap (a design with measured data is
  // unwrapped again on loading) would move the rest of the curve by a turn. Judged this way, a
  // second pass sees exactly the steps the first one accepted and changes nothing.
  const auto inRange = [](double step) { return step >= -kPi && step <= kPi; };
  double correction = 0.0;
  double previous = p[0];
  for (std::size_t i = 1; i < p.size(); ++i) {
    double value = p[i] + correction;
    const double step = value - previous;
    // A damaged point (inf or NaN) stays as it is and does not spoil the rest of the curve.
    if (std::isfinite(step) && !inRange(step)) {
      const double turns = std::floor((step + kPi) / kTwoPi);
      const double moved = value - kTwoPi * turns;
      // Where whole turns cannot bring the step into range at this magnitude (values far beyond a
      // few turns), the point stays: a second pass would reach the same verdict.
      if (inRange(moved - previous)) {
        value = moved;
        correction = value - p[i];
      }
    }
    p[i] = value;
    previous = value;
  }
}

void CBodeData::UnwrapPhases() {
  for (int m = 0; m < kUnwrappedMemories; ++m) UnwrapPhase(m);
}

bool CBodeData::MeasureMargins(int memory) {
  if (!ValidMemory(memory)) return false;
  const auto m = static_cast<std::size_t>(memory);
  const std::vector<double>& g = gain[m];
  const std::vector<double>& f = gainFreq[m];
  const std::vector<double>& p = phase[m];
  if (g.empty()) return false;
  if (fromTable[m]) return MeasureTableMargins(*this, memory);

  // The gain crossover is the point nearest 0 dB. Points 0 and 1 have no neighbour on both sides
  // for the slope and usually mean the sweep started above the crossover: no margins then.
  const std::size_t j = NearestIndex(g, 0, [](double v) { return std::fabs(v); });
  if (j <= 1 || j >= f.size()) return false;
  measuredFx[m] = f[j];
  measuredSlope[m] = j + 1 < g.size() && j + 1 < f.size()
                         ? (g[j + 1] - g[j - 1]) / (std::log10(f[j + 1]) - std::log10(f[j - 1]))
                         : kNaN;
  if (j >= p.size()) return false;
  const bool turned = minus180[m];
  measuredPm[m] = MarginFromShownPhase(MeasuredPhaseDegrees(p[j], turned));

  // The gain margin is read where the phase as shown, at or after the crossover, is nearest -180
  // degrees (or a whole turn from it).
  const std::size_t k = NearestIndex(
      p, j, [turned](double v) { return std::fabs(std::remainder(MeasuredPhaseDegrees(v, turned) + 180, 360.0)); });
  if (k >= g.size()) return false;
  measuredGm[m] = 0 - g[k];
  return true;
}

void CBodeData::PrepareMemoryForDisplay(int memory) {
  if (!ValidMemory(memory)) return;
  if (memory < kUnwrappedMemories) UnwrapPhase(memory);
  MeasureMargins(memory);
}

void CBodeData::FillGenericPlant(FrequencyResponse& response, CSymbols& s) const {
  response.Freq.clear();
  response.Omega.clear();
  response.PlantPhase.clear();
  response.PlantGain.clear();
  if (s.top.enumValue != kGeneric || !dataLoaded) return;

  int m = s.plant_measurement_disp.enumValue;
  // A choice outside the ten memories (a damaged archive) counts as an empty memory.
  if (!ValidMemory(m) || IsEmpty(m)) {
    for (int k = 0; k < kBodeMemories; ++k) {
      if (IsEmpty(k)) continue;
      m = k;
      s.plant_measurement_disp.userSet = false;
      s.plant_measurement_disp.SetCalculatedEnum(k);
      break;
    }
  }
  if (!ValidMemory(m)) return;

  const auto i = static_cast<std::size_t>(m);
  const std::size_t n = std::min({gainFreq[i].size(), gain[i].size(), phase[i].size()});
  const bool turn = s.plant180.enumValue == 0;
  response.Freq.reserve(n);
  response.Omega.reserve(n);
  response.PlantGain.reserve(n);
  response.PlantPhase.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double f = gainFreq[i][k];
    response.Freq.push_back(f);
    response.Omega.push_back(kTwoPi * f);
    response.PlantGain.push_back(gain[i][k]);
    response.PlantPhase.push_back(ReducePlantPhase(turn ? phase[i][k] - kPi : phase[i][k]));
  }
}

}  // namespace vek
