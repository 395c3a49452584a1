#include "powerstage/spec_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRadToDeg = 57.29577951308232;

// Members of TL_ERRORAMPTYPE.
constexpr int kTlv431 = 0;
constexpr int kTl431 = 1;
constexpr int kLmv431 = 2;
constexpr int kErrorAmpUserDefined = 3;

// Rectifier types (rt).
constexpr int kSingleRectifier = 0;
constexpr int kCentreTapped = 1;

// Winding resistance of a topology without a transformer: small enough not to matter, but not zero
// so that nothing downstream divides by it.
constexpr double kNoWindingResistance = 0.001;

// Divider current every isolated feedback preset starts from.
constexpr double kIsolatedDividerCurrent = 0.00025;

// One operating point of the CNY17-3 optocoupler (the six TL_ISOTYPE entries besides User Defined).
struct OptoPreset {
  double rpullup;  // ohm
  double vpullup;  // V
  double ctrMin;
  double ctrMax;
  double ctr;
  double ifMax;  // A
  double copto;  // F
  double ic;     // A
};

constexpr OptoPreset kOptoPresets[] = {
    {5000.0, 5.0, 0.47, 1.43, 0.95, 0.0009, 3.32e-9, 0.00095},
    {2200.0, 5.0, 0.58, 1.74, 1.16, 0.0013, 3.4e-9, 0.002159},
    {1000.0, 5.0, 0.71, 2.14, 1.42, 0.0022, 3.68e-9, 0.00475},
    {5000.0, 8.0, 0.5, 1.5, 1.0, 0.0014, 2.65e-9, 0.00155},
    {2200.0, 8.0, 0.61, 1.85, 1.23, 0.0020, 2.8e-9, 0.003523},
    {1000.0, 8.0, 0.69, 2.09, 1.39, 0.0028, 2.89e-9, 0.00775},
};
constexpr double kOptoVf = 1.39;
constexpr double kOptoVceSat = 0.25;

void MakeWindingResistancesActive(CSymbols& s) {
  s.Rxtp.active = true;
  s.Rxts.active = true;
}

// A boost cannot produce less than its input voltage. An output the user has not entered becomes
// twice the highest input, a working design; one the user entered at or below the highest input
// stays as entered and says why the power stage cannot be sized.
void BoostOutputRule(CSymbols& s) {
  const double vinMax = s.Vs_max.value;
  if (!s.Vout.userSet) {
    if (!(s.Vout.value > vinMax)) s.Vout.SetCalculated(2.0 * vinMax);
    return;
  }
  if (!(s.Vout.value > vinMax))
    s.Vout.message = CFormat(
        "A boost converter's output must be above its highest input voltage (%.4g V): the power stage cannot be "
        "sized. Enter an output voltage above %.4g V, or lower Vs_max.",
        vinMax, vinMax);
}

// Choices a topology does not leave open. Forced values replace the user's entry; "forced and
// marked" values also show as the user's own so that the page does not offer a revert to something
// the topology cannot do; plain set-calculated values are suggestions the user may override.
void TopologyRules(CSymbols& s) {
  // An output voltage the boost rule chose is not the user's: any other topology starts again from
  // the default.
  const int top = s.top.enumValue;
  if (top != kBoostCcm && top != kBoostDcm && !s.Vout.userSet && s.Vout.value != s.Vout.defaultValue)
    s.Vout.SetCalculated(s.Vout.defaultValue);
  switch (top) {
    case kBuck:
      s.isolated.Force(kNonIsolated, false);
      // No transformer, so no winding resistances.
      s.Rxtp.Force(kNoWindingResistance, false);
      s.Rxts.Force(kNoWindingResistance, false);
      s.Rxtp.active = false;
      s.Rxts.active = false;
      s.rt.SetCalculatedEnum(kSingleRectifier);
      break;
    case kForward:
    case kTwoSwitchForward:
      s.rt.SetCalculatedEnum(kSingleRectifier);
      break;
    case kHalfBridge:
      // The split input capacitors cannot carry the DC imbalance peak current mode would cause.
      s.ctrl.Force(kVoltageMode, true);
      s.isolated.SetCalculatedEnum(kNonIsolated);
      if (s.rt.enumValue == kSingleRectifier) s.rt.SetCalculatedEnum(kCentreTapped);
      break;
    case kFullBridge:
    case kPushPull:
      s.isolated.SetCalculatedEnum(kNonIsolated);
      if (s.rt.enumValue == kSingleRectifier) s.rt.SetCalculatedEnum(kCentreTapped);
      if (s.ctrl.enumValue == kVoltageMode)
        s.ctrl.message = "Voltage mode control not recommended due to flux creep. Use peak current mode control";
      break;
    case kFlybackDcm:
    case kFlybackCcm:
      s.ctrl.Force(kPeakCurrentMode, true);
      MakeWindingResistancesActive(s);
      s.isolated.SetCalculatedEnum(kNonIsolated);
      s.rt.SetCalculatedEnum(kSingleRectifier);
      break;
    case kBoostCcm:
    case kBoostDcm:
      s.isolated.Force(kNonIsolated, false);
      s.ctrl.Force(kPeakCurrentMode, true);
      BoostOutputRule(s);
      break;
    case kInvertingBuckBoost:
      s.ctrl.Force(kPeakCurrentMode, true);
      MakeWindingResistancesActive(s);
      s.isolated.Force(kNonIsolated, false);
      s.rt.SetCalculatedEnum(kSingleRectifier);
      break;
    case kSepic:
      s.isolated.Force(kNonIsolated, false);
      s.ctrl.Force(kPeakCurrentMode, true);
      MakeWindingResistancesActive(s);
      break;
    default:
      break;  // Generic and anything beyond: the design comes from measured data only.
  }
}

// The reference device of the isolated feedback path. Only the device data change; the user's own
// values stand for User Defined.
void ApplyErrorAmpPreset(CSymbols& s) {
  switch (s.erroramptype.enumValue) {
    case kTlv431:
      s.Ibias.SetCalculated(0.0002);
      s.Vref.Force(1.24, false);
      s.Vka.Force(7.5, false);
      s.erroramptype.message =
          "Cathode breakdown voltage is only 7.5V for the TLV431 device. Consider using the LMV431.";
      break;
    case kTl431:
      s.Ibias.SetCalculated(0.001);
      s.Vref.Force(2.495, false);
      s.Vka.Force(37.0, false);
      break;
    case kLmv431:
      s.Ibias.SetCalculated(0.0002);
      s.Vref.Force(1.24, false);
      s.Vka.Force(35.0, false);
      break;
    case kErrorAmpUserDefined:
      break;
    default:
      // A selection no list offers (a damaged file, say): fall back to the LMV431 and show it as
      // the user's choice so that the page and the file agree on a real device.
      s.Ibias.SetCalculated(0.0001);
      s.Vref.Force(1.24, false);
      s.erroramptype.Force(kLmv431, true);
      break;
  }
}

// Presets of the reference device, applied once per change of selection (or of the isolation) so
// that the user can afterwards edit the preset values.
void IsolatedFeedbackPresets(CSymbols& s) {
  if (s.isolated.enumValue != kIsolated || s.ad.enumValue != kAnalog) {
    // Remember that the design left the isolated analog path: coming back to it must bring the
    // device's reference again, since the non-isolated default reference replaced it meanwhile.
    s.isolated_prev = s.isolated.enumValue;
    return;
  }
  s.erroramptype.SetCalculatedEnum(kLmv431);
  if (s.erroramptype.enumValue == s.erroramptype_prev && s.isolated.enumValue == s.isolated_prev) return;
  s.Ipd.Force(kIsolatedDividerCurrent, false);
  ApplyErrorAmpPreset(s);
  s.erroramptype_prev = s.erroramptype.enumValue;
  s.isolated_prev = s.isolated.enumValue;
}

// Optocoupler operating point, applied once per change of selection.
void OptocouplerPreset(CSymbols& s) {
  const int isotype = s.isotype.enumValue;
  if (isotype == s.isotype_prev) return;
  // User Defined (and any member no list offers) leaves the user's optocoupler data alone.
  if (isotype >= 0 && isotype < static_cast<int>(std::size(kOptoPresets))) {
    const OptoPreset& p = kOptoPresets[isotype];
    s.Rpullup.Force(p.rpullup, false);
    s.Vpullup.Force(p.vpullup, false);
    s.CTRmin.Force(p.ctrMin, false);
    s.CTRmax.Force(p.ctrMax, false);
    s.CTR.Force(p.ctr, false);
    s.If_max.Force(p.ifMax, false);
    s.Copto.Force(p.copto, false);
    s.Ic.Force(p.ic, false);
    s.Vf.Force(kOptoVf, false);
    s.Vce_sat.Force(kOptoVceSat, false);
  }
  s.isotype_prev = isotype;
}

void ReferenceAndSamplingDefaults(CSymbols& s) {
  const int ad = s.ad.enumValue;
  if (ad == kAnalog && s.isolated.enumValue == kNonIsolated) {
    s.Vref.SetCalculated(2.5);
  } else if (ad == kDigital) {
    s.Vref.SetCalculated(1.65);
    s.Fsamp.SetCalculated(s.Fs.value);
    // The controller sits on the output side; its ADC senses the output directly.
    s.isolated.Force(kNonIsolated, false);
  }
}

void CompensatorTypeDefault(CSymbols& s) {
  const int ctrl = s.ctrl.enumValue;
  // Current mode leaves a single pole to compensate; voltage mode has the L-C double pole.
  if (ctrl == kPeakCurrentMode)
    s.type.SetCalculatedEnum(kTypeII);
  else if (ctrl == kVoltageMode)
    s.type.SetCalculatedEnum(kTypeIII);
  if (ctrl == kVoltageMode && s.type.enumValue == kTypeII)
    s.type.message =
        "Voltage mode control should ideally be compensated using a Type III controller.\nYour control loop "
        "stability may be compromised.";
}

void SetRange(CSymbol& c, double lo, double hi) {
  c.recommendedMin = lo;
  c.recommendedMax = hi;
}

// The topologies with a right-half-plane zero that the crossover must stay well below.
bool LimitsCrossoverByRhpz(int top) {
  return top == kFlybackDcm || top == kFlybackCcm || top == kBoostCcm || top == kInvertingBuckBoost || top == kSepic;
}

void CrossoverRange(CSymbols& s) {
  const double fs = s.Fs.value;
  double fxMax = 0.0;
  if (s.ad.enumValue == kDigital) {
    fxMax = fs / 10.0;
  } else {
    fxMax = fs / 8.0;
    // The optocoupler's bandwidth caps an isolated loop.
    if (s.isolated.enumValue == kIsolated) fxMax = std::min(fs / 8.0, 10000.0);
  }
  if (LimitsCrossoverByRhpz(s.top.enumValue)) {
    fxMax = 0.1 * s.Frhpz.value;
    if (s.Fx.value > fxMax)
      s.Fx.message =
          "Your crossover frequency is greater than one 10th of your right hand plane zero frequency. Lower your "
          "crossover frequency accordingly.";
  }
  SetRange(s.Fx, 0.0, fxMax);
}

void ReferenceRange(CSymbols& s) {
  if (s.ad.enumValue == kDigital) {
    const double vadc = s.vADC.value;
    SetRange(s.Vref, vadc * 0.001, vadc);
  } else {
    const double vout = s.Vout.value;
    SetRange(s.Vref, vout * 0.001, vout - vout * 0.001);
  }
}

void CompensatorFrequencyRanges(CSymbols& s) {
  const double fmax = 100.0 * s.Fs.value;
  SetRange(s.Fcp0, 0.0, fmax);
  SetRange(s.Fcp1, 0.0, fmax);
  SetRange(s.Fcz1, 0.0, fmax);
  if (s.type.enumValue == kTypeIII) {
    SetRange(s.Fcp2, 0.0, fmax);
    SetRange(s.Fcz2, 0.0, fmax);
  }
}

void OutputVoltageRange(CSymbols& s) {
  const int top = s.top.enumValue;
  const double vs = s.Vs.value;
  switch (top) {
    case kBuck:
      // A buck loses its regulation headroom close to its input voltage.
      SetRange(s.Vout, 0.0, 0.95 * vs);
      break;
    case kForward:
    case kTwoSwitchForward:
    case kHalfBridge:
    case kFullBridge:
    case kPushPull:
      SetRange(s.Vout, 0.0, 100.0 * vs);
      break;
    case kFlybackDcm:
      SetRange(s.Vout, 0.0, 1000.0 * vs);
      break;
    case kBoostCcm:
    case kBoostDcm:
      SetRange(s.Vout, s.Vin_max.value + 0.001, 100.0 * vs);
      break;
    case kInvertingBuckBoost:
    case kSepic:
      SetRange(s.Vout, s.Vin_min.value / 100.0, 1000.0 * vs);
      break;
    default:
      break;
  }
  if (top == kBoostCcm || top == kBoostDcm || top == kGeneric) s.Fx.active = true;
}

// The largest phase margin the compensator can reach at the crossover: the plant's ESR zero, the
// compensator's zeros (the first one as low as 10 Hz) and poles, and the plant's lag at Wx.
void PhaseMarginRange(CSymbols& s) {
  const int top = s.top.enumValue;
  const int ctrl = s.ctrl.enumValue;
  const int type = s.type.enumValue;
  if (top < kBuck || top > kFlybackCcm) return;
  if (ctrl != kVoltageMode && ctrl != kPeakCurrentMode) return;
  if (type != kTypeII && type != kTypeIII) return;

  const double wx = s.Wx.value;
  const auto lag = [wx](double w) { return std::atan(wx / w); };
  double plantLag = 0.0;
  if (top <= kPushPull) {
    plantLag = ctrl == kVoltageMode ? s.PoleLagAtCrossover : lag(s.Wop.value) + s.PoleLagAtCrossover;
  } else if (top == kFlybackDcm) {
    plantLag = lag(kTwoPi * s.Frhpz.value) + lag(s.Wp4.value) + lag(s.Wp3.value);
  } else {
    if (ctrl == kVoltageMode) return;  // No voltage-mode plant for the flyback in CCM.
    plantLag = lag(kTwoPi * s.Frhpz.value) + lag(s.Wp4.value) + s.PoleLagAtCrossover;
  }

  double phase = kPi / 2.0 + lag(s.Wesr.value) - plantLag - lag(kTwoPi * s.Fcp1.value) + lag(kTwoPi * 10.0);
  if (type == kTypeIII) phase = phase - lag(kTwoPi * s.Fcp2.value) + lag(kTwoPi * s.Fcz2.value);
  SetRange(s.Omd, 45.0, kRadToDeg * phase);
}

}  // namespace

void ApplySpecificationRules(CSymbols& s) {
  // The sweep corners evaluate the nominal design; its choices are not revisited there.
  if (s.TestComp.value != 0.0) return;
  TopologyRules(s);
  IsolatedFeedbackPresets(s);
  OptocouplerPreset(s);
  ReferenceAndSamplingDefaults(s);
  CompensatorTypeDefault(s);
}

void ApplyRecommendedRanges(CSymbols& s) {
  // Shown as ramp amplitudes per switching period; always follow the slopes, whatever was typed.
  s.Ve_opt.Force(s.Se_opt.value / s.Fs.value, s.Ve_opt.userSet);
  s.Ve_mag.Force(s.Se_mag.value / s.Fs.value, s.Ve_mag.userSet);
  CrossoverRange(s);
  ReferenceRange(s);
  CompensatorFrequencyRanges(s);
  OutputVoltageRange(s);
  PhaseMarginRange(s);
}

}  // namespace vek
