#include "powerstage/sizing_topologies.h"

#include <algorithm>
#include <cmath>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "powerstage/operating_range.h"

namespace vek::sizing {

namespace {

// The boost in DCM and the SEPIC are sized for a higher efficiency than the common target.
constexpr double kHighEfficiency = 0.95;

// Smallest resistances the budget split recommends: below these no real part exists, and a vanishing
// budget must not ask for an ideal switch or winding.
constexpr double kMinRdcr = 0.001;
constexpr double kMinWinding = 0.001;
constexpr double kMinRswitch = 0.00045;
// A boost switch carries the inductor current at the full output voltage; more than 20 mΩ is never
// recommended however generous the budget.
constexpr double kMaxBoostRswitch = 0.02;

constexpr char kBoostDcmCcmWarning[] = "Warning: the inductance entered may cause the converter to enter CCM.";

// "x, but at least lo": a non-number stays a non-number so that a broken design stays visible.
double AtLeast(double x, double lo) {
  return x < lo ? lo : x;
}
// "x, but at most hi", with the same treatment of a non-number.
double AtMost(double x, double hi) {
  return x > hi ? hi : x;
}
// A budget that is used up (or not a number) leaves nothing to share out.
double PositiveOrZero(double x) {
  return x > 0.0 ? x : 0.0;
}
double NumberOr(double x, double fallback) {
  return std::isnan(x) ? fallback : x;
}
double Squared(double x) {
  return x * x;
}

// A quantity that does not apply to this topology still gets its value, but is hidden.
void SetCalculatedInactive(CSymbol& c, double v) {
  c.SetCalculated(v);
  c.active = false;
}

void RunOperatingPoint(CSymbols& s) {
  UpdatePrimaryCurrent(s, true);
  DutyStage(s);
}

// ---------------------------------------------------------------------------------------------
// Loss-budget split shared by the buck, the forward family and the boosts.

// 4 % of the budget goes to the output inductor's copper.
double RdcrFromBudget(const CSymbols& s) {
  return AtLeast(s.PLB_power.value * 0.04 / Squared(s.Io.value), kMinRdcr);
}

// What the budget leaves after the inductor and the rectifier.
void UpdateRemainingBudget(CSymbols& s) {
  s.PLB_remaining.SetCalculated(
      PositiveOrZero(s.PLB_power.value - Squared(s.Io.value) * s.Rdcr.value - s.DiodeLoss.value));
}

// Half of what remains goes to the one switch, conducting Io for at most the duty limit.
double SingleSwitchRswitch(const CSymbols& s) {
  return AtLeast(s.PLB_remaining.value * 0.5 / Squared(s.Io.value * s.Dswitch_lim.value), kMinRswitch);
}

// ---------------------------------------------------------------------------------------------
// Sizing by topology.

void SizeBuck(CSymbols& s) {
  SetCalculatedInactive(s.Np, 1.0);
  SetCalculatedInactive(s.Lm, 0.0);
  SetCalculatedInactive(s.Llkg, 0.0);
  for (int pass = 0; pass < kPasses; ++pass) {
    s.Rdcr.SetCalculated(RdcrFromBudget(s));
    s.DiodeLoss.SetCalculated((1.0 - s.Dswitch_min.value) * s.Io.value * s.Vdiode.value);
    UpdateRemainingBudget(s);
    s.Rswitch.SetCalculated(SingleSwitchRswitch(s));
    RunOperatingPoint(s);
  }
}

// Turns ratio that reaches Vout at the duty limit from the lowest input, before any resistance is
// known; also the fallback when the full turns-ratio function has no answer.
double ForwardStartingNp(const CSymbols& s) {
  return (s.Vin_min.value / (s.Vdiode.value + s.Vout.value)) * s.nEff.value * s.Dswitch_lim.value;
}

// Magnetising inductance that keeps the magnetising ripple at Im_per of the peak reflected load
// current at the lowest input and the duty limit.
double ForwardMagnetisingInductance(const CSymbols& s) {
  return s.Vin_min.value / ((1.0 / s.Np.value) * (s.IL0_ripple.value / 2.0 + 1.0) * s.Io.value * s.Im_per.value) *
         s.Dswitch_lim.value / s.Fs.value;
}

// Forward, two-switch forward, half bridge, full bridge and push-pull.
void SizeForwardFamily(CSymbols& s) {
  const int top = s.top.enumValue;
  const bool twoPhasePrimary = top == kHalfBridge || top == kFullBridge || top == kPushPull;

  s.Np.SetCalculated(ForwardStartingNp(s));
  s.Lm.SetCalculated(ForwardMagnetisingInductance(s));
  for (int pass = 0; pass < kPasses; ++pass) {
    const double np = TurnsRatio(s, s.Vin_min.value, s.Dlim.value) * s.nEff.value;
    s.Np.SetCalculated(std::isnan(np) ? ForwardStartingNp(s) : np);
    s.Lm.SetCalculated(ForwardMagnetisingInductance(s));

    s.Rdcr.SetCalculated(NumberOr(RdcrFromBudget(s), kMinRdcr));
    const double io = s.Io.value;
    s.PLB_remaining.SetCalculated(s.PLB_power.value - Squared(io) * s.Rdcr.value);
    RunOperatingPoint(s);

    // The bridges and the push-pull share the load current between two rectifier paths.
    s.DiodeLoss.SetCalculated(twoPhasePrimary ? io * 0.5 * s.Vdiode.value
                                              : (1.0 - s.Dswitch_min.value) * io * s.Vdiode.value);
    UpdateRemainingBudget(s);

    // An eighth of the remainder to each winding, a quarter shared by the conducting switches (with
    // 25 % allowance for the ripple on top of the reflected load current).
    const double budget = s.PLB_remaining.value;
    const double dlim = s.Dswitch_lim.value;
    const double ipri = io / s.Np.value;
    s.Rxtp.SetCalculated(NumberOr(AtLeast(budget * 0.125 / Squared(ipri * dlim), kMinWinding), kMinWinding));
    s.Rxts.SetCalculated(NumberOr(AtLeast(budget * 0.125 / Squared(io * dlim), kMinWinding), kMinWinding));
    s.Rswitch.SetCalculated(NumberOr(
        AtLeast((budget * 0.25 / s.numSwitchesOn.value) / Squared(ipri * dlim * 1.25), kMinRswitch), kMinRswitch));
  }
  s.Llkg.SetCalculated(0.01 * s.Lm.value);
  s.Im_sat.SetCalculated((1.0 / s.Fs.value) * s.Dswitch_lim.value * s.Vin_min.value / s.Lm.value);
}

// Largest magnetising inductance that still delivers the power in DCM at the lowest input.
double FlybackDcmMagnetisingInductance(const CSymbols& s) {
  const double dlim = s.Dswitch_lim.value;
  return (s.Vdiode.value + s.Vout.value) * s.nEff.value * s.Np.value * (s.Vin_min.value - s.Vswitch.value) * dlim *
         dlim / (2.0 * s.Vout.value * s.Io.value * s.Fs.value);
}

void SizeFlybackDcm(CSymbols& s) {
  s.Np.SetCalculated(TurnsRatio(s, s.Vin_min.value, s.Dswitch_lim.value));
  s.Vswitch.SetCalculated(0.0);
  s.Lm.SetCalculated(FlybackDcmMagnetisingInductance(s));
  for (int pass = 0; pass < kPasses; ++pass) {
    s.Np.SetCalculated(TurnsRatio(s, s.Vin_min.value, s.Dswitch_lim.value));
    s.Lm.SetCalculated(FlybackDcmMagnetisingInductance(s));
    RunOperatingPoint(s);
  }
  s.Llkg.SetCalculated(0.04 * s.Lm.value);
}

// Magnetising inductance whose ripple is Im_per of the primary current at the nominal input.
double FlybackCcmMagnetisingInductance(const CSymbols& s) {
  const double vod = s.Vdiode.value + s.Vout.value;
  const double vin = s.Vin.value;
  const double np = s.Np.value;
  return (vod * vod * vin * vin * np * np * s.nEff.value) /
         (s.Vout.value * s.Io.value * s.Fs.value * s.Im_per.value * Squared(np * vod + vin));
}

// Flyback CCM; the inverting buck-boost is the same converter without a transformer (Np fixed at 1).
void SizeFlybackCcm(CSymbols& s, bool withoutTransformer) {
  if (withoutTransformer) {
    SetCalculatedInactive(s.Np, 1.0);
  } else {
    const double dlim = s.Dswitch_lim.value;
    s.Np.SetCalculated(s.Vin_min.value * dlim / ((1.0 - dlim) * s.Vdiode.value + s.Vout.value));
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    if (withoutTransformer) {
      SetCalculatedInactive(s.Np, 1.0);
    } else {
      s.Np.SetCalculated(TurnsRatio(s, s.Vin_min.value, s.Dswitch_lim.value));
    }
    s.Lm.SetCalculated(FlybackCcmMagnetisingInductance(s));
    RunOperatingPoint(s);
  }
  s.Llkg.SetCalculated(0.04 * s.Lm.value);
}

void BoostPass(CSymbols& s) {
  // The boost inductor carries the input current Io/(1 - D), not the load current: its 4 % share
  // of the budget is taken at that current (at the loss budget's point, the highest input).
  const double inductorCurrent = s.Io.value / (1.0 - s.Dswitch_min.value);
  s.Rdcr.SetCalculated(AtLeast(s.PLB_power.value * 0.04 / Squared(inductorCurrent), kMinRdcr));
  s.DiodeLoss.SetCalculated(s.Vdiode.value * s.Io.value);
  UpdateRemainingBudget(s);
  s.Rswitch.SetCalculated(AtMost(SingleSwitchRswitch(s), kMaxBoostRswitch));
  RunOperatingPoint(s);
}

void SetNoTransformer(CSymbols& s) {
  SetCalculatedInactive(s.Np, 1.0);
  SetCalculatedInactive(s.Lm, 0.0);
  SetCalculatedInactive(s.Llkg, 0.0);
}

void SizeBoostCcm(CSymbols& s) {
  SetNoTransformer(s);
  for (int pass = 0; pass < kPasses; ++pass) BoostPass(s);
}

// Efficiency of a boost in DCM from its conduction, rectifier and capacitive switching losses.
void EstimateBoostDcmEfficiency(CSymbols& s) {
  const double r = s.Vout.value / s.Io.value;
  const double d = s.Dswitch.value;
  const double fs = s.Fs.value;
  const double l0 = s.L0.value;
  const double root = std::sqrt(1.0 + 2.0 * r * d * d / (l0 * fs));
  const double tsw = 4.0 * r * s.Rswitch.value * d * d * d / (3.0 * fs * fs * l0 * l0 * Squared(root + 1.0));
  s.nEff.SetCalculated(1.0 / (1.0 + tsw + 4.0 * d * s.Rdiode.value / (3.0 * fs * l0 * (root + 1.0)) +
                              4.0 * d * s.Rdcr.value / (3.0 * fs * l0) + s.Vdiode.value / s.Vout.value +
                              r * s.SwitchCoss.value * fs));
}

void SizeBoostDcm(CSymbols& s) {
  SetNoTransformer(s);
  // The inductor must stay below the CCM boundary R·D·(1 − D)²/(2·Fs) at both input extremes; 80 %
  // of the smaller boundary leaves a margin.
  const double r = s.Vout.value / s.Io.value;
  const double fs = s.Fs.value;
  const double d1 = 1.0 - s.Vin_max.value / s.Vout.value;
  const double d2 = 1.0 - s.Vin_min.value / s.Vout.value;
  const double boundary1 = r * d1 * Squared(1.0 - d1) / (2.0 * fs);
  const double boundary2 = r * d2 * Squared(1.0 - d2) / (2.0 * fs);
  s.L0.SetCalculated(0.8 * std::min(boundary1, boundary2));
  s.nEff.SetCalculated(kHighEfficiency);
  if (1.1 * s.L0.calculated < s.L0.value) s.L0.message = kBoostDcmCcmWarning;
  for (int pass = 0; pass < kPasses; ++pass) {
    BoostPass(s);
    EstimateBoostDcmEfficiency(s);
  }
}

void SizeSepic(CSymbols& s) {
  // The coupled inductor is 1:1 whatever was entered.
  s.Np.Force(1.0, false);
  s.Np.active = false;
  s.nEff.SetCalculated(kHighEfficiency);
  RunOperatingPoint(s);
  for (int pass = 0; pass < kPasses; ++pass) {
    const double vinMax = s.Vin_max.value;
    s.Lm.SetCalculated(
        (vinMax * s.Dmin.value) /
        ((((s.Vdiode.value + s.Vout.value) * (s.Io.value / s.nEff.value)) / vinMax) * s.Im_per.value * s.Fs.value) /
        2.0);
    s.Lc.SetCalculated(2.0 * s.Lm.value);
    RunOperatingPoint(s);
  }
  s.Cc.SetCalculated((s.Io.value * s.Dswitch_max.value) / (s.Vcc_per.value * s.Vin_max.value * s.Fs.value));
  s.Llkg.SetCalculated(0.04 * s.Lm.value);
}

}  // namespace

void SizeTopology(CSymbols& s) {
  switch (s.top.enumValue) {
    case kBuck:
      SizeBuck(s);
      break;
    case kForward:
    case kTwoSwitchForward:
    case kHalfBridge:
    case kFullBridge:
    case kPushPull:
      SizeForwardFamily(s);
      break;
    case kFlybackDcm:
      SizeFlybackDcm(s);
      break;
    case kFlybackCcm:
      SizeFlybackCcm(s, false);
      break;
    case kInvertingBuckBoost:
      SizeFlybackCcm(s, true);
      break;
    case kBoostCcm:
      SizeBoostCcm(s);
      break;
    case kBoostDcm:
      SizeBoostDcm(s);
      break;
    case kSepic:
      SizeSepic(s);
      break;
    default:
      break;
  }
}

}  // namespace vek::sizing
