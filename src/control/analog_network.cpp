#include "control/analog_network.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Smallest capacitor we put beside the optocoupler's pull-up: below it the layout's own
// capacitance, not the part, decides the pole.
constexpr double kMinPullupCap = 1e-11;

// Zener pre-regulator. The low-voltage references (TLV431, LMV431) need one from 3.5 V output, the
// TL431 from 8 V; below that the reference and the LED run straight from the output.
constexpr double kLowVoltageRefZenerFrom = 3.5;
constexpr double kTl431ZenerFrom = 8.0;
constexpr double kLowestLowVoltageZener = 3.3;
constexpr double kLowestTl431Zener = 5.6;
constexpr double kZenerBiasCurrent = 0.0025;

// Recommended ranges of the isolated path's currents and parts.
constexpr double kPullupMaximum = 100000.0;
constexpr double kCollectorCurrentMin = 0.0001;
constexpr double kCollectorCurrentMax = 0.01;
constexpr double kCtrMinimum = 0.005;
constexpr double kCtrUnbounded = 3.4028234663852886e38;  // the largest single-precision number
constexpr double kLowVoltageRefBiasMin = 9.9e-05;
constexpr double kTl431BiasMin = 0.00099;
constexpr double kBiasMax = 1.0;
constexpr double kDividerCurrentMin = 0.00015;
constexpr double kDividerCurrentMax = 1.0;
constexpr double kR1DissipationMax = 0.06;

// The direct LED path may take this share of the largest gain it can have; R2 (and R3-C3) the rest.
constexpr double kDirectPathShare = 0.75;

constexpr const char* kDirectPathMessage =
    "Without a zener the LED is fed from the output through Rled, a direct path with the gain CTR*Rpullup/Rled, "
    "which the LED's bias (Rled at most Rled_max) keeps at about (Vpullup - Vce_sat)/(Vout - Vf - Vref) or more. "
    "That is more than the loop needs at the crossover frequency: the network cannot give the placed zeros and "
    "the loop crosses above Fx. Consider: adding a zener pre-regulator, lowering Vpullup or raising the "
    "crossover frequency.";
constexpr const char* kSecondZeroMessage =
    "Compensator second zero cannot be placed below compensator second pole scaled by Vref/Vout using this "
    "compensation network. Try changing to operational voltage amplifier.";
constexpr const char* kZenerVoltageMessage =
    "Your zener voltage is less than the recommended value for this configuration.";
constexpr const char* kZenerCurrentMessage = "The calculated zener current is too small.";
constexpr const char* kOptoBandwidthPhaseMessage =
    "Optocoupler bandwidth prevents placement of compensator pole at optimum frequency. Phase margin may be lower "
    "than demand value. Consider: Reducing crossover frequency or reducing Rpullup.";
constexpr const char* kOptoBandwidthMessage =
    "Optocoupler bandwidth prevents placement of compensator pole at optimum frequency. Consider reducing Rpullup.";

double W(const CSymbol& f) {
  return kTwoPi * f.value;
}

void SetRange(CSymbol& c, double lo, double hi) {
  c.recommendedMin = lo;
  c.recommendedMax = hi;
}

// R1 from the output to the feedback node, Rb from there to ground: Vref at the node while Ipd flows.
void OutputDivider(CSymbols& s) {
  const double vout = s.Vout.value;
  const double vref = s.Vref.value;
  s.R1.SetCalculated((vout - vref) / s.Ipd.value);
  s.Ipd_actual.SetCalculated((vout - vref) / s.R1.value);
  s.Rb.SetCalculated(s.R1.value * vref / (vout - vref));
}

// ---- non-isolated network ----

// R2 in series with C1, C3 across both, fed through R1 (op-amp) or driven by the amplifier's current
// into the divider's Thevenin resistance (transconductance): the integrator, the zero wz (R2-C1) and
// the first pole (R2 with C1 and C3 in series).
void IntegratorZeroAndPole(CSymbols& s, int ot, double wz) {
  const double wp0 = W(s.Fcp0);
  const double wp1 = W(s.Fcp1);
  const double r1 = s.R1.value;
  if (ot == kAmpOperational) {
    s.R2.SetCalculated(wp0 * r1 * wp1 / ((wp1 - wz) * wz));
    s.C1.SetCalculated((wp1 - wz) / (wp0 * r1 * wp1));
    s.C3.SetCalculated(wz / (wp0 * r1 * wp1));
    s.R2.recommendedMin = 0.0;
  } else if (ot == kAmpTransconductance) {
    const double rb = s.Rb.value;
    const double gm = s.gm.value;
    s.R2.SetCalculated(wp0 * wp1 * (r1 + rb) / ((wp1 - wz) * rb * gm * wz));
    s.C1.SetCalculated((wp1 - wz) * rb * gm / ((r1 + rb) * wp0 * wp1));
    s.C3.SetCalculated(gm * rb * wz / ((r1 + rb) * wp0 * wp1));
  }
}

// The Type III network realises one zero with R2-C1 and the other with C2 across R1; each needs a
// pole above it, so the zeros are handed to the branches that can place them.
void PairZeros(CSymbols& s) {
  double z1 = s.Fcz1.value;
  double z2 = s.Fcz2.value;
  if (ZerosExchanged(W(s.Fcp1), kTwoPi * z1, W(s.Fcp2), kTwoPi * z2)) std::swap(z1, z2);
  s.Fcz1_sub.SetCalculated(z1);
  s.Fcz2_sub.SetCalculated(z2);
}

// C2 in series with R3, across R1: the second zero wz2s and the second pole.
void SecondZeroAndPole(CSymbols& s, int ot) {
  const double wp2 = W(s.Fcp2);
  const double wz2s = W(s.Fcz2_sub);
  const double r1 = s.R1.value;
  if (ot == kAmpOperational) {
    s.R3.SetCalculated(wz2s * r1 / (wp2 - wz2s));
    s.C2.SetCalculated((wp2 - wz2s) / (wp2 * r1 * wz2s));
  } else if (ot == kAmpTransconductance) {
    const double rb = s.Rb.value;
    s.R3.SetCalculated((r1 * rb * wp2 - wz2s * r1 * r1 - r1 * rb * wz2s) / ((wz2s - wp2) * (rb + r1)));
    s.C2.SetCalculated((wp2 - wz2s) * (r1 + rb) / (wp2 * r1 * r1 * wz2s));
    // The transconductance amplifier sees the divider: its second pole can come no lower than the
    // zero scaled by the divider ratio, or R3 turns negative.
    if (s.Fcz2_sub.value < (s.Vref.value / s.Vout.value) * s.Fcp2.value) s.Fcz2.message = kSecondZeroMessage;
  }
}

void NonIsolatedNetwork(CSymbols& s) {
  const int ot = s.ot.enumValue;
  OutputDivider(s);
  if (s.type.enumValue == kTypeIII) {
    PairZeros(s);
    IntegratorZeroAndPole(s, ot, W(s.Fcz1_sub));
    SecondZeroAndPole(s, ot);
  } else {
    IntegratorZeroAndPole(s, ot, W(s.Fcz1));
  }
}

// ---- isolated network ----

void NoZener(CSymbols& s) {
  s.Vz.SetCalculated(0.0);
  s.Iz.SetCalculated(0.0);
  s.Vz.recommendedMin = 0.0;
}

void WithZener(CSymbols& s, double vz, double recommendedMin) {
  s.Vz.SetCalculated(vz);
  s.Iz.SetCalculated(kZenerBiasCurrent);
  s.Vz.recommendedMin = recommendedMin;
}

// A zener pre-regulator keeps the reference's cathode below its breakdown voltage on high outputs.
void ZenerPreRegulator(CSymbols& s) {
  const double vout = s.Vout.value;
  const double vka = s.Vka.value;
  SetRange(s.Vz, s.Vf.value + s.Vref.value, std::min(vka, vout));
  switch (s.erroramptype.enumValue) {
    case kRefTlv431:
    case kRefLmv431:
      if (vout < kLowVoltageRefZenerFrom) {
        NoZener(s);
      } else {
        WithZener(s, std::max(kLowestLowVoltageZener, std::min(0.8 * vka, 0.75 * vout)), kLowestLowVoltageZener);
      }
      break;
    case kRefTl431:
      if (vout < kTl431ZenerFrom) {
        NoZener(s);
      } else {
        WithZener(s, std::min(0.8 * vka, 0.75 * vout), kLowestTl431Zener);
      }
      break;
    default:
      break;  // User Defined (or an unknown device): the user's zener stands.
  }
}

// The optocoupler transistor pulls the primary-side node down from Vpullup through Rpullup.
void Pullup(CSymbols& s) {
  const double swing = s.Vpullup.value - s.Vce_sat.value;
  const double rpullup = swing / s.Ic.value;
  s.Rpullup.SetCalculated(rpullup);
  SetRange(s.Rpullup, 0.99 * rpullup, kPullupMaximum);
  s.Ic_actual.SetCalculated(swing / s.Rpullup.value);
  SetRange(s.Ic_actual, kCollectorCurrentMin, kCollectorCurrentMax);
}

double BiasMinimum(int erroramptype) {
  switch (erroramptype) {
    case kRefTlv431:
    case kRefLmv431:
      return kLowVoltageRefBiasMin;
    case kRefTl431:
      return kTl431BiasMin;
    default:
      return 0.0;  // User Defined: nothing known about the part.
  }
}

// The LED must carry the full collector current at the typical transfer ratio; the reference
// carries that plus its own bias.
void LedAndReferenceCurrents(CSymbols& s) {
  s.If_max.SetCalculated(s.Ic_actual.value / s.CTR.value);
  s.Ika.SetCalculated(s.Ibias.value + s.If_max.value);
  const double ctr = s.CTR.value;
  SetRange(s.CTRmin, kCtrMinimum, ctr);
  SetRange(s.CTRmax, ctr, kCtrUnbounded);
  SetRange(s.Ibias, BiasMinimum(s.erroramptype.enumValue), kBiasMax);
}

// The bias resistor across the LED supplies the reference's minimum current at the LED's forward
// voltage, so the reference stays in regulation with the LED off.
void ReferenceBias(CSymbols& s) {
  s.Rbias.SetCalculated(s.Vf.value / s.Ibias.value);
  s.Ibias_actual.SetCalculated(s.Vf.value / s.Rbias.value);
}

// The zener resistor carries the zener, bias and LED currents; the LED resistor must leave the
// reference enough headroom between the supply rail (zener or output) and Vref + Vf.
void ZenerAndLedResistors(CSymbols& s) {
  const double vout = s.Vout.value;
  const double vz = s.Vz.value;
  const double vf = s.Vf.value;
  const double vref = s.Vref.value;
  const double ifMax = s.If_max.value;
  const double ibias = s.Ibias.value;
  if (vz > 0.0) {
    const double rz = (vout - vz) / (s.Ibias_actual.value + s.Iz.value + ifMax);
    s.Rz.SetCalculated(rz);
    SetRange(s.Rz, 0.0, 1.001 * rz);
    s.Iz_actual.SetCalculated((vout - vz) / s.Rz.value - ifMax - s.Ibias_actual.value);
    s.Rled_max.SetCalculated((vz - vf - vref) / (ibias + ifMax));
    // The LED resistor in use (the previous design's or the user's) sets how high the zener must be.
    const double vzNeeded = (ifMax + ibias) * s.Rled.value + vref + vf;
    s.Vz.recommendedMin = vzNeeded;
    if (vzNeeded > vz) s.Vz.message = kZenerVoltageMessage;
  } else {
    s.Rz.SetCalculated(0.0);
    // No zener resistor is recommended; a stale range of an earlier zener design must not linger.
    SetRange(s.Rz, 0.0, 0.0);
    s.Iz_actual.SetCalculated(0.0);
    s.Rled_max.SetCalculated((vout - vf - vref) / (ifMax + ibias));
  }
  if (s.Iz_actual.value < 0.0) s.Iz_actual.message = kZenerCurrentMessage;
  // A quarter of headroom below the largest LED resistor covers the spread of the parts.
  s.Rled.SetCalculated(0.75 * s.Rled_max.value);
  SetRange(s.Rled, 0.0, s.Rled_max.calculated);
}

void DividerDissipation(CSymbols& s) {
  OutputDivider(s);
  SetRange(s.Ipd, kDividerCurrentMin, kDividerCurrentMax);
  const double current = s.Vout.value / (s.Rb.value + s.R1.value);
  s.Rbpd.SetCalculated(current * current * s.Rb.value);
  s.R1pd.SetCalculated(current * current * s.R1.value);
  s.R1pd.recommendedMax = kR1DissipationMax;
}

// The reference integrates through R1 and R2-C1; the optocoupler stage adds its gain
// K = CTR*Rpullup/Rled and the first pole, formed by Rpullup with Copto and C2. With a zener the
// LED's anode is held still and K scales the reference's network alone. Without one the LED also
// sees the output directly, so its current is v_out (1 + Zf/Zin)/Rled: the direct path adds K to the
// network's gain (DirectPathParts). Until then, the network as if the anode were held.
void HeldAnodeParts(CSymbols& s, double k) {
  const double wp0 = W(s.Fcp0);
  const double wz1 = W(s.Fcz1);
  const double r1 = s.R1.value;
  s.R2.SetCalculated(wp0 * r1 / (wz1 * k));
  s.C1.SetCalculated(k / (wp0 * r1));
  if (s.type.enumValue == kTypeIII) {
    // R3-C3 across R1 gives the second zero and pole.
    const double wz2 = W(s.Fcz2);
    const double wp2 = W(s.Fcp2);
    s.C3.SetCalculated((wp2 - wz2) / (wp2 * r1 * wz2));
    s.R3.SetCalculated(wz2 * r1 / (wp2 - wz2));
  }
}

// The network with the direct LED path, written with time constants: c = R1 C1 = K/wp0 (the
// direct path's share), x = R2 C1, u = C3 (R1 + R3), tp = R3 C3. The placed compensator
// wp0/s (1 + s t1)(1 + s t2)/(1 + s tp) equals K (1 + Zf/Zin) when
//   x + u = t1 + t2 - c   and   x u = t1 t2 - c tp,
// so x and u are the roots of a quadratic (Type II: tp = t2 = u = 0, x = t1 - c).
struct DirectPathSplit {
  bool realisable = false;
  double x = 0.0;
  double u = 0.0;
};

// The pair that reduces to the held-anode network's x = t1, u = t2 as c goes to 0.
DirectPathSplit SplitDirectPath(double t1, double t2, double tp, double c, bool typeIII) {
  DirectPathSplit r;
  if (!typeIII) {
    r.x = t1 - c;
    r.realisable = r.x > 0.0 && c > 0.0;
    return r;
  }
  const double sum = t1 + t2 - c;
  const double product = t1 * t2 - c * tp;
  const double disc = sum * sum - 4.0 * product;
  if (!(disc >= 0.0) || !(product > 0.0) || !(sum > 0.0) || !(c > 0.0)) return r;
  const double root = std::sqrt(disc);
  const double larger = 0.5 * (sum + root);
  const double smaller = product / larger;
  r.u = t2 <= t1 ? smaller : larger;
  r.x = t2 <= t1 ? larger : smaller;
  // C3 needs u above tp: the second zero below the second pole.
  r.realisable = r.x > 0.0 && r.u > tp;
  return r;
}

// The largest direct-path share c that still leaves the network realisable with real zeros: below
// t1 (Type II: R2 positive); for Type III below both t1 + t2 - 2 tp and t1 t2 / tp, and below the
// first c at which the two zeros turn into a complex pair. Zero when no direct path fits (a double
// zero placed on the L-C resonance turns complex at once).
double LargestDirectPathShare(double t1, double t2, double tp, bool typeIII) {
  if (!typeIII) return t1;
  double limit = std::min(t1 + t2 - 2.0 * tp, t1 * t2 / tp);
  // The discriminant (t1 + t2 - c)^2 - 4 (t1 t2 - c tp) is zero at c = t1 + t2 - 2 tp -+ 2 sqrt((tp - t1)(tp - t2)).
  const double radicand = (tp - t1) * (tp - t2);
  if (radicand >= 0.0) limit = std::min(limit, t1 + t2 - 2.0 * tp - 2.0 * std::sqrt(radicand));
  return std::max(limit, 0.0);
}

// Without a zener the direct path fixes the network's gain above its zeros at no less than K, so Rled
// follows from the gain the loop needs at the crossover: no lower than the value that leaves the direct
// path three quarters of the largest share it may take (R2, and R3-C3, supply the rest), and never above
// the bias limit Rled_max. The zeros are then placed with the direct path's term included. Where even
// Rled_max leaves the direct path too strong, the network stays as for a held anode and Rled says so.
void DirectPathParts(CSymbols& s) {
  const bool typeIII = s.type.enumValue == kTypeIII;
  const double wp0 = W(s.Fcp0);
  const double t1 = 1.0 / W(s.Fcz1);
  const double t2 = typeIII ? 1.0 / W(s.Fcz2) : 0.0;
  const double tp = typeIII ? 1.0 / W(s.Fcp2) : 0.0;
  const double r1 = s.R1.value;
  const double ctrRpullup = s.CTR.value * s.Rpullup.value;

  // A placement that is invalid already (a negative zero, no integrator), an optocoupler without
  // gain or an LED without headroom has its own fault; the network stays as for a held anode.
  const bool placed = wp0 > 0.0 && t1 > 0.0 && (!typeIII || (t2 > 0.0 && tp > 0.0));
  const bool biased = ctrRpullup > 0.0 && std::isfinite(ctrRpullup) && s.Rled_max.value > 0.0;
  if (!placed || !biased) {
    HeldAnodeParts(s, ctrRpullup / s.Rled.value);
    return;
  }
  const double cLimit = LargestDirectPathShare(t1, t2, tp, typeIII);
  const double headroomRled = s.Rled.calculated;  // three quarters of Rled_max
  const double rledForGain = ctrRpullup / (wp0 * kDirectPathShare * cLimit);
  s.Rled.SetCalculated(std::min(std::max(headroomRled, rledForGain), s.Rled_max.value));
  const double rledLeast = ctrRpullup / (wp0 * cLimit);
  if (std::isfinite(rledLeast)) s.Rled.recommendedMin = rledLeast;

  double k = ctrRpullup / s.Rled.value;
  const double c = k / wp0;
  const DirectPathSplit split = SplitDirectPath(t1, t2, tp, c, typeIII);
  if (!split.realisable || !(c < cLimit)) {
    // Nothing within the bias limit gives the placed response: keep the LED's bias headroom and
    // say what would.
    s.Rled.SetCalculated(headroomRled);
    k = ctrRpullup / s.Rled.value;
    s.Rled.message = kDirectPathMessage;
    HeldAnodeParts(s, k);
    return;
  }
  s.C1.SetCalculated(c / r1);
  s.R2.SetCalculated(split.x / s.C1.value);
  if (typeIII) {
    s.C3.SetCalculated((split.u - tp) / r1);
    s.R3.SetCalculated(tp / s.C3.value);
  }
}

void IsolatedNetworkParts(CSymbols& s) {
  const double wp1 = W(s.Fcp1);
  s.C2.SetCalculated(1.0 / (wp1 * s.Rpullup.value) - s.Copto.value);

  if (s.C2.value < kMinPullupCap) {
    // The optocoupler's own capacitance already puts the pole lower than wanted; it stays there.
    s.C2.SetCalculated(kMinPullupCap);
    s.Fcp1.SetCalculated(1.0 / (kTwoPi * s.Rpullup.value * (s.Copto.value + s.C2.value)));
    const bool poleNearCrossover = s.Resr.value == 0.0 && 10.0 * s.Wx.value > W(s.Fcp1);
    s.Copto.message = poleNearCrossover ? kOptoBandwidthPhaseMessage : kOptoBandwidthMessage;
  }

  if (HasDirectLedPath(s)) {
    DirectPathParts(s);
  } else {
    HeldAnodeParts(s, s.CTR.value * s.Rpullup.value / s.Rled.value);
  }
}

void IsolatedNetwork(CSymbols& s) {
  ZenerPreRegulator(s);
  Pullup(s);
  LedAndReferenceCurrents(s);
  ReferenceBias(s);
  ZenerAndLedResistors(s);
  DividerDissipation(s);
  IsolatedNetworkParts(s);
}

}  // namespace

bool HasDirectLedPath(const CSymbols& s) {
  return s.isolated.enumValue == kIsolated && !(s.Vz.value > 0.0);
}

DirectPathZeros DirectPathNumerator(const CSymbols& s) {
  const double r1 = s.R1.value;
  const double c1 = s.C1.value;
  DirectPathZeros z;
  z.a1 = s.R2.value * c1 + r1 * c1;
  if (s.type.enumValue == kTypeIII) {
    const double r3 = s.R3.value;
    const double c3 = s.C3.value;
    z.a1 += c3 * (r1 + r3);
    z.a2 = r1 * r3 * c1 * c3 + s.R2.value * c1 * c3 * (r1 + r3);
  }
  return z;
}

bool ZerosExchanged(double wp1, double wz1, double wp2, double wz2) {
  const bool naturalHolds = wp1 > wz1 && wp2 > wz2;
  return !naturalHolds && wp1 > wz2 && wp2 > wz1;
}

void ComputeAnalogNetwork(CSymbols& s) {
  const int ctrl = s.ctrl.enumValue;
  if (ctrl != kVoltageMode && ctrl != kPeakCurrentMode) return;
  if (s.isolated.enumValue == kNonIsolated) {
    NonIsolatedNetwork(s);
  } else if (s.isolated.enumValue == kIsolated) {
    IsolatedNetwork(s);
  }
}

}  // namespace vek
