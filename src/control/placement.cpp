#include "control/placement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "control/plant.h"
#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Smallest C2 worth fitting beside the optocoupler: below about 10 pF the board's stray
// capacitance is as large as the part.
constexpr double kMinPullupCap = 1e-11;

// Generic designs have no plant model to derive the high-frequency poles from; pole and zero sit
// close together far above any practical crossover so that they nearly cancel.
constexpr double kGenericPole = 50000.0;
constexpr double kGenericZero = 49000.0;

constexpr const char* kManualMessage = "Warning: Manual controller pole/zero placement mode enabled.";
constexpr const char* kZeroAbovePoleMessage =
    "Compensator zero cannot be placed above compensator pole using this compensation network. Try "
    "increasing the crossover frequency or phase margin.";
constexpr const char* kInvalidZeroMessage =
    "Warning: Compensator zero is invalid: one zero cannot supply the phase the loop lacks at the crossover. Lower "
    "the crossover frequency, raise the switching (sampling) frequency, use a Type III compensator or reduce the "
    "requested phase margin.";

bool IsBuckFamily(int top) {
  return top >= kBuck && top <= kPushPull;
}

// Any type but III is placed as Type II, matching the frequency response, which evaluates every
// other type as Type II as well.
bool IsTypeIII(const CSymbols& s) {
  return s.type.enumValue == kTypeIII;
}

// Magnitude factor sqrt(1 + (wx/(2*pi*F))^2) of a real pole or zero at F Hz, seen at wx rad/s.
double Mag(double wx, double F) {
  const double x = wx / (kTwoPi * F);
  return std::sqrt(1 + x * x);
}

// Phase lead atan(wx/(2*pi*F)) of a real zero at F Hz (the lag of a pole there), at wx rad/s.
double Lead(double wx, double F) {
  return std::atan(wx / (kTwoPi * F));
}

// Integrator unity-gain frequency (Hz) that makes |plant x compensator| exactly 1 at wx, for a
// plant magnitude plantMag there and the poles and zeros now in the symbols.
double IntegratorForUnityLoop(const CSymbols& s, double wx, double plantMag) {
  if (IsTypeIII(s)) {
    const double zeros = Mag(wx, s.Fcz1.value) * Mag(wx, s.Fcz2.value);
    const double poles = Mag(wx, s.Fcp1.value) * Mag(wx, s.Fcp2.value);
    return wx / (plantMag * zeros / poles) / kTwoPi;
  }
  return wx / (plantMag * Mag(wx, s.Fcz1.value) / Mag(wx, s.Fcp1.value)) / kTwoPi;
}

// Index of the measured point at, or just below, the crossover: the last point before the first
// frequency that is not below Fx; the first point when the measurement starts at or above Fx, the
// last one when it ends below. No interpolation: the crossover is set where the user can see it.
std::size_t MeasuredPointBelow(const std::vector<double>& freq, double Fx) {
  std::size_t k = 0;
  while (k < freq.size() && freq[k] < Fx) ++k;
  return k == 0 ? 0 : k - 1;
}

// Generic topology: the plant is the imported measurement, known only at its measured points.
void PlaceGeneric(CSymbols& s) {
  s.Wx.SetCalculated(kTwoPi * s.Fx.value);
  const FrequencyResponse& measured = s.NominalResponse;
  const std::size_t i = MeasuredPointBelow(measured.Freq, s.Fx.value);
  // Without a measured gain at that point (nothing imported yet, or a short gain trace) there is
  // nothing to scale the integrator to; the previous placement stands until data arrives.
  if (i >= measured.PlantGain.size()) return;
  const double g = std::pow(10.0, measured.PlantGain[i] / 20);

  s.Fcp1.SetCalculated(kGenericPole);
  s.Fcz1.SetCalculated(kGenericZero);
  if (IsTypeIII(s)) {
    s.Fcp2.SetCalculated(kGenericPole);
    s.Fcz2.SetCalculated(kGenericZero);
  }
  s.Fcp0.SetCalculated(IntegratorForUnityLoop(s, s.Wx.value, g));
}

// The first pole goes to the ESR zero, to cancel it, but no higher than half the switching
// frequency. In an analog isolated design that pole is the optocoupler's collector node: the
// pull-up resistor with the optocoupler's own capacitance plus C2.
void PresetFirstPole(CSymbols& s) {
  s.Fcp1.SetCalculated(std::min(kPi * s.Fs.value, s.Wesr.value) / kTwoPi);

  const int ctrl = s.ctrl.enumValue;
  const bool knownMode = ctrl == kVoltageMode || ctrl == kPeakCurrentMode;
  if (s.ad.enumValue != kAnalog || s.isolated.enumValue != kIsolated || !knownMode) return;
  const double Rpullup = s.Rpullup.value;
  const double Copto = s.Copto.value;
  s.C2.SetCalculated(1 / (kTwoPi * s.Fcp1.value * Rpullup) - Copto);
  if (s.C2.value < kMinPullupCap) {
    // The optocoupler alone already puts the pole lower than wanted: fit the smallest capacitor
    // and accept the pole that results.
    s.C2.SetCalculated(kMinPullupCap);
    s.Fcp1.SetCalculated(1 / (kTwoPi * Rpullup * (Copto + s.C2.value)));
  }
}

// Phase lag (radians, positive) of the plant's double pole at the crossover.
void StorePoleLagAtCrossover(CSymbols& s) {
  const double wx = s.Wx.value;
  s.PoleLagAtCrossover = -(HalfPolePhase(wx, s.PlantRoot1) + HalfPolePhase(wx, s.PlantRoot2));
}

// The first zero supplies whatever phase is still missing at the crossover for a loop phase of
// -180 degrees + Omd: atan(Wx/wz) = theta. limitToHalfPole keeps the zero at most at half the
// first pole, where a Type II network can still realise it.
void PlaceFirstZero(CSymbols& s, bool limitToHalfPole) {
  const int ad = s.ad.enumValue;
  if (ad != kAnalog && ad != kDigital) return;
  const double wx = s.Wx.value;
  const double plantPhase = PlantAt(s, wx).phase;
  double theta = (s.Omd.value * kPi / 180 - kPi / 2) - plantPhase + Lead(wx, s.Fcp1.value);
  if (IsTypeIII(s)) theta += Lead(wx, s.Fcp2.value) - Lead(wx, s.Fcz2.value);
  // A digital controller loses phase to the computation delay and the PWM's zero-order hold.
  if (ad == kDigital) theta += wx * (0.5 / s.Fs.value + s.Td.value / s.Fsamp.value);

  double wz = wx / std::tan(theta);
  if (limitToHalfPole) wz = std::min(wz, kPi * s.Fcp1.value);
  s.Fcz1.SetCalculated(wz / kTwoPi);
}

void PlaceIntegratorGain(CSymbols& s) {
  const double wx = s.Wx.value;
  s.Fcp0.SetCalculated(IntegratorForUnityLoop(s, wx, PlantAt(s, wx).magnitude));
}

void CheckPlacement(CSymbols& s) {
  if (s.ctrl.enumValue == kPeakCurrentMode && !IsTypeIII(s) && s.Fcz1.value > s.Fcp1.value) {
    s.Fcz1.message = kZeroAbovePoleMessage;
  }
  // A negative zero means tan(theta) < 0: more lead is asked for than one zero can give. This is
  // the more fundamental fault, so it takes the symbol's message.
  if (s.Fcz1.value < 0) s.Fcz1.message = kInvalidZeroMessage;
}

// The double-pole plants in peak current mode: every topology with a sampling double pole.
bool CurrentModeHasDoublePole(int top) {
  return IsBuckFamily(top) || top == kFlybackCcm || top == kBoostCcm || top == kInvertingBuckBoost || top == kSepic;
}

}  // namespace

void PlaceVoltageMode(CSymbols& s) {
  const int top = s.top.enumValue;
  if (top == kGeneric) {
    PlaceGeneric(s);
    return;
  }
  PresetFirstPole(s);
  // Flyback CCM, boost, inverting buck-boost and SEPIC have no voltage-mode plant to place against.
  if (PlantFormOf(top, kVoltageMode) == PlantForm::kNone) return;

  const bool typeIII = IsTypeIII(s);
  bool zeroFixed = false;
  if (IsBuckFamily(top)) {
    if (!typeIII) {
      s.Fcp1.SetCalculated(s.Fs.value / 2);
    } else {
      // The two zeros compensate the L-C double pole; the second pole rolls off at half Fs.
      s.Fcp2.SetCalculated(s.Fs.value / 2);
      s.Fcz2.SetCalculated(s.Wlc.value / kTwoPi);
      if (s.Wx.value <= s.Wlc.value) {
        // Crossing below the resonance: both zeros belong on the double pole, whatever the margin.
        s.Fcz1.SetCalculated(s.Wlc.value / kTwoPi);
        zeroFixed = true;
      }
    }
    StorePoleLagAtCrossover(s);
  } else if (typeIII) {
    // Flyback DCM: the second zero and pole sit a decade above the crossover, close together.
    s.Fcz2.SetCalculated(10 * s.Fx.value);
    s.Fcp2.SetCalculated(1.1 * s.Fcz2.value);
  }

  if (!zeroFixed) PlaceFirstZero(s, IsBuckFamily(top) && !typeIII);
  PlaceIntegratorGain(s);
  CheckPlacement(s);
}

void PlaceCurrentMode(CSymbols& s) {
  const int top = s.top.enumValue;
  if (top == kGeneric) {
    PlaceGeneric(s);
    return;
  }
  PresetFirstPole(s);
  if (PlantFormOf(top, kPeakCurrentMode) == PlantForm::kNone) return;

  const bool typeIII = IsTypeIII(s);
  if (typeIII) {
    s.Fcz2.SetCalculated(10 * s.Fx.value);
    s.Fcp2.SetCalculated(1.1 * s.Fcz2.value);
  }
  if (CurrentModeHasDoublePole(top)) StorePoleLagAtCrossover(s);
  PlaceFirstZero(s, !typeIII);
  PlaceIntegratorGain(s);
  CheckPlacement(s);
}

bool PlacementReachable(const CSymbols& s) {
  if (s.am.enumValue != 0) return true;
  return s.Fcz1.value > 0 && std::isfinite(s.Fcz1.value);
}

void PlaceCompensator(CSymbols& s) {
  if (s.am.enumValue != 0) {
    s.am.message = kManualMessage;
    return;
  }
  switch (s.ctrl.enumValue) {
    case kVoltageMode:
      PlaceVoltageMode(s);
      break;
    case kPeakCurrentMode:
      PlaceCurrentMode(s);
      break;
    default:
      // No plant model for an unknown control mode: only the first pole has a meaning.
      if (s.top.enumValue != kGeneric) PresetFirstPole(s);
      break;
  }
}

}  // namespace vek
