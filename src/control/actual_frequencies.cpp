#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "control/analog_network.h"
#include "control/component_values.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The network of the output divider and an op-amp or transconductance amplifier, as built.
void NonIsolatedActual(CSymbols& s) {
  const int ot = s.ot.enumValue;
  const bool knownAmplifier = ot == kAmpOperational || ot == kAmpTransconductance;
  const double r1 = s.R1.value;
  const double rb = s.Rb.value;
  const double r2 = s.R2.value;
  const double c1 = s.C1.value;
  const double c3 = s.C3.value;

  if (ot == kAmpOperational) {
    s.Fcp0actual.SetCalculated(1.0 / (kTwoPi * r1 * (c1 + c3)));
  } else if (ot == kAmpTransconductance) {
    s.Fcp0actual.SetCalculated(s.gm.value * rb / (kTwoPi * (c1 + c3) * (r1 + rb)));
  }
  s.Fcp1actual.SetCalculated(1.0 / (kTwoPi * r2 * c1 * c3 / (c1 + c3)));
  s.Fcz1actual.SetCalculated(1.0 / (kTwoPi * r2 * c1));
  if (s.type.enumValue != kTypeIII) return;

  const double r3 = s.R3.value;
  const double c2 = s.C2.value;
  if (ot == kAmpOperational) {
    s.Fcp2actual.SetCalculated(1.0 / (kTwoPi * r3 * c2));
  } else if (ot == kAmpTransconductance) {
    // The divider's Thevenin resistance, not R1 alone, sits in series with R3 for this amplifier.
    s.Fcp2actual.SetCalculated(1.0 / (kTwoPi * c2 * (r3 + r1 * rb / (r1 + rb))));
  }
  s.Fcz1_sub.SetCalculated(1.0 / (kTwoPi * r2 * c1));
  s.Fcz2_sub.SetCalculated(1.0 / (kTwoPi * c2 * (r1 + r3)));
  // Without the second pole of a known amplifier there is nothing to pair the zeros against.
  if (!knownAmplifier) return;

  // Name the zeros after the poles they pair with, as the placement did.
  double z1 = s.Fcz1_sub.value;
  double z2 = s.Fcz2_sub.value;
  if (ZerosExchanged(kTwoPi * s.Fcp1actual.value, kTwoPi * z1, kTwoPi * s.Fcp2actual.value, kTwoPi * z2))
    std::swap(z1, z2);
  s.Fcz1actual.SetCalculated(z1);
  s.Fcz2actual.SetCalculated(z2);
}

// The shunt reference with the optocoupler: its gain CTR*Rpullup/Rled scales the integrator; the
// pull-up with Copto and C2 gives the first pole. Computed for both types. With the LED's anode held
// by a zener the zeros are R2-C1's and (R1 + R3)-C3's; without one the direct LED path adds R1 C1 to
// the network's numerator (DirectPathNumerator), whose roots are the zeros as built.
void IsolatedActual(CSymbols& s) {
  const double r1 = s.R1.value;
  const double r3 = s.R3.value;
  const double c1 = s.C1.value;
  const double c3 = s.C3.value;
  s.Fcp0actual.SetCalculated((s.Rpullup.value / s.Rled.value) * s.CTR.value / (kTwoPi * r1 * c1));
  s.Fcp1actual.SetCalculated(1.0 / (kTwoPi * (s.Copto.value + s.C2.value) * s.Rpullup.value));
  s.Fcp2actual.SetCalculated(1.0 / (kTwoPi * r3 * c3));
  s.Fcz1actual.SetCalculated(1.0 / (kTwoPi * s.R2.value * c1));
  s.Fcz2actual.SetCalculated(1.0 / (kTwoPi * (r3 + r1) * c3));
  if (!HasDirectLedPath(s)) return;

  const DirectPathZeros n = DirectPathNumerator(s);
  if (s.type.enumValue != kTypeIII) {
    s.Fcz1actual.SetCalculated(1.0 / (kTwoPi * n.a1));
    return;
  }
  // With positive parts the two zeros are always real: the discriminant is at least
  // (R2 C1 - C3 (R1 + R3) + R1 C1)^2 + 4 R1 C1 R1 C3.
  const double disc = std::max(n.a1 * n.a1 - 4.0 * n.a2, 0.0);
  // Each zero keeps the name of the branch it comes from when the direct path is small: the
  // second is the one nearer (R1 + R3)-C3's.
  const double larger = 0.5 * (n.a1 + std::sqrt(disc));
  const double smaller = n.a2 / larger;
  const bool secondFaster = (r1 + r3) * c3 <= s.R2.value * c1;
  s.Fcz1actual.SetCalculated(1.0 / (kTwoPi * (secondFaster ? larger : smaller)));
  s.Fcz2actual.SetCalculated(1.0 / (kTwoPi * (secondFaster ? smaller : larger)));
}

}  // namespace

void ComputeActualFrequencies(CSymbols& s) {
  // A digital controller is evaluated from its designed frequencies; only a built network differs.
  if (s.ad.enumValue != kAnalog) return;
  const int ctrl = s.ctrl.enumValue;
  if (ctrl != kVoltageMode && ctrl != kPeakCurrentMode) return;
  if (s.isolated.enumValue == kNonIsolated) {
    NonIsolatedActual(s);
  } else if (s.isolated.enumValue == kIsolated) {
    IsolatedActual(s);
  }
}

}  // namespace vek
