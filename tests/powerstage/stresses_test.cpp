#include "powerstage/stresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

constexpr double kPi = 3.14159265358979323846;
const std::string kVoltageWarning = "Voltage stress on primary MOSFET exceeds 600V - see Semiconductor tab.";
const std::string kCcmWarning =
    "The converter is operating in CCM - not DCM! Increase turns ratio or decrease primary inductance.";

double Tol(double expected, double rel = 1e-9) {
  return rel * std::max(1e-12, std::fabs(expected));
}

// A converter described by the symbols the stress stage reads, set directly so that the expectations
// do not depend on the sizing stage. The duties are roughly those the converter would need.
struct Design {
  const char* name;
  int top;
  int rt;
  double vinMin, vin, vinMax;
  double dMin, d, dMax, dLim;
  double vout, io, fs, np, l0, lm;
  double switchesOn, diodesOn;
};

void PrintTo(const Design& d, std::ostream* os) {
  *os << d.name;
}

const Design kBuckCase{"Buck", kBuck, 0, 10, 12, 15, 0.4, 0.5, 0.6, 0.9, 5, 2, 100e3, 1, 20e-6, 0, 1, 1};
const Design kForwardCase{"Forward", kForward, 0, 36,    48, 60,    0.28,   0.35, 0.44,
                          0.45,      5,        5, 200e3, 3,  10e-6, 500e-6, 1,    1};
const Design kTwoSwitchForwardCase{
    "TwoSwitchForward", kTwoSwitchForward, 0, 36, 48, 60, 0.28, 0.35, 0.44, 0.45, 5, 5, 200e3, 3, 10e-6, 500e-6, 2, 1};
const Design kHalfBridgeCase{"HalfBridge", kHalfBridge, 1, 18,    24,  30,    0.14,   0.17, 0.23,
                             0.45,         5,           5, 200e3, 1.5, 10e-6, 500e-6, 1,    1};
const Design kFullBridgeCase{"FullBridge", kFullBridge, 1, 36,    48, 60,    0.14,   0.17, 0.23,
                             0.45,         5,           5, 200e3, 3,  10e-6, 500e-6, 2,    1};
const Design kPushPullCase{"PushPull", kPushPull, 1, 36,    48, 60,    0.14,   0.17, 0.23,
                           0.45,       5,         5, 200e3, 3,  10e-6, 500e-6, 2,    2};
const Design kFlybackDcmCase{"FlybackDcm", kFlybackDcm, 0, 36,    48,  60, 0.24,  0.3, 0.4,
                             0.5,          12,          1, 100e3, 2.5, 0,  70e-6, 1,   1};
const Design kFlybackCcmCase{"FlybackCcm", kFlybackCcm, 0, 36,    48, 60, 0.296,  0.344, 0.41,
                             0.5,          12,          2, 100e3, 2,  0,  200e-6, 1,     1};
const Design kBoostCcmCase{"BoostCcm", kBoostCcm, 0, 8, 10, 12, 0.5, 0.58, 0.67, 0.9, 24, 1, 200e3, 1, 47e-6, 0, 1, 1};
const Design kBoostDcmCase{"BoostDcm", kBoostDcm, 0,   8,     10, 12,   0.187, 0.24, 0.32,
                           0.9,        24,        0.2, 200e3, 1,  5e-6, 0,     1,    1};
const Design kInvertingBuckBoostCase{"InvertingBuckBoost",
                                     kInvertingBuckBoost,
                                     0,
                                     36,
                                     48,
                                     60,
                                     0.174,
                                     0.208,
                                     0.26,
                                     0.5,
                                     12,
                                     2,
                                     100e3,
                                     1,
                                     0,
                                     200e-6,
                                     1,
                                     1};
const Design kSepicCase{"Sepic", kSepic, 0, 8, 12, 16, 0.44, 0.51, 0.61, 0.9, 12, 1, 200e3, 1, 0, 100e-6, 1, 1};

const Design kFullBridgeRectifierCase{
    "FullBridgeRectifier", kFullBridge, 2, 36, 48, 60, 0.14, 0.17, 0.23, 0.45, 5, 5, 200e3, 3, 10e-6, 500e-6, 2, 2};

const std::vector<Design> kAllDesigns{kBuckCase,
                                      kForwardCase,
                                      kTwoSwitchForwardCase,
                                      kHalfBridgeCase,
                                      kFullBridgeCase,
                                      kPushPullCase,
                                      kFlybackDcmCase,
                                      kFlybackCcmCase,
                                      kBoostCcmCase,
                                      kBoostDcmCase,
                                      kInvertingBuckBoostCase,
                                      kSepicCase,
                                      kFullBridgeRectifierCase};

// Common to every design: C0 100 uF with 20 mOhm ESR, Rdcr 10 mOhm, Vdiode 0.6 V, Vswitch 0.1 V,
// winding resistances 5 mOhm, a 2 W budget of which 1.5 W remains.
CSymbols Make(const Design& d, int calc) {
  CSymbols s;
  s.top.SetCalculatedEnum(d.top);
  s.calc.SetCalculatedEnum(calc);
  s.rt.SetCalculatedEnum(d.rt);
  s.Vin_min.SetCalculated(d.vinMin);
  s.Vin.SetCalculated(d.vin);
  s.Vin_max.SetCalculated(d.vinMax);
  s.Dswitch_min.SetCalculated(d.dMin);
  s.Dswitch.SetCalculated(d.d);
  s.Dswitch_max.SetCalculated(d.dMax);
  s.Dswitch_lim.SetCalculated(d.dLim);
  s.Vout.SetCalculated(d.vout);
  s.Io.SetCalculated(d.io);
  s.Fs.SetCalculated(d.fs);
  s.Np.SetCalculated(d.np);
  s.L0.SetCalculated(d.l0);
  s.Lm.SetCalculated(d.lm);
  s.Lc.SetCalculated(2 * d.lm);
  s.Llkg.SetCalculated(0.01 * d.lm);
  s.numSwitchesOn.SetCalculated(d.switchesOn);
  s.numDiodesOn.SetCalculated(d.diodesOn);
  s.C0.SetCalculated(100e-6);
  s.Resr.SetCalculated(0.02);
  s.Rdcr.SetCalculated(0.01);
  s.Vdiode.SetCalculated(0.6);
  s.Vswitch.SetCalculated(0.1);
  s.Rxts.SetCalculated(0.005);
  s.Rxtp.SetCalculated(0.005);
  s.Im_per.SetCalculated(0.1);
  s.PLB_power.SetCalculated(2.0);
  s.PLB_remaining.SetCalculated(1.5);
  return s;
}

CSymbols Stressed(const Design& d, int calc) {
  CSymbols s = Make(d, calc);
  ComputeStresses(s);
  return s;
}

// |R parallel (Resr + 1/(j w C0))| and the share of a ripple current that flows in the capacitor.
double ParallelLoad(double r, double resr, double c0, double w) {
  const std::complex<double> zc(resr, -1 / (w * c0));
  return std::abs(r * zc / (r + zc));
}
double CapacitorShare(double r, double resr, double c0, double w) {
  const std::complex<double> zc(resr, -1 / (w * c0));
  return std::abs(r / (r + zc));
}

// ---------------------------------------------------------------------------------------------
// Calculation point.

enum Level { kLow, kNominal, kHigh };

double Pick(Level l, double lo, double nom, double hi) {
  return l == kLow ? lo : (l == kNominal ? nom : hi);
}

struct PointRow {
  int calc;
  Level vh, dh, dl, vl;
  bool rederivesFigures;
};

void PrintTo(const PointRow& r, std::ostream* os) {
  *os << "calc" << r.calc;
}

class CalculationPoint : public ::testing::TestWithParam<PointRow> {};

// The buck reveals Vh (SwitchVpk = Vh + Vdiode), Dh (ripple) and Dl (switch average); the flyback
// DCM reveals Vl through its magnetising peak Ts*Dl*Vl/Lm.
TEST_P(CalculationPoint, QuantitiesAreTakenAtTheChosenPoint) {
  const PointRow& r = GetParam();
  CSymbols buck = Make(kBuckCase, r.calc);
  buck.Rswitch.SetCalculated(0.0123);
  ComputeStresses(buck);
  const double vh = Pick(r.vh, 10, 12, 15);
  const double dh = Pick(r.dh, 0.4, 0.5, 0.6);
  const double dl = Pick(r.dl, 0.4, 0.5, 0.6);
  EXPECT_NEAR(buck.SwitchVpk.value, vh + 0.6, Tol(vh));
  // On-voltage of the buck: Vh - Vswitch - Io*Rdcr - Vout = Vh - 5.12.
  EXPECT_NEAR(buck.L0Iac.value, (vh - 5.12) * 1e-5 * dh / 20e-6, Tol(1.0));
  EXPECT_NEAR(buck.SwitchIavg.value, 2 * dl, Tol(1.0));
  // Only the recommended point derives the switch figures from the budget (here the 20 mOhm cap).
  EXPECT_EQ(buck.Rswitch.value, r.rederivesFigures ? 0.02 : 0.0123);

  const CSymbols flyback = Stressed(kFlybackDcmCase, r.calc);
  const double fdl = Pick(r.dl, 0.24, 0.3, 0.4);
  const double fvl = Pick(r.vl, 36, 48, 60);
  EXPECT_NEAR(flyback.LMIpk.value, 1e-5 * fdl * fvl / 70e-6, Tol(1.0));
}

INSTANTIATE_TEST_SUITE_P(Stresses, CalculationPoint,
                         ::testing::Values(PointRow{0, kHigh, kLow, kHigh, kLow, true},
                                           PointRow{1, kHigh, kLow, kLow, kHigh, false},
                                           PointRow{2, kNominal, kNominal, kNominal, kNominal, false},
                                           PointRow{3, kLow, kHigh, kHigh, kLow, false},
                                           // A damaged file's calc: the recommended point, but the
                                           // budget-derived figures stay as they are.
                                           PointRow{7, kHigh, kLow, kHigh, kLow, false},
                                           PointRow{-1, kHigh, kLow, kHigh, kLow, false}));

// ---------------------------------------------------------------------------------------------
// Worked figures by hand.

TEST(Stresses, BuckWorkedExampleAtRecommendedPoint) {
  const CSymbols s = Stressed(kBuckCase, 0);
  // Ripple at Vin_max = 15 V, Dswitch_min = 0.4: on-voltage 15 - 0.1 - 0.02 - 5 = 9.88 V.
  EXPECT_NEAR(s.L0Iac.value, 1.976, 1e-12);
  EXPECT_NEAR(s.L0Ipk.value, 2.988, 1e-12);
  EXPECT_NEAR(s.L0Ivl.value, 1.012, 1e-12);
  EXPECT_NEAR(s.IL0_ripple_actual.value, 0.988, 1e-12);
  EXPECT_NEAR(s.L0Irms.value, 2 * std::sqrt(1 + 0.988 * 0.988 / 12), 1e-12);
  EXPECT_EQ(s.L0Iavg.value, 2.0);
  EXPECT_NEAR(s.L0pd.value, 0.04, 1e-15);
  // Boundary current: off-voltage -(0.6 + 0.02 + 5) over the off-time 0.6 * 10 us, half of it.
  EXPECT_NEAR(s.L0Idcm.value, 5.62 * 1e-5 * 0.6 / (2 * 20e-6), 1e-12);
  EXPECT_NEAR(s.Io_step_per.recommendedMin, 0.843 / 2, 1e-12);
  EXPECT_EQ(s.Io_step_per.recommendedMax, 1.0);
  // Output ripple and capacitor current at the switching frequency.
  const double w = 2 * kPi * 100e3;
  EXPECT_NEAR(s.Vr_actual.value, ParallelLoad(2.5, 0.02, 100e-6, w) * 1.976, 1e-9);
  EXPECT_NEAR(s.C0Iac.value, CapacitorShare(2.5, 0.02, 100e-6, w) * 1.976, 1e-9);
  EXPECT_NEAR(s.C0Irms.value, CapacitorShare(2.5, 0.02, 100e-6, w) * 1.976 / std::sqrt(12.0), 1e-9);
  EXPECT_NEAR(s.C0Vpk.value, 1.976 * 0.02 + 5, 1e-12);
  // Conduction at Dswitch_max = 0.6 with the relative ripple 9.88 V * 10 us * 0.6 / (20 uH * 2 A).
  const double q = 1.482;
  EXPECT_NEAR(s.SwitchIavg.value, 1.2, 1e-12);
  EXPECT_NEAR(s.SwitchIrms.value, std::sqrt((1 + q * q / 12) * 0.6) * 2, 1e-12);
  EXPECT_NEAR(s.SwitchIpk.value, 2.988, 1e-12);
  EXPECT_NEAR(s.DiodeIavg.value, 1.2, 1e-12);  // (1 - Dswitch_min) * Io
  EXPECT_NEAR(s.DiodeIrms.value, std::sqrt(0.4 * (1 + q * q / 12)) * 2, 1e-12);
  EXPECT_NEAR(s.DiodeIpk.value, 2.988, 1e-12);
  EXPECT_NEAR(s.SwitchVpk.value, 15.6, 1e-12);
  EXPECT_NEAR(s.DiodeVpk.value, 14.9 - 1.012 * 0.005, 1e-12);
  EXPECT_EQ(s.XfrmrLoss_Cu.value, 0.0);
  EXPECT_FALSE(s.XfrmrLoss_Cu.active);

  // Switch figures from the 1.5 W that remain: a quarter each for Coss, conduction, transitions.
  EXPECT_NEAR(s.SwitchCoss.value, 0.375 / (15.6 * 15.6 * 100e3), 1e-20);
  EXPECT_EQ(s.Rswitch.value, 0.02);  // 0.375 / Irms^2 is about 0.13 Ohm, above the cap
  EXPECT_NEAR(s.SwitchTf.value, 0.1875 / (100e3 * 2.988 * 15), 1e-20);
  EXPECT_EQ(s.SwitchTr.value, s.SwitchTf.value);
  EXPECT_TRUE(s.SwitchTr.active);
  // With no floor or cap in play the Coss and transition shares add up to a quarter of the budget.
  EXPECT_NEAR(s.SwitchSwLoss.value, 0.375, 1e-12);
  const double irms2 = (1 + q * q / 12) * 0.6 * 4;
  EXPECT_NEAR(s.SwitchLoss.value, irms2 * 0.02, 1e-12);
  EXPECT_NEAR(s.DiodeLoss.value, 0.72, 1e-12);
  const double c0Irms = CapacitorShare(2.5, 0.02, 100e-6, w) * 1.976 / std::sqrt(12.0);
  const double total = irms2 * 0.02 + 0.72 + 0.375 + c0Irms * c0Irms * 0.02 + 0.04;
  EXPECT_NEAR(s.TotalLosses.value, total, 1e-9);
  EXPECT_NEAR(s.PLB_percent.value, total / 2, 1e-9);
  EXPECT_NEAR(s.XfrmrLoss.value, 2 - total, 1e-9);
}

TEST(Stresses, HalfBridgeRippleAtHalfTheAngularSwitchingFrequency) {
  const CSymbols s = Stressed(kHalfBridgeCase, 1);
  // On-voltage at 30 V: 29.9/1.5 - 0.6 - 5*(0.01 + 0.005) - 5; ripple over 0.14 of 5 us.
  const double von = 29.9 / 1.5 - 0.6 - 0.075 - 5;
  const double iac = von * 5e-6 * 0.14 / 10e-6;
  EXPECT_NEAR(s.L0Iac.value, iac, 1e-12);
  EXPECT_NEAR(s.Vr_actual.value, ParallelLoad(1.0, 0.02, 100e-6, kPi * 200e3) * iac, 1e-9);
  EXPECT_NEAR(s.L0Idcm.value, 5.675 * 2.5e-6 * 0.86 / (4 * 10e-6), 1e-12);
  // Magnetising current swings about zero: its peak is half the ripple.
  const double lmiac = 29.9 / 500e-6 * 5e-6 * 0.14;
  EXPECT_NEAR(s.LMIac.value, lmiac, 1e-12);
  EXPECT_NEAR(s.Im.value, lmiac, 1e-12);
  EXPECT_NEAR(s.LMIpk.value, lmiac / 2, 1e-12);
  EXPECT_NEAR(s.IpriPk.value, (5 + iac / 2) / 1.5 + lmiac / 2, 1e-12);
  EXPECT_NEAR(s.Ipri_pkpk.value, 2 * s.IpriPk.value, 1e-12);
  EXPECT_NEAR(s.DiodeIavg.value, 2.5, 1e-12);
  EXPECT_NEAR(s.IsecAvg.value, 2.5, 1e-12);  // rt = 1: half the output current per winding
  EXPECT_EQ(s.IpriAvg.value, 0.0);           // a bridge drives its primary both ways
}

TEST(Stresses, FlybackClampSnubberAndRemainingBudget) {
  const CSymbols s = Stressed(kFlybackCcmCase, 1);
  EXPECT_NEAR(s.Vclamp.value, 1.3 * (2 * 12 + 60), 1e-12);
  // The clamp resistor dissipates the snubber power at the clamp voltage: P * R = V^2.
  EXPECT_NEAR(s.Psnb.value * s.Rclamp.value, s.Vclamp.value * s.Vclamp.value, 1e-9);
  EXPECT_NEAR(s.PLB_remaining.value, 2.0 - s.Psnb.value - 2 * 0.6, 1e-12);
  EXPECT_NEAR(s.Im.value, 1e-5 * 0.41 * 36 / 200e-6, 1e-12);
  // The losses carry the snubber for the flyback types.
  EXPECT_NEAR(s.TotalLosses.value,
              s.SwitchLoss.value + s.DiodeLoss.value + s.SwitchSwLoss.value + s.XfrmrLoss_Cu.value + s.C0pd.value +
                  s.L0pd.value + s.Psnb.value,
              1e-12);

  // A leakage inductance whose snubber takes more than the budget leaves nothing, not a debt.
  CSymbols leaky = Make(kFlybackCcmCase, 0);
  leaky.Llkg.SetByUser(50e-6);
  ComputeStresses(leaky);
  EXPECT_EQ(leaky.PLB_remaining.value, 0.0);
  // With nothing left the winding resistances and switch figures sit on their floors.
  EXPECT_EQ(leaky.Rxtp.value, 0.001);
  EXPECT_EQ(leaky.Rxts.value, 0.001);
  EXPECT_EQ(leaky.Rswitch.value, 0.001);
  EXPECT_EQ(leaky.SwitchCoss.value, 1e-11);
  EXPECT_EQ(leaky.SwitchTf.value, 5e-9);
}

// Worked figures for each topology's own formulas, one symbol per row, by hand from the design's
// numbers (calc 1 and 2 take everything at one input voltage and duty).
struct FigureRow {
  std::string name;
  const Design* design;
  int calc;
  CSymbol CSymbols::*symbol;
  double expected;
};

void PrintTo(const FigureRow& r, std::ostream* os) {
  *os << r.name;
}

std::vector<FigureRow> WorkedFigures() {
  std::vector<FigureRow> rows;
  const auto add = [&rows](const char* topology, const Design& d, int calc, CSymbol CSymbols::*symbol, const char* name,
                           double expected) {
    rows.push_back({std::string(topology) + "_" + name, &d, calc, symbol, expected});
  };
  {
    // Forward at 48 V, D 0.35: on-voltage 47.9/3 - 0.6 - 5*(0.01 + 0.005) - 5.
    const double von = 47.9 / 3 - 0.6 - 0.075 - 5;
    const double iac = von * 5e-6 * 0.35 / 10e-6;
    const double lmiac = 47.9 / 500e-6 * 5e-6 * 0.35;
    const double a = (5 - iac / 2) / 3, b = (5 + iac / 2) / 3 + lmiac;
    const double sa = 5 - iac / 2, sb = 5 + iac / 2;
    const double q = iac / 5;
    const Design& d = kForwardCase;
    add("Forward", d, 2, &CSymbols::SwitchIavg, "SwitchIavg", (5.0 / 3 + lmiac / 2) * 0.35);
    add("Forward", d, 2, &CSymbols::SwitchIrms, "SwitchIrms", std::sqrt(0.35 / 3 * (a * b + a * a + b * b)));
    add("Forward", d, 2, &CSymbols::SwitchIpk, "SwitchIpk", b);
    add("Forward", d, 2, &CSymbols::IpriAvg, "IpriAvg", 0.35 * (a + b) / 2);
    add("Forward", d, 2, &CSymbols::Ipri_mid, "Ipri_mid", (5 + iac / 2) / 6 + lmiac / 2);
    add("Forward", d, 2, &CSymbols::LMIavg, "LMIavg", 5e-6 * 0.35 * (48 / 500e-6) * 0.35);
    // At the recommended point the on-time is taken at Dswitch_min and 60 V, the conduction at 0.44.
    add("Forward", d, 0, &CSymbols::LMIavg, "LMIavgRecommended", 5e-6 * 0.28 * (60 / 500e-6) * 0.44);
    add("Forward", d, 2, &CSymbols::IpriRms, "IpriRms", std::sqrt(0.35 / 3 * (a * b + a * a + b * b)));
    add("Forward", d, 2, &CSymbols::IsecRms, "IsecRms", std::sqrt(0.35 / 3 * (sa * sb + sa * sa + sb * sb)));
    add("Forward", d, 2, &CSymbols::DiodeIrms, "DiodeIrms", std::sqrt(0.65 * (1 + q * q / 12)) * 5);
    add("Forward", d, 2, &CSymbols::XfrmrLoss_Cu, "XfrmrLoss_Cu",
        0.005 * (0.35 / 3 * (a * b + a * a + b * b)) + 0.005 * (0.35 / 3 * (sa * sb + sa * sa + sb * sb)));
  }
  {
    // Half bridge at 30 V, D 0.14 per switch, centre-tapped.
    const double von = 29.9 / 1.5 - 0.6 - 0.075 - 5;
    const double iac = von * 5e-6 * 0.14 / 10e-6;
    const double lmiac = 29.9 / 500e-6 * 5e-6 * 0.14;
    const double a = (5 - iac / 2) / 1.5 - lmiac / 2, b = (5 + iac / 2) / 1.5 + lmiac / 2;
    const double sa = 5 - iac / 2, sb = 5 + iac / 2;
    const double x = 0.6 - 30 / 1.5, dl = 0.14, dl3 = dl * dl * dl;
    const Design& d = kHalfBridgeCase;
    add("HalfBridge", d, 1, &CSymbols::Ipri_mid, "Ipri_mid", 5 / 1.5);  // the centre of the primary ramp
    add("HalfBridge", d, 1, &CSymbols::SwitchIrms, "SwitchIrms", std::sqrt(0.14 / 3 * (a * b + a * a + b * b)));
    add("HalfBridge", d, 1, &CSymbols::IpriRms, "IpriRms", std::sqrt(2 * 0.14 / 3 * (a * b + a * a + b * b)));
    add("HalfBridge", d, 1, &CSymbols::IsecRms, "IsecRms", std::sqrt((sa * sb + sa * sa + sb * sb) * 1.28 / 12));
    add("HalfBridge", d, 1, &CSymbols::DiodeIrms, "DiodeIrms",
        std::sqrt(((4 * x * x * dl3 + 8 * x * dl3 * 5 + 25 * (1 - 2 * dl * (2 * dl * (dl - 3) + 3))) * 25e-12 +
                   12 * 1.28 * 25 * 1e-10) /
                  (48 * 1e-10)));
  }
  {
    // Full bridge with a bridge rectifier (two diode drops) at 60 V, D 0.14.
    const double x = 2 * 0.6 - 60.0 / 3, dl = 0.14, dl3 = dl * dl * dl;
    add("FullBridge", kFullBridgeRectifierCase, 1, &CSymbols::DiodeIrms, "DiodeIrmsBridgeRectifier",
        std::sqrt(((4 * x * x * dl3 + 8 * x * dl3 * 5 + 25 * (1 - 2 * dl * (2 * dl * (dl - 3) + 3))) * 25e-12 +
                   12 * 1.28 * 25 * 1e-10) /
                  (48 * 1e-10)));
  }
  {
    // Push-pull at 60 V, D 0.14: each half of the primary carries its ramp for D.
    const double von = 59.9 / 3 - 0.6 - 0.075 - 5;
    const double iac = von * 5e-6 * 0.14 / 10e-6;
    const double lmiac = 59.9 / 500e-6 * 5e-6 * 0.14;
    const double a = (5 - iac / 2) / 3 - lmiac / 2, b = (5 + iac / 2) / 3 + lmiac / 2;
    add("PushPull", kPushPullCase, 1, &CSymbols::IpriAvg, "IpriAvg", 0.14 * (a + b) / 2);
    add("PushPull", kPushPullCase, 1, &CSymbols::IpriRms, "IpriRms", std::sqrt(0.14 / 3 * (a * b + a * a + b * b)));
  }
  {
    // Flyback DCM at 48 V, D 0.3, Np 2.5, Lm 70 uH, secondary winding 5 mOhm.
    const double ipk = 1e-5 * 0.3 * 48 / 70e-6;
    const double dpk = 2.5 * ipk;
    const double t2 = (70e-6 / 6.25) * dpk / (dpk * 0.0025 + 12.6);
    const double c0rms =
        std::sqrt(3 + 2 * dpk * dpk * (dpk - 3) * 70e-6 / (6.25 * 1e-5 * (25.2 + 0.005 * dpk))) / std::sqrt(3.0);
    const Design& d = kFlybackDcmCase;
    add("FlybackDcm", d, 2, &CSymbols::LMIrms, "LMIrms", std::sqrt(0.1) * ipk);
    add("FlybackDcm", d, 2, &CSymbols::LMIac, "LMIac", 0.15 * ipk);
    add("FlybackDcm", d, 2, &CSymbols::Ipri_mid, "Ipri_mid", ipk / 2);
    add("FlybackDcm", d, 2, &CSymbols::IpriAvg, "IpriAvg", 0.15 * ipk);
    add("FlybackDcm", d, 2, &CSymbols::DiodeIpk, "DiodeIpk", dpk);
    add("FlybackDcm", d, 2, &CSymbols::DiodeIrms, "DiodeIrms", std::sqrt(t2 / 3e-5) * dpk);
    add("FlybackDcm", d, 2, &CSymbols::C0Irms, "C0Irms", c0rms);
    add("FlybackDcm", d, 2, &CSymbols::C0pd, "C0pd", c0rms * c0rms * 0.02);
    add("FlybackDcm", d, 2, &CSymbols::Vr_actual, "Vr_actual", ParallelLoad(12, 0.02, 100e-6, 2 * kPi * 1e5) * dpk);
    add("FlybackDcm", d, 2, &CSymbols::IsecRms, "IsecRms", std::sqrt(t2 / 3e-5) * dpk);
  }
  {
    // Flyback CCM at 48 V, D 0.344, Np 2, Lm 200 uH, 2 A.
    const double h = 0.656;
    const double u = 12 * h * h * 4 / (200e-6 * 2 * 1e5);
    const double i1 = 2 / (2 * h);
    const Design& d = kFlybackCcmCase;
    add("FlybackCcm", d, 2, &CSymbols::SwitchIavg, "SwitchIavg", i1 * 0.344);
    add("FlybackCcm", d, 2, &CSymbols::SwitchIpk, "SwitchIpk", i1 * (1 + u / 2));
    add("FlybackCcm", d, 2, &CSymbols::SwitchIrms, "SwitchIrms", std::sqrt((1 + u * u / 12) * 0.344) * i1);
    add("FlybackCcm", d, 2, &CSymbols::Ipri_mid, "Ipri_mid", i1);
    add("FlybackCcm", d, 2, &CSymbols::C0Iac, "C0Iac", 2 / h * (1 + u / 2));
    add("FlybackCcm", d, 2, &CSymbols::C0Ipk, "C0Ipk", 1 / h * (1 + u / 2) + 2);
    add("FlybackCcm", d, 2, &CSymbols::C0Irms, "C0Irms", std::sqrt((u * u / 12 + 0.344) / h) * 2);
    add("FlybackCcm", d, 2, &CSymbols::DiodeIrms, "DiodeIrms", std::sqrt((1 + u * u / 12) / h) * 2);
    add("FlybackCcm", d, 2, &CSymbols::DiodeIpk, "DiodeIpk", 2 * i1 * (1 + u / 2));
    add("FlybackCcm", d, 2, &CSymbols::Pout_dcm, "Pout_dcm", (24 / 0.344) * 0.1 * 0.5 * 25.2 / (25.2 + 48));
    // The clamp is set for the highest input voltage whatever the calculation point.
    add("FlybackCcm", d, 3, &CSymbols::Vclamp, "Vclamp", 1.3 * (2 * 12 + 60));
  }
  {
    // Boost CCM at 10 V, D 0.58: k = Vout - Vswitch + Vdiode = 24.5 V.
    const double h = 0.42;
    const double u = 24.5 * h * h * 0.58 / (47e-6 * 1 * 2e5);
    const double sr = 1 + u / 2;
    const Design& d = kBoostCcmCase;
    add("BoostCcm", d, 2, &CSymbols::L0Iac, "L0Iac", 5e-6 * 0.58 * 0.42 * 24.5 / 47e-6);
    add("BoostCcm", d, 2, &CSymbols::Vr_actual, "Vr_actual", sr / h * 0.02);
    add("BoostCcm", d, 2, &CSymbols::SwitchIpk, "SwitchIpk", sr / h);
    add("BoostCcm", d, 2, &CSymbols::SwitchIrms, "SwitchIrms", std::sqrt((1 + u * u / 12) * 0.58) / h);
    add("BoostCcm", d, 2, &CSymbols::L0Irms, "L0Irms", std::sqrt(1 + u * u / 12) / h);
    add("BoostCcm", d, 2, &CSymbols::L0pd, "L0pd", 0.01 * (1 + u * u / 12) / (h * h));
    add("BoostCcm", d, 2, &CSymbols::C0Irms, "C0Irms", std::sqrt((u * u / 12 + 0.58) / h));
    add("BoostCcm", d, 2, &CSymbols::DiodeIrms, "DiodeIrms", std::sqrt((1 + u * u / 12) / h));
  }
  {
    // Boost DCM at 10 V, D 0.24, L0 5 uH, R = 24 V / 0.2 A = 120 Ohm.
    const double ip = 10 * 0.24 / (5e-6 * 2e5);
    const double t2 = 5e-6 * ip / (24.6 - 10);
    const Design& d = kBoostDcmCase;
    add("BoostDcm", d, 2, &CSymbols::SwitchIpk, "SwitchIpk", 2.4);
    add("BoostDcm", d, 2, &CSymbols::SwitchIrms, "SwitchIrms", std::sqrt(0.08) * 2.4);
    add("BoostDcm", d, 2, &CSymbols::SwitchIavg, "SwitchIavg", 0.288);
    add("BoostDcm", d, 2, &CSymbols::L0Iavg, "L0Iavg", 0.488);
    add("BoostDcm", d, 2, &CSymbols::L0Irms, "L0Irms", std::sqrt((5e-6 * 0.24 + t2) / 1.5e-5) * 2.4);
    add("BoostDcm", d, 2, &CSymbols::C0Irms, "C0Irms", 2.2 * std::sqrt(t2 / 1.5e-5));
    add("BoostDcm", d, 2, &CSymbols::DiodeIrms, "DiodeIrms",
        48 * std::sqrt(0.24 / (3 * 120 * 2e5 * 5e-6)) / std::sqrt(1 + std::sqrt(1 + 2 * 0.0576 * 120)));
    add("BoostDcm", d, 2, &CSymbols::DiodeIavg, "DiodeIavg", 0.2);
    add("BoostDcm", d, 2, &CSymbols::Vr_actual, "Vr_actual", ParallelLoad(120, 0.02, 100e-6, 2 * kPi * 2e5) * 2.4);
    // The capacitor's peak current is the diode's peak less the load (2.4 - 0.2 A), the larger of that
    // and the load it feeds alone.
    add("BoostDcm", d, 2, &CSymbols::C0Ipk, "C0Ipk", 2.2);
    add("BoostDcm", d, 2, &CSymbols::C0Vpk, "C0Vpk", 24 + 2.2 * 0.02);
  }
  {
    // SEPIC at 16 V, D 0.44, Lm 100 uH, Lc 200 uH, 1 A.
    const double h = 0.56;
    const double pr = 12.6 * h * h / (100e-6 * 2e5);
    const double sr = 1 + pr / 2;
    const double c = 1 + 12.6 * h * h / (2 * 200e-6 * 2e5);
    const Design& d = kSepicCase;
    add("Sepic", d, 1, &CSymbols::SwitchIavg, "SwitchIavg", 0.44 / h);
    add("Sepic", d, 1, &CSymbols::SwitchIpk, "SwitchIpk", sr / h);
    add("Sepic", d, 1, &CSymbols::SwitchIrms, "SwitchIrms", std::sqrt((1 + pr * pr / 12) * 0.44) / h);
    add("Sepic", d, 1, &CSymbols::LMIpk, "LMIpk", c / h - 1);
    add("Sepic", d, 1, &CSymbols::IpriPk, "IpriPk", c / h - 1);
    add("Sepic", d, 1, &CSymbols::LMIrms, "LMIrms", 0.44 / h);  // the switch average, as the rule reads
    add("Sepic", d, 1, &CSymbols::IpriRms, "IpriRms", 0.44 / h);
    add("Sepic", d, 1, &CSymbols::Ipri_mid, "Ipri_mid", 1 / h);
    add("Sepic", d, 1, &CSymbols::C0Ipk, "C0Ipk", sr / h / 2 + 1);
    add("Sepic", d, 1, &CSymbols::C0Irms, "C0Irms", std::sqrt((pr * pr / 12 + 0.44) / h));
    add("Sepic", d, 1, &CSymbols::DiodeIrms, "DiodeIrms", std::sqrt((1 + pr * pr / 12) / h));
    add("Sepic", d, 1, &CSymbols::IsecPk, "IsecPk", sr);
    add("Sepic", d, 1, &CSymbols::Pout_dcm, "Pout_dcm", pr / 2 * 12);
    add("Sepic", d, 1, &CSymbols::ICcRms, "ICcRms", std::sqrt(12.6 / 16));
    add("Sepic", d, 1, &CSymbols::Vr_actual, "Vr_actual", ParallelLoad(12, 0.02, 100e-6, 2 * kPi * 2e5) * sr / h);
  }
  return rows;
}

class TopologyFigures : public ::testing::TestWithParam<FigureRow> {};

TEST_P(TopologyFigures, MatchHandCalculation) {
  const FigureRow& r = GetParam();
  const CSymbols s = Stressed(*r.design, r.calc);
  EXPECT_NEAR((s.*r.symbol).value, r.expected, Tol(r.expected, 1e-11) + 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Stresses, TopologyFigures, ::testing::ValuesIn(WorkedFigures()),
                         [](const ::testing::TestParamInfo<FigureRow>& row) { return row.param.name; });

// ---------------------------------------------------------------------------------------------
// Peak voltages and the 600 V message.

struct PeakRow {
  const char* name;
  const Design* design;
  int rt;
  double switchVpk;
  double diodeVpk;
};

void PrintTo(const PeakRow& r, std::ostream* os) {
  *os << r.name;
}

class PeakVoltages : public ::testing::TestWithParam<PeakRow> {};

// All at Vh = 48 V with Vswitch 0.2 V, Np 4, Vout 12 V, Vdiode 0.5 V and no secondary resistance.
TEST_P(PeakVoltages, ByTopologyAndRectifier) {
  const PeakRow& r = GetParam();
  CSymbols s = Make(*r.design, 1);
  s.rt.SetCalculatedEnum(r.rt);
  s.Vin_max.SetCalculated(48);
  s.Vswitch.SetCalculated(0.2);
  s.Np.SetCalculated(4);
  s.Vout.SetCalculated(12);
  s.Vdiode.SetCalculated(0.5);
  s.Rxts.SetCalculated(0);
  ComputeStresses(s);
  EXPECT_NEAR(s.SwitchVpk.value, r.switchVpk, 1e-12);
  EXPECT_NEAR(s.DiodeVpk.value, r.diodeVpk, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Stresses, PeakVoltages,
                         ::testing::Values(PeakRow{"Buck", &kBuckCase, 0, 48.5, 11.95},
                                           PeakRow{"BuckCentreTapped", &kBuckCase, 1, 48.5, 23.9},
                                           PeakRow{"Forward", &kForwardCase, 0, 96, 11.95},
                                           PeakRow{"TwoSwitchForward", &kTwoSwitchForwardCase, 0, 48.5, 11.95},
                                           PeakRow{"HalfBridge", &kHalfBridgeCase, 1, 96, 23.9},
                                           PeakRow{"FullBridge", &kFullBridgeCase, 1, 48.5, 23.9},
                                           PeakRow{"FullBridgeBridgeRectifier", &kFullBridgeCase, 2, 48.5, 11.95},
                                           PeakRow{"PushPull", &kPushPullCase, 1, 96, 23.9},
                                           PeakRow{"FlybackDcm", &kFlybackDcmCase, 0, 98, 23.95},
                                           PeakRow{"FlybackCcm", &kFlybackCcmCase, 0, 98, 23.95},
                                           PeakRow{"BoostCcm", &kBoostCcmCase, 0, 12.5, 12},
                                           PeakRow{"BoostDcm", &kBoostDcmCase, 0, 12.5, 12},
                                           PeakRow{"InvertingBuckBoost", &kInvertingBuckBoostCase, 0, 98, 23.95},
                                           PeakRow{"Sepic", &kSepicCase, 0, 98, 59.8}));

struct StressLimitRow {
  const char* name;
  const Design* design;
  double vinMax, vout, vdiode, np;
  double switchVpk;
  bool warned;
};

void PrintTo(const StressLimitRow& r, std::ostream* os) {
  *os << r.name;
}

class SwitchVoltageWarning : public ::testing::TestWithParam<StressLimitRow> {};

TEST_P(SwitchVoltageWarning, AboveSixHundredVoltsOnly) {
  const StressLimitRow& r = GetParam();
  CSymbols s = Make(*r.design, 0);
  s.Vin_max.SetCalculated(r.vinMax);
  s.Vout.SetCalculated(r.vout);
  s.Vdiode.SetCalculated(r.vdiode);
  s.Np.SetCalculated(r.np);
  ComputeStresses(s);
  EXPECT_NEAR(s.SwitchVpk.value, r.switchVpk, 1e-9);
  EXPECT_EQ(s.SwitchVpk.message, r.warned ? kVoltageWarning : "");
}

INSTANTIATE_TEST_SUITE_P(
    Stresses, SwitchVoltageWarning,
    ::testing::Values(StressLimitRow{"Buck60V", &kBuckCase, 60, 5, 0.6, 1, 60.6, false},
                      StressLimitRow{"Forward60V", &kForwardCase, 60, 5, 0.6, 3, 120, false},
                      StressLimitRow{"BuckAt600", &kBuckCase, 599.5, 5, 0.5, 1, 600, false},
                      StressLimitRow{"BuckAbove600", &kBuckCase, 599.6, 5, 0.5, 1, 600.1, true},
                      StressLimitRow{"ForwardAt600", &kForwardCase, 300, 5, 0.5, 3, 600, false},
                      StressLimitRow{"ForwardAbove600", &kForwardCase, 300.05, 5, 0.5, 3, 600.1, true},
                      StressLimitRow{"FlybackAt600", &kFlybackCcmCase, 400, 19.5, 0.5, 10, 600, false},
                      StressLimitRow{"FlybackAbove600", &kFlybackCcmCase, 400.1, 19.5, 0.5, 10, 600.1, true},
                      StressLimitRow{"BoostAt600", &kBoostCcmCase, 12, 599.5, 0.5, 1, 600, false},
                      StressLimitRow{"BoostAbove600", &kBoostCcmCase, 12, 599.6, 0.5, 1, 600.1, true}));

TEST(Stresses, UserSwitchVoltageDecidesTheWarning) {
  CSymbols s = Make(kBuckCase, 0);
  s.SwitchVpk.SetByUser(650);
  ComputeStresses(s);
  EXPECT_EQ(s.SwitchVpk.message, kVoltageWarning);
  EXPECT_NEAR(s.SwitchVpk.calculated, 15.6, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Flyback DCM boundary.

// At calc 3 with no secondary resistance the secondary conducts for Ts*Dl*Vl/(Np*(Vout + Vdiode));
// with Dl = 0.4, Np = 2 and Vout + Vdiode = 12 V the period is filled exactly at Vl = 36 V.
TEST(Stresses, FlybackDcmReportsContinuousConductionAboveThePeriodOnly) {
  for (double vl : {35.999, 36.001}) {
    CSymbols s = Make(kFlybackDcmCase, 3);
    s.Vin_min.SetCalculated(vl);
    s.Np.SetCalculated(2);
    s.Vout.SetCalculated(11.4);
    s.Rxts.SetByUser(0);
    ComputeStresses(s);
    EXPECT_EQ(s.Dswitch.message, vl > 36 ? kCcmWarning : "") << vl;
  }
}

// A design that is continuous with the winding resistance it starts from, but discontinuous with
// the resistance the budget assigns, is judged by the figures of the final pass.
TEST(Stresses, FlybackDcmBoundaryIsJudgedOnTheFinalPass) {
  CSymbols s = Make(kFlybackDcmCase, 0);
  s.Vin_min.SetCalculated(36.5);
  s.Np.SetCalculated(2);
  s.Vout.SetCalculated(11.4);
  s.Rxts.SetCalculated(0);
  s.PLB_power.SetCalculated(1e4);
  ComputeStresses(s);
  ASSERT_GT(s.Rxts.value, 1.0);
  EXPECT_EQ(s.Dswitch.message, "");
}

// ---------------------------------------------------------------------------------------------
// Switch figures from the budget: floors and caps.

struct BudgetRow {
  const char* name;
  double remaining;
  double rswitch;
  double coss;  // NaN: expected to stay not a number
  double tf;
};

void PrintTo(const BudgetRow& r, std::ostream* os) {
  *os << r.name;
}

void ExpectSameOrBothNan(double actual, double expected) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << actual;
  else
    EXPECT_NEAR(actual, expected, Tol(expected));
}

class SwitchFigureLimits : public ::testing::TestWithParam<BudgetRow> {};

// Buck at the recommended point: SwitchVpk 15.6 V, SwitchIpk 2.988 A, Vh 15 V, Fs 100 kHz.
TEST_P(SwitchFigureLimits, FloorsCapsAndNonNumbers) {
  const BudgetRow& r = GetParam();
  CSymbols s = Make(kBuckCase, 0);
  s.PLB_remaining.SetCalculated(r.remaining);
  ComputeStresses(s);
  EXPECT_EQ(s.Rswitch.value, r.rswitch);
  ExpectSameOrBothNan(s.SwitchCoss.value, r.coss);
  ExpectSameOrBothNan(s.SwitchTf.value, r.tf);
  ExpectSameOrBothNan(s.SwitchTr.value, r.tf);
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Stresses, SwitchFigureLimits,
    ::testing::Values(BudgetRow{"Tiny", 1e-12, 0.001, 1e-11, 5e-9}, BudgetRow{"Nothing", 0, 0.001, 1e-11, 5e-9},
                      BudgetRow{"Huge", 1e6, 0.02, 2.5e5 / (15.6 * 15.6 * 1e5), 1.25e5 / (1e5 * 2.988 * 15)},
                      // Only the on-resistance has a rule for a budget that is not a number.
                      BudgetRow{"NotANumber", kNan, 0.001, kNan, kNan}));

TEST(Stresses, FlybackDcmGivesTheWholeTransitionShareToTurnOff) {
  // Zero-current turn-on: a quarter of the budget for the fall time, an eighth elsewhere.
  for (const Design* d : {&kFlybackDcmCase, &kFlybackCcmCase}) {
    CSymbols s = Make(*d, 0);
    s.PLB_power.SetCalculated(10);
    ComputeStresses(s);
    const double share = d->top == kFlybackDcm ? 0.25 : 0.125;
    const double tf = s.PLB_remaining.value * share / (d->fs * s.SwitchIpk.value * d->vinMax);
    ASSERT_GT(tf, 5e-9) << d->name;
    EXPECT_NEAR(s.SwitchTf.value, tf, Tol(tf)) << d->name;
    // Either way the Coss and transition losses come to a quarter of the budget.
    EXPECT_NEAR(s.SwitchSwLoss.value, s.PLB_remaining.value / 4, 1e-12) << d->name;
  }
}

TEST(Stresses, OtherPointsKeepTheFiguresOfTheLastRecommendedCalculation) {
  CSymbols s = Make(kForwardCase, 0);
  ComputeStresses(s);
  const double rswitch = s.Rswitch.value, coss = s.SwitchCoss.value, tf = s.SwitchTf.value;
  const double rxtp = s.Rxtp.value, rxts = s.Rxts.value;
  s.calc.SetCalculatedEnum(3);
  ComputeStresses(s);
  EXPECT_EQ(s.Rswitch.value, rswitch);
  EXPECT_EQ(s.SwitchCoss.value, coss);
  EXPECT_EQ(s.SwitchTf.value, tf);
  EXPECT_EQ(s.Rxtp.value, rxtp);
  EXPECT_EQ(s.Rxts.value, rxts);
  // ... and evaluates the losses with them.
  EXPECT_NEAR(s.SwitchLoss.value, s.SwitchIrms.value * s.SwitchIrms.value * rswitch, 1e-15);
}

// ---------------------------------------------------------------------------------------------
// Winding resistances from the budget.

struct WindingRow {
  const char* name;
  const Design* design;
  int rt;
  double lossShare;  // copper loss as a share of the remaining budget
};

void PrintTo(const WindingRow& r, std::ostream* os) {
  *os << r.name;
}

class WindingBudget : public ::testing::TestWithParam<WindingRow> {};

// Each winding resistance is sized for an eighth of the budget; a centre-tapped secondary counts
// twice, a single rectifier three times.
TEST_P(WindingBudget, CopperLossShare) {
  const WindingRow& r = GetParam();
  CSymbols s = Make(*r.design, 0);
  s.rt.SetCalculatedEnum(r.rt);
  ComputeStresses(s);
  EXPECT_NEAR(s.XfrmrLoss_Cu.value, r.lossShare * 1.5, 1e-12);
  EXPECT_NEAR(s.Rxtp.value * s.IpriRms.value * s.IpriRms.value, 0.1875, 1e-12);
  EXPECT_NEAR(s.Rxts.value * s.IsecRms.value * s.IsecRms.value, 0.1875, 1e-12);
  // Average secondary current per winding: the whole output current over rt half-periods.
  if (r.design->top >= kHalfBridge) {
    EXPECT_NEAR(s.IsecAvg.value, 5.0 * r.rt / 2, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Stresses, WindingBudget,
                         ::testing::Values(WindingRow{"Forward", &kForwardCase, 0, 0.25},
                                           WindingRow{"TwoSwitchForward", &kTwoSwitchForwardCase, 0, 0.25},
                                           WindingRow{"HalfBridgeCentreTapped", &kHalfBridgeCase, 1, 0.375},
                                           WindingRow{"FullBridgeBridgeRectifier", &kFullBridgeCase, 2, 0.25},
                                           WindingRow{"PushPullCentreTapped", &kPushPullCase, 1, 0.375},
                                           WindingRow{"PushPullNoRectifierType", &kPushPullCase, 0, 0.5}));

TEST(Stresses, WindingResistanceFloors) {
  // The forward family takes its budget share as it is; the flyback types never go below 1 mOhm.
  CSymbols forward = Make(kForwardCase, 0);
  forward.PLB_remaining.SetCalculated(0);
  ComputeStresses(forward);
  EXPECT_EQ(forward.Rxtp.value, 0.0);
  EXPECT_EQ(forward.Rxts.value, 0.0);

  CSymbols flyback = Make(kFlybackCcmCase, 0);
  flyback.PLB_power.SetCalculated(0);
  ComputeStresses(flyback);
  EXPECT_EQ(flyback.Rxtp.value, 0.001);
  EXPECT_EQ(flyback.Rxts.value, 0.001);
}

TEST(Stresses, SepicWindingsShareOneResistance) {
  const CSymbols s = Stressed(kSepicCase, 0);
  EXPECT_EQ(s.IsecRms.value, 1.0);  // the output current
  EXPECT_EQ(s.Rxts.value, s.Rxtp.value);
  EXPECT_NEAR(s.Rxtp.value, s.PLB_remaining.value * 0.125 / std::pow(std::max(s.IpriRms.value, s.IsecRms.value), 2),
              1e-12);
  EXPECT_NEAR(s.ICcRms.value, std::sqrt(12.6 / 8), 1e-12);
  EXPECT_EQ(s.VCcPk.value, 16.0);
  // The SEPIC's clamp power is not part of its losses.
  EXPECT_NEAR(s.TotalLosses.value,
              s.SwitchLoss.value + s.DiodeLoss.value + s.SwitchSwLoss.value + s.XfrmrLoss_Cu.value + s.C0pd.value +
                  s.L0pd.value,
              1e-12);

  CSymbols pinned = Make(kSepicCase, 0);
  pinned.Rxtp.SetByUser(0.5);
  ComputeStresses(pinned);
  EXPECT_EQ(pinned.Rxts.value, 0.5);
}

// ---------------------------------------------------------------------------------------------
// Physics.

TEST(Stresses, CurrentsFollowPowerAndChargeBalance) {
  // Buck: the inductor current is carried by the switch for D and the diode for 1 - D.
  const CSymbols buck = Stressed(kBuckCase, 2);
  EXPECT_NEAR(buck.SwitchIavg.value, 2 * 0.5, 1e-12);
  EXPECT_NEAR(buck.SwitchIavg.value + buck.DiodeIavg.value, 2.0, 1e-12);

  // Boost CCM: all of the output current passes the diode; the inductor carries Io/(1 - D).
  const CSymbols boost = Stressed(kBoostCcmCase, 2);
  EXPECT_EQ(boost.DiodeIavg.value, 1.0);
  EXPECT_NEAR(boost.L0Iavg.value, 1 / 0.42, 1e-12);
  EXPECT_NEAR(boost.SwitchIavg.value, 0.58 / 0.42, 1e-12);

  // Flyback CCM at its ideal duty Np*Vout/(Vin + Np*Vout) = 1/3: input power equals output power.
  CSymbols flyback = Make(kFlybackCcmCase, 2);
  flyback.Dswitch.SetCalculated(1.0 / 3);
  ComputeStresses(flyback);
  EXPECT_NEAR(48 * flyback.SwitchIavg.value, 12 * 2, 1e-12);
  EXPECT_NEAR(flyback.Ipri_mid.value, 2 / (2 * (2.0 / 3)), 1e-12);

  // Magnetising ripple: V = L di/dt over the on-time.
  const CSymbols forward = Stressed(kForwardCase, 2);
  EXPECT_NEAR(forward.LMIac.value, 47.9 * 0.35 * 5e-6 / 500e-6, 1e-12);
  EXPECT_NEAR(forward.IsecAvg.value, 0.35 * 5, 1e-12);
  const CSymbols dcm = Stressed(kFlybackDcmCase, 2);
  EXPECT_NEAR(dcm.LMIpk.value, 48 * 0.3 * 1e-5 / 70e-6, 1e-12);
  EXPECT_NEAR(dcm.SwitchIavg.value, 0.3 * dcm.LMIpk.value / 2, 1e-12);
}

class EveryTopology : public ::testing::TestWithParam<Design> {};

// Sanity across every topology and calculation point: finite results, peak >= RMS >= average, and
// the loss totals made of their parts.
TEST_P(EveryTopology, SaneAtEveryCalculationPoint) {
  const Design& d = GetParam();
  for (int calc = 0; calc <= 3; ++calc) {
    SCOPED_TRACE(calc);
    const CSymbols s = Stressed(d, calc);
    for (const CSymbol* c : {&s.SwitchIavg, &s.SwitchIrms, &s.SwitchIpk, &s.SwitchVpk, &s.DiodeVpk, &s.DiodeIavg,
                             &s.DiodeIrms, &s.DiodeIpk, &s.Vr_actual, &s.SwitchLoss, &s.SwitchSwLoss, &s.DiodeLoss,
                             &s.TotalLosses, &s.PLB_percent, &s.XfrmrLoss, &s.Rswitch, &s.SwitchCoss, &s.SwitchTf})
      EXPECT_TRUE(std::isfinite(c->value)) << c->name;
    EXPECT_GT(s.SwitchIavg.value, 0);
    EXPECT_GE(s.SwitchIrms.value, s.SwitchIavg.value);
    EXPECT_GE(s.SwitchIpk.value, s.SwitchIrms.value);
    EXPECT_GT(s.DiodeIrms.value, 0);
    EXPECT_GE(s.DiodeIpk.value, s.DiodeIrms.value);
    // With one point for everything the diode's average cannot exceed its RMS.
    if (calc != 0) {
      EXPECT_GE(s.DiodeIrms.value, s.DiodeIavg.value);
    }
    EXPECT_GT(s.SwitchVpk.value, 0);
    EXPECT_GT(s.DiodeVpk.value, 0);

    const bool snubber = d.top == kFlybackDcm || d.top == kFlybackCcm || d.top == kInvertingBuckBoost;
    const double n = d.switchesOn;
    EXPECT_NEAR(s.TotalLosses.value,
                n * s.SwitchLoss.value + d.diodesOn * s.DiodeLoss.value + n * s.SwitchSwLoss.value +
                    s.XfrmrLoss_Cu.value + s.C0pd.value + s.L0pd.value + (snubber ? s.Psnb.value : 0.0),
                Tol(s.TotalLosses.value));
    EXPECT_NEAR(s.DiodeLoss.value, s.DiodeIavg.value * 0.6, 1e-12);
    EXPECT_NEAR(s.PLB_percent.value * s.PLB_power.value, s.TotalLosses.value, 1e-12);
    EXPECT_NEAR(s.XfrmrLoss.value + s.TotalLosses.value, s.PLB_power.value, 1e-12);
    if (d.top != kBuck && d.top != kBoostCcm && d.top != kBoostDcm) {
      EXPECT_NEAR(s.XfrmrVs.value, 1.175 * d.dLim * d.vinMin / d.fs, 1e-15);
    }
    if (d.top <= kPushPull || d.top == kBoostCcm || d.top == kBoostDcm) {
      EXPECT_GE(s.L0Ipk.value, s.L0Irms.value);
      if (d.top != kBoostDcm) {
        EXPECT_GE(s.L0Irms.value, s.L0Iavg.value);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stresses, EveryTopology, ::testing::ValuesIn(kAllDesigns),
                         [](const ::testing::TestParamInfo<Design>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// Which value a result takes from another symbol: calculated, shown or effective.

struct OverrideRow {
  const char* name;
  const Design* design;
  CSymbol CSymbols::*overridden;
  double value;
  CSymbol CSymbols::*dependent;
  double factor;  // the dependent follows the override times this, or 0: it keeps the calculated one
};

void PrintTo(const OverrideRow& r, std::ostream* os) {
  *os << r.name;
}

class UserOverrides : public ::testing::TestWithParam<OverrideRow> {};

TEST_P(UserOverrides, DependentUsesTheRightValue) {
  const OverrideRow& r = GetParam();
  const CSymbols reference = Stressed(*r.design, 1);
  CSymbols s = Make(*r.design, 1);
  (s.*r.overridden).SetByUser(r.value);
  ComputeStresses(s);
  const double expected = r.factor != 0 ? r.value * r.factor : (reference.*r.dependent).value;
  EXPECT_NEAR((s.*r.dependent).value, expected, Tol(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Stresses, UserOverrides,
    ::testing::Values(
        // Taken from the calculated value: the user's number does not propagate.
        OverrideRow{"BuckDiodePeakFromCalculatedInductorPeak", &kBuckCase, &CSymbols::L0Ipk, 9, &CSymbols::DiodeIpk, 0},
        OverrideRow{"DcmSwitchPeakFromCalculatedMagnetisingPeak", &kFlybackDcmCase, &CSymbols::LMIpk, 9,
                    &CSymbols::SwitchIpk, 0},
        OverrideRow{"CcmMagnetisingPeakFromCalculatedSwitchPeak", &kFlybackCcmCase, &CSymbols::SwitchIpk, 9,
                    &CSymbols::LMIpk, 0},
        // Taken from the shown or effective value: it does.
        OverrideRow{"BuckSwitchPeakFromInductorPeak", &kBuckCase, &CSymbols::L0Ipk, 9, &CSymbols::SwitchIpk, 1},
        OverrideRow{"DcmMagnetisingAverageFromPeak", &kFlybackDcmCase, &CSymbols::LMIpk, 9, &CSymbols::LMIavg, 0.12},
        OverrideRow{"CcmDiodePeakFromSwitchPeak", &kFlybackCcmCase, &CSymbols::SwitchIpk, 9, &CSymbols::DiodeIpk, 2},
        OverrideRow{"BoostDcmDiodePeakFromShownSwitchPeak", &kBoostDcmCase, &CSymbols::SwitchIpk, 7,
                    &CSymbols::DiodeIpk, 1},
        OverrideRow{"BoostDcmInductorPeakFromShownSwitchPeak", &kBoostDcmCase, &CSymbols::SwitchIpk, 7,
                    &CSymbols::L0Ipk, 1},
        OverrideRow{"ForwardMagnetisingPeakFromRipple", &kForwardCase, &CSymbols::LMIac, 0.5, &CSymbols::LMIpk, 1},
        OverrideRow{"BridgeMagnetisingPeakFromRipple", &kFullBridgeCase, &CSymbols::LMIac, 0.5, &CSymbols::LMIpk,
                    0.5}));

// ---------------------------------------------------------------------------------------------
// Guard.

TEST(Stresses, GenericTopologyIsLeftAlone) {
  CSymbols s = Make(kBuckCase, 0);
  s.top.SetCalculatedEnum(kGeneric);
  const double before = s.SwitchVpk.value;
  s.SwitchVpk.active = false;
  ComputeStresses(s);
  EXPECT_EQ(s.SwitchVpk.value, before);
  EXPECT_FALSE(s.SwitchVpk.active);
}

// ---------------------------------------------------------------------------------------------
// Through the document, with the operating range and sizing stages in front.

TEST(StressesInDocument, DefaultBuckLossBudget) {
  CVekDoc doc;
  const CSymbols& s = doc.symbols();
  // 3.3 V at 2 A for 85 % efficiency: 6.6/0.85 - 6.6 W may be lost.
  ASSERT_NEAR(s.PLB_power.value, 6.6 / 0.85 - 6.6, 1e-12);
  EXPECT_NEAR(s.SwitchVpk.value, 12.6, 1e-12);  // 12 V supply plus the diode drop
  EXPECT_EQ(s.SwitchVpk.message, "");
  EXPECT_NEAR(s.SwitchIavg.value, 2 * s.Dswitch_max.value, 1e-12);
  EXPECT_NEAR(s.DiodeIavg.value, 2 * (1 - s.Dswitch_min.value), 1e-12);
  EXPECT_NEAR(s.DiodeLoss.value, s.DiodeIavg.value * 0.6, 1e-12);
  // The inductor's resistance was sized for 4 % of the budget.
  EXPECT_NEAR(s.L0pd.value, 0.04 * s.PLB_power.value, 1e-12);
  EXPECT_EQ(s.XfrmrLoss_Cu.value, 0.0);
  EXPECT_FALSE(s.XfrmrLoss_Cu.active);
  // Switch figures from what remains: with no floor in play the Coss and transition losses take a
  // quarter of it, and the on-resistance stays within its 1 to 20 mOhm band.
  ASSERT_GT(s.SwitchCoss.value, 1e-11);
  ASSERT_GT(s.SwitchTf.value, 5e-9);
  EXPECT_NEAR(s.SwitchSwLoss.value, s.PLB_remaining.value / 4, 1e-12);
  EXPECT_EQ(s.SwitchTr.value, s.SwitchTf.value);
  EXPECT_GE(s.Rswitch.value, 0.001);
  EXPECT_LE(s.Rswitch.value, 0.02);
  EXPECT_NEAR(s.SwitchLoss.value, s.SwitchIrms.value * s.SwitchIrms.value * s.Rswitch.value, 1e-15);
  const double total = s.SwitchLoss.value + s.DiodeLoss.value + s.SwitchSwLoss.value + s.C0pd.value + s.L0pd.value;
  EXPECT_NEAR(s.TotalLosses.value, total, 1e-12);
  EXPECT_NEAR(s.PLB_percent.value, total / s.PLB_power.value, 1e-12);
  EXPECT_NEAR(s.XfrmrLoss.value, s.PLB_power.value - total, 1e-12);
  EXPECT_NEAR(s.Io_step_per.recommendedMin, s.L0Idcm.value / 2, 1e-12);
  EXPECT_EQ(s.Io_step_per.recommendedMax, 1.0);
}

TEST(StressesInDocument, OtherCalculationPointKeepsTheBudgetFigures) {
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  const double coss = s.SwitchCoss.value, tf = s.SwitchTf.value;
  s.calc.SetByUser(3);
  doc.RecalculateAfterChange(s.calc.ordinal);
  EXPECT_EQ(s.SwitchCoss.value, coss);
  EXPECT_EQ(s.SwitchTf.value, tf);
  EXPECT_NEAR(s.SwitchVpk.value, s.Vin_min.value + 0.6, 1e-12);
}

TEST(StressesInDocument, FlybackSwitchVoltageWarning) {
  for (double vsMax : {48.0, 700.0}) {
    CVekDoc doc;
    CSymbols& s = doc.symbols();
    s.top.SetByUser(kFlybackCcm);
    s.Vout.SetByUser(12);
    s.Io.SetByUser(1);
    s.Vs.SetByUser(40);
    s.Vs_min.SetByUser(36);
    s.Vs_max.SetByUser(vsMax);
    doc.RecalculateAfterChange(s.Vs_max.ordinal);
    const double expected = (12 + 0.6) * s.Np.value + vsMax;
    EXPECT_NEAR(s.SwitchVpk.value, expected, 1e-9) << vsMax;
    EXPECT_EQ(s.SwitchVpk.message, expected > 600 ? kVoltageWarning : "") << vsMax;
  }
}

}  // namespace
}  // namespace vek
