#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>

#include "control/plant.h"
#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {
namespace {

constexpr double kPi = std::numbers::pi;
using cplx = std::complex<double>;

void Set(CSymbol& c, double v) {
  c.Force(v, false);
}

// Angle difference folded into (-pi, pi]: compares an unwrapped phase with a principal value.
double WrapDiff(double a, double b) {
  return std::remainder(a - b, 2 * kPi);
}

// A 12 V to 3.3 V, 2 A buck with a 10 uH / 100 uF filter.
CSymbols BuckDesign(int ctrl) {
  CSymbols s;
  Set(s.top, kBuck);
  Set(s.ctrl, ctrl);
  Set(s.Vin, 12);
  Set(s.Vout, 3.3);
  Set(s.Io, 2);
  Set(s.D, 0.3);
  Set(s.Dswitch, 0.3);
  Set(s.Np, 1);
  Set(s.L0, 10e-6);
  Set(s.C0, 100e-6);
  Set(s.Resr, 0.01);
  Set(s.Rdcr, 0.05);
  Set(s.Rswitch, 0.015);
  Set(s.Rxtp, 0.001);
  Set(s.Rxts, 0.001);
  Set(s.Rdiode, 0);
  Set(s.Vswitch, 0);
  Set(s.Vdiode, 0.6);
  Set(s.Fs, 200e3);
  Set(s.RI, 0.48);
  Set(s.Qc_user, 1);
  Set(s.Lm, 0);
  Set(s.Vramp, 1);
  Set(s.TestComp, 0);
  return s;
}

// --- double-pole roots and their phase ---

struct RootCase {
  double W, q;
  PlantRoot r1, r2;
};

TEST(DoublePoleRoots, MatchTheQuadraticsRoots) {
  const RootCase cases[] = {
      // q = 0.5 exactly (W a power of two keeps F and G exact): two equal real roots at -W.
      {1024, 0.5, {-1024, 0}, {-1024, 0}},
      // Underdamped: -W/(2q) +- jW*sqrt(1 - 1/(4q^2)).
      {1000, 2, {-250, 968.2458365518542}, {-250, -968.2458365518542}},
      // Overdamped: W*(-2 +- sqrt(3)).
      {1000, 0.25, {-267.9491924311227, 0}, {-3732.050807568877, 0}},
  };
  for (const RootCase& c : cases) {
    const auto r = DoublePoleRoots(c.W, c.q);
    EXPECT_NEAR(r[0].re, c.r1.re, 1e-9 * c.W) << c.q;
    EXPECT_NEAR(r[0].im, c.r1.im, 1e-9 * c.W) << c.q;
    EXPECT_NEAR(r[1].re, c.r2.re, 1e-9 * c.W) << c.q;
    EXPECT_NEAR(r[1].im, c.r2.im, 1e-9 * c.W) << c.q;
  }
  const auto equal = DoublePoleRoots(1024, 0.5);
  EXPECT_EQ(equal[0].im, 0.0);
  EXPECT_EQ(equal[0].re, equal[1].re);
}

TEST(DoublePoleRoots, JustAboveHalfGivesSmallComplexPairAndContinuousPhase) {
  const auto pair = DoublePoleRoots(1000, 0.5 + 1e-6);
  EXPECT_GT(pair[0].im, 0.0);
  EXPECT_LT(pair[0].im, 5.0);
  EXPECT_EQ(pair[1].im, -pair[0].im);
  const auto real = DoublePoleRoots(1000, 0.5 - 1e-6);
  EXPECT_EQ(real[0].im, 0.0);
  for (double w : {10.0, 300.0, 1000.0, 3000.0, 1e5}) {
    const double phPair = HalfPolePhase(w, pair[0]) + HalfPolePhase(w, pair[1]);
    const double phReal = HalfPolePhase(w, real[0]) + HalfPolePhase(w, real[1]);
    EXPECT_NEAR(phPair, phReal, 1e-5) << w;
    // A critically damped double pole lags 2*atan(w/W).
    EXPECT_NEAR(phPair, -2 * std::atan(w / 1000), 1e-5) << w;
  }
}

TEST(HalfPolePhase, RealRootIsAFirstOrderLag) {
  EXPECT_NEAR(HalfPolePhase(500, {-500, 0}), -kPi / 4, 1e-15);
  EXPECT_NEAR(HalfPolePhase(3e4, {-1e3, 0}), -std::atan(30.0), 1e-15);
}

TEST(HalfPolePhase, PairFollowsTheSecondOrderPhaseWithoutWrapping) {
  for (double q : {0.7, 2.0, 20.0}) {
    const double W = 1000;
    const auto r = DoublePoleRoots(W, q);
    double previous = 0;
    for (double w = 10; w < 1e6; w *= 1.3) {
      const double ph = HalfPolePhase(w, r[0]) + HalfPolePhase(w, r[1]);
      // Phase of 1 / ((jw/W)^2 + jw/(W q) + 1), which lies in (-pi, 0).
      const double expected = -std::atan2(w / (W * q), 1 - (w / W) * (w / W));
      EXPECT_NEAR(ph, expected, 1e-9) << q << " " << w;
      EXPECT_LE(ph, previous + 1e-12);
      previous = ph;
    }
    EXPECT_NEAR(HalfPolePhase(W, r[0]) + HalfPolePhase(W, r[1]), -kPi / 2, 1e-12);
  }
}

TEST(HalfPolePhase, LosslessPoleReachesMinusPiAboveResonance) {
  const auto r = DoublePoleRoots(1000, std::numeric_limits<double>::infinity());
  EXPECT_NEAR(HalfPolePhase(10, r[0]) + HalfPolePhase(10, r[1]), 0.0, 1e-12);
  EXPECT_NEAR(HalfPolePhase(5000, r[0]) + HalfPolePhase(5000, r[1]), -kPi, 1e-12);
}

// --- parameters ---

TEST(VoltageModePlant, BuckParametersFromHandValues) {
  CSymbols s = BuckDesign(kVoltageMode);
  ComputePlantModel(s);
  // Wesr = 1/(10 mOhm * 100 uF); R = 1.65 Ohm; Rs = 50m + 0.3*(16m + 1m).
  EXPECT_DOUBLE_EQ(s.Wesr.value, 1e6);
  EXPECT_NEAR(s.Wlc.value, 31527.383393083193, 1e-8);
  EXPECT_NEAR(s.Q.value, 2.5165390704498853, 1e-12);
  EXPECT_TRUE(s.Wlc.active);
  const auto r = DoublePoleRoots(s.Wlc.value, s.Q.value);
  EXPECT_EQ(s.PlantRoot1.re, r[0].re);
  EXPECT_EQ(s.PlantRoot1.im, r[0].im);
  EXPECT_EQ(s.PlantRoot2.im, r[1].im);
  EXPECT_NEAR(s.PlantRoot1.re, -s.Wlc.value / (2 * s.Q.value), 1e-9);
}

TEST(VoltageModePlant, ForwardRefersPrimaryResistanceAndInputToTheSecondary) {
  CSymbols s = BuckDesign(kVoltageMode);
  Set(s.top, kForward);
  Set(s.Vin, 48);
  Set(s.Np, 4);
  Set(s.Rdiode, 0.02);
  ComputePlantModel(s);
  // Rs = 50m + 0.3*(16m/16 + 1m + 20m).
  EXPECT_NEAR(s.Wlc.value, 31527.383393083193, 1e-8);
  EXPECT_NEAR(s.Q.value, 2.486764759974441, 1e-12);
  // DC gain (Vin/Np)/Vramp.
  EXPECT_NEAR(PlantAt(s, 1.0).magnitude, 12.0, 1e-6);
}

TEST(VoltageModePlant, UserWlcDrivesQAndRoots) {
  CSymbols s = BuckDesign(kVoltageMode);
  s.Wlc.SetByUser(20000);
  ComputePlantModel(s);
  EXPECT_EQ(s.Wlc.value, 20000);
  EXPECT_NEAR(s.Wlc.calculated, 31527.383393083193, 1e-8);
  EXPECT_NEAR(s.Q.value, 3.966994604887337, 1e-12);
  EXPECT_NEAR(s.PlantRoot1.re, -20000 / (2 * 3.966994604887337), 1e-8);
}

TEST(VoltageModePlant, TopologiesWithoutAVoltageModelComputeOnlyTheEsrZero) {
  CSymbols s = BuckDesign(kVoltageMode);
  Set(s.top, kInvertingBuckBoost);
  Set(s.Wlc, 123);
  Set(s.Frhpz, 456);
  s.PlantRoot1 = {-7, 8};
  s.ClearActiveFlags();
  ComputePlantModel(s);
  EXPECT_DOUBLE_EQ(s.Wesr.value, 1e6);
  EXPECT_EQ(s.Wlc.value, 123);
  EXPECT_FALSE(s.Wlc.active);
  EXPECT_EQ(s.Frhpz.value, 456);
  EXPECT_EQ(s.PlantRoot1.re, -7);
  EXPECT_EQ(s.PlantRoot1.im, 8);
}

TEST(CurrentModePlant, BuckFromHandValues) {
  CSymbols s = BuckDesign(kPeakCurrentMode);
  ComputePlantModel(s);
  // m_c_user = (1 + pi/2)/(pi * 0.7); Sn = (12 - 3.3 - 0.6)/10u * 0.48.
  EXPECT_NEAR(s.m_c_user.value, 1.1690141231197009, 1e-14);
  EXPECT_NEAR(s.Sn.value, 388800, 1e-6);
  // Off-voltage -(0.6 + 2*0.05 + 3.3) V across 10 uH.
  EXPECT_NEAR(s.Sf.value, -400000, 1e-6);
  EXPECT_NEAR(s.Se_opt.value, 65712.69106893969, 1e-7);
  EXPECT_EQ(s.Se_mag.value, 0.0);  // no transformer
  EXPECT_NEAR(s.Ve_ext.value, 0.32856345534469844, 1e-13);
  // The ramp's slope in V/s (shown as 65.71 mV/µs): the ramp height over one switching period.
  EXPECT_NEAR(s.Ve_ext_slope.value, 65712.69106893969, 1e-7);
  // On-voltage 12 - 0.1 - 3.3 = 8.6 V: (8.6*0.3/(200k*10u) + 2)*0.48 + Ve_ext.
  EXPECT_NEAR(s.Vsense.value, 1.5792 + 0.32856345534469844, 1e-12);
  EXPECT_NEAR(s.Se_total.value, s.Se_opt.value, 1e-7);
  EXPECT_NEAR(s.m_c.value, s.m_c_user.value, 1e-14);
  // The ramp is designed for the user's sampling quality factor, so that is what comes back.
  EXPECT_NEAR(s.Qc.value, 1.0, 1e-12);
  EXPECT_NEAR(s.Wn.value, kPi * 200e3, 1e-9);
  EXPECT_NEAR(s.Wop.value, 7652.1554915250135, 1e-9);
  const auto r = DoublePoleRoots(kPi * 200e3, s.Qc.value);
  EXPECT_NEAR(s.PlantRoot1.re, r[0].re, 1e-6);
  EXPECT_NEAR(s.PlantRoot1.im, r[0].im, 1e-6);
}

TEST(CurrentModePlant, BuckMagnetisingRampReducesTheExternalRamp) {
  CSymbols s = BuckDesign(kPeakCurrentMode);
  Set(s.Lm, 100e-6);
  ComputePlantModel(s);
  EXPECT_NEAR(s.Se_mag.value, 57600, 1e-8);
  EXPECT_NEAR(s.Ve_ext.value, 0.04056345534469848, 1e-12);
  EXPECT_NEAR(s.Qc.value, 1.0, 1e-12);

  // A magnetising ramp above the optimum needs no external ramp, never a negative one.
  Set(s.Lm, 10e-6);
  ComputePlantModel(s);
  EXPECT_EQ(s.Ve_ext.value, 0.0);
  EXPECT_EQ(s.Ve_ext_slope.value, 0.0);
  EXPECT_NEAR(s.Se_total.value, 576000, 1e-7);

  // A negative Lm leaves the magnetising ramp as it was.
  Set(s.Se_mag, 1234);
  Set(s.Lm, -1e-6);
  ComputePlantModel(s);
  EXPECT_EQ(s.Se_mag.value, 1234);
}

TEST(CurrentModePlant, SweepKeepsTheNominalRamp) {
  CSymbols s = BuckDesign(kPeakCurrentMode);
  Set(s.Ve_ext, 0.05);
  Set(s.Ve_ext_slope, 7);
  Set(s.TestComp, 1);
  ComputePlantModel(s);
  EXPECT_EQ(s.Ve_ext.value, 0.05);
  EXPECT_EQ(s.Ve_ext_slope.value, 7);
  EXPECT_NEAR(s.Se_total.value, 0.05 * 200e3, 1e-9);
  const double mc = 10000 / 388800.0 + 1;
  EXPECT_NEAR(s.m_c.value, mc, 1e-14);
  EXPECT_NEAR(s.Qc.value, 1 / (kPi * (0.7 * mc - 0.5)), 1e-12);
  EXPECT_NEAR(s.Wop.value, 1 / (1.65 * 100e-6) + 5e-6 * (0.7 * mc - 0.5) / (10e-6 * 100e-6), 1e-9);
}

CSymbols FlybackCcm(int top, double D) {
  CSymbols s;
  Set(s.top, top);
  Set(s.ctrl, kPeakCurrentMode);
  Set(s.Vin, 48);
  Set(s.Vout, 12);
  Set(s.Io, 1);
  Set(s.Np, 2);
  Set(s.D, D);
  Set(s.Dswitch, D);
  Set(s.Lm, 200e-6);
  Set(s.Lc, 200e-6);
  Set(s.RI, 0.5);
  Set(s.Fs, 100e3);
  Set(s.C0, 100e-6);
  Set(s.Resr, 0.01);
  Set(s.TestComp, 0);
  return s;
}

TEST(CurrentModePlant, FlybackCcmFromHandValues) {
  for (int top : {kFlybackCcm, kInvertingBuckBoost}) {
    CSymbols s = FlybackCcm(top, 0.4);
    ComputePlantModel(s);
    EXPECT_NEAR(s.Sn.value, 120000, 1e-9) << top;
    EXPECT_NEAR(s.Se_opt.value, 43661.977236758146, 1e-8);
    EXPECT_NEAR(s.Ve_ext.value, 0.4366197723675815, 1e-13);
    EXPECT_NEAR(s.Vsense.value, 1.0332864390342482, 1e-12);
    EXPECT_NEAR(s.M.value, 0.5, 1e-15);
    EXPECT_NEAR(s.tau_l.value, 0.8333333333333333, 1e-14);
    EXPECT_NEAR(s.Wp4.value, 1539.8497847189958, 1e-9);
    // The optimum ramp is the one for a sampling quality factor of 1.
    EXPECT_NEAR(s.Q.value, 1.0, 1e-12);
    EXPECT_NEAR(s.Frhpz.value, 34377.46770784939, 1e-8);
    EXPECT_NEAR(s.Wn.value, kPi * 1e5, 1e-9);
  }
}

TEST(CurrentModePlant, FlybackCcmLowDutyNeedsNoRamp) {
  CSymbols s = FlybackCcm(kFlybackCcm, 0.15);
  ComputePlantModel(s);
  EXPECT_LT(s.Se_opt.value, 0.0);
  EXPECT_EQ(s.Ve_ext.value, 0.0);
  EXPECT_EQ(s.Se_total.value, 0.0);
  EXPECT_NEAR(s.Q.value, 1 / (kPi * (0.5 - 0.15)), 1e-12);
}

TEST(CurrentModePlant, SepicSlopeFromLcZeroFromLm) {
  CSymbols s = FlybackCcm(kSepic, 0.4);
  Set(s.Lc, 400e-6);
  ComputePlantModel(s);
  EXPECT_NEAR(s.Sn.value, 60000, 1e-9);
  EXPECT_NEAR(s.tau_l.value, 2 * 0.8333333333333333, 1e-14);
  EXPECT_NEAR(s.Frhpz.value, 34377.46770784939, 1e-8);
}

TEST(FlybackDcmPlant, PolesAndZeroInBothModesOnly) {
  CSymbols s = FlybackCcm(kFlybackDcm, 0.3);
  Set(s.Lm, 50e-6);
  for (int ctrl : {kVoltageMode, kPeakCurrentMode}) {
    Set(s.ctrl, ctrl);
    Set(s.Frhpz, 0);
    ComputePlantModel(s);
    EXPECT_NEAR(s.Wp4.value, 1666.6666666666667, 1e-9) << ctrl;
    EXPECT_NEAR(s.Wp3.value, 246913.58024691363, 1e-7);
    EXPECT_NEAR(s.Frhpz.value, 203718.327157626, 1e-7);
  }
  Set(s.ctrl, 2);
  Set(s.Frhpz, 0);
  Set(s.Wp3, 0);
  ComputePlantModel(s);
  EXPECT_EQ(s.Frhpz.value, 0.0);
  EXPECT_EQ(s.Wp3.value, 0.0);
  EXPECT_DOUBLE_EQ(s.Wesr.value, 1e6);
}

CSymbols Boost(int top) {
  CSymbols s;
  Set(s.top, top);
  Set(s.ctrl, kPeakCurrentMode);
  Set(s.Vin, 12);
  Set(s.Vout, 24);
  Set(s.Io, 1);
  Set(s.D, 0.5);
  Set(s.Dswitch, 0.5);
  Set(s.L0, 22e-6);
  Set(s.C0, 100e-6);
  Set(s.Resr, 0.01);
  Set(s.Rdcr, 0.05);
  Set(s.Rswitch, 0.015);
  Set(s.RI, 0.2);
  Set(s.Fs, 100e3);
  Set(s.Qc_user, 1);
  Set(s.TestComp, 0);
  return s;
}

TEST(CurrentModePlant, BoostCcmFromHandValues) {
  CSymbols s = Boost(kBoostCcm);
  ComputePlantModel(s);
  EXPECT_NEAR(s.Frhpz.value, 43405.893570516906, 1e-8);
  EXPECT_NEAR(s.Sn.value, 108772.72727272728, 1e-8);
  EXPECT_EQ(s.Se_mag.value, 0.0);
  EXPECT_NEAR(s.Ve_ext.value, 0.6924686887616464, 1e-13);
  EXPECT_NEAR(s.Ve_ext_slope.value, 69246.86887616464, 1e-8);
  EXPECT_NEAR(s.Qc.value, 1.0, 1e-12);
  EXPECT_NEAR(s.M.value, 2.0, 1e-15);
  EXPECT_NEAR(s.Wop.value, 1763.230931269459, 1e-9);
  // Off-voltage Vin - Vout across L0; on-voltage 12 + 0.05 + 24 (a sum for the boost).
  EXPECT_NEAR(s.Sf.value, -12 / 22e-6, 1e-6);
  EXPECT_NEAR(s.Vsense.value, (36.05 * 0.5 / (100e3 * 22e-6) + 1) * 0.2 + 0.6924686887616464, 1e-12);
}

TEST(CurrentModePlant, BoostDcmFromHandValues) {
  CSymbols s = Boost(kBoostDcm);
  Set(s.Io, 0.2);
  Set(s.D, 0.3);
  Set(s.L0, 5e-6);
  ComputePlantModel(s);
  EXPECT_NEAR(s.M.value, 8.18439978137525, 1e-13);
  EXPECT_NEAR(s.Wop.value, 178.26587270603068, 1e-10);
  EXPECT_NEAR(s.Frhpz.value, 57024.00330035572, 1e-8);
  EXPECT_NEAR(s.WpDcm, 1712358.9103362896, 1e-6);
}

TEST(PlantModel, DivisionByZeroFlowsThrough) {
  CSymbols s = BuckDesign(kVoltageMode);
  Set(s.C0, 0);
  ComputePlantModel(s);
  EXPECT_EQ(s.Wesr.value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(s.Wlc.value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(s.Q.value, 0.0);
  EXPECT_TRUE(std::isnan(s.PlantRoot1.re));
  EXPECT_TRUE(std::isnan(PlantAt(s, 1000).phase));
}

// --- transfer functions ---

TEST(PlantResponse, BuckVoltageModeBehavesLikeAnLcFilter) {
  CSymbols s = BuckDesign(kVoltageMode);
  Set(s.Resr, 1e-4);  // ESR zero far above, so the slope above the double pole is clean
  ComputePlantModel(s);
  const double Wlc = s.Wlc.value;
  // DC gain Vin/Vramp.
  EXPECT_NEAR(PlantAt(s, 1.0).magnitude, 12.0, 1e-6);
  EXPECT_NEAR(PlantAt(s, 1.0).phase, 0.0, 1e-3);
  // At the double pole the filter lags 90 degrees and peaks by Q.
  EXPECT_NEAR(PlantAt(s, Wlc).phase * 180 / kPi, -90.0, 0.1);
  EXPECT_NEAR(PlantAt(s, Wlc).magnitude, 12.0 * s.Q.value, 0.01 * 12.0 * s.Q.value);
  // -40 dB per decade above it.
  const double g10 = 20 * std::log10(PlantAt(s, 10 * Wlc).magnitude);
  const double g100 = 20 * std::log10(PlantAt(s, 100 * Wlc).magnitude);
  EXPECT_NEAR(g100 - g10, -40.0, 0.1);
  EXPECT_LT(PlantAt(s, 100 * Wlc).phase, -kPi + 0.05);
}

// Compares PlantAt with a direct complex evaluation of the same circuit model.
void ExpectMatchesComplex(const CSymbols& s, const std::function<cplx(double)>& G) {
  const PlantParams p = MakePlantParams(s);
  ASSERT_NE(p.form, PlantForm::kNone);
  for (double w = 10; w < 1e7; w *= 1.7) {
    const PlantPoint pt = PlantAt(p, w);
    const cplx g = G(w);
    EXPECT_NEAR(pt.magnitude, std::abs(g), 1e-9 * std::abs(g)) << w;
    EXPECT_NEAR(WrapDiff(pt.phase, std::arg(g)), 0.0, 1e-9) << w;
  }
}

TEST(PlantResponse, BuckCurrentModeMatchesComplexModel) {
  CSymbols s = BuckDesign(kPeakCurrentMode);
  ComputePlantModel(s);
  const double Gdc = 2.722544432925711;  // (R Np/RI)/(1 + (R Ts/L0)((1-D) m_c - 0.5))
  EXPECT_NEAR(PlantAt(s, 1e-3).magnitude, Gdc, 1e-9);
  const double Wesr = s.Wesr.value, Wop = s.Wop.value, Wn = s.Wn.value, Qc = s.Qc.value;
  ExpectMatchesComplex(s, [&](double w) {
    const cplx jw(0, w);
    return Gdc * (1.0 + jw / Wesr) / ((1.0 + jw / Wop) * (jw * jw / (Wn * Wn) + jw / (Wn * Qc) + 1.0));
  });
}

TEST(PlantResponse, BoostCcmMatchesComplexModelWithRhpZero) {
  CSymbols s = Boost(kBoostCcm);
  ComputePlantModel(s);
  const double Gdc = 16.901712904217664;
  EXPECT_NEAR(MakePlantParams(s).Gdc, Gdc, 1e-12);
  const double Wz = 2 * kPi * s.Frhpz.value, Wesr = s.Wesr.value, Wop = s.Wop.value, Wn = s.Wn.value, Qc = s.Qc.value;
  ExpectMatchesComplex(s, [&](double w) {
    const cplx jw(0, w);
    return Gdc * (1.0 - jw / Wz) * (1.0 + jw / Wesr) /
           ((1.0 + jw / Wop) * (jw * jw / (Wn * Wn) + jw / (Wn * Qc) + 1.0));
  });
}

TEST(PlantResponse, FlybackDcmGainsAndPoles) {
  CSymbols s = FlybackCcm(kFlybackDcm, 0.3);
  Set(s.Lm, 50e-6);
  Set(s.Vramp, 1);
  Set(s.ctrl, kVoltageMode);
  ComputePlantModel(s);
  EXPECT_NEAR(MakePlantParams(s).Gdc, 52.58136552049594, 1e-12);
  const double Wz = 2 * kPi * s.Frhpz.value, Wesr = s.Wesr.value, Wp3 = s.Wp3.value, Wp4 = s.Wp4.value;
  ExpectMatchesComplex(s, [&](double w) {
    const cplx jw(0, w);
    return 52.58136552049594 * (1.0 - jw / Wz) * (1.0 + jw / Wesr) / ((1.0 + jw / Wp3) * (1.0 + jw / Wp4));
  });
  Set(s.ctrl, kPeakCurrentMode);
  ComputePlantModel(s);
  // Vin/(Sn + Se_total) * sqrt(R Fs/(2 Lm)) with Sn = 48/50u*0.5 and no ramp.
  EXPECT_NEAR(MakePlantParams(s).Gdc, 48 / 480000.0 * std::sqrt(12 * 1e5 / (2 * 50e-6)), 1e-12);
}

TEST(PlantResponse, BoostDcmMatchesComplexModel) {
  CSymbols s = Boost(kBoostDcm);
  Set(s.Io, 0.2);
  Set(s.D, 0.3);
  Set(s.L0, 5e-6);
  ComputePlantModel(s);
  const double M = s.M.value;
  const double Gdc = 2 * 24 * (M - 1) / (0.3 * s.Sn.value * s.m_c.value * 1e-5 * (2 * M - 1));
  const double Wz = 2 * kPi * s.Frhpz.value, Wesr = s.Wesr.value, Wop = s.Wop.value, Wp = s.WpDcm;
  ExpectMatchesComplex(s, [&](double w) {
    const cplx jw(0, w);
    return Gdc * (1.0 - jw / Wz) * (1.0 + jw / Wesr) / ((1.0 + jw / Wop) * (1.0 + jw / Wp));
  });
}

TEST(PlantResponse, FlybackCcmMatchesComplexModel) {
  CSymbols s = FlybackCcm(kFlybackCcm, 0.4);
  ComputePlantModel(s);
  const double R = 12, D = 0.4;
  const double Gdc = (R * 2 / 0.5) / (1 + 2 * s.M.value +
                                      ((1 - D) * (1 - D) / s.tau_l.value) * (1 + 2 * s.Se_total.value / s.Sn.value));
  const double Wz = 2 * kPi * s.Frhpz.value, Wesr = s.Wesr.value, Wp4 = s.Wp4.value, Wn = s.Wn.value, Q = s.Q.value;
  ExpectMatchesComplex(s, [&](double w) {
    const cplx jw(0, w);
    return Gdc * (1.0 - jw / Wz) * (1.0 + jw / Wesr) / ((1.0 + jw / Wp4) * (jw * jw / (Wn * Wn) + jw / (Wn * Q) + 1.0));
  });
}

TEST(PlantResponse, NoModelForUnsupportedCombinations) {
  EXPECT_EQ(PlantFormOf(kFlybackCcm, kVoltageMode), PlantForm::kNone);
  EXPECT_EQ(PlantFormOf(kSepic, kVoltageMode), PlantForm::kNone);
  EXPECT_EQ(PlantFormOf(kGeneric, kPeakCurrentMode), PlantForm::kNone);
  EXPECT_EQ(PlantFormOf(kBuck, 2), PlantForm::kNone);
  EXPECT_EQ(PlantFormOf(kFlybackDcm, kVoltageMode), PlantForm::kFlybackDcm);
  EXPECT_EQ(PlantFormOf(kInvertingBuckBoost, kPeakCurrentMode), PlantForm::kFlybackCcmCurrent);
  EXPECT_EQ(PlantFormOf(kPushPull, kVoltageMode), PlantForm::kBuckVoltage);
}

}  // namespace
}  // namespace vek
