#include "control/plant.h"

#include <cmath>
#include <numbers>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "powerstage/inductor_voltages.h"

namespace vek {

namespace {

constexpr double kPi = std::numbers::pi;

// 0.5 - 1/pi: the duty cycle at which the flyback-type plants need no external ramp for a sampling
// quality factor of 1.
constexpr double kUnityQcDuty = 0.1816901138162093;

bool IsBuckFamily(int top) {
  return top >= kBuck && top <= kPushPull;
}

void StoreDoublePoleRoots(CSymbols& s, double W, double q) {
  const auto roots = DoublePoleRoots(W, q);
  s.PlantRoot1 = roots[0];
  s.PlantRoot2 = roots[1];
}

// The external ramp. While the operating-point sweep holds the design fixed (TestComp != 0) the
// ramp designed at the nominal point must stay as it is, so nothing is recomputed then. A negative
// optimum means no ramp is needed; a negative ramp cannot be built.
// The slope is the ramp height over one switching period, whatever the topology.
void ApplyRampRule(CSymbols& s, double slopeX) {
  if (s.TestComp.value != 0) return;
  s.Ve_ext.SetCalculated(slopeX / s.Fs.value);
  if (s.Ve_ext.value < 0) s.Ve_ext.SetCalculated(0);
  s.Ve_ext_slope.SetCalculated(s.Ve_ext.value * s.Fs.value);
}

// Slope-compensation factor that gives the user's sampling quality factor Qc_user.
void StoreMcUser(CSymbols& s) {
  const double D = s.D.value;
  const double Qc_user = s.Qc_user.value;
  s.m_c_user.SetCalculated((1 + (kPi / 2) * Qc_user) / (kPi * Qc_user * (1 - D)));
}

// m_c and the sampling quality factor Qc of the buck and boost groups.
void StoreMcAndQc(CSymbols& s) {
  s.m_c.SetCalculated(s.Se_total.value / s.Sn.value + 1);
  s.Qc.SetCalculated(1 / (kPi * ((1 - s.D.value) * s.m_c.value - 0.5)));
}

void CurrentModeBuckFamily(CSymbols& s) {
  const double Vin = s.Vin.value;
  const double Np = s.Np.value;
  const double L0 = s.L0.value;
  const double RI = s.RI.value;
  const double Fs = s.Fs.value;
  const double Ts = 1 / Fs;
  const double R = s.Vout.value / s.Io.value;

  StoreMcUser(s);
  s.Sn.SetCalculated((Vin / Np - s.Vout.value - s.Vdiode.value) / L0 * RI / Np);
  s.Sf.SetCalculated(InductorOffVoltage(s) / L0);
  s.Se_opt.SetCalculated((s.m_c_user.value - 1) * s.Sn.value);
  // The transformer's magnetising current adds its own ramp to the sensed primary current.
  const double Lm = s.Lm.value;
  if (Lm > 0) {
    s.Se_mag.SetCalculated(Vin * RI / Lm);
  } else if (Lm == 0) {
    s.Se_mag.SetCalculated(0);
  }
  ApplyRampRule(s, s.Se_opt.value - s.Se_mag.value);
  s.Vsense.SetCalculated((InductorOnVoltage(s, Vin) * s.Dswitch.value / (Fs * L0) + s.Io.value) / Np * RI +
                         s.Ve_ext.value);
  s.Se_total.SetCalculated(s.Ve_ext.value * Fs + s.Se_mag.value);
  StoreMcAndQc(s);
  s.Wn.SetCalculated(kPi * Fs);
  const double C0 = s.C0.value;
  s.Wop.SetCalculated(1 / (R * C0) + Ts * ((1 - s.D.value) * s.m_c.value - 0.5) / (L0 * C0));
  StoreDoublePoleRoots(s, s.Wn.value, s.Qc.value);
}

void CurrentModeFlybackDcm(CSymbols& s) {
  const double Vin = s.Vin.value;
  const double Lm = s.Lm.value;
  const double RI = s.RI.value;
  s.Sn.SetCalculated(Vin / Lm * RI);
  s.Se_opt.SetCalculated(0);
  ApplyRampRule(s, s.Se_opt.value);
  s.Vsense.SetCalculated(s.Dswitch.value * Vin / (Lm * s.Fs.value) * RI + s.Ve_ext.value);
  s.Se_total.SetCalculated(s.Ve_ext.value * s.Fs.value);
  // The right-half-plane zero and poles 3 and 4 come from the part shared with voltage mode.
}

// Flyback CCM, inverting buck-boost and SEPIC share one model; the SEPIC's coupled inductor Lc takes
// the place of the magnetising inductance for the current slope and time constant, while its
// right-half-plane zero still follows from Lm.
void CurrentModeFlybackCcmFamily(CSymbols& s, double Lslope) {
  const double Vin = s.Vin.value;
  const double Vout = s.Vout.value;
  const double Io = s.Io.value;
  const double Np = s.Np.value;
  const double RI = s.RI.value;
  const double Fs = s.Fs.value;
  const double Ts = 1 / Fs;
  const double D = s.D.value;
  const double R = Vout / Io;

  s.Sn.SetCalculated(Vin / Lslope * RI);
  s.Se_opt.SetCalculated(s.Sn.value * (D - kUnityQcDuty) / (1 - D));
  ApplyRampRule(s, s.Se_opt.value);
  const double Dsw = s.Dswitch.value;
  s.Vsense.SetCalculated(RI * Io / (Np * (1 - Dsw)) *
                             (1 + 0.5 * Vout * Np * Np * (1 - Dsw) * (1 - Dsw) / (Lslope * Io * Fs)) +
                         s.Ve_ext.value);
  s.Se_total.SetCalculated(s.Ve_ext.value * Fs);
  s.Wn.SetCalculated(kPi * Fs);
  s.M.SetCalculated(Np * Vout / Vin);
  s.tau_l.SetCalculated(2 * Lslope / (Np * Np * R * Ts));
  const double ramp = s.Se_total.value / s.Sn.value;
  s.Wp4.SetCalculated(((1 - D) * (1 - D) * (1 - D) / s.tau_l.value * (1 + 2 * ramp) + 1 + D) / (R * s.C0.value));
  s.Q.SetCalculated(1 / (kPi * (ramp * (1 - D) + 0.5 - D)));
  StoreDoublePoleRoots(s, s.Wn.value, s.Q.value);
  s.Frhpz.SetCalculated(R * (1 - D) * (1 - D) * Np * Np / (D * s.Lm.value) / (2 * kPi));
}

// The boost's slope terms, common to CCM and DCM.
void BoostSlopeAndRamp(CSymbols& s) {
  const double Vin = s.Vin.value;
  const double Io = s.Io.value;
  const double L0 = s.L0.value;
  const double RI = s.RI.value;
  const double Fs = s.Fs.value;

  StoreMcUser(s);
  s.Sn.SetCalculated((Vin - s.Rdcr.value * Io + s.Rswitch.value * Io) * RI / L0);
  s.Sf.SetCalculated(InductorOffVoltage(s) / L0);
  s.Se_opt.SetCalculated((s.m_c_user.value - 1) * s.Sn.value);
  s.Se_mag.SetCalculated(0);
  ApplyRampRule(s, s.Se_opt.value);
  s.Vsense.SetCalculated((InductorOnVoltage(s, Vin) * s.Dswitch.value / (Fs * L0) + Io) * RI + s.Ve_ext.value);
  s.Se_total.SetCalculated(s.Ve_ext.value * Fs + s.Se_mag.value);
  StoreMcAndQc(s);
}

void CurrentModeBoostCcm(CSymbols& s) {
  BoostSlopeAndRamp(s);
  const double Fs = s.Fs.value;
  const double Ts = 1 / Fs;
  const double R = s.Vout.value / s.Io.value;
  s.Wn.SetCalculated(kPi * Fs);
  s.M.SetCalculated(1 / (1 - s.D.value));
  const double M = s.M.value;
  s.Wop.SetCalculated((Ts * s.m_c.value / (M * M * M * s.L0.value) + 2 / R) / s.C0.value);
  StoreDoublePoleRoots(s, s.Wn.value, s.Qc.value);
  // The right-half-plane zero comes from the part shared with voltage mode.
}

void CurrentModeBoostDcm(CSymbols& s) {
  BoostSlopeAndRamp(s);
  const double Fs = s.Fs.value;
  const double Ts = 1 / Fs;
  const double D = s.D.value;
  const double L0 = s.L0.value;
  const double R = s.Vout.value / s.Io.value;
  s.M.SetCalculated(0.5 * (1 + std::sqrt(1 + 2 * (1 - D) * (1 - D) * R * Ts / L0)));
  const double M = s.M.value;
  s.Wop.SetCalculated((2 * M - 1) / ((M - 1) * R * s.C0.value));
  s.Frhpz.SetCalculated(R / (M * M * L0) / (2 * kPi));
  const double x = (1 - 1 / M) / D;
  s.WpDcm = 2 * Fs * (x * x);
}

}  // namespace

std::array<PlantRoot, 2> DoublePoleRoots(double W, double q) {
  // Written with the quadratic's own coefficients so that degenerate inputs (W or q zero or
  // infinite) give the same undefined values as the formula rather than a special case.
  const double B = 2 / (W * W);
  const double damping = 1 / (W * q);
  const double F = damping * damping;
  const double G = 4 / (W * W);
  const double H = -damping / B;
  // Current mode takes the root of |F - G|; in either branch below that equals the radicand used,
  // so one routine serves both modes.
  if (G > F) {
    const double im = std::sqrt(G - F) / B;
    return {PlantRoot{H, im}, PlantRoot{H, -im}};
  }
  const double re = std::sqrt(F - G) / B;
  return {PlantRoot{H + re, 0.0}, PlantRoot{H - re, 0.0}};
}

double HalfPolePhase(double omega, PlantRoot p) {
  const double mag2 = p.re * p.re + p.im * p.im;
  const double a = -omega * p.im / mag2;
  const double b = omega * p.re / mag2;
  return 0.5 * (std::atan2(b, 1 - a) - std::atan2(-b, 1 + a));
}

void ComputeVoltageModePlant(CSymbols& s) {
  if (!IsBuckFamily(s.top.enumValue)) return;
  const double L0 = s.L0.value;
  const double C0 = s.C0.value;
  const double Resr = s.Resr.value;
  const double Np = s.Np.value;
  const double R = s.Vout.value / s.Io.value;

  s.Wlc.SetCalculated(1 / std::sqrt(L0 * C0 * (1 + Resr / R)));
  // Averaged series resistance of the power path, referred to the secondary.
  const double Rs =
      s.Rdcr.value + s.D.value * ((s.Rswitch.value + s.Rxtp.value) / (Np * Np) + s.Rxts.value + s.Rdiode.value);
  s.Q.SetCalculated(1 / (s.Wlc.value * (C0 * (Resr + (1 + Resr / R) * Rs) + L0 / R)));
  StoreDoublePoleRoots(s, s.Wlc.value, s.Q.value);
}

void ComputeCurrentModePlant(CSymbols& s) {
  switch (s.top.enumValue) {
    case kBuck:
    case kForward:
    case kTwoSwitchForward:
    case kHalfBridge:
    case kFullBridge:
    case kPushPull:
      CurrentModeBuckFamily(s);
      break;
    case kFlybackDcm:
      CurrentModeFlybackDcm(s);
      break;
    case kFlybackCcm:
    case kInvertingBuckBoost:
      CurrentModeFlybackCcmFamily(s, s.Lm.value);
      break;
    case kSepic:
      CurrentModeFlybackCcmFamily(s, s.Lc.value);
      break;
    case kBoostCcm:
      CurrentModeBoostCcm(s);
      break;
    case kBoostDcm:
      CurrentModeBoostDcm(s);
      break;
    default:
      // Generic: the plant is the imported measurement.
      break;
  }
}

void ComputePlantModel(CSymbols& s) {
  s.Wesr.SetCalculated(1 / (s.Resr.value * s.C0.value));

  const int top = s.top.enumValue;
  const int ctrl = s.ctrl.enumValue;
  const bool modelled = ctrl == kVoltageMode || ctrl == kPeakCurrentMode;
  const double R = s.Vout.value / s.Io.value;

  if (modelled && top == kFlybackDcm) {
    const double Vin = s.Vin.value;
    const double Vout = s.Vout.value;
    const double Np = s.Np.value;
    const double Fs = s.Fs.value;
    s.Wp4.SetCalculated(2 / (R * s.C0.value));
    const double x = 1 / (s.D.value * (1 + Vin / (Np * Vout)));
    s.Wp3.SetCalculated(2 * Fs * (x * x));
    s.Frhpz.SetCalculated(R / ((1 + Np * Vout / Vin) * (Vout / (Np * Vin)) * s.Lm.value) / (2 * kPi));
  }
  if (modelled && top == kBoostCcm) {
    const double D = s.D.value;
    s.Frhpz.SetCalculated(R * (1 - D) * (1 - D) / s.L0.value / (2 * kPi));
  }

  if (ctrl == kVoltageMode) {
    ComputeVoltageModePlant(s);
  } else if (ctrl == kPeakCurrentMode) {
    ComputeCurrentModePlant(s);
  }
}

}  // namespace vek
