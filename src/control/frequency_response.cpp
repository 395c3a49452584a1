#include "control/frequency_response.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

void FrequencyResponse::Clear() {
  Freq.clear();
  Omega.clear();
  PlantGain.clear();
  PlantPhase.clear();
  CompGain.clear();
  CompPhase.clear();
  LoopGain.clear();
  LoopPhase.clear();
}

void FrequencyResponse::Resize(std::size_t n) {
  Freq.resize(n);
  Omega.resize(n);
  PlantGain.resize(n);
  PlantPhase.resize(n);
  CompGain.resize(n);
  CompPhase.resize(n);
  LoopGain.resize(n);
  LoopPhase.resize(n);
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kGridPoints = 1000;
constexpr double kGridStart = 50.0;  // Hz
constexpr double kDegreesPerRadian = 57.29577951308232;

inline double P(double omega, double w) {
  const double x = omega / w;
  return std::sqrt(1 + x * x);
}

inline double A(double omega, double w) {
  return std::atan(omega / w);
}

}  // namespace

CompensatorParams MakeCompensatorParams(const CSymbols& s) {
  CompensatorParams c;
  c.typeIII = s.type.enumValue == kTypeIII;
  // An analog design is shown as built: the network's actual frequencies, which differ from the
  // placed ones by the rounding to real component values. A digital controller realises the placed
  // frequencies but adds its computation and PWM delays.
  c.digital = s.ad.enumValue != kAnalog;
  const bool actual = !c.digital;
  c.w0 = kTwoPi * (actual ? s.Fcp0actual.value : s.Fcp0.value);
  c.wz1 = kTwoPi * (actual ? s.Fcz1actual.value : s.Fcz1.value);
  c.wp1 = kTwoPi * (actual ? s.Fcp1actual.value : s.Fcp1.value);
  c.wz2 = kTwoPi * (actual ? s.Fcz2actual.value : s.Fcz2.value);
  c.wp2 = kTwoPi * (actual ? s.Fcp2actual.value : s.Fcp2.value);
  c.Td = s.Td.value;
  c.Fsamp = s.Fsamp.value;
  c.Fs = s.Fs.value;
  return c;
}

CompensatorPoint CompensatorAt(const CompensatorParams& c, double omega) {
  CompensatorPoint r;
  if (c.typeIII) {
    r.gain = 20 * std::log10((c.w0 / omega) * P(omega, c.wz1) * P(omega, c.wz2) / (P(omega, c.wp1) * P(omega, c.wp2)));
    r.phase = A(omega, c.wz1) - (A(omega, c.wp1) + kPi / 2 + A(omega, c.wp2)) + A(omega, c.wz2);
  } else {
    r.gain = 20 * std::log10((c.w0 / omega) * P(omega, c.wz1) / P(omega, c.wp1));
    r.phase = A(omega, c.wz1) - (A(omega, c.wp1) + kPi / 2);
  }
  if (c.digital) {
    // Td sampling periods of computation and transport plus half a switching period of PWM hold;
    // written term by term so the loop's phase keeps its rounding (CompensatorDelay is the sum).
    r.phase -= omega * c.Td / c.Fsamp + omega * 0.5 / c.Fs;
  }
  return r;
}

double CompensatorDelay(const CompensatorParams& c) {
  if (!c.digital) return 0.0;
  return c.Td / c.Fsamp + 0.5 / c.Fs;
}

namespace {

void ReserveAll(FrequencyResponse& out, std::size_t n) {
  for (std::vector<double>* v : {&out.Freq, &out.Omega, &out.PlantGain, &out.PlantPhase, &out.CompGain, &out.CompPhase,
                                 &out.LoopGain, &out.LoopPhase})
    v->reserve(n);
}

// The Generic design: the plant is the measurement already in the record.
void EvaluateMeasuredPlant(const CSymbols& s, FrequencyResponse& out) {
  if (out.PlantGain.empty() || out.Freq.empty()) return;
  const CompensatorParams comp = MakeCompensatorParams(s);
  // A measurement whose plant arrays are shorter than its frequency list ends the loop at the last
  // point that has a plant value, keeping all arrays of the record the same length.
  const std::size_t n = std::min({out.Freq.size(), out.PlantGain.size(), out.PlantPhase.size()});
  out.CompGain.reserve(n);
  out.CompPhase.reserve(n);
  out.LoopGain.reserve(n);
  out.LoopPhase.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double omega = kTwoPi * out.Freq[i];
    const CompensatorPoint c = CompensatorAt(comp, omega);
    out.CompPhase.push_back(c.phase);
    out.CompGain.push_back(c.gain);
    out.LoopGain.push_back(out.PlantGain[i] + c.gain);
    out.LoopPhase.push_back(out.PlantPhase[i] + c.phase);
  }
}

// Rounds x down (outward) to a multiple of step; a negative value always moves one step further
// down, so -40 becomes -60 with 20 dB steps.
double RoundDown(double x, double step) {
  const double r = std::fmod(x, step);
  return x < 0 ? x - r - step : x - r;
}

// Rounds x up to a multiple of step; a non-negative value always moves one step further up.
double RoundUp(double x, double step) {
  const double r = std::fmod(x, step);
  return x < 0 ? x - r : x - r + step;
}

// Smallest and largest entry over several arrays, in order, the first occurrence winning on ties.
// False when all arrays are empty.
bool Extremes(std::initializer_list<const std::vector<double>*> arrays, double& lo, double& hi) {
  bool any = false;
  for (const std::vector<double>* a : arrays) {
    for (double v : *a) {
      if (!any) {
        lo = hi = v;
        any = true;
        continue;
      }
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
  }
  return any;
}

}  // namespace

std::vector<double> BuildFrequencyGrid(const CSymbols& s) {
  std::vector<double> grid;
  if (s.top.enumValue == kGeneric) return grid;
  grid.reserve(kGridPoints);
  const double L0 = std::log10(kGridStart);
  const double L1 = std::log10(s.Fs.value);
  const double logFx = std::log10(s.Fx.value);
  // A crossover at or above Fs is outside the grid; testing it here too keeps a rounding of the
  // last grid point's successor from pulling Fx = Fs in.
  bool insertFx = s.Fx.value < s.Fs.value;
  for (int i = 0; i < kGridPoints; ++i) {
    double f = std::pow(10.0, i * (L1 - L0) / kGridPoints + L0);
    // The crossover is put in exactly, so the loop analysis sees the loop at the specified Fx.
    if (insertFx && (i + 1) * (L1 - L0) / kGridPoints + L0 > logFx) {
      f = s.Fx.value;
      insertFx = false;
    }
    grid.push_back(f);
  }
  return grid;
}

void EvaluateResponse(const CSymbols& s, const std::vector<double>& freqs, FrequencyResponse& out) {
  // Re-evaluating a record at its own frequencies must not lose them to the clearing below.
  if (&freqs == &out.Freq) {
    const std::vector<double> own = freqs;
    EvaluateResponse(s, own, out);
    return;
  }
  const bool generic = s.top.enumValue == kGeneric;
  if (!generic) {
    out.Freq.clear();
    out.Omega.clear();
    out.PlantPhase.clear();
    out.PlantGain.clear();
  }
  out.CompPhase.clear();
  out.CompGain.clear();
  out.LoopPhase.clear();
  out.LoopGain.clear();

  if (generic) {
    EvaluateMeasuredPlant(s, out);
    return;
  }

  const PlantParams plant = MakePlantParams(s);
  if (plant.form == PlantForm::kNone) return;
  const CompensatorParams comp = MakeCompensatorParams(s);
  ReserveAll(out, freqs.size());
  for (double f : freqs) {
    const double omega = kTwoPi * f;
    out.Omega.push_back(omega);
    out.Freq.push_back(f);
    const PlantPoint p = PlantAt(plant, omega);
    const double plantGain = 20 * std::log10(p.magnitude);
    out.PlantPhase.push_back(p.phase);
    out.PlantGain.push_back(plantGain);
    const CompensatorPoint c = CompensatorAt(comp, omega);
    out.CompPhase.push_back(c.phase);
    out.CompGain.push_back(c.gain);
    out.LoopGain.push_back(plantGain + c.gain);
    out.LoopPhase.push_back(p.phase + c.phase);
  }
}

void ComputeAxisRanges(CSymbols& s) {
  const FrequencyResponse& r = s.NominalResponse;
  double lo = 0.0;
  double hi = 0.0;
  if (Extremes({&r.PlantGain, &r.CompGain, &r.LoopGain}, lo, hi)) {
    const double gmin = RoundDown(lo, 20);
    s.GainAxisMin = gmin < -100 ? -100 : gmin;
    s.GainAxisMax = RoundUp(hi, 20);
  } else {
    // Nothing to plot: a symmetric frame the page can still draw.
    s.GainAxisMin = -100;
    s.GainAxisMax = 100;
  }
  if (Extremes({&r.PlantPhase, &r.CompPhase, &r.LoopPhase}, lo, hi)) {
    double pmin = RoundDown(lo * kDegreesPerRadian, 45);
    pmin = pmin < -360 ? -360 : pmin;
    s.PhaseAxisMin = std::max(pmin, -270.0);
    s.PhaseAxisMax = std::min(RoundUp(hi * kDegreesPerRadian, 45), 270.0);
  } else {
    s.PhaseAxisMin = -270;
    s.PhaseAxisMax = 270;
  }
}

}  // namespace vek
