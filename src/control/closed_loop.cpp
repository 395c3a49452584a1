#include "control/closed_loop.h"

#include <cmath>
#include <numbers>

#include "control/loop_analysis.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;

bool Positive(double x) {
  return std::isfinite(x) && x > 0;
}

// The plant's own output pole: the one the output capacitor forms with the load and with the
// current source the power stage becomes when its inductor current is controlled (current mode,
// or an inductor that empties every period).
double OutputPole(const PlantParams& p) {
  switch (p.form) {
    case PlantForm::kBuckCurrent:
    case PlantForm::kBoostCcmCurrent:
    case PlantForm::kBoostDcmCurrent:
      return p.Wpa;  // Wop
    case PlantForm::kFlybackDcm:
    case PlantForm::kFlybackCcmCurrent:
      return p.Wpb;  // Wp4
    case PlantForm::kNone:
    case PlantForm::kBuckVoltage:
      break;
  }
  return 0.0;
}

// The factors of PlantAt, in the same order, as sections a state model can be built from.
SectionChain PlantChain(const PlantParams& p) {
  switch (p.form) {
    case PlantForm::kNone:
      return {};
    case PlantForm::kBuckVoltage:
      return {GainSection(p.Gdc), DoublePoleSection(p.Wd, p.Qd, p.Wesr)};
    case PlantForm::kBuckCurrent:
      return {GainSection(p.Gdc), LeadLagSection(p.Wesr, p.Wpa), DoublePoleSection(p.Wd, p.Qd)};
    case PlantForm::kFlybackDcm:
      return {GainSection(p.Gdc), LeadLagSection(p.Wesr, p.Wpa), LeadLagSection(-p.Wz, p.Wpb)};
    case PlantForm::kFlybackCcmCurrent:
      return {GainSection(p.Gdc), LeadLagSection(p.Wesr, p.Wpb), DoublePoleSection(p.Wd, p.Qd, -p.Wz)};
    case PlantForm::kBoostCcmCurrent:
      return {GainSection(p.Gdc), LeadLagSection(p.Wesr, p.Wpa), DoublePoleSection(p.Wd, p.Qd, -p.Wz)};
    case PlantForm::kBoostDcmCurrent:
      return {GainSection(p.Gdc), LeadLagSection(p.Wesr, p.Wpa), LeadLagSection(-p.Wz, p.Wpb)};
  }
  return {};
}

SectionChain CompensatorChain(const CompensatorParams& c) {
  SectionChain chain{IntegratorSection(c.w0), LeadLagSection(c.wz1, c.wp1)};
  if (c.typeIII) chain.push_back(LeadLagSection(c.wz2, c.wp2));
  const double tau = CompensatorDelay(c);
  if (tau > 0) chain.push_back(DelaySection(tau));
  return chain;
}

// Voltage-mode buck family: the inductor branch (series resistance Rs + s L0) against the
// capacitor with its ESR and the load. Its denominator is the plant's L-C double pole, and Rs is
// the averaged series resistance that pole's damping was built with, recovered from Wlc and Q so
// that a user's Q carries into the impedance as it does into the loop.
SectionChain BuckVoltageImpedance(const CSymbols& s, const PlantParams& p) {
  const double L0 = s.L0.value;
  const double C0 = s.C0.value;
  const double Resr = s.Resr.value;
  const double R = s.Vout.value / s.Io.value;
  double Rs = (1 / (p.Wd * p.Qd) - C0 * Resr - L0 / R) / (C0 * (1 + Resr / R));
  if (!(Rs > 0)) Rs = 0;
  // (Rs + s L0)(1 + s/Wesr) R/(R + Rs) over the double pole, in p = s/Wd.
  RationalSection z = DoublePoleSection(p.Wd, p.Qd);
  const double k = R / (R + Rs);
  z.b[0] = k * Rs;
  z.b[1] = k * p.Wd * (L0 + Rs / p.Wesr);
  z.b[2] = k * p.Wd * p.Wd * L0 / p.Wesr;
  return {z};
}

// DC change of the output voltage per volt of input with the control voltage held, in current
// mode: the peak the comparator sets moves with the on-time through the ramp, the average below
// the peak moves with the ripple, and the current into the output with the duty cycle. The
// output voltage follows through the resistance the output pole stands for.
double CurrentModeLineGain(const CSymbols& s, const PlantParams& p, double Rout) {
  const double Vin = s.Vin.value;
  const double Vout = s.Vout.value;
  const double Io = s.Io.value;
  const double Np = s.Np.value;
  const double RI = s.RI.value;
  const double Se = s.Se_total.value;
  const double Ts = 1 / s.Fs.value;
  const double D = s.D.value;
  switch (p.form) {
    case PlantForm::kBuckCurrent: {
      // Sensed peak RI iL/Np + Se D Ts = vc; D = Np Vout/Vin; the ripple below the peak is
      // (Vin/Np - Vout) D Ts / L0.
      const double diL = D * Ts * (Np * Se / RI - Vout / (2 * s.L0.value)) / Vin;
      return Rout * diL;
    }
    case PlantForm::kFlybackCcmCurrent:
    case PlantForm::kBoostCcmCurrent: {
      const bool boost = p.form == PlantForm::kBoostCcmCurrent;
      const double L = boost ? s.L0.value : (s.top.enumValue == kSepic ? s.Lc.value : s.Lm.value);
      const double k = boost ? 1.0 : Np;  // output current per unit of sensed (primary) current
      const double dD = boost ? -(1 - D) / Vin : -D * (1 - D) / Vin;
      const double diL = -(Se * Ts / RI) * dD - Ts / (2 * L) * (D + Vin * dD);
      const double IL = Io / (k * (1 - D));
      return Rout * k * ((1 - D) * diL - IL * dD);
    }
    case PlantForm::kFlybackDcm: {
      // The output power follows the square of the peak: Ipk (RI + Se Lm/Vin) = vc.
      const double Lm = s.Lm.value;
      return Vout * (Se * Lm / (Vin * Vin)) / (RI + Se * Lm / Vin);
    }
    case PlantForm::kBoostDcmCurrent: {
      // Io = Ipk^2 L0 / (2 Ts (Vout - Vin)), Ipk (RI + Se L0/Vin) = vc.
      const double L0 = s.L0.value;
      const double dlnIpk = (Se * L0 / (Vin * Vin)) / (RI + Se * L0 / Vin);
      return Rout * Io * (2 * dlnIpk + 1 / (Vout - Vin));
    }
    case PlantForm::kNone:
    case PlantForm::kBuckVoltage:
      break;
  }
  return 0.0;
}

void SetShownCurrent(const CSymbols& s, ClosedLoopModel& m) {
  using Inductor = ClosedLoopModel::Inductor;
  const double D = m.D;
  m.Np = s.Np.value;
  switch (s.top.enumValue) {
    case kFlybackDcm:
    case kBoostDcm:
      m.dcm = true;
      m.inductor = Inductor::kDiscontinuous;
      m.currentRatio = 1.0;
      m.currentName = "Rectifier current";
      return;
    case kFlybackCcm:
    case kInvertingBuckBoost:
    case kSepic:
      m.inductor = Inductor::kFlybackFamily;
      m.currentRatio = 1 / (m.Np * (1 - D));
      m.currentName = s.top.enumValue == kFlybackCcm ? "Magnetising current" : "Inductor current";
      m.slopeL = s.top.enumValue == kSepic ? s.Lc.value : s.Lm.value;
      return;
    case kBoostCcm:
      m.inductor = Inductor::kBoost;
      m.currentRatio = 1 / (1 - D);
      m.currentName = "Inductor current";
      m.slopeL = s.L0.value;
      return;
    default:
      m.inductor = Inductor::kBuckFamily;
      m.currentRatio = 1.0;
      m.currentName = "Inductor current";
      m.slopeL = s.L0.value;
      return;
  }
}

bool AllFinite(const SectionChain& chain) {
  for (const RationalSection& r : chain) {
    if (!std::isfinite(r.W) || r.W == 0) return false;
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(r.a[i]) || !std::isfinite(r.b[i])) return false;
    }
  }
  return true;
}

double Degrees(std::complex<double> z) {
  return std::arg(z) * kDegreesPerRadian;
}

}  // namespace

std::string ClosedLoopProblem(const CSymbols& s) {
  if (s.top.enumValue == kGeneric)
    return "The Generic topology has a measured plant only; the closed-loop predictions need the power-stage model.";
  if (PlantFormOf(s.top.enumValue, s.ctrl.enumValue) == PlantForm::kNone)
    return "There is no plant model for this topology in this control mode, so there is no closed loop to predict.";
  return {};
}

ClosedLoopModel MakeClosedLoopModel(const CSymbols& s) {
  ClosedLoopModel m;
  m.problem = ClosedLoopProblem(s);
  if (!m.problem.empty()) return m;
  m.plant = MakePlantParams(s);
  m.compensator = MakeCompensatorParams(s);
  m.Vin = s.Vin.value;
  m.Vout = s.Vout.value;
  m.Io = s.Io.value;
  m.R = m.Vout / m.Io;
  m.C0 = s.C0.value;
  m.Resr = s.Resr.value;
  m.D = s.D.value;
  m.Dlim = s.Dlim.value;
  SetShownCurrent(s, m);

  m.plantChain = PlantChain(m.plant);
  m.compensatorChain = CompensatorChain(m.compensator);
  if (m.plant.form == PlantForm::kBuckVoltage) {
    m.impedanceChain = BuckVoltageImpedance(s, m.plant);
    m.lineChain = {GainSection(m.Vout / m.Vin), DoublePoleSection(m.plant.Wd, m.plant.Qd, m.plant.Wesr)};
  } else {
    const double wo = OutputPole(m.plant);
    const double Rout = 1 / (m.C0 * wo);
    m.impedanceChain = {GainSection(Rout), LeadLagSection(m.plant.Wesr, wo)};
    m.lineChain = {GainSection(CurrentModeLineGain(s, m.plant, Rout)), LeadLagSection(m.plant.Wesr, wo)};
  }

  if (!Positive(m.Vin) || !Positive(m.Vout) || !Positive(m.Io) || !Positive(m.C0) || !std::isfinite(m.Resr) ||
      !std::isfinite(m.D) || !std::isfinite(m.currentRatio)) {
    m.problem =
        "The operating point is not defined (input or output voltage, load current, output capacitor or "
        "duty cycle missing or not finite).";
    return m;
  }
  if (!Positive(m.compensator.w0) || !AllFinite(m.compensatorChain)) {
    m.problem = "The compensator is not defined (its integrator or a pole or zero is zero or not finite).";
    return m;
  }
  if (!AllFinite(m.plantChain) || !AllFinite(m.impedanceChain) || !AllFinite(m.lineChain)) {
    m.problem = "The plant model has a pole, zero or gain that is zero or not finite at this operating point.";
    return m;
  }
  m.valid = true;
  return m;
}

ClosedLoopPoint ClosedLoopAt(const ClosedLoopModel& m, double omega) {
  ClosedLoopPoint r;
  const PlantPoint p = PlantAt(m.plant, omega);
  const CompensatorPoint c = CompensatorAt(m.compensator, omega);
  r.loop = std::polar(p.magnitude * std::pow(10.0, c.gain / 20), p.phase + c.phase);
  const std::complex<double> sensitivity = 1.0 / (1.0 + r.loop);
  r.openImpedance = ChainAt(m.impedanceChain, omega);
  r.impedance = r.openImpedance * sensitivity;
  r.openLine = ChainAt(m.lineChain, omega);
  r.audio = r.openLine * sensitivity;
  r.reference = r.loop * sensitivity;
  return r;
}

ClosedLoopCurves EvaluateClosedLoop(const ClosedLoopModel& m, const std::vector<double>& freqs) {
  ClosedLoopCurves c;
  if (!m.valid) return c;
  c.freq = freqs;
  const std::size_t n = freqs.size();
  for (std::vector<double>* v :
       {&c.impedance, &c.impedancePhase, &c.audio, &c.audioPhase, &c.reference, &c.referencePhase})
    v->resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ClosedLoopPoint p = ClosedLoopAt(m, kTwoPi * freqs[i]);
    c.impedance[i] = std::abs(p.impedance);
    c.impedancePhase[i] = Degrees(p.impedance);
    c.audio[i] = 20 * std::log10(std::abs(p.audio));
    c.audioPhase[i] = Degrees(p.audio);
    c.reference[i] = 20 * std::log10(std::abs(p.reference));
    c.referencePhase[i] = Degrees(p.reference);
  }
  return c;
}

std::vector<CornerModel> ClosedLoopCorners(const CSymbols& s, std::optional<double> vin, std::optional<double> io) {
  std::vector<CornerModel> models;
  if (!ClosedLoopProblem(s).empty()) return models;
  CSymbols copy = s;
  ForEachOperatingCorner(copy, vin, io, [&models](const CSymbols& c, const std::string& label) {
    models.push_back({label, MakeClosedLoopModel(c)});
  });
  return models;
}

std::vector<ClosedLoopCurves> ClosedLoopCurvesAtCorners(const CSymbols& s, std::string& problem) {
  std::vector<ClosedLoopCurves> curves;
  problem = ClosedLoopProblem(s);
  if (!problem.empty()) return curves;
  const std::vector<CornerModel> corners = ClosedLoopCorners(s);
  if (corners.empty() || !corners[0].model.valid) {
    problem = corners.empty() ? "There is no closed-loop model for this design." : corners[0].model.problem;
    return curves;
  }
  const std::vector<double> grid = BuildFrequencyGrid(s);
  for (const CornerModel& c : corners) {
    if (!c.model.valid) continue;
    curves.push_back(EvaluateClosedLoop(c.model, grid));
    curves.back().label = c.label;
  }
  return curves;
}

}  // namespace vek
