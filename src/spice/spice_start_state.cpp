#include "spice/spice_start_state.h"

#include <algorithm>
#include <cmath>

#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

// The SEPIC schematic couples its two windings this tightly (a little leakage lets them share the
// coupling capacitor's ripple).
constexpr double kSepicCoupling = 0.98;

bool TwoDrives(int top) {
  return top == kHalfBridge || top == kFullBridge || top == kPushPull;
}

bool BuckDerived(int top) {
  return top >= kBuck && top <= kPushPull;
}

bool Usable(double v) {
  return std::isfinite(v) && v > 0.0;
}

// The lower end of a current that ramps by ripple (peak to peak) around average; zero when it
// would cross zero, where the rectifier stops it.
double Valley(double average, double ripple) {
  const double v = average - 0.5 * ripple;
  return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

}  // namespace

SpiceStartState SpiceStartStateOf(const CSymbols& s, double supplyVoltage, double dutyCycle) {
  SpiceStartState state;
  const int top = s.top.enumValue;
  const double fs = s.Fs.value;
  const double d = std::clamp(dutyCycle, 0.0, 1.0);
  const double io = s.Io.value;
  if (!Usable(fs) || !std::isfinite(io) || !std::isfinite(supplyVoltage)) return state;
  const double ts = 1.0 / fs;
  if (BuckDerived(top)) {
    // The output inductor's off-time slope is set by the output alone: Vout, the rectifier drop
    // and the winding's resistance across L0 while the rectifier freewheels. Two alternating
    // drives each take D of the period, leaving half a period less D to freewheel.
    const double offTime = TwoDrives(top) ? std::max(0.0, 0.5 - d) * ts : (1.0 - d) * ts;
    const double slope = (s.Vout.value + s.Vdiode.value + io * s.Rdcr.value) / s.L0.value;
    if (Usable(s.L0.value)) state.outputInductor = Valley(io, slope * offTime);
    // A half bridge's magnetising current swings symmetrically about zero: up by (Vs/2) D Ts / Lm
    // while the first drive is on, down while the second is. The period starts with the first, at
    // the bottom of the swing; a run started at zero keeps that offset for the primary's L/R, which
    // with the schematic's ideal midpoint is about a thousand periods. (The full bridge and push-pull
    // schematics start their magnetising current at zero: ngspice fails on their first edge when
    // it starts elsewhere.)
    if (top == kHalfBridge && Usable(s.Lm.value)) {
      const double swing = 0.5 * supplyVoltage * d * ts / s.Lm.value;
      if (std::isfinite(swing)) state.primaryInductor = -0.5 * swing;
    }
    return state;
  }
  if (d >= 1.0) return state;
  // The boost-derived stages ramp up by Vs D Ts / L while the switch is on; the inductor carries
  // the output current only while it is off.
  const double onRamp = [&](double l) {
    return Usable(l) ? supplyVoltage * d * ts / l : 0.0;
  }(top == kBoostCcm || top == kBoostDcm ? s.L0.value : s.Lm.value);
  switch (top) {
    case kBoostCcm:
    case kBoostDcm:
      state.outputInductor = Valley(io / (1.0 - d), onRamp);
      break;
    case kInvertingBuckBoost:
      state.primaryInductor = Valley(io / (1.0 - d), onRamp);
      break;
    case kFlybackDcm:
    case kFlybackCcm:
      // Magnetising current on the primary (Np:1); the secondary carries none at turn-on.
      if (Usable(s.Np.value)) state.primaryInductor = Valley(io / (s.Np.value * (1.0 - d)), onRamp);
      break;
    case kSepic: {
      // Both windings see the supply while the switch is on and share the ramp; the input winding
      // carries the input current on average, the output winding the output current.
      const double ripple = onRamp / (1.0 + kSepicCoupling);
      const double primary = io * d / (1.0 - d) - 0.5 * ripple;
      const double secondary = io - 0.5 * ripple;
      if (std::isfinite(primary + secondary) && primary + secondary > 0.0) {
        state.primaryInductor = primary;
        state.secondaryInductor = secondary;
      }
      break;
    }
    default:
      break;
  }
  return state;
}

int SpiceFullRunPeriods(const CSymbols& s) {
  const int top = s.top.enumValue;
  const bool longRun = top == kFlybackDcm || top == kFlybackCcm || top == kInvertingBuckBoost || top == kSepic;
  return longRun ? 2000 : 1000;
}

int SpiceSettlingPeriods(const CSymbols& s, double dutyCycle) {
  const int full = SpiceFullRunPeriods(s) - 10;
  const int top = s.top.enumValue;
  const double fs = s.Fs.value;
  const double c = s.C0.value;
  const double r = s.Vout.value / s.Io.value;
  const double d = std::clamp(dutyCycle, 0.0, 0.99);
  if (!Usable(fs) || !Usable(c) || !Usable(r)) return full;
  double tau = 0.0;
  if (top == kFlybackDcm || top == kBoostDcm) {
    // The inductor empties every period: the output is a capacitor fed with a power, whose
    // error decays with R C / 2.
    tau = 0.5 * r * c;
  } else {
    // The output filter as the load sees it: L0 for the buck-derived stages, the inductor
    // stretched by 1/(1-D)^2 (referred to the secondary for the flyback) for the others. Its
    // slowest mode: 2 sigma = 1/(R C) + Rdcr/L decays the envelope of an underdamped filter; an
    // overdamped one settles with its slow pole.
    double l = 0.0;
    double series = 0.0;
    if (BuckDerived(top)) {
      l = s.L0.value;
      series = s.Rdcr.value;
    } else if (top == kBoostCcm) {
      l = s.L0.value / ((1.0 - d) * (1.0 - d));
      series = s.Rdcr.value / ((1.0 - d) * (1.0 - d));
    } else if (top == kFlybackCcm && Usable(s.Np.value)) {
      l = s.Lm.value / (s.Np.value * s.Np.value * (1.0 - d) * (1.0 - d));
    } else if (top == kInvertingBuckBoost || top == kSepic) {
      // The SEPIC's coupled windings act as one inductor of L (1 + k) / 2 for the pair.
      const double windings = top == kSepic ? 0.5 * s.Lm.value * (1.0 + kSepicCoupling) : s.Lm.value;
      l = windings / ((1.0 - d) * (1.0 - d));
    }
    if (!Usable(l)) return full;
    if (!std::isfinite(series) || series < 0.0) series = 0.0;
    const double sigma = 0.5 * (1.0 / (r * c) + series / l);
    const double omega0 = std::sqrt((1.0 + series / r) / (l * c));
    const double decay = sigma <= omega0 ? sigma : sigma - std::sqrt(sigma * sigma - omega0 * omega0);
    if (!Usable(decay)) return full;
    tau = 1.0 / decay;
  }
  const double periods = std::ceil(2.0 * tau * fs);
  if (!std::isfinite(periods)) return full;
  return static_cast<int>(std::clamp(periods, 20.0, static_cast<double>(full)));
}

}  // namespace vek
