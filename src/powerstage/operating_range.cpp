#include "powerstage/operating_range.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool IsTwoPhasePrimary(int top) {
  return top == kHalfBridge || top == kFullBridge || top == kPushPull;
}

// Flyback-type converters carry a right-half-plane zero (CCM) or a low-frequency pole (DCM) that
// keeps the crossover well below the switching frequency.
bool IsFlybackType(int top) {
  return top == kFlybackDcm || top == kFlybackCcm || top == kInvertingBuckBoost;
}

// Bridges and push-pull with a full-wave bridge rectifier (rt = 2) drop two diodes; any other
// rectifier setting uses the centre-tapped formulas so that a damaged design still gives numbers.
bool FullWaveBridge(const CSymbols& s) {
  return IsTwoPhasePrimary(s.top.enumValue) && s.rt.enumValue == 2;
}

void CrossoverDefault(CSymbols& s) {
  const int top = s.top.enumValue;
  // The default is worked out from a switching frequency scaled down when the compensator cannot
  // reach the margin at the full default.
  const double fs = s.Fs.value * s.CrossoverDefaultScale;
  // The boosts and the SEPIC keep their crossover well below the right-half-plane zero whatever
  // the technology; the others may cross higher with a digital controller.
  const bool rhpLimited = top == kBoostCcm || top == kBoostDcm || top == kSepic;
  if (s.ad.enumValue == kDigital && !rhpLimited) {
    const double fx = IsFlybackType(top) ? std::min(fs / 10.0, 2000.0) : std::min(20000.0, fs / 20.0);
    s.Fx.SetCalculated(fx);
    // A digital modulator is modelled with a unit ramp; an analog ramp entered earlier no longer
    // applies, so the unit value is pinned as if the user had entered it.
    s.Vramp.Force(1.0, true);
    return;
  }
  if (IsFlybackType(top)) {
    s.Fx.SetCalculated(std::min(fs / 10.0, 2000.0));
  } else {
    double d = 0.0;
    double e = 0.0;
    switch (top) {
      case kBoostCcm:
        d = 100.0;
        e = 2000.0;
        break;
      case kBoostDcm:
        d = 20.0;
        e = 2000.0;
        break;
      case kSepic:
        d = 200.0;
        e = 1000.0;
        break;
      case kBuck:
      case kForward:
      case kTwoSwitchForward:
      case kHalfBridge:
      case kFullBridge:
      case kPushPull:
        d = 10.0;
        e = 5000.0;
        break;
      default:
        break;  // Generic works from measured data only: no power-stage crossover default.
    }
    if (d != 0.0) {
      const double f = fs / d;
      // An optocoupler in the feedback path limits the usable bandwidth of an isolated design.
      const double cap = s.isolated.enumValue == kNonIsolated ? 20000.0 : e;
      s.Fx.SetCalculated(std::min(f, cap));
    }
  }
  if (s.ad.enumValue == kDigital)
    s.Vramp.Force(1.0, true);
  else
    s.Vramp.SetCalculated(1.8);
}

void InputVoltagesAndLimits(CSymbols& s) {
  const int top = s.top.enumValue;
  double inputDivider = 1.0;
  double dswitchLim = 0.0;
  double dswitchLimMax = 0.0;
  double imPer = 0.0;
  bool setImPer = true;
  switch (top) {
    case kBuck:
    case kBoostCcm:
    case kBoostDcm:
      dswitchLim = 0.9;
      dswitchLimMax = 1.0;
      setImPer = false;
      break;
    case kForward:
      dswitchLim = 0.45;
      dswitchLimMax = 0.5;
      imPer = 0.1;
      break;
    case kTwoSwitchForward:
    case kFullBridge:
    case kPushPull:
      dswitchLim = 0.45;
      dswitchLimMax = 0.5;
      imPer = 0.05;
      break;
    case kHalfBridge:
      // The split capacitors put half the supply across the primary.
      inputDivider = 2.0;
      dswitchLim = 0.45;
      dswitchLimMax = 0.5;
      imPer = 0.05;
      break;
    case kFlybackDcm:
    case kFlybackCcm:
    case kInvertingBuckBoost:
      dswitchLim = 0.5;
      dswitchLimMax = 0.6;
      imPer = 0.8;
      break;
    case kSepic:
      dswitchLim = 0.9;
      dswitchLimMax = 1.0;
      imPer = 0.3;
      break;
    default:
      return;
  }
  s.Vin_min.SetCalculated(s.Vs_min.value / inputDivider);
  s.Vin.SetCalculated(s.Vs.value / inputDivider);
  s.Vin_max.SetCalculated(s.Vs_max.value / inputDivider);

  s.Dswitch_lim.SetCalculated(dswitchLim);
  s.Dswitch_lim.recommendedMin = 0.0;
  s.Dswitch_lim.recommendedMax = dswitchLimMax;
  // Two-phase primaries: each switch conducts at most Dswitch_lim per period, the output sees both
  // phases. A user's Dlim stays in force; only its calculated value follows.
  s.Dlim.SetCalculated(IsTwoPhasePrimary(top) ? 2.0 * s.Dswitch_lim.value : dswitchLim);
  if (setImPer) s.Im_per.SetCalculated(imPer);
}

void Counts(CSymbols& s) {
  const double rt = s.rt.enumValue;
  double diodes = 0.0;
  double diodesOn = 0.0;
  double switches = 0.0;
  double switchesOn = 0.0;
  switch (s.top.enumValue) {
    case kBuck:
    case kBoostCcm:
    case kBoostDcm:
    case kSepic:
      diodes = diodesOn = switches = switchesOn = 1.0;
      break;
    case kForward:
    case kFlybackDcm:
    case kFlybackCcm:
    case kInvertingBuckBoost:
      diodes = 2.0;
      diodesOn = switches = switchesOn = 1.0;
      break;
    case kTwoSwitchForward:
      diodes = switches = switchesOn = 2.0;
      diodesOn = 1.0;
      break;
    case kHalfBridge:
      diodes = 2.0 * rt;
      diodesOn = rt;
      switches = 2.0;
      switchesOn = 1.0;
      break;
    case kFullBridge:
      diodes = 2.0 * rt;
      diodesOn = rt;
      switches = 4.0;
      switchesOn = 2.0;
      break;
    case kPushPull:
      diodes = 2.0 * rt;
      diodesOn = 2.0 * rt;
      switches = switchesOn = 2.0;
      break;
    default:
      return;
  }
  s.numDiodes.SetCalculated(diodes);
  s.numDiodesOn.SetCalculated(diodesOn);
  s.numSwitches.SetCalculated(switches);
  s.numSwitchesOn.SetCalculated(switchesOn);
}

}  // namespace

void OperatingRangeStage(CSymbols& s) {
  // The sweep corners (TestComp != 0) must not move the crossover the nominal design was built for.
  if (s.TestComp.value == 0.0) CrossoverDefault(s);

  if (s.Fx.value <= 0.0) {
    s.Fx.Force(100.0, false);
    s.Fx.active = true;
    s.Fx.message = "Crossover frequency is out of range.";
  }

  s.Fx.recommendedMin = 10.0;
  s.Fx.recommendedMax = 0.5 * s.Fs.value;
  s.Wx.recommendedMin = 62.83185307179586;
  s.Wx.recommendedMax = kTwoPi * s.Fs.value * 0.5;
  s.Wx.SetCalculated(kTwoPi * s.Fx.value);

  s.Vs_min.recommendedMin = 0.0;
  s.Vs_min.recommendedMax = s.Vs.value;
  s.Vs_max.recommendedMin = s.Vs.value;
  s.Vs_max.recommendedMax = std::numeric_limits<float>::max();

  InputVoltagesAndLimits(s);

  // The small margin keeps a duty cycle that sits exactly on the limit out of the log.
  const double dutyMax = s.Dswitch_lim.value + 1e-4;
  s.Dswitch.recommendedMax = dutyMax;
  s.Dswitch_min.recommendedMax = dutyMax;
  s.Dswitch_max.recommendedMax = dutyMax;

  Counts(s);
}

double DutyFunction(const CSymbols& s, double V) {
  const double io = s.Io.value;
  const double vd = s.Vdiode.value;
  const double vo = s.Vout.value;
  const double vsw = s.Vswitch.value;
  const double np = s.Np.value;
  const double rdcr = s.Rdcr.value;
  const double rxts = s.Rxts.value;
  // In peak current mode the sense resistor, reflected through the sense transformer, sits in
  // series with the switch.
  const double rcs = s.ctrl.enumValue == kPeakCurrentMode ? s.Rsense.value / (s.Ncs.value * s.Ncs.value) : 0.0;

  switch (s.top.enumValue) {
    case kBuck:
      // vsw is the switch's drop at the load current (Io·Rswitch, or the user's saturation voltage).
      return (vo + vd + io * rdcr) / (V - vsw + vd - io * rcs);
    case kForward:
    case kTwoSwitchForward:
      return (vo + vd + io * rdcr) / ((V - vsw) / np - io * rxts);
    case kHalfBridge:
    case kFullBridge:
    case kPushPull:
      if (FullWaveBridge(s)) return (rdcr * io + rxts * io + 2.0 * vd + vo) / (V / np - vsw / np);
      return (2.0 * (vo + vd) + (2.0 * rdcr + rxts) * io) / ((2.0 / np) * (V - vsw) - rxts * io);
    case kFlybackDcm: {
      // Whichever is smaller: the CCM boundary or the duty that delivers the load's energy per period.
      const double boundary = (vo + vd) / (V / np + vo + vd);
      const double energy = std::sqrt(2.0 * s.Fs.value * io * s.Lm.value * (vo + vd)) / V;
      return std::min(boundary, energy);
    }
    case kFlybackCcm:
    case kInvertingBuckBoost:
      return (rxts * io + vd + vo) / (V / np + vd + vo - vsw / np);
    case kBoostCcm:
      return (vd + (vo - V)) / (vo - vsw - rdcr * io / (1.0 - (vo - V) / vo) + vd);
    case kBoostDcm:
      return std::sqrt(2.0 * s.L0.value * s.Fs.value * io * (vo + vd - V)) /
             (V - io * (vo + vd) * (s.Rswitch.value + rdcr) / V);
    case kSepic:
      return (rxts * io + vd + vo) / (vd + V + vo - vsw);
    default:
      return 0.0;
  }
}

void DutyStage(CSymbols& s) {
  s.Dmin.SetCalculated(DutyFunction(s, s.Vin_max.value));
  s.D.SetCalculated(DutyFunction(s, s.Vin.value));
  s.Dmax.SetCalculated(DutyFunction(s, s.Vin_min.value));

  const int top = s.top.enumValue;
  if (IsTwoPhasePrimary(top)) {
    // Two switches share the period: each conducts half the output-side duty.
    s.Dswitch.SetCalculated(s.D.value / 2.0);
    s.Dswitch_max.SetCalculated(s.Dmax.value / 2.0);
    s.Dswitch_min.SetCalculated(s.Dmin.value / 2.0);
  } else if (top >= kBuck && top <= kSepic) {
    s.Dswitch.SetCalculated(s.D.calculated);
    s.Dswitch_max.SetCalculated(s.Dmax.calculated);
    s.Dswitch_min.SetCalculated(s.Dmin.calculated);
  }
}

double TurnsRatio(CSymbols& s, double V, double D) {
  const double fs = s.Fs.value;
  const double io = s.Io.value;
  const double vd = s.Vdiode.value;
  const double vo = s.Vout.value;
  const double rdcr = s.Rdcr.value;
  const double rxts = s.Rxts.value;
  const int top = s.top.enumValue;
  // Half the magnetising-current ripple at the duty limit: the primary current the switch drop is
  // estimated from is the reflected load current plus this.
  const double h = (1.0 / fs) * s.Dswitch_lim.value * (V / s.Lm.value) / 2.0;
  // Two-switch forward and full bridge have two switches in series with the primary.
  const double k = (top == kTwoSwitchForward || top == kFullBridge) ? 2.0 : 1.0;
  const double primaryPath = k * s.Rswitch.value + s.Rxtp.value;

  switch (top) {
    case kBuck:
      return 1.0;
    case kForward:
    case kTwoSwitchForward:
      s.Vswitch.SetCalculated((io / s.Np.value + h) * primaryPath);
      return (V - s.Vswitch.value) * D / ((rxts * D + rdcr) * io + vd + vo);
    case kHalfBridge:
    case kFullBridge:
    case kPushPull:
      s.Vswitch.SetCalculated((io / s.Np.value + h) * primaryPath);
      if (FullWaveBridge(s)) return D * (V - s.Vswitch.value) / ((rdcr + rxts) * io + 2.0 * vd + vo);
      return 2.0 * D * (V - s.Vswitch.value) / ((2.0 * rdcr + rxts + rxts * D) * io + 2.0 * (vd + vo));
    case kFlybackDcm:
      return V * D / ((vd + vo) * (1.0 - D));
    case kFlybackCcm:
    case kInvertingBuckBoost:
      s.Vswitch.SetCalculated((io / s.Np.value) / (1.0 - s.Dswitch_lim.value) * (s.Rswitch.value + s.Rxtp.value));
      return D * (V - s.Vswitch.value) / (rxts * io + (vd + vo) * (1.0 - D));
    case kBoostCcm:
    case kBoostDcm:
    case kSepic:
      s.Vswitch.SetCalculated(io * s.Rswitch.value);
      return 1.0;
    default:
      // No transformer to size.
      return 1.0;
  }
}

void UpdatePrimaryCurrent(CSymbols& s, bool updatePrimaryCurrent) {
  double V = 0.0;
  double Dp = 0.0;
  switch (s.calc.enumValue) {
    case 2:
      V = s.Vin.value;
      Dp = s.Dswitch.value;
      break;
    case 3:
      V = s.Vin_min.value;
      Dp = s.Dswitch_max.value;
      break;
    default:
      // 0 (recommended) and 1: maximum input voltage at the smallest duty. An unknown setting
      // falls back to the recommended point rather than leaving the drop uncalculated.
      V = s.Vin_max.value;
      Dp = s.Dswitch_min.value;
      break;
  }

  const int top = s.top.enumValue;
  const double io = s.Io.value;
  const double np = s.Np.value;
  if (updatePrimaryCurrent) {
    const double magnetisingHalfRipple = (1.0 / s.Fs.value) * Dp * (V / s.Lm.value) / 2.0;
    double ipri = 0.0;
    switch (top) {
      case kFlybackCcm:
      case kInvertingBuckBoost:
      case kSepic:
        ipri = (io / np) / (1.0 - Dp);
        break;
      case kFlybackDcm:
        ipri = magnetisingHalfRipple;
        break;
      default:
        ipri = magnetisingHalfRipple + io / np;
        break;
    }
    s.Ipri_mid.SetCalculated(ipri);
  }

  switch (top) {
    case kBuck:
    case kBoostCcm:
      s.Vswitch.SetCalculated(io * s.Rswitch.value);
      break;
    case kForward:
    case kHalfBridge:
    case kPushPull:
    case kFlybackDcm:
    case kFlybackCcm:
    case kInvertingBuckBoost:
    case kSepic:
      s.Vswitch.SetCalculated((s.Rswitch.value + s.Rxtp.value) * s.Ipri_mid.value);
      break;
    case kTwoSwitchForward:
    case kFullBridge:
      s.Vswitch.SetCalculated((2.0 * s.Rswitch.value + s.Rxtp.value) * s.Ipri_mid.value);
      break;
    default:
      break;  // Boost DCM and Generic keep their switch drop.
  }
}

}  // namespace vek
