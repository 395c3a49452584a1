#include "powerstage/sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "powerstage/operating_range.h"
#include "powerstage/spec_rules.h"
#include "powerstage/stresses.h"

namespace vek {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTarget = 0.85;

// The power-stage part of a recalculation. The stages after it are left out on purpose: the stress
// stage re-derives Rswitch and the winding resistances from the budget and would hide the sizing's
// own figures.
void RunPowerStage(CSymbols& s) {
  s.ClearActiveFlags();
  s.ClearMessages();
  ApplySpecificationRules(s);
  OperatingRangeStage(s);
  SizePowerStage(s);
}

// Repeated recalculations: the first one recommends the inductor ripple fraction that the next one
// sizes with.
void Settle(CSymbols& s) {
  RunPowerStage(s);
  RunPowerStage(s);
}

void ExpectRel(double actual, double expected, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::fabs(expected)) << what;
}

struct Design {
  const char* name;
  int top;
  int ctrl;
  int rt;  // only entered for the bridges and the push-pull
  double vsMin, vs, vsMax;
  double vout, io, fs;
};

void PrintTo(const Design& d, std::ostream* os) {
  *os << d.name;
}

void Enter(CSymbols& s, const Design& d) {
  s.top.SetByUser(d.top);
  s.ctrl.SetByUser(d.ctrl);
  if (d.top >= kHalfBridge && d.top <= kPushPull) s.rt.SetByUser(d.rt);
  s.Vs_min.SetByUser(d.vsMin);
  s.Vs.SetByUser(d.vs);
  s.Vs_max.SetByUser(d.vsMax);
  s.Vout.SetByUser(d.vout);
  s.Io.SetByUser(d.io);
  s.Fs.SetByUser(d.fs);
}

const Design kBuck12To3V3 = {"Buck", kBuck, kVoltageMode, 0, 10, 12, 14, 3.3, 2, 200e3};
const Design kForward48To5V = {"Forward", kForward, kVoltageMode, 0, 36, 48, 72, 5, 5, 200e3};
const Design kBoostCcm12To24V = {"BoostCcm", kBoostCcm, kPeakCurrentMode, 0, 10, 12, 14, 24, 1, 200e3};
const Design kBoostDcm12To24V = {"BoostDcm", kBoostDcm, kPeakCurrentMode, 0, 10, 12, 15, 24, 0.5, 100e3};

// Sensible designs of every topology the power stage sizes.
const std::vector<Design> kDesigns = {
    kBuck12To3V3,
    kForward48To5V,
    {"TwoSwitchForward", kTwoSwitchForward, kPeakCurrentMode, 0, 36, 48, 72, 5, 8, 150e3},
    {"HalfBridgeCentreTap", kHalfBridge, kVoltageMode, 1, 300, 380, 420, 12, 10, 100e3},
    {"FullBridgeFullWave", kFullBridge, kPeakCurrentMode, 2, 36, 48, 72, 12, 20, 100e3},
    {"PushPullCentreTap", kPushPull, kPeakCurrentMode, 1, 18, 24, 32, 5, 8, 150e3},
    {"FlybackDcm", kFlybackDcm, kPeakCurrentMode, 0, 36, 48, 72, 5, 1, 100e3},
    {"FlybackCcm", kFlybackCcm, kPeakCurrentMode, 0, 36, 48, 72, 12, 2, 100e3},
    kBoostCcm12To24V,
    kBoostDcm12To24V,
    {"InvertingBuckBoost", kInvertingBuckBoost, kPeakCurrentMode, 0, 10, 12, 14, 5, 1, 200e3},
    {"Sepic", kSepic, kPeakCurrentMode, 0, 9, 12, 16, 12, 1, 200e3},
};

// The topologies with an output inductor of their own are also the ones that share the loss budget
// out among inductor, diode and switch.
bool HasOwnOutputInductor(int top) {
  return top <= kPushPull || top == kBoostCcm || top == kBoostDcm;
}
bool IsForwardFamily(int top) {
  return top >= kForward && top <= kPushPull;
}

struct Case {
  Design design;
  int calc;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.design.name << "_calc" << c.calc;
}

class SizedDesign : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    Enter(s, GetParam().design);
    s.calc.SetByUser(GetParam().calc);
    Settle(s);
  }
  CSymbols s;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Design& d : kDesigns)
    for (int calc = 0; calc <= 3; ++calc) cases.push_back({d, calc});
  return cases;
}

TEST_P(SizedDesign, DutyCyclesStayWithinTheLimit) {
  EXPECT_GT(s.Dswitch_min.value, 0.0);
  EXPECT_LE(s.Dswitch_min.value, s.Dswitch.value);
  EXPECT_LE(s.Dswitch.value, s.Dswitch_max.value);
  EXPECT_LE(s.Dswitch_max.value, s.Dswitch_lim.value + 0.01);
  EXPECT_LT(s.Dswitch_max.value, 1.0);
}

TEST_P(SizedDesign, LossBudgetFollowsTheTargetEfficiency) {
  const double pout = s.Vout.value * s.Io.value;
  // Every topology starts from 85 %; the DCM boost re-estimates nEff only after the budget is set.
  ExpectRel(s.PLB_power.value, pout / kTarget - pout, 1e-12, "PLB_power");
  if (!HasOwnOutputInductor(s.top.enumValue)) return;
  EXPECT_GE(s.Rdcr.value, 0.001);
  EXPECT_GE(s.Rswitch.value, 0.00045);
  EXPECT_GE(s.PLB_remaining.value, 0.0);
  EXPECT_LE(s.PLB_remaining.value, s.PLB_power.value);
  // What the inductor copper, the diode and the switches are allowed must fit in the budget.
  EXPECT_LE(s.Io.value * s.Io.value * s.Rdcr.value + s.DiodeLoss.value, s.PLB_power.value + 1e-12);
  // The rectifier's share: the freewheeling diode conducts Io for the off-time at the highest input,
  // each of the two paths of a bridge or push-pull carries Io/2, a boost diode carries all of Io.
  const int top = s.top.enumValue;
  const double ioVd = s.Io.value * s.Vdiode.value;
  const double diodeLoss = top <= kTwoSwitchForward ? (1.0 - s.Dswitch_min.value) * ioVd
                           : top <= kPushPull       ? 0.5 * ioVd
                                                    : ioVd;
  ExpectRel(s.DiodeLoss.value, diodeLoss, 1e-6, "DiodeLoss");
  if (IsForwardFamily(s.top.enumValue)) {
    EXPECT_GE(s.Rxtp.value, 0.001);
    EXPECT_GE(s.Rxts.value, 0.001);
  }
  if (s.top.enumValue == kBoostCcm || s.top.enumValue == kBoostDcm) {
    EXPECT_LE(s.Rswitch.value, 0.02);
  }
}

TEST_P(SizedDesign, OutputInductorGivesTheRecommendedRipple) {
  const int top = s.top.enumValue;
  if (!HasOwnOutputInductor(top)) return;
  ASSERT_TRUE(std::isfinite(s.L0.value));
  ASSERT_GT(s.L0.value, 0.0);
  const double fs = s.Fs.value;
  const double dn = s.Dswitch_min.value;
  const double ripple = s.IL0_ripple.value * s.Io.value;
  if (top <= kPushPull) {
    // Output inductor of the buck family: ΔI = von·Dn/(Fs·L0) at the highest input.
    ExpectRel(s.L0Vpk.value * dn / (fs * s.L0.value), ripple, 1e-9, "ripple current");
    EXPECT_GT(s.L0Vpk.value, 0.0);
    EXPECT_LT(s.L0Vpk.value, s.Vin_max.value / s.Np.value - s.Vout.value);
  } else if (top == kBoostCcm) {
    // The boost inductor carries Io/(1 − D) and sees about the input voltage while the switch is on.
    ExpectRel(s.Vin_max.value * dn / (fs * s.L0.value), ripple / (1.0 - dn), 0.1, "boost ripple current");
  } else {
    // DCM needs less than the CCM boundary R·D·(1 − D)²/(2·Fs) at either input extreme.
    const double r = s.Vout.value / s.Io.value;
    for (const double vin : {s.Vin_min.value, s.Vin_max.value}) {
      const double d = 1.0 - vin / s.Vout.value;
      EXPECT_LT(s.L0.value, r * d * (1.0 - d) * (1.0 - d) / (2.0 * fs));
    }
  }
}

TEST_P(SizedDesign, OutputCapacitorMeetsTheGoverningRequirement) {
  const double c0 = s.C0.value;
  const double resr = s.Resr.value;
  ASSERT_TRUE(std::isfinite(c0) && c0 > 0.0);
  ASSERT_TRUE(std::isfinite(resr) && resr > 0.0);
  ExpectRel(s.Vovershoot.value, 0.2 * s.Vout.value, 1e-12, "Vovershoot");
  ExpectRel(s.Vr.value, s.Vr_per.value / 100.0 * s.Vout.value, 1e-12, "Vr");
  ExpectRel(s.Fesr.value, 1.0 / (2.0 * kPi * resr * c0), 1e-12, "Fesr");
  if (s.ur.enumValue == 0) {
    // Sized for the load step: the capacitor's impedance at crossover gives exactly Vovershoot.
    ExpectRel(resr * c0, 1.346e-5, 1e-9, "ESR·C of the overshoot rule");
    ExpectRel(s.Vos_actual.value, s.Vovershoot.value, 1e-9, "Vos_actual");
  } else {
    ASSERT_EQ(s.ur.enumValue, 1);
    ExpectRel(resr * c0, 6.6e-6, 1e-9, "ESR·C of the ripple rule");
    // The ripple needs more capacitance, so the load step stays below the limit.
    EXPECT_LT(s.Vos_actual.value, s.Vovershoot.value);
  }
}

TEST_P(SizedDesign, MagneticsSuitTheTopology) {
  const int top = s.top.enumValue;
  const double lm = s.Lm.value;
  if (top == kBuck || top == kBoostCcm || top == kBoostDcm) {
    EXPECT_EQ(s.Np.value, 1.0);
    EXPECT_EQ(s.Lm.value, 0.0);
    EXPECT_EQ(s.Llkg.value, 0.0);
    EXPECT_FALSE(s.Np.active || s.Lm.active || s.Llkg.active);
    return;
  }
  ASSERT_TRUE(std::isfinite(lm) && lm > 0.0);
  if (IsForwardFamily(top)) {
    EXPECT_GT(s.Np.value, 1.0);
    ExpectRel(s.Llkg.value, 0.01 * lm, 1e-12, "Llkg");
    // Magnetising ripple at the lowest input and the duty limit is Im_per of the peak reflected load.
    const double ripple = s.Dswitch_lim.value * s.Vin_min.value / (s.Fs.value * lm);
    ExpectRel(ripple, s.Im_per.value * (s.IL0_ripple.value / 2.0 + 1.0) * s.Io.value / s.Np.value, 1e-9,
              "magnetising ripple");
    ExpectRel(s.Im_sat.value, ripple, 1e-12, "Im_sat");
    // The turns ratio leaves the efficiency's headroom in the duty cycle at the lowest input.
    ExpectRel(s.Dswitch_max.value, kTarget * s.Dswitch_lim.value, 0.02, "Dswitch_max");
    return;
  }
  ExpectRel(s.Llkg.value, 0.04 * lm, 1e-12, "Llkg");
  const double fs = s.Fs.value;
  const double pout = s.Vout.value * s.Io.value;
  const double vod = s.Vdiode.value + s.Vout.value;
  if (top == kFlybackDcm) {
    EXPECT_GT(s.Np.value, 1.0);
    EXPECT_LT(s.Dswitch_max.value, s.Dswitch_lim.value);
    // At the lowest input and the 50 % limit the energy stored per cycle carries the input power
    // (less the share the switch drop takes).
    ASSERT_EQ(s.Dswitch_lim.value, 0.5);
    const double vMin = s.Vin_min.value;
    const double ipk = (vMin - s.Vswitch.value) * 0.5 / (fs * lm);
    ExpectRel(0.5 * lm * ipk * ipk * fs, pout / s.nEff.value * (vMin - s.Vswitch.value) / vMin, 1e-9,
              "energy per cycle");
    return;
  }
  if (top == kFlybackCcm) {
    EXPECT_GT(s.Np.value, 1.0);
    // The turns ratio puts the duty limit at the lowest input.
    EXPECT_NEAR(s.Dswitch_max.value, s.Dswitch_lim.value, 0.02);
  } else {
    EXPECT_EQ(s.Np.value, 1.0);
    EXPECT_FALSE(s.Np.active);
  }
  if (top != kSepic) {
    // Magnetising ripple at the nominal input and ideal duty is Im_per of the on-time primary current.
    const double vin = s.Vin.value;
    const double d = vod * s.Np.value / (vin + vod * s.Np.value);
    ExpectRel(vin * d / (fs * lm), s.Im_per.value * pout / (s.nEff.value * vin * d), 1e-9, "magnetising ripple");
  } else {
    EXPECT_EQ(s.nEff.value, 0.95);
    // Twice Im_per of the input current, at the highest input.
    const double vMax = s.Vin_max.value;
    ExpectRel(vMax * s.Dmin.value / (fs * lm), 2.0 * s.Im_per.value * vod * s.Io.value / (s.nEff.value * vMax), 1e-9,
              "magnetising ripple");
    ExpectRel(s.Lc.value, 2.0 * lm, 1e-12, "Lc");
    // The coupling capacitor carries Io during the on-time: ΔV = Io·D/(Cc·Fs) = Vcc_per·Vin_max.
    ExpectRel(s.Io.value * s.Dswitch_max.value / (s.Cc.value * s.Fs.value), s.Vcc_per.value * s.Vin_max.value, 1e-12,
              "coupling capacitor ripple");
  }
}

TEST_P(SizedDesign, CurrentSenseOnlyInPeakCurrentMode) {
  ExpectRel(s.Io_max.value, s.Io.value, 0, "Io_max");
  ExpectRel(s.Io_min.value, s.Io.value, 0, "Io_min");
  if (s.ctrl.enumValue != kPeakCurrentMode) {
    EXPECT_FALSE(s.RImax.active);
    return;
  }
  ASSERT_TRUE(std::isfinite(s.RImax.value));
  EXPECT_GT(s.RImax.value, 0.0);
  EXPECT_EQ(s.RI.value, s.RImax.value);
  EXPECT_EQ(s.Ncs.value, 10.0);
  ExpectRel(s.Rsense.value, 10.0 * s.RI.value, 1e-12, "Rsense");
  // The sense gain is the reciprocal of a peak current, which is above the average it carries.
  const int top = s.top.enumValue;
  if (top <= kPushPull || top == kBoostCcm || top == kBoostDcm) {
    EXPECT_LT(s.RImax.value * s.Io.value / s.Np.value, 1.0);
  }
}

// With the ripple rule the ESR times the current the output capacitor sees gives the ripple Vr.
class RippleSizedDesign : public ::testing::TestWithParam<Design> {};

TEST_P(RippleSizedDesign, EsrTimesCapacitorCurrentIsTheRipple) {
  CSymbols s;
  Enter(s, GetParam());
  s.ur.SetByUser(1);
  Settle(s);
  const double fs = s.Fs.value;
  const double dn = s.Dswitch_min.value;
  const double np = s.Np.value;
  const double lm = s.Lm.value;
  const double io = s.Io.value;
  const double vod = s.Vdiode.value + s.Vout.value;
  double current = 0.0;
  switch (s.top.enumValue) {
    case kFlybackDcm:  // the secondary's peak, Np times the primary's at the highest input
      current = np * s.Vin_max.value * dn / (fs * lm);
      break;
    case kFlybackCcm:
    case kInvertingBuckBoost:
    case kSepic:  // the magnetising ripple reflected to the secondary during the off-time
      current = np * np * vod * (1.0 - dn) / (fs * lm);
      break;
    case kBoostCcm:  // the diode's peak: inductor current Io/(1 − D) plus half its ripple
      current = (1.0 + s.IL0_ripple.value / 2.0) * io / (1.0 - dn);
      break;
    default:  // the buck family's inductor ripple with ideal switches
      current = (s.Vin_max.value / np - s.rt.enumValue * s.Vdiode.value - s.Vout.value) * dn / (fs * s.L0.value);
      break;
  }
  ExpectRel(s.Resr.value * current, s.Vr.value, 1e-9, "ripple");
  ExpectRel(s.C0.value, 6.6e-6 / s.Resr.value, 1e-12, "C0");
}

INSTANTIATE_TEST_SUITE_P(AllTopologies, RippleSizedDesign,
                         ::testing::Values(kDesigns[1], kDesigns[2], kDesigns[3], kDesigns[4], kDesigns[5], kDesigns[6],
                                           kDesigns[7], kDesigns[8], kDesigns[10], kDesigns[11]),
                         [](const ::testing::TestParamInfo<Design>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(AllTopologies, SizedDesign, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& row) {
                           return std::string(row.param.design.name) + "_calc" + std::to_string(row.param.calc);
                         });

// ---------------------------------------------------------------------------------------------

TEST(Sizing, DefaultBuckWorkedFigures) {
  CSymbols s;
  RunPowerStage(s);
  // 3.3 V at 2 A for 85 %: a budget of 6.6/0.85 − 6.6 W, 4 % of it for the inductor copper.
  EXPECT_NEAR(s.PLB_power.value, 1.1647058823529, 1e-12);
  EXPECT_NEAR(s.Rdcr.value, 0.0116470588235294, 1e-14);
  // Hand iteration of the buck at 12 V: diode loss (1 − D)·Io·Vdiode, half the rest for the switch
  // at Io·0.9, duty (3.3 + 0.6 + 2·Rdcr)/(12 − Io·Rswitch + 0.6): the switch drops Io·Rswitch once.
  EXPECT_NEAR(s.Dswitch_min.value, 0.3136349209, 1e-9);
  EXPECT_NEAR(s.PLB_remaining.value, 0.2944795522, 1e-9);
  EXPECT_NEAR(s.Rswitch.value, 0.0454443753365, 1e-12);
  // L0 = Ts·D·(12 − Io·Rswitch − Io·Rdcr − 3.3)/(0.25·Io).
  EXPECT_NEAR(s.L0.value, 26.928120773e-6, 1e-14);
  // The ripple (0.5 % of 3.3 V) governs: ESR = Vr/ΔI and C = 6.6 µs/ESR.
  EXPECT_EQ(s.ur.enumValue, 1);
  EXPECT_NEAR(s.Resr.value, 0.0325668926, 1e-9);
  EXPECT_NEAR(s.C0.value, 202.65980201e-6, 1e-12);
}

TEST(Sizing, DefaultDocumentKeepsTheSizedBuck) {
  CVekDoc doc;  // the later stages and the operating-point sweep run as well
  const CSymbols& s = doc.symbols();
  EXPECT_EQ(s.TestComp.value, 0.0);
  EXPECT_NEAR(s.PLB_power.value, 1.1647058823529, 1e-12);
  EXPECT_NEAR(s.Rdcr.value, 0.0116470588235294, 1e-14);
  EXPECT_NEAR(s.L0.value, 26.928120773e-6, 1e-14);
  EXPECT_NEAR(s.C0.value, 202.65980201e-6, 1e-12);
}

TEST(Sizing, RippleFractionStepsWithOutputCurrent) {
  const struct {
    double io;
    double ripple;
  } rows[] = {{2, 0.25}, {10, 0.25}, {10.01, 0.1}, {50, 0.1}, {50.01, 0.05}, {120, 0.05}};
  for (const auto& row : rows) {
    CSymbols s;
    s.Io.SetByUser(row.io);
    RunPowerStage(s);
    EXPECT_EQ(s.IL0_ripple.value, row.ripple) << "Io = " << row.io;
  }
}

TEST(Sizing, SpecifiedRippleCurrentUsesTheFractionInForce) {
  CSymbols s;
  RunPowerStage(s);  // recommends 25 % for 2 A
  s.Io.SetByUser(20.0);
  RunPowerStage(s);
  // The inductor is sized with the new 10 %, the specification still shows the 25 % it was given.
  EXPECT_NEAR(s.L0Iac_spec.value, 0.25 * 20.0, 1e-12);
  EXPECT_EQ(s.IL0_ripple.value, 0.1);
  ExpectRel(s.L0Vpk.value * s.Dswitch_min.value / (s.Fs.value * s.L0.value), 0.1 * 20.0, 1e-9, "ripple");
  RunPowerStage(s);
  EXPECT_NEAR(s.L0Iac_spec.value, 0.1 * 20.0, 1e-12);
}

TEST(Sizing, BuckInductorAndRippleEsrFromFirstPrinciples) {
  CSymbols s;
  Enter(s, {"Buck", kBuck, kVoltageMode, 0, 8, 12, 20, 5, 3, 300e3});
  s.ur.SetByUser(1);  // size by ripple whichever requirement governs
  Settle(s);
  const double vinMax = s.Vin_max.value;
  const double dn = s.Dswitch_min.value;
  const double fs = s.Fs.value;
  ASSERT_EQ(vinMax, 20.0);
  // Inductor: (Vin_max − Vswitch − Io·Rdcr − Vout)·Dmin/(Fs·L0) = 25 % of 3 A.
  const double von = vinMax - s.Vswitch.value - 3.0 * s.Rdcr.value - 5.0;
  ExpectRel(s.L0.value, von * dn / (fs * 0.25 * 3.0), 1e-9, "L0");
  // ESR: Vr over the ideal ripple current (Vin_max − Vout)·Dmin/(Fs·L0), C = 6.6 µs/ESR.
  const double vr = 0.005 * 5.0;
  const double resr = vr / ((vinMax - 5.0) * dn / (fs * s.L0.value));
  ExpectRel(s.Resr.value, resr, 1e-9, "Resr");
  ExpectRel(s.C0.value, 6.6e-6 / resr, 1e-9, "C0");

  // A user's inductor twice the recommendation halves the ripple current: twice the ESR may stay.
  const double recommended = s.L0.calculated;
  s.L0.SetByUser(2.0 * recommended);
  RunPowerStage(s);
  EXPECT_EQ(s.L0.value, 2.0 * recommended);
  ExpectRel(s.L0.calculated, recommended, 1e-9, "recommendation kept up to date");
  ExpectRel(s.Resr.value, 2.0 * resr, 1e-9, "Resr with the user's L0");
}

TEST(Sizing, SenseGainIsTheReciprocalOfThePeakSwitchCurrent) {
  // Flyback types at the nominal point: the stress stage's peak switch current from its own formulas.
  for (const Design& d : {kDesigns[6], kDesigns[7], kDesigns[10]}) {
    SCOPED_TRACE(d.name);
    CSymbols s;
    Enter(s, d);
    s.calc.SetByUser(2);
    Settle(s);
    ComputeStresses(s);
    ExpectRel(s.RImax.value * s.SwitchIpk.value, 1.0, 1e-9, "RImax·SwitchIpk");
  }
  // Buck: the inductor's peak at the lowest input with the full ripple as margin.
  CSymbols s;
  Enter(s, kBuck12To3V3);
  s.ctrl.SetByUser(kPeakCurrentMode);
  Settle(s);
  const double von = s.Vin_min.value - s.Vswitch.value - s.Io.value * s.Rdcr.value - s.Vout.value;
  ExpectRel(s.RImax.value, 1.0 / (s.Io.value + von * s.Dswitch_max.value / (s.Fs.value * s.L0.value)), 1e-12, "RImax");
}

TEST(Sizing, CapacitorRuleFollowsTheGoverningOrTheChosenRequirement) {
  CSymbols s;
  RunPowerStage(s);
  ASSERT_EQ(s.ur.enumValue, 1);  // the default buck is ripple-governed
  const double cRipple = s.C0.value;

  s.ur.SetByUser(0);
  RunPowerStage(s);
  EXPECT_EQ(s.ur.calculated, 1.0);  // still the recommendation
  const double cOvershoot = s.C0.value;
  EXPECT_LT(cOvershoot, cRipple);  // the governing requirement is the one needing more capacitance
  // With Fx 20 kHz and a 1 A step: C = √(1/(π²·Fx²) + 4·(13.46 µs)²)·1 A/(2·0.66 V).
  EXPECT_NEAR(s.Fx.value, 20000.0, 1e-9);
  EXPECT_NEAR(cOvershoot, std::sqrt(1.0 / (kPi * kPi * 4e8) + 4.0 * 1.346e-5 * 1.346e-5) / 1.32, 1e-15);
  ExpectRel(s.Vos_actual.value, 0.66, 1e-9, "Vos_actual");

  // A selection outside the two rules keeps the capacitor; its overshoot follows the new load step.
  const double resr = s.Resr.value;
  s.ur.SetByUser(2);
  s.Io_step_per.SetByUser(0.75);
  s.Vr_per.SetByUser(0.2);
  RunPowerStage(s);
  EXPECT_EQ(s.C0.value, cOvershoot);
  EXPECT_EQ(s.Resr.value, resr);
  ExpectRel(s.Vos_actual.value, 0.66 * 0.25 / 0.5, 1e-9, "Vos_actual for the smaller step");
}

TEST(Sizing, BudgetFloorsAndCaps) {
  // A 48 V boost at 1 A has watts to spare: the switch recommendation stops at 20 mΩ.
  {
    CSymbols s;
    Enter(s, {"BoostCcm", kBoostCcm, kPeakCurrentMode, 0, 10, 12, 14, 48, 1, 200e3});
    Settle(s);
    EXPECT_EQ(s.Rswitch.calculated, 0.02);
    EXPECT_GT(s.PLB_remaining.value * 0.5 / std::pow(1.0 * s.Dswitch_lim.value, 2), 0.02);
  }
  // 1 V at 100 A: the diode alone exceeds the budget, so nothing remains for the switches and the
  // windings and every resistance sits at its floor.
  for (const Design& d : {Design{"Buck", kBuck, kVoltageMode, 0, 10, 12, 14, 1, 100, 200e3},
                          Design{"Forward", kForward, kVoltageMode, 0, 36, 48, 72, 1, 100, 200e3},
                          Design{"FullBridge", kFullBridge, kPeakCurrentMode, 2, 36, 48, 72, 1, 100, 200e3}}) {
    SCOPED_TRACE(d.name);
    CSymbols s;
    Enter(s, d);
    Settle(s);
    EXPECT_EQ(s.Rdcr.value, 0.001);
    EXPECT_EQ(s.PLB_remaining.value, 0.0);
    EXPECT_EQ(s.Rswitch.value, 0.00045);
    if (d.top != kBuck) {
      EXPECT_EQ(s.Rxtp.value, 0.001);
      EXPECT_EQ(s.Rxts.value, 0.001);
    }
  }
}

TEST(Sizing, ForwardFamilyFallsBackWhereTheBudgetIsNotANumber) {
  // No load: the budget per ampere squared is 0/0. The forward family falls back to the floors, the
  // buck shows the non-number as it is.
  CSymbols fwd;
  Enter(fwd, kForward48To5V);
  fwd.Io.SetByUser(0.0);
  RunPowerStage(fwd);
  EXPECT_EQ(fwd.Rdcr.value, 0.001);
  EXPECT_EQ(fwd.Rxtp.value, 0.001);
  EXPECT_EQ(fwd.Rxts.value, 0.001);
  EXPECT_EQ(fwd.Rswitch.value, 0.00045);
  EXPECT_TRUE(std::isfinite(fwd.Np.value));

  CSymbols buck;
  buck.Io.SetByUser(0.0);
  RunPowerStage(buck);
  EXPECT_TRUE(std::isnan(buck.Rdcr.value));
}

TEST(Sizing, BoostDcmInductorAndEfficiency) {
  CSymbols s;
  Enter(s, kBoostDcm12To24V);
  Settle(s);
  // R = 48 Ω; D = 1 − 15/24 and 1 − 10/24 give boundaries of 35.16 µH and 24.31 µH; 80 % of the
  // smaller one.
  EXPECT_NEAR(s.L0.value, 0.8 * 48.0 * (14.0 / 24.0) * (10.0 / 24.0) * (10.0 / 24.0) / 2e5, 1e-15);
  EXPECT_TRUE(s.L0.message.empty());
  // The budget is set at 85 % before the DCM estimate replaces nEff.
  EXPECT_NEAR(s.PLB_power.value, 12.0 / 0.85 - 12.0, 1e-12);
  // The estimate can never beat the diode drop alone.
  EXPECT_GT(s.nEff.value, 0.5);
  EXPECT_LT(s.nEff.value, 1.0 / (1.0 + s.Vdiode.value / s.Vout.value));
}

TEST(Sizing, BoostDcmWarnsOfAnInductorThatMayEnterCcm) {
  const struct {
    double factor;
    bool warned;
  } rows[] = {{1.0, false}, {1.1, false}, {1.2, true}};
  for (const auto& row : rows) {
    CVekDoc doc;
    CSymbols& s = doc.symbols();
    Enter(s, kBoostDcm12To24V);
    doc.RecalculateAfterChange(s.top.ordinal);
    s.L0.SetByUser(row.factor * s.L0.calculated);
    doc.RecalculateAfterChange(s.L0.ordinal);
    EXPECT_EQ(s.L0.message, row.warned ? "Warning: the inductance entered may cause the converter to enter CCM." : "")
        << row.factor;
  }
}

TEST(Sizing, SweepCornerKeepsTheNominalComponents) {
  for (const Design& d :
       {kBuck12To3V3, Design{"FlybackCcm", kFlybackCcm, kPeakCurrentMode, 0, 36, 48, 72, 12, 2, 1e5}}) {
    SCOPED_TRACE(d.name);
    CSymbols s;
    Enter(s, d);
    Settle(s);
    const CSymbols nominal = s;

    // A corner as the sweep applies it: lowest input and a heavy load, design held fixed.
    s.TestComp.SetCalculated(1.0);
    s.Vin.Restore(nominal.Vin_min.value, nominal.Vin_min.calculated, nominal.Vin_min.userSet);
    s.Io.SetByUser(30.0);
    SizePowerStage(s);

    for (const CSymbol CSymbols::*m :
         {&CSymbols::Np, &CSymbols::Lm, &CSymbols::Llkg, &CSymbols::L0, &CSymbols::C0, &CSymbols::Resr, &CSymbols::Rdcr,
          &CSymbols::Rswitch, &CSymbols::RImax, &CSymbols::RI, &CSymbols::IL0_ripple, &CSymbols::Vr, &CSymbols::Io_max,
          &CSymbols::L0Iac_spec, &CSymbols::ur}) {
      EXPECT_EQ((s.*m).value, (nominal.*m).value) << (s.*m).name;
    }
    // The operating point does follow the corner.
    EXPECT_GT(s.Dswitch.value, nominal.Dswitch.value);
    ExpectRel(s.PLB_power.value, 30.0 * d.vout * (1.0 / kTarget - 1.0), 1e-12, "budget at the corner");
  }
}

TEST(Sizing, SepicCoupledInductorIsAlwaysOneToOne) {
  CSymbols s;
  Enter(s, kDesigns.back());
  s.Np.SetByUser(3.0);
  RunPowerStage(s);
  EXPECT_EQ(s.Np.value, 1.0);
  EXPECT_EQ(s.Np.calculated, 1.0);
  EXPECT_FALSE(s.Np.userSet);
  EXPECT_FALSE(s.Np.active);
}

TEST(Sizing, InvertingBuckBoostMagnetisingInductance) {
  CSymbols s;
  Enter(s, {"InvertingBuckBoost", kInvertingBuckBoost, kPeakCurrentMode, 0, 12, 12, 12, 5, 1, 200e3});
  RunPowerStage(s);
  // Ripple Im_per (80 %) of the on-time current at 12 V: Vod²·Vin²·η/(Pout·Fs·Im_per·(Vod + Vin)²)
  // with Vod = 5.6 V.
  EXPECT_NEAR(s.Lm.value, 5.6 * 5.6 * 144.0 * 0.85 / (5.0 * 2e5 * 0.8 * 17.6 * 17.6), 1e-15);
  EXPECT_EQ(s.Np.value, 1.0);
  EXPECT_FALSE(s.Np.active);
}

TEST(Sizing, GenericTopologyIsNotSized) {
  CSymbols s;
  s.top.SetByUser(kGeneric);
  const CSymbols before = s;
  SizePowerStage(s);
  for (int i = 0; i < CSymbols::size(); ++i) {
    EXPECT_EQ(s[i].value, before[i].value) << s[i].name;
    EXPECT_EQ(s[i].active, before[i].active) << s[i].name;
  }
}

}  // namespace
}  // namespace vek
