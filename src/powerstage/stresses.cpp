#include "powerstage/stresses.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "powerstage/inductor_voltages.h"
#include "powerstage/stress_steps.h"

namespace vek {

namespace stresses {

CalcPoint ChooseCalcPoint(const CSymbols& s) {
  switch (s.calc.enumValue) {
    case 1:  // everything at maximum input voltage
      return {s.Vin_max.value, s.Dswitch_min.value, s.Dswitch_min.value, s.Vin_max.value, false};
    case 2:  // everything at nominal input voltage
      return {s.Vin.value, s.Dswitch.value, s.Dswitch.value, s.Vin.value, false};
    case 3:  // everything at minimum input voltage
      return {s.Vin_min.value, s.Dswitch_max.value, s.Dswitch_max.value, s.Vin_min.value, false};
    default:
      // Each quantity at its own worst case: ripple and peaks at the highest input voltage (shortest
      // duty), conduction at the lowest (longest duty). An unknown calc (a damaged file) evaluates
      // at the same point but leaves the budget-derived figures alone.
      return {s.Vin_max.value, s.Dswitch_min.value, s.Dswitch_max.value, s.Vin_min.value, s.calc.enumValue == 0};
  }
}

double LoadImpedance(const CSymbols& s, double w) {
  const double r = s.Vout.value / s.Io.value;
  const double esrTerm = s.Resr.value * s.C0.value * w;
  const double totalTerm = (r + s.Resr.value) * s.C0.value * w;
  return r * std::sqrt((1 + esrTerm * esrTerm) / (1 + totalTerm * totalTerm));
}

double CapacitorBranchImpedance(const CSymbols& s, double w) {
  const double reactance = 1 / (s.C0.value * w);
  return std::sqrt(s.Resr.value * s.Resr.value + reactance * reactance);
}

namespace {

constexpr int kPasses = 20;
constexpr double kPi = std::numbers::pi;
constexpr double kSwitchVoltageWarningLimit = 600.0;

bool TopIn(int top, std::initializer_list<int> list) {
  for (int t : list)
    if (t == top) return true;
  return false;
}

// Volt-seconds the transformer must hold at the lowest input and the longest permitted duty, with
// margin for a transient.
double TransformerVoltSeconds(const CSymbols& s) {
  return (1 / s.Fs.value) * s.Dswitch_lim.value * s.Vin_min.value * 1.175;
}

// Output filter capacitor figures shared by the topologies whose capacitor sees the pulsed diode
// current (flyback CCM, inverting buck-boost, boost CCM, SEPIC): r is u or p of step 1.
void PulsedCapacitorCurrents(CSymbols& s, double r, double dl) {
  const double io = s.Io.value;
  const double H = 1 - dl;
  s.C0Irms.SetCalculated(std::sqrt((r * r / 12 + dl) / H) * io);
  s.C0Iac.SetCalculated(io / H * (1 + r / 2));
  s.C0Ipk.SetCalculated(s.C0Iac.value / 2 + io);
  s.C0pd.SetCalculated(s.C0Irms.value * s.C0Irms.value * s.Resr.value);
  s.C0Vpk.SetCalculated(s.C0Ipk.value * s.Resr.value + s.Vout.value);
}

// Buck, forward, two-switch forward, half bridge, full bridge, push-pull: an output inductor after
// the rectifier, with the magnetising current added on the primary side.
StepOneFigures BuckFamilyCurrents(CSymbols& s, const CalcPoint& p) {
  const int top = s.top.enumValue;
  const bool twoPhase = top >= kHalfBridge;
  const double ts = 1 / s.Fs.value;
  const double io = s.Io.value;
  const double np = s.Np.value;
  const double l0 = s.L0.value;
  // The bridges and the push-pull are treated at half the angular switching frequency.
  const double w = (twoPhase ? 1.0 : 2.0) * kPi * s.Fs.value;
  const double von = InductorOnVoltage(s, p.Vh);
  const double voff = InductorOffVoltage(s);
  const double z = LoadImpedance(s, w);
  const double capShare = z / CapacitorBranchImpedance(s, w);

  s.L0Iac.SetCalculated(von * ts * p.Dh / l0);
  s.Vr_actual.SetCalculated(z * s.L0Iac.value);
  s.L0Ipk.SetCalculated(io + s.L0Iac.value / 2);
  s.L0Ivl.SetCalculated(io - s.L0Iac.value / 2);

  if (top != kBuck) {
    const double lmiac = (p.Vh - s.Vswitch.value) / s.Lm.value * ts * p.Dh;
    s.LMIac.SetCalculated(lmiac);
    s.Im.SetCalculated(lmiac);
    if (!twoPhase) {
      s.LMIpk.SetCalculated(s.LMIac.value);
      const double primaryPeak = s.L0Ipk.value / np + s.LMIpk.value;
      s.Ipri_pkpk.SetCalculated(primaryPeak);
      s.IpriPk.SetCalculated(primaryPeak);
      s.Ipri_mid.SetCalculated(s.IpriPk.value - s.LMIpk.value / 2 - s.L0Ipk.value / (2 * np));
    } else {
      // The magnetising current swings symmetrically about zero in a two-phase primary.
      s.LMIpk.SetCalculated(s.LMIac.value / 2);
      s.Ipri_pkpk.SetCalculated(2 * (s.L0Ipk.value / np + s.LMIpk.value));
      s.IpriPk.SetCalculated(s.L0Ipk.value / np + s.LMIpk.value);
      s.Ipri_mid.SetCalculated(s.IpriPk.value - s.LMIac.value / 2 - s.L0Iac.value / (2 * np));
    }
    s.LMIavg.SetCalculated(ts * p.Dh * (p.Vh / s.Lm.value) * p.Dl);
    s.XfrmrVs.SetCalculated(TransformerVoltSeconds(s));
  }

  const double u = s.L0Iac.value / io;
  s.L0Irms.SetCalculated(io * std::sqrt(1 + u * u / 12));
  s.L0Iavg.SetCalculated(s.Io.ShownValue());
  s.C0Irms.SetCalculated(capShare * s.L0Iac.value / (2 * std::sqrt(3.0)));
  s.C0Iac.SetCalculated(capShare * s.L0Iac.ShownValue());
  s.C0Ipk.SetCalculated(s.L0Iac.value);
  s.C0pd.SetCalculated(s.C0Irms.value * s.C0Irms.value * s.Resr.value);
  s.L0pd.SetCalculated(s.Rdcr.value * io * io);
  s.C0Vpk.SetCalculated(s.C0Ipk.value * s.Resr.value + s.Vout.value);

  StepOneFigures f;
  f.ripple = von * ts * p.Dl / (l0 * io);
  s.IL0_ripple_actual.SetCalculated(von * ts * p.Dh / (l0 * io));
  const double q = f.ripple;
  const double dl = p.Dl;
  const double l0iac = s.L0Iac.value;
  if (top == kBuck) {
    s.SwitchIavg.SetCalculated(io * dl / np);
    s.SwitchIpk.SetCalculated(s.L0Ipk.value / np);
    s.SwitchIrms.SetCalculated(std::sqrt((1 + q * q / 12) * dl) * io / np);
  } else {
    const double lmiac = s.LMIac.value;
    if (!twoPhase) {
      f.a = (io - l0iac / 2) / np;
      f.b = (io + l0iac / 2) / np + lmiac;
    } else {
      f.a = (io - l0iac / 2) / np - lmiac / 2;
      f.b = (io + l0iac / 2) / np + lmiac / 2;
    }
    s.SwitchIavg.SetCalculated((io / np + lmiac / 2) * dl);
    s.SwitchIpk.SetCalculated(s.L0Ipk.value / np + s.LMIpk.value);
    s.SwitchIrms.SetCalculated(std::sqrt(dl / 3 * (f.a * f.b + f.a * f.a + f.b * f.b)));
  }
  if (!twoPhase)
    s.L0Idcm.SetCalculated(voff * ts * (p.Dh - 1) / (2 * l0));
  else
    s.L0Idcm.SetCalculated(voff * (ts / 2) * (p.Dh - 1) / (4 * l0));

  // A load step down to below the boundary current would take the converter into DCM.
  s.Io_step_per.recommendedMin = s.L0Idcm.value / io;
  s.Io_step_per.recommendedMax = 1;
  return f;
}

void FlybackDcmCurrents(CSymbols& s, const CalcPoint& p) {
  const double ts = 1 / s.Fs.value;
  s.LMIpk.SetCalculated(ts * p.Dl * p.Vl / s.Lm.value);
  s.LMIavg.SetCalculated(p.Dl * s.LMIpk.value / 2);
  s.LMIrms.SetCalculated(std::sqrt(p.Dl / 3) * s.LMIpk.value);
  s.LMIac.SetCalculated(s.LMIavg.value);
  s.IpriPk.SetCalculated(s.LMIpk.calculated);
  s.Ipri_mid.SetCalculated(s.IpriPk.value / 2);
  s.SwitchIpk.SetCalculated(s.LMIpk.calculated);
  s.SwitchIavg.SetCalculated(s.LMIavg.calculated);
  s.SwitchIrms.SetCalculated(s.LMIrms.calculated);
  s.IpriAvg.SetCalculated(s.SwitchIavg.calculated);
  s.XfrmrVs.SetCalculated(TransformerVoltSeconds(s));
}

// Flyback CCM and inverting buck-boost: the magnetising inductance is the energy store, so the
// switch and magnetising currents coincide.
StepOneFigures FlybackCcmCurrents(CSymbols& s, const CalcPoint& p) {
  const double io = s.Io.value;
  const double np = s.Np.value;
  const double H = 1 - p.Dl;
  const double u = s.Vout.value * H * H * np * np / (s.Lm.value * io * s.Fs.value);
  const double i1 = io / (np * H);
  s.SwitchIavg.SetCalculated(i1 * p.Dl);
  s.SwitchIpk.SetCalculated(i1 * (1 + u / 2));
  s.SwitchIrms.SetCalculated(std::sqrt((1 + u * u / 12) * p.Dl) * i1);
  s.LMIpk.SetCalculated(s.SwitchIpk.calculated);
  s.LMIavg.SetCalculated(s.SwitchIavg.calculated);
  s.LMIrms.SetCalculated(s.SwitchIrms.calculated);
  s.IpriAvg.SetCalculated(s.SwitchIavg.calculated);
  s.IpriPk.SetCalculated(s.SwitchIpk.calculated);
  s.Ipri_mid.SetCalculated(i1);
  PulsedCapacitorCurrents(s, u, p.Dl);
  const double w = (s.Vout.value + s.Vdiode.value) * np;
  s.Pout_dcm.SetCalculated((s.Vout.value * io / p.Dh) * s.Im_per.value * 0.5 * w / (w + p.Vh));
  s.XfrmrVs.SetCalculated(TransformerVoltSeconds(s));
  return {u, 0.0, 0.0};
}

StepOneFigures BoostCcmCurrents(CSymbols& s, const CalcPoint& p) {
  const double io = s.Io.value;
  const double l0 = s.L0.value;
  const double H = 1 - p.Dl;
  const double k = s.Vout.value - s.Vswitch.value + s.Vdiode.value;
  const double u = k * H * H * p.Dl / (l0 * io * s.Fs.value);
  const double sr = 1 + u / 2;
  s.L0Iac.SetCalculated((1 / s.Fs.value) * p.Dl * (1 - p.Dh) * k / l0);
  s.Vr_actual.SetCalculated(io / H * sr * s.Resr.value);
  s.SwitchIavg.SetCalculated(p.Dl * io / H);
  s.SwitchIpk.SetCalculated(io / H * sr);
  s.SwitchIrms.SetCalculated(std::sqrt((1 + u * u / 12) * p.Dl) * io / H);
  s.L0Ipk.SetCalculated(io / H * sr);
  s.L0Irms.SetCalculated(io / H * std::sqrt(1 + u * u / 12));
  s.L0Iavg.SetCalculated(io / H);
  s.L0pd.SetCalculated(s.Rdcr.value * s.L0Irms.value * s.L0Irms.value);
  PulsedCapacitorCurrents(s, u, p.Dl);
  return {u, 0.0, 0.0};
}

void BoostDcmCurrents(CSymbols& s, const CalcPoint& p) {
  const double io = s.Io.value;
  const double fs = s.Fs.value;
  const double ts = 1 / fs;
  const double l0 = s.L0.value;
  const double r = s.Vout.value / io;
  const double dl = p.Dl;
  const double ip = p.Vl * dl / (l0 * fs);
  // The inductor discharges into the output through the diode for t2.
  const double t2 = l0 * ip / (s.Vout.value + s.Vdiode.value - p.Vl);
  s.SwitchIpk.SetCalculated(ip);
  const double shownPeak = s.SwitchIpk.ShownValue();
  s.DiodeIpk.SetCalculated(shownPeak);
  s.C0Iac.SetCalculated(shownPeak);
  s.L0Iac.SetCalculated(shownPeak);
  s.L0Ipk.SetCalculated(shownPeak);
  s.SwitchIrms.SetCalculated(std::sqrt(dl / 3) * ip);
  s.DiodeIrms.SetCalculated(2 * s.Vout.value * std::sqrt(dl / (3 * r * fs * l0)) /
                            std::sqrt(1 + std::sqrt(1 + 2 * dl * dl * r / (l0 * fs))));
  s.SwitchIavg.SetCalculated(ip * dl / 2);
  s.DiodeIavg.SetCalculated(s.Io.ShownValue());
  s.L0Iavg.SetCalculated(s.SwitchIavg.value + io);
  s.L0Irms.SetCalculated(std::sqrt((ts * dl + t2) / (3 * ts)) * ip);
  s.L0pd.SetCalculated(s.Rdcr.value * s.L0Irms.value * s.L0Irms.value);
  // The capacitor takes the diode current less the load while the inductor discharges (peak ip - Io)
  // and gives the load current for the rest of the period.
  s.C0Ipk.SetCalculated(std::max(ip - io, io));
  s.C0Vpk.SetCalculated(s.C0Ipk.value * s.Resr.value + s.Vout.value);
  s.C0Irms.SetCalculated((ip - io) * std::sqrt(t2 / (3 * ts)));
  s.C0pd.SetCalculated(s.Resr.value * s.C0Irms.value * s.C0Irms.value);
}

StepOneFigures SepicCurrents(CSymbols& s, const CalcPoint& p) {
  const double io = s.Io.value;
  const double fs = s.Fs.value;
  const double H = 1 - p.Dl;
  const double vo = s.Vdiode.value + s.Vout.value;
  const double pr = vo * H * H / (s.Lm.value * io * fs);
  const double sr = 1 + pr / 2;
  const double c = 1 + vo * H * H / (2 * s.Lc.value * io * fs);
  s.SwitchIavg.SetCalculated(io * p.Dl / H);
  s.SwitchIpk.SetCalculated(io / H * sr);
  s.SwitchIrms.SetCalculated(std::sqrt((1 + pr * pr / 12) * p.Dl) * io / H);
  s.LMIpk.SetCalculated(io / H * c - io);
  s.LMIavg.SetCalculated(s.SwitchIavg.calculated);
  s.LMIrms.SetCalculated(s.SwitchIavg.calculated);
  s.IpriAvg.SetCalculated(s.SwitchIavg.calculated);
  s.IpriPk.SetCalculated(io / H * c - io);
  s.Ipri_mid.SetCalculated(io / H);
  PulsedCapacitorCurrents(s, pr, p.Dl);
  s.IsecPk.SetCalculated(sr * io);
  s.XfrmrVs.SetCalculated(TransformerVoltSeconds(s));
  s.Pout_dcm.SetCalculated((pr / 2) * io * s.Vout.value);
  return {pr, 0.0, 0.0};
}

// Step 1.
StepOneFigures Currents(CSymbols& s, const CalcPoint& p) {
  switch (s.top.enumValue) {
    case kFlybackDcm:
      FlybackDcmCurrents(s, p);
      return {};
    case kFlybackCcm:
    case kInvertingBuckBoost:
      return FlybackCcmCurrents(s, p);
    case kBoostCcm:
      return BoostCcmCurrents(s, p);
    case kBoostDcm:
      BoostDcmCurrents(s, p);
      return {};
    case kSepic:
      return SepicCurrents(s, p);
    default:
      return BuckFamilyCurrents(s, p);
  }
}

// Step 2.
void DiodePeakVoltage(CSymbols& s, const CalcPoint& p) {
  const int top = s.top.enumValue;
  const double primary = p.Vh - s.Vswitch.value;
  const double np = s.Np.value;
  double v;
  if (s.rt.enumValue == 1)
    v = 2 * primary / np;  // each half of a centre-tapped secondary sees twice the reflected voltage
  else if (TopIn(top, {kFlybackDcm, kFlybackCcm, kInvertingBuckBoost}))
    v = primary / np + s.Vout.value;
  else if (TopIn(top, {kBoostCcm, kBoostDcm}))
    v = s.Vout.value;
  else if (top == kSepic)
    v = primary + s.Vout.value;
  else
    v = primary / np - s.L0Ivl.value * s.Rxts.value;
  s.DiodeVpk.SetCalculated(v);
}

// Step 4.
void SwitchPeakVoltage(CSymbols& s, const CalcPoint& p, bool report) {
  const int top = s.top.enumValue;
  double v;
  if (TopIn(top, {kBuck, kTwoSwitchForward, kFullBridge}))
    v = p.Vh + s.Vdiode.value;
  else if (TopIn(top, {kForward, kHalfBridge, kPushPull}))
    v = 2 * p.Vh;
  else if (TopIn(top, {kBoostCcm, kBoostDcm}))
    v = s.Vout.value + s.Vdiode.value;
  else
    v = (s.Vout.value + s.Vdiode.value) * s.Np.value + p.Vh;
  s.SwitchVpk.SetCalculated(v);
  if (report && s.SwitchVpk.value > kSwitchVoltageWarningLimit)
    s.SwitchVpk.message = "Voltage stress on primary MOSFET exceeds 600V - see Semiconductor tab.";
}

void FlybackDcmDiodeCurrents(CSymbols& s, const CalcPoint& p, bool report) {
  const double io = s.Io.value;
  const double np = s.Np.value;
  const double ts = 1 / s.Fs.value;
  const double vo = s.Vout.value + s.Vdiode.value;
  s.DiodeIavg.SetCalculated(s.Io.ShownValue());
  s.DiodeIpk.SetCalculated(s.SwitchIpk.value * np);
  const double ipk = s.DiodeIpk.value;
  // Time for the secondary to empty the core, with half the peak drop across the winding.
  const double t2 = (s.Lm.value / (np * np)) * ipk / (ipk * s.Rxts.value / 2 + vo);
  if (report && p.Dl * ts + t2 > ts)
    s.Dswitch.message =
        "The converter is operating in CCM - not DCM! Increase turns ratio or decrease primary inductance.";
  s.DiodeIrms.SetCalculated(std::sqrt(t2 / (3 * ts)) * ipk);
  s.C0Iac.SetCalculated(s.DiodeIpk.ShownValue());
  s.C0Ipk.SetCalculated(s.DiodeIpk.ShownValue());
  s.C0Irms.SetCalculated(std::sqrt(3 * io * io + 2 * ipk * ipk * (ipk - 3 * io) * s.Lm.value /
                                                     (np * np * ts * (2 * vo + s.Rxts.value * ipk))) /
                         std::sqrt(3.0));
  s.C0pd.SetCalculated(s.C0Irms.value * s.C0Irms.value * s.Resr.value);
  s.C0Vpk.SetCalculated(s.C0Ipk.value * s.Resr.value + s.Vout.value);
  s.IpriRms.SetCalculated(s.LMIrms.ShownValue());
  s.IsecRms.SetCalculated(s.DiodeIrms.ShownValue());
  s.IsecAvg.SetCalculated(s.DiodeIavg.ShownValue());
}

// Step 5.
void DiodeCurrents(CSymbols& s, const CalcPoint& p, const StepOneFigures& f, bool report) {
  const int top = s.top.enumValue;
  const double io = s.Io.value;
  const double dl = p.Dl;
  const double H = 1 - dl;
  const double zAtFs = LoadImpedance(s, 2 * kPi * s.Fs.value);
  switch (top) {
    case kBuck:
    case kForward:
    case kTwoSwitchForward: {
      const double q = f.ripple;
      s.DiodeIavg.SetCalculated((1 - p.Dh) * io);
      s.DiodeIrms.SetCalculated(std::sqrt(H * (1 + q * q / 12)) * io);
      s.DiodeIpk.SetCalculated(s.L0Ipk.calculated);
      break;
    }
    case kHalfBridge:
    case kFullBridge:
    case kPushPull: {
      const double ts = 1 / s.Fs.value;
      const double l0 = s.L0.value;
      const double vout = s.Vout.value;
      const double x = s.rt.enumValue * s.Vdiode.value - p.Vl / s.Np.value;
      const double dl3 = dl * dl * dl;
      const double ripplePart =
          (4 * x * x * dl3 + 8 * x * dl3 * vout + vout * vout * (1 - 2 * dl * (2 * dl * (dl - 3) + 3))) * ts * ts;
      s.DiodeIavg.SetCalculated(io / 2);
      s.DiodeIrms.SetCalculated(std::sqrt((ripplePart + 12 * (2 * dl + 1) * io * io * l0 * l0) / (48 * l0 * l0)));
      s.DiodeIpk.SetCalculated(s.L0Ipk.calculated);
      break;
    }
    case kFlybackDcm:
      FlybackDcmDiodeCurrents(s, p, report);
      FlybackWindingLoss(s, p);
      s.Vr_actual.SetCalculated(zAtFs * s.C0Iac.value);
      break;
    case kFlybackCcm:
    case kInvertingBuckBoost: {
      const double u = f.ripple;
      s.DiodeIavg.SetCalculated(s.Io.ShownValue());
      s.DiodeIrms.SetCalculated(std::sqrt((1 + u * u / 12) / H) * io);
      s.DiodeIpk.SetCalculated(s.SwitchIpk.value * s.Np.value);
      s.IpriRms.SetCalculated(s.LMIrms.ShownValue());
      s.IsecRms.SetCalculated(s.DiodeIrms.ShownValue());
      s.IsecAvg.SetCalculated(s.DiodeIavg.ShownValue());
      FlybackWindingLoss(s, p);
      s.Vr_actual.SetCalculated(zAtFs * s.C0Iac.value);
      break;
    }
    case kBoostCcm: {
      const double u = f.ripple;
      s.DiodeIavg.SetCalculated(s.Io.ShownValue());
      s.DiodeIrms.SetCalculated(std::sqrt((1 + u * u / 12) / H) * io);
      s.DiodeIpk.SetCalculated(s.SwitchIpk.value * s.Np.value);
      break;
    }
    case kBoostDcm:
      s.Vr_actual.SetCalculated(zAtFs * s.C0Iac.value);
      break;
    case kSepic: {
      const double pr = f.ripple;
      s.DiodeIavg.SetCalculated(s.Io.ShownValue());
      s.DiodeIrms.SetCalculated(std::sqrt((1 + pr * pr / 12) / H) * io);
      s.DiodeIpk.SetCalculated(s.SwitchIpk.value * s.Np.value);
      s.IpriRms.SetCalculated(s.LMIrms.ShownValue());
      s.IsecRms.SetCalculated(s.Io.ShownValue());
      s.IsecAvg.SetCalculated(s.DiodeIavg.ShownValue());
      SepicWindingLoss(s, p);
      s.Vr_actual.SetCalculated(zAtFs * s.C0Iac.value);
      s.ICcRms.SetCalculated(std::sqrt((s.Vdiode.value + s.Vout.value) / p.Vl) * io);
      s.VCcPk.SetCalculated(p.Vh);
      break;
    }
    default:
      break;
  }
}

// Loss items that only some topologies have. A topology that has no such item never writes it, so
// without this a value left by the topology chosen before (an output choke's loss in a flyback, a
// transformer's copper loss in a boost) would enter this design's loss total.
void ClearTopologyLossItems(CSymbols& s) {
  for (CSymbol* c : {&s.L0pd, &s.XfrmrLoss_Cu}) {
    c->calculated = 0;
    if (!c->userSet) c->value = 0;
  }
}

// Losses beyond the budget leave nothing for the transformer core and miss the demanded efficiency:
// say by how much, and what the losses really imply.
void ReportBudgetOverrun(CSymbols& s) {
  const double losses = s.TotalLosses.value;
  const double budget = s.PLB_power.value;
  if (!(losses > budget)) return;
  const double pout = s.Vout.value * s.Io.value;
  s.XfrmrLoss.message = CFormat(
      "The losses (%.2f W) exceed the loss budget (%.2f W) by %.0f %%: they imply an efficiency of %.1f %% against "
      "the demanded %.1f %%. Lower the switching frequency, choose parts with lower losses, or lower the demanded "
      "efficiency.",
      losses, budget, (losses / budget - 1) * 100, 100 * pout / (pout + losses), 100 * s.nEff.value);
}

}  // namespace

}  // namespace stresses

void ComputeStresses(CSymbols& s) {
  using namespace stresses;
  const int top = s.top.enumValue;
  // The generic entry works from measured data only and has no power stage to stress.
  if (top < kBuck || top > kSepic) return;
  const CalcPoint p = ChooseCalcPoint(s);
  ClearTopologyLossItems(s);
  s.XfrmrLoss.message.clear();
  // The winding resistances and switch figures derived from the budget feed the losses, which feed
  // the budget left for them; a fixed number of passes settles that loop. The steps of a pass are
  // listed in stress_steps.h.
  for (int pass = 1; pass <= kPasses; ++pass) {
    // Only the last pass's state remains, so only it reports warnings.
    const bool lastPass = pass == kPasses;
    const StepOneFigures f = Currents(s, p);
    DiodePeakVoltage(s, p);
    WindingsAndSnubber(s, p, f);
    SwitchPeakVoltage(s, p, lastPass);
    DiodeCurrents(s, p, f, lastPass);
    if (p.recommended) SwitchFiguresFromBudget(s, p);
    LossTotals(s, p);
  }
  ReportBudgetOverrun(s);
}

}  // namespace vek
