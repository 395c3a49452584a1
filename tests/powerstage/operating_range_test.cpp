#include "powerstage/operating_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "powerstage/inductor_voltages.h"

namespace vek {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Tol(double expected) {
  return 1e-12 * std::max(1.0, std::fabs(expected));
}

template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

// ---------------------------------------------------------------------------------------------
// Operating range stage
// ---------------------------------------------------------------------------------------------

struct CrossoverRow {
  const char* name;
  int top;
  int ad;
  int isolated;
  double Fs;
  double Fx;
};

void PrintTo(const CrossoverRow& r, std::ostream* os) {
  *os << r.name;
}

class CrossoverDefault : public ::testing::TestWithParam<CrossoverRow> {};

TEST_P(CrossoverDefault, FollowsTopologyTechnologyAndIsolation) {
  const CrossoverRow& r = GetParam();
  CSymbols s;
  s.top.SetCalculatedEnum(r.top);
  s.ad.SetCalculatedEnum(r.ad);
  s.isolated.SetCalculatedEnum(r.isolated);
  s.Fs.SetCalculated(r.Fs);
  OperatingRangeStage(s);
  EXPECT_NEAR(s.Fx.value, r.Fx, Tol(r.Fx));
  EXPECT_FALSE(s.Fx.userSet);
  EXPECT_TRUE(s.Fx.message.empty());
  EXPECT_NEAR(s.Wx.value, 2 * kPi * r.Fx, Tol(2 * kPi * r.Fx));
  if (r.ad == kDigital) {
    EXPECT_EQ(s.Vramp.value, 1.0);
    EXPECT_EQ(s.Vramp.calculated, 1.0);
    EXPECT_TRUE(s.Vramp.userSet);
  } else {
    EXPECT_EQ(s.Vramp.value, 1.8);
    EXPECT_FALSE(s.Vramp.userSet);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrossoverDefault,
    ::testing::Values(
        CrossoverRow{"BuckAnalogIsolated", kBuck, kAnalog, kIsolated, 300e3, 5000.0},
        CrossoverRow{"BuckAnalogNonIsolated", kBuck, kAnalog, kNonIsolated, 300e3, 20000.0},
        CrossoverRow{"BuckDigital", kBuck, kDigital, kNonIsolated, 300e3, 15000.0},
        CrossoverRow{"BuckDigitalCapped", kBuck, kDigital, kIsolated, 1e6, 20000.0},
        CrossoverRow{"BoostCcmAnalogIsolated", kBoostCcm, kAnalog, kIsolated, 488e3, 2000.0},
        CrossoverRow{"BoostCcmAnalogNonIsolated", kBoostCcm, kAnalog, kNonIsolated, 488e3, 4880.0},
        CrossoverRow{"ForwardAnalogIsolatedBelowCap", kForward, kAnalog, kIsolated, 30e3, 3000.0},
        CrossoverRow{"FullBridgeAnalogNonIsolatedCapped", kFullBridge, kAnalog, kNonIsolated, 1e6, 20000.0},
        CrossoverRow{"BoostDcmAnalogNonIsolated", kBoostDcm, kAnalog, kNonIsolated, 200e3, 10000.0},
        CrossoverRow{"BoostDcmAnalogIsolated", kBoostDcm, kAnalog, kIsolated, 200e3, 2000.0},
        CrossoverRow{"SepicAnalogIsolated", kSepic, kAnalog, kIsolated, 500e3, 1000.0},
        CrossoverRow{"SepicAnalogNonIsolated", kSepic, kAnalog, kNonIsolated, 500e3, 2500.0},
        // The right-half-plane zero limits the boosts and the SEPIC whatever the technology.
        CrossoverRow{"SepicDigital", kSepic, kDigital, kNonIsolated, 100e3, 500.0},
        CrossoverRow{"BoostCcmDigital", kBoostCcm, kDigital, kNonIsolated, 488e3, 4880.0},
        // Flyback types ignore isolation: Fs/10, at most 2 kHz.
        CrossoverRow{"FlybackDcmAnalog", kFlybackDcm, kAnalog, kIsolated, 200e3, 2000.0},
        CrossoverRow{"FlybackCcmAnalogLowFs", kFlybackCcm, kAnalog, kIsolated, 10e3, 1000.0},
        CrossoverRow{"InvertingAnalogNonIsolated", kInvertingBuckBoost, kAnalog, kNonIsolated, 300e3, 2000.0},
        CrossoverRow{"FlybackCcmDigital", kFlybackCcm, kDigital, kIsolated, 300e3, 2000.0},
        CrossoverRow{"InvertingDigitalLowFs", kInvertingBuckBoost, kDigital, kNonIsolated, 15e3, 1500.0}),
    RowName<CrossoverRow>);

TEST(OperatingRange, RampVoltageByTechnology) {
  CSymbols s;
  s.Vramp.SetByUser(2.5);
  OperatingRangeStage(s);  // analog: the user's ramp stays, the calculated one follows
  EXPECT_EQ(s.Vramp.value, 2.5);
  EXPECT_EQ(s.Vramp.calculated, 1.8);
  EXPECT_TRUE(s.Vramp.userSet);

  // A digital design always ends with a unit ramp marked as the user's, whatever was entered;
  // forcing does not by itself make the ramp active.
  s.ad.SetCalculatedEnum(kDigital);
  s.ClearActiveFlags();
  OperatingRangeStage(s);
  EXPECT_EQ(s.Vramp.value, 1.0);
  EXPECT_EQ(s.Vramp.calculated, 1.0);
  EXPECT_TRUE(s.Vramp.userSet);
  EXPECT_FALSE(s.Vramp.active);
}

TEST(OperatingRange, UserCrossoverIsKept) {
  CSymbols s;
  s.Fs.SetCalculated(300e3);
  s.Fx.SetByUser(12000.0);
  OperatingRangeStage(s);
  EXPECT_EQ(s.Fx.value, 12000.0);
  EXPECT_EQ(s.Fx.calculated, 20000.0);
  EXPECT_NEAR(s.Wx.value, 2 * kPi * 12000.0, 1e-8);
}

TEST(OperatingRange, SweepCornerSkipsCrossoverDefault) {
  CSymbols s;
  s.TestComp.SetCalculated(1.0);
  s.ad.SetCalculatedEnum(kDigital);
  s.Fs.SetCalculated(300e3);
  s.Fx.SetCalculated(7000.0);
  s.Vramp.SetCalculated(2.2);
  s.Vs.SetCalculated(40.0);
  s.top.SetCalculatedEnum(kHalfBridge);
  OperatingRangeStage(s);
  EXPECT_EQ(s.Fx.value, 7000.0);
  EXPECT_EQ(s.Vramp.value, 2.2);
  EXPECT_FALSE(s.Vramp.userSet);
  EXPECT_NEAR(s.Wx.value, 2 * kPi * 7000.0, 1e-8);
  // The rest of the stage still runs.
  EXPECT_EQ(s.Vin.value, 20.0);
  EXPECT_EQ(s.Fx.recommendedMax, 150e3);
}

TEST(OperatingRange, NonPositiveCrossoverBecomes100Hz) {
  auto expectReset = [](const CSymbols& s) {
    EXPECT_EQ(s.Fx.value, 100.0);
    EXPECT_EQ(s.Fx.calculated, 100.0);
    EXPECT_TRUE(s.Fx.active);
    EXPECT_FALSE(s.Fx.userSet);
    EXPECT_EQ(s.Fx.message, "Crossover frequency is out of range.");
    EXPECT_NEAR(s.Wx.value, 2 * kPi * 100.0, 1e-10);
  };
  {
    SCOPED_TRACE("user entered 0");
    CSymbols s;
    s.Fx.SetByUser(0.0);
    s.ClearActiveFlags();
    OperatingRangeStage(s);
    expectReset(s);
  }
  {
    SCOPED_TRACE("default from a zero switching frequency");
    CSymbols s;
    s.Fs.SetCalculated(0.0);
    OperatingRangeStage(s);
    expectReset(s);
  }
  {
    SCOPED_TRACE("negative at a sweep corner");
    CSymbols s;
    s.TestComp.SetCalculated(1.0);
    s.Fx.SetCalculated(-50.0);
    s.ClearActiveFlags();
    OperatingRangeStage(s);
    expectReset(s);
  }
}

TEST(OperatingRange, RecommendedRanges) {
  CSymbols s;
  s.Fs.SetCalculated(300e3);
  s.Vs.SetCalculated(40.0);
  OperatingRangeStage(s);
  EXPECT_EQ(s.Fx.recommendedMin, 10.0);
  EXPECT_EQ(s.Fx.recommendedMax, 150e3);
  EXPECT_NEAR(s.Wx.recommendedMin, 62.83185307179586, 1e-13);
  EXPECT_NEAR(s.Wx.recommendedMax, 2 * kPi * 150e3, 1e-8);
  EXPECT_EQ(s.Vs_min.recommendedMin, 0.0);
  EXPECT_EQ(s.Vs_min.recommendedMax, 40.0);
  EXPECT_EQ(s.Vs_max.recommendedMin, 40.0);
  EXPECT_EQ(s.Vs_max.recommendedMax, 3.4028234663852886e38);
}

struct LimitsRow {
  const char* name;
  int top;
  double vinMin, vin, vinMax;
  double dswitchLim, dswitchLimRecMax, dlim;
  double imPer;  // NaN: Im_per is left alone
};

void PrintTo(const LimitsRow& r, std::ostream* os) {
  *os << r.name;
}

class InputVoltagesAndLimits : public ::testing::TestWithParam<LimitsRow> {};

TEST_P(InputVoltagesAndLimits, ByTopology) {
  const LimitsRow& r = GetParam();
  CSymbols s;
  s.top.SetCalculatedEnum(r.top);
  s.Vs_min.SetCalculated(30.0);
  s.Vs.SetCalculated(40.0);
  s.Vs_max.SetCalculated(50.0);
  s.Im_per.SetCalculated(0.123);
  OperatingRangeStage(s);
  EXPECT_EQ(s.Vin_min.value, r.vinMin);
  EXPECT_EQ(s.Vin.value, r.vin);
  EXPECT_EQ(s.Vin_max.value, r.vinMax);
  EXPECT_EQ(s.Dswitch_lim.value, r.dswitchLim);
  EXPECT_EQ(s.Dswitch_lim.recommendedMax, r.dswitchLimRecMax);
  EXPECT_EQ(s.Dlim.value, r.dlim);
  EXPECT_EQ(s.Im_per.value, std::isnan(r.imPer) ? 0.123 : r.imPer);
  for (const CSymbol* d : {&s.Dswitch, &s.Dswitch_min, &s.Dswitch_max})
    EXPECT_NEAR(d->recommendedMax, r.dswitchLim + 1e-4, 1e-15) << d->name;
}

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, InputVoltagesAndLimits,
    ::testing::Values(LimitsRow{"Buck", kBuck, 30, 40, 50, 0.9, 1.0, 0.9, kUnset},
                      LimitsRow{"Forward", kForward, 30, 40, 50, 0.45, 0.5, 0.45, 0.1},
                      LimitsRow{"TwoSwitchForward", kTwoSwitchForward, 30, 40, 50, 0.45, 0.5, 0.45, 0.05},
                      // Half the supply across the primary: Vs = 40 V works with Vin = 20 V.
                      LimitsRow{"HalfBridge", kHalfBridge, 15, 20, 25, 0.45, 0.5, 0.9, 0.05},
                      LimitsRow{"FullBridge", kFullBridge, 30, 40, 50, 0.45, 0.5, 0.9, 0.05},
                      LimitsRow{"PushPull", kPushPull, 30, 40, 50, 0.45, 0.5, 0.9, 0.05},
                      LimitsRow{"FlybackDcm", kFlybackDcm, 30, 40, 50, 0.5, 0.6, 0.5, 0.8},
                      LimitsRow{"FlybackCcm", kFlybackCcm, 30, 40, 50, 0.5, 0.6, 0.5, 0.8},
                      LimitsRow{"BoostCcm", kBoostCcm, 30, 40, 50, 0.9, 1.0, 0.9, kUnset},
                      LimitsRow{"BoostDcm", kBoostDcm, 30, 40, 50, 0.9, 1.0, 0.9, kUnset},
                      LimitsRow{"InvertingBuckBoost", kInvertingBuckBoost, 30, 40, 50, 0.5, 0.6, 0.5, 0.8},
                      LimitsRow{"Sepic", kSepic, 30, 40, 50, 0.9, 1.0, 0.9, 0.3}),
    RowName<LimitsRow>);

TEST(OperatingRange, UserDutyLimitsOfTwoPhasePrimaries) {
  {
    SCOPED_TRACE("user Dlim on a full bridge");
    CSymbols s;
    s.top.SetCalculatedEnum(kFullBridge);
    s.Dlim.SetByUser(0.7);
    OperatingRangeStage(s);
    EXPECT_EQ(s.Dlim.value, 0.7);
    EXPECT_EQ(s.Dlim.calculated, 0.9);
    EXPECT_TRUE(s.Dlim.userSet);
  }
  {
    SCOPED_TRACE("user Dswitch_lim on a push-pull doubles into Dlim and the duty ranges");
    CSymbols s;
    s.top.SetCalculatedEnum(kPushPull);
    s.Dswitch_lim.SetByUser(0.4);
    OperatingRangeStage(s);
    EXPECT_EQ(s.Dswitch_lim.value, 0.4);
    EXPECT_EQ(s.Dswitch_lim.calculated, 0.45);
    EXPECT_EQ(s.Dlim.value, 0.8);
    EXPECT_NEAR(s.Dswitch.recommendedMax, 0.4001, 1e-15);
  }
}

TEST(OperatingRange, DutyCycleAboveLimitIsLogged) {
  CSymbols s;
  s.top.SetCalculatedEnum(kForward);
  OperatingRangeStage(s);
  ASSERT_EQ(s.Dswitch_lim.value, 0.45);

  s.Dswitch.SetCalculated(0.4502);
  EXPECT_NE(s.RangeCheckText().find("Dswitch - "), std::string::npos);
  s.Dswitch.SetCalculated(0.4500);
  EXPECT_EQ(s.RangeCheckText().find("Dswitch - "), std::string::npos);

  s.Dswitch_max.SetCalculated(0.4502);
  s.Dswitch_min.SetCalculated(0.4502);
  const std::string log = s.RangeCheckText();
  EXPECT_NE(log.find("Dswitch_max - "), std::string::npos);
  EXPECT_NE(log.find("Dswitch_min - "), std::string::npos);

  // A user limit above the topology's recommended maximum is itself reported.
  s.Dswitch_lim.SetByUser(0.55);
  OperatingRangeStage(s);
  EXPECT_NE(s.RangeCheckText().find("Dswitch_lim - User defined maximum duty cycle limit per switch value is "
                                    "outside of recommended limits\n"),
            std::string::npos);
}

struct CountsRow {
  const char* name;
  int top;
  int rt;
  double diodes, diodesOn, switches, switchesOn;
};

void PrintTo(const CountsRow& r, std::ostream* os) {
  *os << r.name;
}

class Counts : public ::testing::TestWithParam<CountsRow> {};

TEST_P(Counts, ByTopologyAndRectifier) {
  const CountsRow& r = GetParam();
  CSymbols s;
  s.top.SetCalculatedEnum(r.top);
  s.rt.SetCalculatedEnum(r.rt);
  OperatingRangeStage(s);
  EXPECT_EQ(s.numDiodes.value, r.diodes);
  EXPECT_EQ(s.numDiodesOn.value, r.diodesOn);
  EXPECT_EQ(s.numSwitches.value, r.switches);
  EXPECT_EQ(s.numSwitchesOn.value, r.switchesOn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Counts,
    ::testing::Values(
        CountsRow{"Buck", kBuck, 0, 1, 1, 1, 1}, CountsRow{"BoostCcm", kBoostCcm, 0, 1, 1, 1, 1},
        CountsRow{"BoostDcm", kBoostDcm, 0, 1, 1, 1, 1}, CountsRow{"Sepic", kSepic, 0, 1, 1, 1, 1},
        CountsRow{"Forward", kForward, 0, 2, 1, 1, 1}, CountsRow{"FlybackDcm", kFlybackDcm, 0, 2, 1, 1, 1},
        CountsRow{"FlybackCcm", kFlybackCcm, 0, 2, 1, 1, 1}, CountsRow{"Inverting", kInvertingBuckBoost, 0, 2, 1, 1, 1},
        CountsRow{"TwoSwitchForward", kTwoSwitchForward, 0, 2, 1, 2, 2},
        CountsRow{"HalfBridgeRt1", kHalfBridge, 1, 2, 1, 2, 1}, CountsRow{"HalfBridgeRt2", kHalfBridge, 2, 4, 2, 2, 1},
        CountsRow{"FullBridgeRt1", kFullBridge, 1, 2, 1, 4, 2}, CountsRow{"FullBridgeRt2", kFullBridge, 2, 4, 2, 4, 2},
        CountsRow{"PushPullRt1", kPushPull, 1, 2, 2, 2, 2}, CountsRow{"PushPullRt2", kPushPull, 2, 4, 4, 2, 2},
        // The counts take the rectifier setting literally.
        CountsRow{"HalfBridgeRt0", kHalfBridge, 0, 0, 0, 2, 1}),
    RowName<CountsRow>);

// ---------------------------------------------------------------------------------------------
// Duty function and duty stage
// ---------------------------------------------------------------------------------------------

// Io 2 A, Vdiode 0.5 V, Vout 5 V, Vswitch 0.2 V, Np 4, Rdcr 10 mOhm, Rswitch 20 mOhm, Rxts 5 mOhm,
// Fs 100 kHz, Lm 20 uH, L0 1 uH, Rsense 10, Ncs 50 (Rsense/Ncs^2 = 4 mOhm).
void SetCommonDutyInputs(CSymbols& s) {
  s.Io.SetCalculated(2.0);
  s.Vdiode.SetCalculated(0.5);
  s.Vout.SetCalculated(5.0);
  s.Vswitch.SetCalculated(0.2);
  s.Np.SetCalculated(4.0);
  s.Rdcr.SetCalculated(0.010);
  s.Rswitch.SetCalculated(0.020);
  s.Rxts.SetCalculated(0.005);
  s.Fs.SetCalculated(100e3);
  s.Lm.SetCalculated(20e-6);
  s.L0.SetCalculated(1e-6);
  s.Rsense.SetCalculated(10.0);
  s.Ncs.SetCalculated(50.0);
}

struct DutyRow {
  const char* name;
  int top;
  int rt;
  int ctrl;
  double Lm;
  double V;
  double D;
};

void PrintTo(const DutyRow& r, std::ostream* os) {
  *os << r.name;
}

class DutyFunctionTable : public ::testing::TestWithParam<DutyRow> {};

TEST_P(DutyFunctionTable, HandComputed) {
  const DutyRow& r = GetParam();
  CSymbols s;
  SetCommonDutyInputs(s);
  s.top.SetCalculatedEnum(r.top);
  s.rt.SetCalculatedEnum(r.rt);
  s.ctrl.SetCalculatedEnum(r.ctrl);
  s.Lm.SetCalculated(r.Lm);
  EXPECT_NEAR(DutyFunction(s, r.V), r.D, Tol(r.D));
}

constexpr int kVm = kVoltageMode;
constexpr int kPcm = kPeakCurrentMode;

// Forward family at 48 V: (48 - 0.2)/4 = 11.95 V reflected.
INSTANTIATE_TEST_SUITE_P(
    Cases, DutyFunctionTable,
    ::testing::Values(
        // (Vo + Vd + Io·Rdcr) / (Vin - Vswitch + Vd - Io·Rsense/Ncs²): the switch drop counted once.
        DutyRow{"Buck", kBuck, 0, kVm, 20e-6, 12.0, 5.52 / 12.3},
        DutyRow{"BuckPeakCurrent", kBuck, 0, kPcm, 20e-6, 12.0, 5.52 / (12.3 - 2 * 0.004)},
        DutyRow{"Forward", kForward, 0, kVm, 20e-6, 48.0, 5.52 / (11.95 - 0.01)},
        DutyRow{"ForwardPeakCurrent", kForward, 0, kPcm, 20e-6, 48.0, 5.52 / 11.94},
        DutyRow{"TwoSwitchForward", kTwoSwitchForward, 0, kVm, 20e-6, 48.0, 5.52 / 11.94},
        DutyRow{"HalfBridgeCentreTapped", kHalfBridge, 1, kVm, 20e-6, 48.0, (11.0 + 0.05) / (23.9 - 0.01)},
        DutyRow{"FullBridgeCentreTapped", kFullBridge, 1, kVm, 20e-6, 48.0, 11.05 / 23.89},
        DutyRow{"PushPullCentreTapped", kPushPull, 1, kVm, 20e-6, 48.0, 11.05 / 23.89},
        DutyRow{"HalfBridgeFullWave", kHalfBridge, 2, kVm, 20e-6, 48.0, (0.02 + 0.01 + 1.0 + 5.0) / 11.95},
        DutyRow{"FullBridgeFullWave", kFullBridge, 2, kVm, 20e-6, 48.0, 6.03 / 11.95},
        DutyRow{"PushPullFullWave", kPushPull, 2, kVm, 20e-6, 48.0, 6.03 / 11.95},
        DutyRow{"HalfBridgeRectifierNone", kHalfBridge, 0, kVm, 20e-6, 48.0, 11.05 / 23.89},
        DutyRow{"PushPullRectifierThree", kPushPull, 3, kVm, 20e-6, 48.0, 11.05 / 23.89},
        // Small Lm: sqrt(2 x 1e5 x 2 x 20e-6 x 5.5) = sqrt(44) V; boundary 5.5/17.5 is larger.
        DutyRow{"FlybackDcmEnergyLimited", kFlybackDcm, 0, kVm, 20e-6, 48.0, std::sqrt(44.0) / 48.0},
        // Large Lm: sqrt(2200)/48 = 0.98 exceeds the boundary 5.5/(12 + 5.5).
        DutyRow{"FlybackDcmBoundary", kFlybackDcm, 0, kVm, 1e-3, 48.0, 5.5 / 17.5},
        DutyRow{"FlybackCcm", kFlybackCcm, 0, kVm, 20e-6, 48.0, 5.51 / (12.0 + 5.5 - 0.05)},
        DutyRow{"InvertingBuckBoost", kInvertingBuckBoost, 0, kVm, 20e-6, 48.0, 5.51 / 17.45},
        DutyRow{"BoostCcm", kBoostCcm, 0, kVm, 20e-6, 3.0, 2.5 / (5.3 - 0.02 / 0.6)},
        // sqrt(2 x 1e-6 x 1e5 x 2 x 2.5) = 1; denominator 3 - 2 x 5.5 x 0.03 / 3.
        DutyRow{"BoostDcm", kBoostDcm, 0, kVm, 20e-6, 3.0, 1.0 / 2.89},
        DutyRow{"Sepic", kSepic, 0, kVm, 20e-6, 12.0, 5.51 / 17.3},
        DutyRow{"Generic", kGeneric, 0, kVm, 20e-6, 12.0, 0.0}),
    RowName<DutyRow>);

// With every loss removed the duty function must reduce to the textbook conversion ratios.
TEST(DutyFunction, IdealConvertersFollowTheirConversionRatio) {
  CSymbols s;
  s.Vswitch.SetCalculated(0.0);
  s.Vdiode.SetCalculated(0.0);
  s.Rdcr.SetCalculated(0.0);
  s.Rswitch.SetCalculated(0.0);
  s.Rxts.SetCalculated(0.0);
  s.Np.SetCalculated(3.0);
  s.Vout.SetCalculated(5.0);

  s.top.SetCalculatedEnum(kBuck);
  EXPECT_NEAR(DutyFunction(s, 12.0), 5.0 / 12.0, 1e-15);
  s.top.SetCalculatedEnum(kForward);
  EXPECT_NEAR(DutyFunction(s, 48.0), 3.0 * 5.0 / 48.0, 1e-15);
  for (int rt : {1, 2}) {
    s.top.SetCalculatedEnum(kFullBridge);
    s.rt.SetCalculatedEnum(rt);
    EXPECT_NEAR(DutyFunction(s, 48.0), 3.0 * 5.0 / 48.0, 1e-15) << "rt " << rt;
  }
  // Flyback: Vout = V x D / ((1 - D) x Np).
  s.top.SetCalculatedEnum(kFlybackCcm);
  const double dFly = DutyFunction(s, 48.0);
  EXPECT_NEAR(48.0 * dFly / ((1.0 - dFly) * 3.0), 5.0, 1e-12);
  // SEPIC: Vout = V x D / (1 - D).
  s.top.SetCalculatedEnum(kSepic);
  const double dSepic = DutyFunction(s, 12.0);
  EXPECT_NEAR(12.0 * dSepic / (1.0 - dSepic), 5.0, 1e-12);
  s.top.SetCalculatedEnum(kBoostCcm);
  s.Vout.SetCalculated(12.0);
  EXPECT_NEAR(DutyFunction(s, 5.0), 1.0 - 5.0 / 12.0, 1e-15);
}

struct BalanceRow {
  const char* name;
  int top;
  int rt;
  double V;
};

void PrintTo(const BalanceRow& r, std::ostream* os) {
  *os << r.name;
}

class VoltSecondBalance : public ::testing::TestWithParam<BalanceRow> {};

// In steady state the output inductor's average voltage is zero: D x Von + (1 - D) x Voff = 0. With
// the switch and winding resistances (which the duty function counts beside Vswitch) removed, the duty
// function and the inductor voltages must agree, whatever the diode, switch and inductor drops.
TEST_P(VoltSecondBalance, DutyAndInductorVoltagesAgree) {
  const BalanceRow& r = GetParam();
  CSymbols s;
  s.top.SetCalculatedEnum(r.top);
  s.rt.SetCalculatedEnum(r.rt);
  s.Io.SetCalculated(3.0);
  s.Vout.SetCalculated(3.3);
  s.Vdiode.SetCalculated(0.45);
  s.Vswitch.SetCalculated(0.35);
  s.Rdcr.SetCalculated(0.02);
  s.Rswitch.SetCalculated(0.0);
  s.Rxts.SetCalculated(0.0);
  s.Np.SetCalculated(2.5);
  const double D = DutyFunction(s, r.V);
  ASSERT_GT(D, 0.0);
  ASSERT_LT(D, 1.0);
  EXPECT_NEAR(D * InductorOnVoltage(s, r.V) + (1.0 - D) * InductorOffVoltage(s), 0.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, VoltSecondBalance,
                         ::testing::Values(BalanceRow{"Buck", kBuck, 0, 12.0}, BalanceRow{"Forward", kForward, 0, 36.0},
                                           BalanceRow{"TwoSwitchForward", kTwoSwitchForward, 0, 36.0},
                                           BalanceRow{"HalfBridgeCentreTapped", kHalfBridge, 1, 24.0},
                                           BalanceRow{"FullBridgeFullWave", kFullBridge, 2, 36.0},
                                           BalanceRow{"PushPullFullWave", kPushPull, 2, 36.0}),
                         RowName<BalanceRow>);

TEST(DutyStage, DutiesAtTheThreeInputVoltages) {
  CSymbols s;
  s.Vswitch.SetCalculated(0.0);
  s.Vdiode.SetCalculated(0.0);
  s.Rdcr.SetCalculated(0.0);
  s.Rswitch.SetCalculated(0.0);
  s.Rxts.SetCalculated(0.0);
  s.Vout.SetCalculated(5.0);
  s.Vin_min.SetCalculated(10.0);
  s.Vin.SetCalculated(12.5);
  s.Vin_max.SetCalculated(20.0);

  s.top.SetCalculatedEnum(kBuck);
  DutyStage(s);
  EXPECT_NEAR(s.Dmin.value, 0.25, 1e-15);
  EXPECT_NEAR(s.D.value, 0.4, 1e-15);
  EXPECT_NEAR(s.Dmax.value, 0.5, 1e-15);
  EXPECT_NEAR(s.Dswitch_min.value, 0.25, 1e-15);
  EXPECT_NEAR(s.Dswitch.value, 0.4, 1e-15);
  EXPECT_NEAR(s.Dswitch_max.value, 0.5, 1e-15);

  // Single-switch topologies take the per-switch duty from the calculated duty, not a user's D.
  s.D.SetByUser(0.6);
  DutyStage(s);
  EXPECT_EQ(s.D.value, 0.6);
  EXPECT_NEAR(s.Dswitch.value, 0.4, 1e-15);

  // Two-phase primaries halve the effective duty, a user's D included. Np 2: D = 2 x 5 / V.
  s.top.SetCalculatedEnum(kFullBridge);
  s.rt.SetCalculatedEnum(2);
  s.Np.SetCalculated(2.0);
  DutyStage(s);
  EXPECT_NEAR(s.Dmin.value, 0.5, 1e-15);
  EXPECT_NEAR(s.D.calculated, 0.8, 1e-15);
  EXPECT_NEAR(s.Dmax.value, 1.0, 1e-15);
  EXPECT_NEAR(s.Dswitch_min.value, 0.25, 1e-15);
  EXPECT_NEAR(s.Dswitch.value, 0.3, 1e-15);
  EXPECT_NEAR(s.Dswitch_max.value, 0.5, 1e-15);

  // Generic: the per-switch duties are left alone.
  s.top.SetCalculatedEnum(kGeneric);
  s.Dswitch.SetCalculated(0.123);
  DutyStage(s);
  EXPECT_EQ(s.D.value, 0.6);
  EXPECT_EQ(s.D.calculated, 0.0);
  EXPECT_EQ(s.Dswitch.value, 0.123);
}

// ---------------------------------------------------------------------------------------------
// Turns ratio
// ---------------------------------------------------------------------------------------------

// Io 2 A, current Np 4, Fs 100 kHz, Dswitch_lim 0.45, Lm 1 mH, Rswitch 100 mOhm, Rxtp 50 mOhm,
// Rxts 20 mOhm, Rdcr 10 mOhm, Vdiode 0.5 V, Vout 5 V; asked for V = 48 V, D = 0.4.
// Half the magnetising ripple h = 1e-5 x 0.45 x 48000 / 2 = 0.108 A, so Io/Np + h = 0.608 A.
struct TurnsRow {
  const char* name;
  int top;
  int rt;
  double Vswitch;  // NaN: left alone
  double Np;
};

void PrintTo(const TurnsRow& r, std::ostream* os) {
  *os << r.name;
}

class TurnsRatioTable : public ::testing::TestWithParam<TurnsRow> {};

TEST_P(TurnsRatioTable, HandComputed) {
  const TurnsRow& r = GetParam();
  CSymbols s;
  s.top.SetCalculatedEnum(r.top);
  s.rt.SetCalculatedEnum(r.rt);
  s.Io.SetCalculated(2.0);
  s.Np.SetCalculated(4.0);
  s.Fs.SetCalculated(100e3);
  s.Dswitch_lim.SetCalculated(0.45);
  s.Lm.SetCalculated(1e-3);
  s.Rswitch.SetCalculated(0.1);
  s.Rxtp.SetCalculated(0.05);
  s.Rxts.SetCalculated(0.02);
  s.Rdcr.SetCalculated(0.01);
  s.Vdiode.SetCalculated(0.5);
  s.Vout.SetCalculated(5.0);
  s.Vswitch.SetCalculated(0.777);
  const double np = TurnsRatio(s, 48.0, 0.4);
  EXPECT_NEAR(np, r.Np, Tol(r.Np));
  const double vsw = std::isnan(r.Vswitch) ? 0.777 : r.Vswitch;
  EXPECT_NEAR(s.Vswitch.value, vsw, Tol(vsw));
  EXPECT_EQ(s.Np.value, 4.0);  // the function returns the ratio; it does not store it
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnsRatioTable,
    ::testing::Values(
        TurnsRow{"Buck", kBuck, 0, kUnset, 1.0},
        // Forward: Vswitch = 0.608 x 0.15; Np = (48 - Vswitch) x 0.4 / ((0.02 x 0.4 + 0.01) x 2 + 5.5).
        TurnsRow{"Forward", kForward, 0, 0.0912, (48.0 - 0.0912) * 0.4 / 5.536},
        // Two switches in series: 0.608 x (2 x 0.1 + 0.05).
        TurnsRow{"TwoSwitchForward", kTwoSwitchForward, 0, 0.152, (48.0 - 0.152) * 0.4 / 5.536},
        TurnsRow{"HalfBridgeFullWave", kHalfBridge, 2, 0.0912, 0.4 * (48.0 - 0.0912) / (0.03 * 2 + 1.0 + 5.0)},
        // 2 x 0.4 x (48 - 0.152) / ((0.02 + 0.02 + 0.008) x 2 + 2 x 5.5).
        TurnsRow{"FullBridgeCentreTapped", kFullBridge, 1, 0.152, 0.8 * (48.0 - 0.152) / 11.096},
        TurnsRow{"PushPullCentreTapped", kPushPull, 1, 0.0912, 0.8 * (48.0 - 0.0912) / 11.096},
        TurnsRow{"PushPullRectifierNone", kPushPull, 0, 0.0912, 0.8 * (48.0 - 0.0912) / 11.096},
        TurnsRow{"FlybackDcm", kFlybackDcm, 0, kUnset, 48.0 * 0.4 / (5.5 * 0.6)},
        // (2/4)/(1 - 0.45) x 0.15 V; Np = 0.4 x (48 - Vswitch) / (0.02 x 2 + 5.5 x 0.6).
        TurnsRow{"FlybackCcm", kFlybackCcm, 0, 0.15 / 1.1, 0.4 * (48.0 - 0.15 / 1.1) / 3.34},
        TurnsRow{"InvertingBuckBoost", kInvertingBuckBoost, 0, 0.15 / 1.1, 0.4 * (48.0 - 0.15 / 1.1) / 3.34},
        TurnsRow{"BoostCcm", kBoostCcm, 0, 0.2, 1.0}, TurnsRow{"BoostDcm", kBoostDcm, 0, 0.2, 1.0},
        TurnsRow{"Sepic", kSepic, 0, 0.2, 1.0}, TurnsRow{"Generic", kGeneric, 0, kUnset, 1.0}),
    RowName<TurnsRow>);

class TurnsRatioInvertsDuty : public ::testing::TestWithParam<BalanceRow> {};

// The turns ratio that gives Vout at duty D(V) is the ratio D(V) was computed with. The user's switch
// drop holds Vswitch still, so both routines see the same value.
TEST_P(TurnsRatioInvertsDuty, RoundTrip) {
  const BalanceRow& r = GetParam();
  CSymbols s;
  s.top.SetCalculatedEnum(r.top);
  s.rt.SetCalculatedEnum(r.rt);
  s.Io.SetCalculated(3.0);
  s.Vout.SetCalculated(12.0);
  s.Vdiode.SetCalculated(0.7);
  s.Vswitch.SetByUser(0.9);
  s.Rdcr.SetCalculated(0.015);
  s.Rxts.SetCalculated(0.008);
  s.Rswitch.SetCalculated(0.03);
  s.Rxtp.SetCalculated(0.04);
  s.Lm.SetCalculated(1e-3);
  s.Fs.SetCalculated(100e3);
  s.Dswitch_lim.SetCalculated(0.45);
  s.Np.SetCalculated(2.5);
  const double D = DutyFunction(s, r.V);
  ASSERT_GT(D, 0.0);
  ASSERT_LT(D, 1.0);
  EXPECT_NEAR(TurnsRatio(s, r.V, D), 2.5, 1e-12);
  EXPECT_EQ(s.Vswitch.value, 0.9);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnsRatioInvertsDuty,
                         ::testing::Values(BalanceRow{"Forward", kForward, 0, 48.0},
                                           BalanceRow{"TwoSwitchForward", kTwoSwitchForward, 0, 48.0},
                                           BalanceRow{"HalfBridgeCentreTapped", kHalfBridge, 1, 48.0},
                                           BalanceRow{"HalfBridgeFullWave", kHalfBridge, 2, 48.0},
                                           BalanceRow{"FullBridgeCentreTapped", kFullBridge, 1, 48.0},
                                           BalanceRow{"PushPullFullWave", kPushPull, 2, 48.0},
                                           BalanceRow{"FlybackDcmAtBoundary", kFlybackDcm, 0, 48.0},
                                           BalanceRow{"FlybackCcm", kFlybackCcm, 0, 48.0},
                                           BalanceRow{"InvertingBuckBoost", kInvertingBuckBoost, 0, 48.0}),
                         RowName<BalanceRow>);

// ---------------------------------------------------------------------------------------------
// Primary-current update
// ---------------------------------------------------------------------------------------------

// Vin_max 60 V / Dswitch_min 0.30, Vin 48 V / Dswitch 0.40, Vin_min 36 V / Dswitch_max 0.45;
// Fs 100 kHz, Lm 1 mH, Io 2 A, Np 4, Rswitch 100 mOhm, Rxtp 50 mOhm.
// Half magnetising ripple: 0.09 A at (60 V, 0.30), 0.096 A at (48 V, 0.40), 0.081 A at (36 V, 0.45).
struct PrimaryRow {
  const char* name;
  int top;
  int calc;
  double Ipri;
  double Vswitch;  // NaN: left alone
};

void PrintTo(const PrimaryRow& r, std::ostream* os) {
  *os << r.name;
}

class PrimaryCurrent : public ::testing::TestWithParam<PrimaryRow> {};

void SetPrimaryInputs(CSymbols& s) {
  s.Vin_max.SetCalculated(60.0);
  s.Vin.SetCalculated(48.0);
  s.Vin_min.SetCalculated(36.0);
  s.Dswitch_min.SetCalculated(0.30);
  s.Dswitch.SetCalculated(0.40);
  s.Dswitch_max.SetCalculated(0.45);
  s.Fs.SetCalculated(100e3);
  s.Lm.SetCalculated(1e-3);
  s.Io.SetCalculated(2.0);
  s.Np.SetCalculated(4.0);
  s.Rswitch.SetCalculated(0.1);
  s.Rxtp.SetCalculated(0.05);
  s.Vswitch.SetCalculated(0.777);
}

TEST_P(PrimaryCurrent, AtTheCalculationPoint) {
  const PrimaryRow& r = GetParam();
  CSymbols s;
  SetPrimaryInputs(s);
  s.top.SetCalculatedEnum(r.top);
  s.calc.SetCalculatedEnum(r.calc);
  UpdatePrimaryCurrent(s, true);
  EXPECT_NEAR(s.Ipri_mid.value, r.Ipri, Tol(r.Ipri));
  const double vsw = std::isnan(r.Vswitch) ? 0.777 : r.Vswitch;
  EXPECT_NEAR(s.Vswitch.value, vsw, Tol(vsw));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryCurrent,
    ::testing::Values(PrimaryRow{"ForwardRecommended", kForward, 0, 0.59, 0.15 * 0.59},
                      PrimaryRow{"ForwardAtVinMax", kForward, 1, 0.59, 0.15 * 0.59},
                      PrimaryRow{"ForwardAtVin", kForward, 2, 0.596, 0.15 * 0.596},
                      PrimaryRow{"ForwardAtVinMin", kForward, 3, 0.581, 0.15 * 0.581},
                      PrimaryRow{"ForwardUnknownPoint", kForward, 7, 0.59, 0.15 * 0.59},
                      PrimaryRow{"TwoSwitchForwardAtVin", kTwoSwitchForward, 2, 0.596, 0.25 * 0.596},
                      PrimaryRow{"HalfBridgeAtVinMax", kHalfBridge, 1, 0.59, 0.15 * 0.59},
                      PrimaryRow{"FullBridgeAtVinMin", kFullBridge, 3, 0.581, 0.25 * 0.581},
                      PrimaryRow{"PushPullAtVin", kPushPull, 2, 0.596, 0.15 * 0.596},
                      PrimaryRow{"FlybackDcmRecommended", kFlybackDcm, 0, 0.09, 0.15 * 0.09},
                      PrimaryRow{"FlybackCcmAtVinMin", kFlybackCcm, 3, 0.5 / 0.55, 0.15 * 0.5 / 0.55},
                      PrimaryRow{"InvertingAtVin", kInvertingBuckBoost, 2, 0.5 / 0.6, 0.15 * 0.5 / 0.6},
                      PrimaryRow{"SepicRecommended", kSepic, 0, 0.5 / 0.7, 0.15 * 0.5 / 0.7},
                      PrimaryRow{"Buck", kBuck, 0, 0.59, 2.0 * 0.1},
                      PrimaryRow{"BoostCcmAtVin", kBoostCcm, 2, 0.596, 2.0 * 0.1},
                      PrimaryRow{"BoostDcmKeepsSwitchDrop", kBoostDcm, 3, 0.581, kUnset}),
    RowName<PrimaryRow>);

TEST(PrimaryCurrent, WithoutUpdateUsesTheStoredPrimaryCurrent) {
  CSymbols s;
  SetPrimaryInputs(s);
  s.top.SetCalculatedEnum(kFullBridge);
  s.Ipri_mid.SetCalculated(1.5);
  UpdatePrimaryCurrent(s, false);
  EXPECT_EQ(s.Ipri_mid.value, 1.5);
  EXPECT_NEAR(s.Vswitch.value, 0.25 * 1.5, 1e-15);
}

TEST(PrimaryCurrent, NonFiniteResultsAreStored) {
  CSymbols s;
  SetPrimaryInputs(s);
  s.top.SetCalculatedEnum(kForward);
  s.Lm.SetCalculated(0.0);
  UpdatePrimaryCurrent(s, true);
  EXPECT_TRUE(std::isinf(s.Ipri_mid.value));
  EXPECT_TRUE(std::isinf(s.Vswitch.value));
  // Io/Np and the magnetising ripple both blow up: the switch drop is infinite and so is the ratio.
  s.Np.SetCalculated(0.0);
  s.Dswitch_lim.SetCalculated(0.45);
  EXPECT_EQ(TurnsRatio(s, 48.0, 0.4), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isinf(s.Vswitch.value));
}

}  // namespace
}  // namespace vek
