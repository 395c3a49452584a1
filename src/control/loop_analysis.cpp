#include "control/loop_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

#include "control/component_values.h"
#include "control/frequency_response.h"
#include "control/plant.h"
#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"
#include "powerstage/power_stage.h"
#include "powerstage/sizing.h"

namespace vek {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr const char* kNoResponse =
    "The loop response cannot be evaluated for this design (no plant model for this combination, or no measured "
    "plant): there is no crossover and no stability margin.";
constexpr const char* kNoGainCrossover =
    "The loop gain does not cross 0 dB in the evaluated band: there is no crossover and no stability margin. "
    "Check the compensator gain and the power stage values.";

constexpr const char* kNominalMarginMissed =
    "The specified phase margin cannot be achieved. Change the phase margin / crossover accordingly.";
constexpr const char* kNominalMarginLowManual =
    "The loop phase margin is less than 45 degrees. Consider using automatic pole/zero placement.";
constexpr const char* kNominalConditional =
    "The loop reaches -180 degrees before crossover. The system is conditionally stable.\nThe gain must not reduce "
    "such that the crossover occurs at this -180 degree point. Consider redesigning.";
constexpr const char* kNominalBeforeDoublePole = "The loop crosses at or before your double LC pole.";
constexpr const char* kCornerMarginReduces =
    "The specified phase margin will reduce below acceptable limits under some operating conditions. Change the "
    "phase margin / crossover accordingly.";
constexpr const char* kCornerMarginMissed =
    "The specified phase margin cannot be achieved. Try reducing the phase margin requirement.";
constexpr const char* kCornerConditional =
    "Under some operating conditions, the loop will reach -180 degrees before crossover. The system is "
    "conditionally stable.\nThe gain must not reduce such that the crossover occurs at this -180 degree point. "
    "Consider redesigning.";
constexpr const char* kCornerBeforeDoublePole =
    "Under some operating conditions, the loop will cross at or before your double LC pole.";

// One corner of the operating range: the limit records that replace Vin, CTR and Io; a null member
// leaves that symbol as the previous corner left it.
struct Corner {
  CSymbol CSymbols::*vin;
  CSymbol CSymbols::*ctr;
  CSymbol CSymbols::*io;
};

constexpr Corner kAnalogIsolatedVoltage[] = {
    {&CSymbols::Vin_min, &CSymbols::CTRmin, nullptr},
    {&CSymbols::Vin_min, &CSymbols::CTRmax, nullptr},
    {&CSymbols::Vin_max, &CSymbols::CTRmin, nullptr},
    {&CSymbols::Vin_max, &CSymbols::CTRmax, nullptr},
};
constexpr Corner kAnalogIsolatedCurrent[] = {
    {&CSymbols::Vin_min, &CSymbols::CTRmin, &CSymbols::Io_max},
    {&CSymbols::Vin_min, &CSymbols::CTRmax, &CSymbols::Io_max},
    {&CSymbols::Vin_max, &CSymbols::CTRmin, &CSymbols::Io_max},
    {&CSymbols::Vin_max, &CSymbols::CTRmax, &CSymbols::Io_max},
    {&CSymbols::Vin_min, &CSymbols::CTRmin, &CSymbols::Io_min},
    {&CSymbols::Vin_min, &CSymbols::CTRmax, &CSymbols::Io_min},
    {&CSymbols::Vin_max, &CSymbols::CTRmin, &CSymbols::Io_min},
    {&CSymbols::Vin_max, &CSymbols::CTRmax, &CSymbols::Io_min},
};
constexpr Corner kVoltage[] = {
    {&CSymbols::Vin_max, nullptr, nullptr},
    {&CSymbols::Vin_min, nullptr, nullptr},
};
constexpr Corner kCurrent[] = {
    {&CSymbols::Vin_min, nullptr, &CSymbols::Io_max},
    {&CSymbols::Vin_min, nullptr, &CSymbols::Io_min},
    {&CSymbols::Vin_max, nullptr, &CSymbols::Io_max},
    {&CSymbols::Vin_max, nullptr, &CSymbols::Io_min},
};

// Only an analog isolated loop has the optocoupler's transfer ratio to vary; a digital controller
// closes the loop on its own side of the barrier. Values outside the offered ones take the
// non-isolated lists and, for a control mode other than peak current, the voltage-mode list.
std::span<const Corner> SelectCorners(const CSymbols& s) {
  const bool current = s.ctrl.enumValue == kPeakCurrentMode;
  if (s.ad.enumValue == kAnalog && s.isolated.enumValue == kIsolated)
    return current ? std::span<const Corner>(kAnalogIsolatedCurrent) : std::span<const Corner>(kAnalogIsolatedVoltage);
  return current ? std::span<const Corner>(kCurrent) : std::span<const Corner>(kVoltage);
}

// A corner takes the limit's value, calculated value and override flag; the record keeps its own
// name, texts and range.
void TakeLimit(CSymbol& target, const CSymbol& limit) {
  target.value = limit.value;
  target.calculated = limit.calculated;
  target.userSet = limit.userSet;
}

void ApplyCorner(CSymbols& s, const Corner& c) {
  if (c.vin) TakeLimit(s.Vin, s.*(c.vin));
  if (c.ctr) TakeLimit(s.CTR, s.*(c.ctr));
  if (c.io) TakeLimit(s.Io, s.*(c.io));
}

// Loop-gain slope at crossover in dB/decade from the two neighbours. NaN when a neighbour is missing,
// and also for a crossover at index 1: the grid's first point is not used as a neighbour.
double SlopeAt(const std::vector<double>& freq, const std::vector<double>& gain, std::size_t k) {
  const std::size_t n = std::min(freq.size(), gain.size());
  if (k > 1 && k + 1 < n) return (gain[k + 1] - gain[k - 1]) / (std::log10(freq[k + 1]) - std::log10(freq[k - 1]));
  return kNaN;
}

// The voltage-mode L-C double pole, with 10 % allowance, at or above the crossover.
bool CrossesAtOrBeforeDoublePole(const CSymbols& s, double fx) {
  return s.ctrl.enumValue == kVoltageMode && s.Wlc.value / kTwoPi * 1.1 >= fx;
}

// The same grid evaluated at one operating point after another: the power stage (held to the nominal
// components by TestComp), plant and actual network frequencies follow the corner, the compensator
// design does not.
void RerunOperatingPoint(CSymbols& s, bool generic) {
  // The generic design has no power stage; its plant is a measurement.
  if (!generic) SizePowerStage(s);
  ComputePlantModel(s);
  ComputeActualFrequencies(s);
}

// Everything the compensator's response depends on: both sets of pole and zero frequencies (the
// analog network's actual ones, the digital controller's designed ones), the type, the technology
// and the digital delays. Compared bit for bit, so that a reused response is exactly the one a new
// evaluation would give (+0 and -0 put a pole on different sides, NaN never matches).
struct CompensatorInputs {
  std::array<double, 13> values{};
  int type = 0;
  int ad = 0;

  bool operator==(const CompensatorInputs& o) const {
    return type == o.type && ad == o.ad && std::memcmp(values.data(), o.values.data(), sizeof values) == 0;
  }
};

CompensatorInputs CompensatorInputsOf(const CSymbols& s) {
  CompensatorInputs in;
  in.values = {s.Fcp0.value,       s.Fcp1.value,       s.Fcp2.value,       s.Fcz1.value,       s.Fcz2.value,
               s.Fcp0actual.value, s.Fcp1actual.value, s.Fcp2actual.value, s.Fcz1actual.value, s.Fcz2actual.value,
               s.Td.value,         s.Fsamp.value,      s.Fs.value};
  in.type = s.type.enumValue;
  in.ad = s.ad.enumValue;
  return in;
}

// The compensator arrays of the sweep's corners. The design is held fixed, so a non-isolated or
// digital loop has the nominal compensator at every corner and an analog isolated one only two
// more (the optocoupler's CTR at its minimum and maximum scales the integrator); each is evaluated
// once per analysis and reused by the corners that share it.
class CompensatorCache {
 public:
  struct Entry {
    CompensatorInputs inputs;
    std::vector<double> gain;
    std::vector<double> phase;
  };

  const Entry* Find(const CompensatorInputs& in) const {
    for (std::size_t i = 0; i < m_used; ++i) {
      if (m_entries[i].inputs == in) return &m_entries[i];
    }
    return nullptr;
  }
  void Store(const CompensatorInputs& in, const FrequencyResponse& r) {
    if (m_used == m_entries.size()) return;
    Entry& e = m_entries[m_used++];
    e.inputs = in;
    e.gain = r.CompGain;
    e.phase = r.CompPhase;
  }

 private:
  std::array<Entry, 2> m_entries;
  std::size_t m_used = 0;
};

// The plant over the grid combined with a compensator response already evaluated on the same grid:
// the same arithmetic, in the same order, as a full evaluation, so the record is identical to one.
void EvaluateWithKnownCompensator(const CSymbols& s, const std::vector<double>& grid,
                                  const std::vector<double>& compGain, const std::vector<double>& compPhase,
                                  FrequencyResponse& out) {
  out.Clear();
  const PlantParams plant = MakePlantParams(s);
  if (plant.form == PlantForm::kNone) return;
  const std::size_t n = grid.size();
  out.Resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double f = grid[i];
    const double omega = kTwoPi * f;
    const PlantPoint p = PlantAt(plant, omega);
    const double plantGain = 20 * std::log10(p.magnitude);
    out.Freq[i] = f;
    out.Omega[i] = omega;
    out.PlantGain[i] = plantGain;
    out.PlantPhase[i] = p.phase;
    out.CompGain[i] = compGain[i];
    out.CompPhase[i] = compPhase[i];
    out.LoopGain[i] = plantGain + compGain[i];
    out.LoopPhase[i] = p.phase + compPhase[i];
  }
}

// CornerResponse for the corner now in the symbols: only the plant is evaluated when the
// compensator matches the nominal one or one evaluated at an earlier corner.
void EvaluateCorner(CSymbols& s, const std::vector<double>& grid, const CompensatorInputs& nominal,
                    CompensatorCache& cache) {
  FrequencyResponse& out = s.CornerResponse;
  // A generic design's record is a measurement, not the grid; it takes the full evaluation.
  if (s.top.enumValue == kGeneric) {
    EvaluateResponse(s, grid, out);
    return;
  }
  const CompensatorInputs in = CompensatorInputsOf(s);
  const std::vector<double>* gain = nullptr;
  const std::vector<double>* phase = nullptr;
  if (in == nominal) {
    gain = &s.NominalResponse.CompGain;
    phase = &s.NominalResponse.CompPhase;
  } else if (const CompensatorCache::Entry* e = cache.Find(in)) {
    gain = &e->gain;
    phase = &e->phase;
  }
  if (gain && gain->size() == grid.size() && phase->size() == grid.size()) {
    EvaluateWithKnownCompensator(s, grid, *gain, *phase, out);
    return;
  }
  EvaluateResponse(s, grid, out);
  if (out.CompGain.size() == grid.size()) cache.Store(in, out);
}

}  // namespace

std::size_t FindCrossoverIndex(const std::vector<double>& g) {
  if (g.empty()) return 0;
  double nearest = g[0];  // signed on purpose: a loop starting below 0 dB has no crossover
  std::size_t index = 0;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const double a = std::fabs(g[i]);
    if (nearest > a) {
      nearest = a;
      index = i;
    }
  }
  return index;
}

std::size_t FindPhaseCrossoverIndex(const std::vector<double>& phase, std::size_t k) {
  const std::size_t n = phase.size();
  if (k >= n) return 0;
  const auto above = [&](std::size_t i) { return phase[i] >= -kPi; };
  const auto nearer = [&](std::size_t a, std::size_t b) {
    return std::fabs(phase[b] + kPi) < std::fabs(phase[a] + kPi) ? b : a;
  };
  if (std::isnan(phase[k])) return 0;
  if (above(k)) {
    for (std::size_t i = k + 1; i < n; ++i) {
      if (std::isnan(phase[i])) return 0;
      if (!above(i)) return nearer(i - 1, i);
    }
    return 0;
  }
  // Already past -180 degrees at the gain crossover: look back for where the phase went through it.
  for (std::size_t i = k; i-- > 0;) {
    if (std::isnan(phase[i])) return 0;
    if (above(i)) return std::max<std::size_t>(nearer(i, i + 1), 1);
  }
  return 0;
}

namespace {
bool NoGainMargin(double gm) {
  return std::isinf(gm) && gm > 0;
}
}  // namespace

std::string GainMarginText(double gm) {
  if (NoGainMargin(gm)) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%1.0fdB", gm);
  return text;
}

std::string GainMarginRangeText(double lo, double hi) {
  if (NoGainMargin(lo)) return "none";
  if (NoGainMargin(hi)) return GainMarginText(lo) + " / none";
  char text[64];
  std::snprintf(text, sizeof text, "%1.0f / %1.0fdB", lo, hi);
  return text;
}

bool ReachesMinus180Before(const std::vector<double>& phase, std::size_t n) {
  if (phase.empty()) return false;
  const std::size_t end = std::min(n, phase.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (phase[i] < -kPi) return true;
  }
  return false;
}

void CheckNominalStability(CSymbols& s) {
  const FrequencyResponse& r = s.NominalResponse;
  const std::vector<double>& g = r.LoopGain;
  const std::vector<double>& phi = r.LoopPhase;
  const std::size_t k = FindCrossoverIndex(g);
  s.CrossoverIndex = static_cast<int>(k);
  // A measured (generic) record may lack loop points at its last frequencies; a crossover needs all.
  if (k == 0 || k >= r.Freq.size() || k >= phi.size()) {
    // No figure of an earlier design may stand for this one.
    s.PhaseCrossoverIndex = 0;
    for (CSymbol* c : {&s.Fx_calc, &s.Slope, &s.Omd_calc, &s.Gm_calc}) c->SetCalculated(kNaN);
    const char* cause = r.Freq.empty() ? kNoResponse : kNoGainCrossover;
    s.Fx_calc.message = cause;
    s.Omd_calc.message = cause;
    return;
  }

  s.Fx_calc.SetCalculated(r.Freq[k]);
  s.Slope.SetCalculated(SlopeAt(r.Freq, g, k));

  const std::size_t pk = FindPhaseCrossoverIndex(phi, k);
  s.PhaseCrossoverIndex = static_cast<int>(pk);
  // A phase that never reaches -180 degrees leaves the gain unbounded: no gain margin.
  s.Gm_calc.SetCalculated(pk != 0 ? -g[pk] : kInf);

  s.Omd_calc.SetCalculated(phi[k] * kDegreesPerRadian + 180);

  // The achieved margin, rounded to whole degrees, more than 10 % away from the specified one.
  const double a = std::floor(s.Omd_calc.value + 0.5);
  const double b = std::floor(s.Omd.value + 0.5);
  if (a > 1.1 * b || a < 0.9 * b) {
    if (s.am.enumValue == 0) {
      s.Omd_calc.message = kNominalMarginMissed;
    } else if (s.Omd_calc.value < 45) {
      s.Omd_calc.message = kNominalMarginLowManual;
    }
  } else if (ReachesMinus180Before(phi, k)) {
    s.Gm_calc.message = kNominalConditional;
  }

  if (CrossesAtOrBeforeDoublePole(s, s.Fx_calc.value)) s.Fx_calc.message = kNominalBeforeDoublePole;
}

void CheckCornerStability(CSymbols& s) {
  const FrequencyResponse& c = s.CornerResponse;
  const std::vector<double>& g = c.LoopGain;
  const std::vector<double>& phi = c.LoopPhase;
  const std::size_t k = FindCrossoverIndex(g);
  if (k == 0) return;

  // Both records hold the same grid; the nominal one is the reference for the crossover frequency.
  const std::vector<double>& nominalFreq = s.NominalResponse.Freq;
  const double fx = k < nominalFreq.size() ? nominalFreq[k] : (k < c.Freq.size() ? c.Freq[k] : kNaN);
  const double slope = SlopeAt(c.Freq, g, k);

  // Comparisons with NaN are false, so a NaN slope (or frequency) widens nothing.
  if (slope >= s.SlopeMax) s.SlopeMax = slope;
  if (slope <= s.SlopeMin) s.SlopeMin = slope;
  if (fx >= s.FxMax) s.FxMax = fx;
  if (fx <= s.FxMin) s.FxMin = fx;

  const std::size_t pk = FindPhaseCrossoverIndex(phi, k);
  const double gm = pk != 0 ? -g[pk] : kInf;
  if (gm > s.GmMax) s.GmMax = gm;
  if (gm < s.GmMin) s.GmMin = gm;

  const double pm = k < phi.size() ? phi[k] * kDegreesPerRadian + 180 : kNaN;
  if (pm > s.PmMax) s.PmMax = pm;
  if (pm < s.PmMin) s.PmMin = pm;

  if (s.Omd_calc.recommendedMin > pm) {
    s.Omd_calc.message = pm > 0 ? kCornerMarginReduces : kCornerMarginMissed;
  } else if (ReachesMinus180Before(phi, k)) {
    s.Gm_calc.message = kCornerConditional;
  }

  if (CrossesAtOrBeforeDoublePole(s, fx)) s.Fx_calc.message = kCornerBeforeDoublePole;
}

void AnalyseLoop(CSymbols& s) {
  const std::vector<double> grid = BuildFrequencyGrid(s);
  EvaluateResponse(s, grid, s.NominalResponse);
  const CompensatorInputs nominalCompensator = CompensatorInputsOf(s);
  CheckNominalStability(s);
  ComputeAxisRanges(s);

  const std::span<const Corner> corners = SelectCorners(s);
  const bool generic = s.top.enumValue == kGeneric;

  // Whole records, message and flags included: after the sweep they must be exactly as before it.
  CSymbol savedVin = s.Vin;
  CSymbol savedCtr = s.CTR;
  CSymbol savedIo = s.Io;

  s.FxMax = s.FxMin = s.Fx_calc.value;
  s.SlopeMax = s.SlopeMin = s.Slope.value;
  s.PmMax = s.PmMin = s.Omd_calc.value;
  s.GmMax = s.GmMin = s.Gm_calc.value;
  s.FrhpzMin.SetCalculated(s.Frhpz.value);
  s.FrhpzMax.SetCalculated(s.Frhpz.value);

  // TestComp is the sweep's own switch. A user value on it (from an edited archive, say) would
  // leave every later recalculation frozen at corner settings, so the sweep takes it back.
  s.TestComp.userSet = false;
  s.TestComp.SetCalculated(1);

  // A generic design's corner record would otherwise keep the plant of whatever design was evaluated
  // before; there is no measured plant for the corners, so they contribute nothing.
  s.CornerResponse.Clear();

  CompensatorCache compensators;
  for (const Corner& corner : corners) {
    ApplyCorner(s, corner);
    RerunOperatingPoint(s, generic);
    EvaluateCorner(s, grid, nominalCompensator, compensators);
    CheckCornerStability(s);
    if (s.Frhpz.value < s.FrhpzMin.value) s.FrhpzMin.SetCalculated(s.Frhpz.value);
    if (s.Frhpz.value > s.FrhpzMax.value) s.FrhpzMax.SetCalculated(s.Frhpz.value);
  }

  s.TestComp.SetCalculated(0);
  s.Vin = std::move(savedVin);
  s.CTR = std::move(savedCtr);
  s.Io = std::move(savedIo);
  // Back at the nominal point: the power stage exactly as the recalculation left it before the sweep.
  if (!generic) DesignPowerStage(s);
  ComputePlantModel(s);
  ComputeActualFrequencies(s);
}

void ForEachOperatingCorner(CSymbols& s, std::optional<double> vin, std::optional<double> io,
                            const CornerVisitor& visit) {
  const bool generic = s.top.enumValue == kGeneric;
  CSymbol savedVin = s.Vin;
  CSymbol savedCtr = s.CTR;
  CSymbol savedIo = s.Io;
  CSymbol savedTestComp = s.TestComp;
  const auto overrideStart = [&] {
    if (vin) s.Vin.value = *vin;
    if (io) s.Io.value = *io;
  };

  s.TestComp.userSet = false;
  s.TestComp.SetCalculated(1);
  if (vin || io) {
    overrideStart();
    RerunOperatingPoint(s, generic);
  }
  visit(s, "nominal");

  std::vector<std::string> seen;
  for (const Corner& corner : SelectCorners(s)) {
    std::string label;
    const auto add = [&](CSymbol CSymbols::*limit, bool replaced) {
      if (!limit || replaced) return;
      if (!label.empty()) label += ", ";
      label += (s.*limit).name;
    };
    add(corner.vin, vin.has_value());
    add(corner.ctr, false);
    add(corner.io, io.has_value());
    bool repeated = false;
    for (const std::string& l : seen) repeated = repeated || l == label;
    if (repeated || label.empty()) continue;
    seen.push_back(label);
    ApplyCorner(s, corner);
    overrideStart();
    RerunOperatingPoint(s, generic);
    visit(s, label);
  }

  s.TestComp = std::move(savedTestComp);
  s.Vin = std::move(savedVin);
  s.CTR = std::move(savedCtr);
  s.Io = std::move(savedIo);
  // Back at the nominal point as the analysis leaves it.
  if (!generic) DesignPowerStage(s);
  ComputePlantModel(s);
  ComputeActualFrequencies(s);
}

}  // namespace vek
