#include "control/digital_loop.h"

#include <cmath>
#include <complex>

#include "coefficients/firmware_controller.h"
#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Alias terms on either side: the plant behind the hold falls at least as 1/f^2, so the rest of
// the sum is below a thousandth of the first term.
constexpr int kAliases = 400;
// Quantisation is worth a warning when it moves the crossover by more than 2 % or a margin by more
// than 1 degree (phase) or 1 dB (gain).
constexpr double kCrossoverTolerance = 0.02;
constexpr double kPhaseTolerance = 1.0;
constexpr double kGainTolerance = 1.0;
// An integrator pole within a millionth of 1 needs a million samples to matter: single precision
// and 32-bit words stay inside it, 16-bit words need not.
constexpr double kIntegratorTolerance = 1e-6;

struct Names {
  ModulatorSampling m;
  std::string_view name;
};
constexpr Names kModulatorNames[] = {{ModulatorSampling::kAligned, "aligned"},
                                     {ModulatorSampling::kTrailing, "trailing"},
                                     {ModulatorSampling::kLeading, "leading"},
                                     {ModulatorSampling::kSymmetric, "symmetric"}};

double ModulatorDelay(const CSymbols& s, ModulatorSampling m) {
  const double ts = 1.0 / s.Fs.value;
  const double d = s.Dswitch.value;
  switch (m) {
    case ModulatorSampling::kAligned:
      return 0.0;
    case ModulatorSampling::kTrailing:
      return d * ts;
    case ModulatorSampling::kLeading:
      return (1.0 - d) * ts;
    case ModulatorSampling::kSymmetric:
      return 0.5 * d * ts;
  }
  return 0.0;
}

// Appends one point, keeping the phase continuous with the previous one (the principal value of a
// complex number jumps by 2·pi where a continuous phase does not).
void Append(LoopCurve& c, double f, double gainDb, double phase) {
  if (!c.phase.empty()) {
    const double prev = c.phase.back();
    phase += 2 * kPi * std::round((prev - phase) / (2 * kPi));
  }
  c.freq.push_back(f);
  c.gainDb.push_back(gainDb);
  c.phase.push_back(phase);
}

std::complex<double> PlantComplex(const PlantParams& p, double omega) {
  const PlantPoint pt = PlantAt(p, std::fabs(omega));
  return std::polar(pt.magnitude, omega < 0 ? -pt.phase : pt.phase);
}

std::string MarginText(const char* label, const LoopMargins& m) {
  if (!m.hasCrossover) return std::string(label) + ": no crossover\n";
  std::string t = CFormat("%s: crossover %.5g Hz, phase margin %.2f deg", label, m.crossover, m.phaseMargin);
  t += m.hasGainMargin ? CFormat(", gain margin %.2f dB\n", m.gainMargin) : std::string(", no gain margin\n");
  return t;
}

}  // namespace

std::string_view ModulatorSamplingName(ModulatorSampling m) {
  for (const Names& n : kModulatorNames)
    if (n.m == m) return n.name;
  return "?";
}

bool FindModulatorSampling(std::string_view name, ModulatorSampling& m) {
  for (const Names& n : kModulatorNames) {
    if (n.name == name) {
      m = n.m;
      return true;
    }
  }
  return false;
}

LoopMargins MeasureMargins(const LoopCurve& c) {
  LoopMargins m;
  const std::size_t n = c.freq.size();
  std::size_t k = n;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (c.gainDb[i] >= 0.0 && c.gainDb[i + 1] < 0.0) {
      k = i;
      break;
    }
  }
  if (k == n) return m;
  // Linear in log frequency between the two points around 0 dB.
  const double t = c.gainDb[k] / (c.gainDb[k] - c.gainDb[k + 1]);
  m.hasCrossover = true;
  m.crossover = std::exp(std::log(c.freq[k]) + t * (std::log(c.freq[k + 1]) - std::log(c.freq[k])));
  m.phaseMargin = 180.0 + (c.phase[k] + t * (c.phase[k + 1] - c.phase[k])) * 180.0 / kPi;
  for (std::size_t i = k; i + 1 < n; ++i) {
    if (c.phase[i] >= -kPi && c.phase[i + 1] < -kPi) {
      const double u = (c.phase[i] + kPi) / (c.phase[i] - c.phase[i + 1]);
      m.hasGainMargin = true;
      m.gainMargin = -(c.gainDb[i] + u * (c.gainDb[i + 1] - c.gainDb[i]));
      m.phaseCrossover = std::exp(std::log(c.freq[i]) + u * (std::log(c.freq[i + 1]) - std::log(c.freq[i])));
      break;
    }
  }
  return m;
}

ComplexPoint SampledLoopAt(const CSymbols& s, double omega, double delay, int aliases) {
  const PlantParams p = MakePlantParams(s);
  const double T = 1.0 / s.Fsamp.value;
  const double ws = 2 * kPi / T;
  std::complex<double> sum = 0.0;
  // From the outside in, so that the small terms are added first.
  for (int a = aliases; a >= 0; --a) {
    for (int sign : {1, -1}) {
      if (a == 0 && sign < 0) continue;
      const double w = omega + sign * a * ws;
      const std::complex<double> jw(0.0, w);
      const std::complex<double> hold = (1.0 - std::exp(-jw * T)) / jw;
      sum += PlantComplex(p, w) * hold * std::exp(-jw * delay);
    }
  }
  const std::complex<double> c = DesignControllerResponse(s, omega * T) / s.K.value;
  const std::complex<double> l = c * sum / T;
  return {l.real(), l.imag()};
}

DigitalLoopReport AnalyseDigitalLoop(const CSymbols& s, const FirmwareController* controller,
                                     ModulatorSampling modulator) {
  DigitalLoopReport r;
  const FrequencyResponse& nominal = s.NominalResponse;
  if (s.ad.enumValue != kDigital || nominal.size() == 0 || !(s.Fsamp.value > 0.0) || !(s.K.value > 0.0)) return r;
  r.applies = true;
  const double T = 1.0 / s.Fsamp.value;
  const double delay = s.Td.value * T + 0.5 / s.Fs.value;
  r.modulatorDelay = ModulatorDelay(s, modulator);
  const double sampledDelay = s.Td.value * T + r.modulatorDelay;

  // The firmware's output per ADC count relates to the design's K·C(z) by a constant (1 except where
  // a family counts the output in other units); it is taken from the unrounded numbers.
  double unitScale = 1.0;
  if (controller) {
    const double w0T = 2 * kPi * nominal.Freq[0] * T;
    unitScale =
        std::abs(DesignControllerResponse(s, w0T)) / std::abs(FirmwareControllerResponse(*controller, w0T, true));
  }
  const PlantParams plant = MakePlantParams(s);
  const bool hasPlantModel = plant.form != PlantForm::kNone;

  for (std::size_t i = 0; i < nominal.size(); ++i) {
    const double f = nominal.Freq[i];
    Append(r.continuous, f, nominal.LoopGain[i], nominal.LoopPhase[i]);
    if (!(f < 0.5 * s.Fsamp.value)) continue;
    const double omega = 2 * kPi * f;
    const double plantDb = nominal.PlantGain[i];
    const double plantPhase = nominal.PlantPhase[i];
    const std::complex<double> ideal = DesignControllerResponse(s, omega * T) / s.K.value;
    Append(r.ideal, f, plantDb + 20 * std::log10(std::abs(ideal)), plantPhase + std::arg(ideal) - omega * delay);
    if (controller) {
      const std::complex<double> q = FirmwareControllerResponse(*controller, omega * T) * unitScale / s.K.value;
      Append(r.quantised, f, plantDb + 20 * std::log10(std::abs(q)), plantPhase + std::arg(q) - omega * delay);
    }
    if (hasPlantModel) {
      const ComplexPoint l = SampledLoopAt(s, omega, sampledDelay, kAliases);
      const std::complex<double> lc(l.re, l.im);
      Append(r.sampled, f, 20 * std::log10(std::abs(lc)), std::arg(lc));
    }
  }
  // The sampled curve's first phase is a principal value; the plant's own phase there says which turn.
  if (!r.sampled.phase.empty() && !r.ideal.phase.empty()) {
    const double shift = 2 * kPi * std::round((r.ideal.phase[0] - r.sampled.phase[0]) / (2 * kPi));
    for (double& p : r.sampled.phase) p += shift;
  }

  r.continuousMargins = MeasureMargins(r.continuous);
  r.idealMargins = MeasureMargins(r.ideal);
  r.quantisedMargins = MeasureMargins(r.quantised);
  r.sampledMargins = MeasureMargins(r.sampled);

  if (controller) {
    const LoopMargins& a = r.idealMargins;
    const LoopMargins& b = r.quantisedMargins;
    std::string why;
    if (a.hasCrossover != b.hasCrossover) {
      why = b.hasCrossover ? "gives the loop a crossover it did not have" : "removes the loop's crossover";
    } else if (a.hasCrossover) {
      const double moved = b.crossover / a.crossover - 1.0;
      if (std::fabs(moved) > kCrossoverTolerance)
        why += CFormat("moves the crossover from %.5g Hz to %.5g Hz (%+.2f %%)", a.crossover, b.crossover, moved * 100);
      const double dpm = b.phaseMargin - a.phaseMargin;
      if (std::fabs(dpm) > kPhaseTolerance) {
        if (!why.empty()) why += ", ";
        why += CFormat("moves the phase margin from %.2f to %.2f degrees (%+.2f)", a.phaseMargin, b.phaseMargin, dpm);
      }
      if (a.hasGainMargin && b.hasGainMargin && std::fabs(b.gainMargin - a.gainMargin) > kGainTolerance) {
        if (!why.empty()) why += ", ";
        why += CFormat("moves the gain margin from %.2f to %.2f dB (%+.2f)", a.gainMargin, b.gainMargin,
                       b.gainMargin - a.gainMargin);
      }
    }
    if (!why.empty())
      r.quantisationWarning = "Quantisation of the coefficients (" +
                              std::string(FirmwareFormatCaption(controller->format)) + ") " + why + ".";

    // The integrator survives only if the held A coefficients sum exactly to the loop gain's inverse.
    // A pole a hair outside the unit circle does not show in the margins but makes the controller's
    // output run away whenever the loop is open (start-up, a limit, a test bench).
    r.integratorPole = FirmwareIntegratorPole(*controller);
    const double offset = r.integratorPole - 1.0;
    if (std::fabs(offset) > kIntegratorTolerance) {
      const double samples = 1.0 / std::fabs(offset);
      r.integratorWarning = CFormat(
          "The held coefficients move the integrator's pole to z = 1 %c %.3g: %s (time constant %.3g samples, %.3g "
          "ms). Move one A coefficient by a unit of its last place so that they sum exactly.",
          offset > 0 ? '+' : '-', std::fabs(offset),
          offset > 0 ? "outside the unit circle, the output drifts to a limit whenever the loop is open"
                     : "a leaking integrator that leaves a standing error",
          samples, samples / s.Fsamp.value * 1e3);
    }
  }
  return r;
}

std::string DigitalLoopText(const DigitalLoopReport& r) {
  if (!r.applies) return "digital loop: not a digital design\n";
  std::string t;
  t += MarginText("continuous approximation", r.continuousMargins);
  t += MarginText("discrete controller", r.idealMargins);
  if (!r.quantised.freq.empty()) t += MarginText("quantised controller", r.quantisedMargins);
  if (!r.sampled.freq.empty()) {
    t += MarginText("sampled-data loop (hold and delay)", r.sampledMargins);
    const LoopMargins& c = r.continuousMargins;
    const LoopMargins& d = r.sampledMargins;
    if (c.hasCrossover && d.hasCrossover) {
      t += CFormat("sampled-data loop against the continuous approximation: phase margin %+.2f deg",
                   d.phaseMargin - c.phaseMargin);
      if (c.hasGainMargin && d.hasGainMargin) t += CFormat(", gain margin %+.2f dB", d.gainMargin - c.gainMargin);
      t += "\n";
    }
  }
  if (!r.quantisationWarning.empty()) t += "warning: " + r.quantisationWarning + "\n";
  if (!r.integratorWarning.empty()) t += "warning: " + r.integratorWarning + "\n";
  return t;
}

}  // namespace vek
