#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "control/frequency_response.h"
#include "control/placement.h"
#include "control/plant.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::string kManual = "Warning: Manual controller pole/zero placement mode enabled.";
const std::string kZeroAbovePole =
    "Compensator zero cannot be placed above compensator pole using this compensation network. Try "
    "increasing the crossover frequency or phase margin.";
const std::string kInvalidZero =
    "Warning: Compensator zero is invalid: one zero cannot supply the phase the loop lacks at the crossover. Lower "
    "the crossover frequency, raise the switching (sampling) frequency, use a Type III compensator or reduce the "
    "requested phase margin.";

void Set(CSymbol& c, double v) {
  c.Force(v, false);
}

void SetCrossover(CSymbols& s, double Fx) {
  Set(s.Fx, Fx);
  Set(s.Wx, 2 * kPi * Fx);
}

// A 12 V to 3.3 V, 2 A buck, 10 uH / 100 uF with 50 mOhm ESR (ESR zero 31.8 kHz, L-C resonance
// near 5 kHz), 200 kHz, crossing at 15 kHz with 60 degrees, analog and non-isolated.
CSymbols Buck(int ctrl, int type) {
  CSymbols s;
  Set(s.top, kBuck);
  Set(s.ctrl, ctrl);
  Set(s.type, type);
  Set(s.ad, kAnalog);
  Set(s.isolated, kNonIsolated);
  Set(s.am, 0);
  Set(s.Vin, 12);
  Set(s.Vout, 3.3);
  Set(s.Io, 2);
  Set(s.D, 0.3);
  Set(s.Dswitch, 0.3);
  Set(s.Np, 1);
  Set(s.L0, 10e-6);
  Set(s.C0, 100e-6);
  Set(s.Resr, 0.05);
  Set(s.Rdcr, 0.05);
  Set(s.Rswitch, 0.015);
  Set(s.Rxtp, 0.001);
  Set(s.Rxts, 0.001);
  Set(s.Rdiode, 0);
  Set(s.Vswitch, 0);
  Set(s.Vdiode, 0.6);
  Set(s.Fs, 200e3);
  Set(s.Fsamp, 200e3);
  Set(s.Td, 0.5);
  Set(s.RI, 0.48);
  Set(s.Qc_user, 1);
  Set(s.Lm, 0);
  Set(s.Vramp, 1);
  Set(s.TestComp, 0);
  Set(s.Omd, 60);
  SetCrossover(s, 15e3);
  return s;
}

// A 48 V to 12 V, 1 A flyback-type converter at 100 kHz.
CSymbols Flyback(int top, int ctrl, int type, double D) {
  CSymbols s = Buck(ctrl, type);
  Set(s.top, top);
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
  Set(s.Fsamp, 100e3);
  Set(s.Resr, 0.01);
  SetCrossover(s, 2e3);
  return s;
}

void Design(CSymbols& s) {
  ComputePlantModel(s);
  PlaceCompensator(s);
}

// Sentinels in every placement output, to see which ones a run leaves alone.
void MarkOutputs(CSymbols& s) {
  Set(s.Fcp0, 1.5);
  Set(s.Fcp1, 2.5);
  Set(s.Fcp2, 3.5);
  Set(s.Fcz1, 4.5);
  Set(s.Fcz2, 5.5);
  Set(s.C2, 6.5);
  s.PoleLagAtCrossover = 7.5;
}

struct Loop {
  double gainDb;
  double marginDeg;  // loop phase + 180 degrees
};

// The open loop at Fx as the frequency response evaluates it. An analog design is evaluated with
// its network's actual frequencies; with an ideal network they equal the placed ones.
Loop LoopAtCrossover(CSymbols s) {
  Set(s.Fcp0actual, s.Fcp0.value);
  Set(s.Fcp1actual, s.Fcp1.value);
  Set(s.Fcp2actual, s.Fcp2.value);
  Set(s.Fcz1actual, s.Fcz1.value);
  Set(s.Fcz2actual, s.Fcz2.value);
  FrequencyResponse r;
  EvaluateResponse(s, {s.Fx.value}, r);
  EXPECT_EQ(r.LoopGain.size(), 1u);
  if (r.LoopGain.empty()) return {kNaN, kNaN};
  return {r.LoopGain[0], r.LoopPhase[0] * 180 / kPi + 180};
}

// Phase lag of (s/W)^2 + s/(W q) + 1 at w, from the quadratic itself: 0 at DC, pi/2 at resonance,
// towards pi above it.
double DoublePoleLag(double w, double W, double q) {
  const double x = w / W;
  return std::atan2(x / q, 1 - x * x);
}

// --- automatic placement meets the crossover and the margin ---

struct LoopCase {
  const char* name;
  std::function<CSymbols()> make;
};

class AutomaticPlacement : public ::testing::TestWithParam<LoopCase> {};

TEST_P(AutomaticPlacement, LoopCrossesAtFxWithTheRequestedMargin) {
  CSymbols s = GetParam().make();
  Design(s);
  ASSERT_GT(s.Fcz1.value, 0.0);
  EXPECT_EQ(s.Fcz1.message, "");
  const Loop l = LoopAtCrossover(s);
  EXPECT_NEAR(l.gainDb, 0.0, 1e-9);
  EXPECT_NEAR(l.marginDeg, s.Omd.value, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Designs, AutomaticPlacement,
                         ::testing::Values(LoopCase{"BuckVoltageTypeIII", [] { return Buck(kVoltageMode, kTypeIII); }},
                                           LoopCase{"BuckVoltageTypeIIIDigital",
                                                    [] {
                                                      CSymbols s = Buck(kVoltageMode, kTypeIII);
                                                      Set(s.ad, kDigital);
                                                      Set(s.Td, 0.5);
                                                      Set(s.Omd, 45);
                                                      SetCrossover(s, 10e3);
                                                      return s;
                                                    }},
                                           LoopCase{"BuckCurrentTypeII",
                                                    [] { return Buck(kPeakCurrentMode, kTypeII); }},
                                           LoopCase{"BuckCurrentTypeIIIsolated",
                                                    [] {
                                                      CSymbols s = Buck(kPeakCurrentMode, kTypeII);
                                                      Set(s.isolated, kIsolated);
                                                      Set(s.Rpullup, 1000);
                                                      Set(s.Copto, 2.8e-9);
                                                      SetCrossover(s, 8e3);
                                                      return s;
                                                    }},
                                           LoopCase{"FlybackCcmCurrentTypeIIIDigital",
                                                    [] {
                                                      CSymbols s =
                                                          Flyback(kFlybackCcm, kPeakCurrentMode, kTypeIII, 0.4);
                                                      Set(s.ad, kDigital);
                                                      return s;
                                                    }},
                                           LoopCase{"FlybackDcmVoltageTypeII",
                                                    [] {
                                                      CSymbols s = Flyback(kFlybackDcm, kVoltageMode, kTypeII, 0.3);
                                                      Set(s.Lm, 50e-6);
                                                      Set(s.Omd, 50);
                                                      return s;
                                                    }}),
                         [](const ::testing::TestParamInfo<LoopCase>& p) { return std::string(p.param.name); });

// --- presets and fixed placements from hand values ---

TEST(Placement, BuckVoltageTypeIIIPutsSecondZeroOnTheResonance) {
  CSymbols s = Buck(kVoltageMode, kTypeIII);
  Design(s);
  // ESR zero 1/(50 mOhm * 100 uF) = 2e5 rad/s, below pi * Fs: the first pole cancels it.
  EXPECT_NEAR(s.Fcp1.value, 2e5 / (2 * kPi), 1e-9);
  EXPECT_EQ(s.Fcp2.value, 100e3);
  EXPECT_NEAR(s.Fcz2.value, s.Wlc.value / (2 * kPi), 1e-12);
  EXPECT_NEAR(s.PoleLagAtCrossover, DoublePoleLag(2 * kPi * 15e3, s.Wlc.value, s.Q.value), 1e-12);
  EXPECT_GT(s.PoleLagAtCrossover, kPi / 2);  // crossing above the resonance
}

TEST(Placement, FirstPoleStopsAtHalfTheSwitchingFrequency) {
  CSymbols s = Buck(kPeakCurrentMode, kTypeII);
  Set(s.Resr, 0.01);  // ESR zero at 1e6 rad/s, above pi * 200 kHz
  Design(s);
  EXPECT_NEAR(s.Fcp1.value, 100e3, 1e-9);
}

TEST(Placement, BuckVoltageTypeIIPutsThePoleAtHalfFs) {
  CSymbols s = Buck(kVoltageMode, kTypeII);
  Design(s);
  EXPECT_EQ(s.Fcp1.value, 100e3);
  EXPECT_NEAR(LoopAtCrossover(s).gainDb, 0.0, 1e-9);
}

TEST(Placement, SecondZeroADecadeAboveCrossoverAndPoleTenPercentAbove) {
  for (int top : {kFlybackDcm, kFlybackCcm}) {
    const int ctrl = top == kFlybackDcm ? kVoltageMode : kPeakCurrentMode;
    CSymbols s = Flyback(top, ctrl, kTypeIII, 0.4);
    Design(s);
    EXPECT_NEAR(s.Fcz2.value, 20e3, 1e-9) << top;
    EXPECT_NEAR(s.Fcp2.value, 22e3, 1e-9) << top;
  }
  CSymbols s = Buck(kPeakCurrentMode, kTypeIII);
  Design(s);
  EXPECT_NEAR(s.Fcz2.value, 150e3, 1e-9);
  EXPECT_NEAR(s.Fcp2.value, 165e3, 1e-9);
}

TEST(Placement, UserSecondZeroMovesTheSecondPole) {
  CSymbols s = Buck(kPeakCurrentMode, kTypeIII);
  s.Fcz2.SetByUser(40e3);
  Design(s);
  EXPECT_EQ(s.Fcz2.value, 40e3);
  EXPECT_NEAR(s.Fcz2.calculated, 150e3, 1e-9);
  EXPECT_NEAR(s.Fcp2.value, 44e3, 1e-9);
  // The zero and the gain use the user's zero, so the loop still crosses as asked.
  const Loop l = LoopAtCrossover(s);
  EXPECT_NEAR(l.gainDb, 0.0, 1e-9);
  EXPECT_NEAR(l.marginDeg, 60.0, 1e-9);
}

TEST(Placement, PoleLagStoredOnlyForDoublePolePlants) {
  CSymbols ccm = Flyback(kFlybackCcm, kPeakCurrentMode, kTypeII, 0.4);
  MarkOutputs(ccm);
  Design(ccm);
  EXPECT_NEAR(ccm.PoleLagAtCrossover, DoublePoleLag(2 * kPi * 2e3, ccm.Wn.value, ccm.Q.value), 1e-12);

  CSymbols dcm = Flyback(kFlybackDcm, kPeakCurrentMode, kTypeII, 0.3);
  MarkOutputs(dcm);
  Design(dcm);
  EXPECT_EQ(dcm.PoleLagAtCrossover, 7.5);

  CSymbols bcm = Flyback(kBoostDcm, kPeakCurrentMode, kTypeII, 0.3);
  Set(bcm.L0, 5e-6);
  MarkOutputs(bcm);
  Design(bcm);
  EXPECT_EQ(bcm.PoleLagAtCrossover, 7.5);
}

// --- buck voltage mode crossing below the resonance ---

TEST(Placement, CrossingBelowResonancePutsBothZerosOnTheDoublePole) {
  std::vector<double> fcp0;
  for (double Fx : {2e3, 3e3}) {
    for (double Omd : {45.0, 70.0}) {
      CSymbols s = Buck(kVoltageMode, kTypeIII);
      SetCrossover(s, Fx);
      Set(s.Omd, Omd);
      Design(s);
      ASSERT_LE(s.Wx.value, s.Wlc.value);
      const double fres = s.Wlc.value / (2 * kPi);
      EXPECT_NEAR(s.Fcz1.value, fres, 1e-12);
      EXPECT_NEAR(s.Fcz2.value, fres, 1e-12);
      EXPECT_NEAR(s.PoleLagAtCrossover, DoublePoleLag(2 * kPi * Fx, s.Wlc.value, s.Q.value), 1e-12);
      EXPECT_LT(s.PoleLagAtCrossover, kPi / 2);
      EXPECT_NEAR(LoopAtCrossover(s).gainDb, 0.0, 1e-9);
      fcp0.push_back(s.Fcp0.value);
    }
  }
  // The margin has no say; only the crossover moves the integrator.
  EXPECT_EQ(fcp0[0], fcp0[1]);
  EXPECT_EQ(fcp0[2], fcp0[3]);
  EXPECT_NE(fcp0[0], fcp0[2]);
}

// --- limits and invalid zeros ---

TEST(Placement, TypeIICurrentModeZeroLimitedToHalfTheFirstPole) {
  CSymbols s = Buck(kPeakCurrentMode, kTypeII);
  Set(s.Resr, 0.1);  // ESR zero 1e5 rad/s: first pole 15.9 kHz
  SetCrossover(s, 20e3);
  Set(s.Omd, 40);
  Design(s);
  EXPECT_NEAR(s.Fcp1.value, 1e5 / (2 * kPi), 1e-9);
  EXPECT_DOUBLE_EQ(s.Fcz1.value, s.Fcp1.value / 2);
  EXPECT_EQ(s.Fcz1.message, "");
  const Loop l = LoopAtCrossover(s);
  EXPECT_NEAR(l.gainDb, 0.0, 1e-9);
  // The lower zero gives more lead than asked for: the margin is not the one requested.
  EXPECT_GT(l.marginDeg, 40.0 + 5.0);
}

TEST(Placement, TypeIIIHasNoZeroLimit) {
  CSymbols s = Buck(kPeakCurrentMode, kTypeIII);
  Set(s.Resr, 0.1);
  SetCrossover(s, 20e3);
  Design(s);
  EXPECT_GT(s.Fcz1.value, s.Fcp1.value / 2);
  EXPECT_NEAR(LoopAtCrossover(s).marginDeg, 60.0, 1e-9);
}

TEST(Placement, MarginBeyondReachGivesNegativeZeroAndWarning) {
  for (int ctrl : {kVoltageMode, kPeakCurrentMode}) {
    CSymbols s = Buck(ctrl, ctrl == kVoltageMode ? kTypeIII : kTypeII);
    Set(s.Omd, 120);  // the zero would have to supply more than 90 degrees
    Design(s);
    EXPECT_LT(s.Fcz1.value, 0.0) << ctrl;
    EXPECT_EQ(s.Fcz1.message, kInvalidZero) << ctrl;
  }
}

struct CheckRow {
  int ctrl;
  int type;
  double fcp1;  // user's first pole
  double fcz1;  // user's first zero
  const std::string* message;
};

TEST(Placement, ChecksReadTheEffectiveZeroAtTheirThresholds) {
  const std::string none;
  const double above = std::nextafter(10e3, 1e9);
  const CheckRow rows[] = {
      {kPeakCurrentMode, kTypeII, 10e3, 10e3, &none},
      {kPeakCurrentMode, kTypeII, 10e3, above, &kZeroAbovePole},
      {kPeakCurrentMode, 7, 10e3, above, &kZeroAbovePole},  // an unknown type is a Type II
      {kPeakCurrentMode, kTypeIII, 10e3, above, &none},
      {kVoltageMode, kTypeII, 10e3, above, &none},
      {kVoltageMode, kTypeIII, 10e3, 0.0, &none},
      {kVoltageMode, kTypeIII, 10e3, -1e-300, &kInvalidZero},
      {kPeakCurrentMode, kTypeII, 10e3, -1e-300, &kInvalidZero},
      // Both conditions: the invalid zero is checked last and wins.
      {kPeakCurrentMode, kTypeII, -10.0, -1.0, &kInvalidZero},
  };
  for (const CheckRow& r : rows) {
    CSymbols s = Buck(r.ctrl, r.type);
    s.Fcp1.SetByUser(r.fcp1);
    s.Fcz1.SetByUser(r.fcz1);
    Design(s);
    EXPECT_EQ(s.Fcz1.value, r.fcz1);
    EXPECT_EQ(s.Fcz1.message, *r.message) << r.ctrl << " " << r.type << " " << r.fcp1 << " " << r.fcz1;
  }
}

// --- the optocoupler pull-up forms the first pole ---

struct OptoRow {
  int ad;
  int isolated;
  int ctrl;
  double resr;
  double rpullup;
  double copto;
  double c2;    // expected; 6.5 = untouched sentinel
  double fcp1;  // expected
};

TEST(Placement, OptocouplerPullupSetsC2OrMovesTheFirstPole) {
  const double kOptoFor5pF = 1 / (2 * kPi * 100e3 * 2200) - 5e-12;
  const OptoRow rows[] = {
      // Pole at the ESR zero 2e5 rad/s: 1/(2e5 * 1 kOhm) = 5 nF in all, 2.2 nF beside the part.
      {kAnalog, kIsolated, kPeakCurrentMode, 0.05, 1000, 2.8e-9, 2.2e-9, 2e5 / (2 * kPi)},
      // Pole at 100 kHz wants 0.723 nF in all, less than the 3.4 nF optocoupler: 10 pF and the
      // pole drops to 1/(2 pi 2.2 kOhm 3.41 nF) = 21.2 kHz.
      {kAnalog, kIsolated, kPeakCurrentMode, 0.01, 2200, 3.4e-9, 1e-11, 1 / (2 * kPi * 2200 * 3.41e-9)},
      // 100 kHz with an optocoupler leaving room for only 5 pF: still raised to 10 pF.
      {kAnalog, kIsolated, kPeakCurrentMode, 0.01, 2200, kOptoFor5pF, 1e-11,
       1 / (2 * kPi * 2200 * (kOptoFor5pF + 1e-11))},
      {kAnalog, kIsolated, kVoltageMode, 0.01, 2200, 3.4e-9, 1e-11, 100e3},  // Type II buck: Fs/2
      {kAnalog, kNonIsolated, kPeakCurrentMode, 0.01, 2200, 3.4e-9, 6.5, 100e3},
      {kDigital, kIsolated, kPeakCurrentMode, 0.01, 2200, 3.4e-9, 6.5, 100e3},
  };
  for (const OptoRow& r : rows) {
    CSymbols s = Buck(r.ctrl, kTypeII);
    Set(s.ad, r.ad);
    Set(s.isolated, r.isolated);
    Set(s.Resr, r.resr);
    Set(s.Rpullup, r.rpullup);
    Set(s.Copto, r.copto);
    MarkOutputs(s);
    Design(s);
    EXPECT_NEAR(s.C2.value, r.c2, 1e-20) << r.ad << r.isolated << r.ctrl << " " << r.resr;
    EXPECT_NEAR(s.Fcp1.value, r.fcp1, 1e-9 * r.fcp1) << r.ad << r.isolated << r.ctrl << " " << r.resr;
  }
}

// --- manual placement and the cases that place little or nothing ---

TEST(Placement, ManualPlacementKeepsEveryFrequency) {
  for (int top : {kBuck, kGeneric}) {
    for (int ctrl : {0, 1, 2}) {
      CSymbols s = Buck(ctrl, kTypeIII);
      Set(s.top, top);
      Set(s.am, 1);
      Set(s.isolated, kIsolated);
      s.NominalResponse.Freq = {100, 1e5};
      s.NominalResponse.PlantGain = {0, -20};
      MarkOutputs(s);
      const double wx = s.Wx.value;
      Design(s);
      EXPECT_EQ(s.am.message, kManual);
      EXPECT_EQ(s.Fcp0.value, 1.5);
      EXPECT_EQ(s.Fcp1.value, 2.5);
      EXPECT_EQ(s.Fcp2.value, 3.5);
      EXPECT_EQ(s.Fcz1.value, 4.5);
      EXPECT_EQ(s.Fcz2.value, 5.5);
      EXPECT_EQ(s.C2.value, 6.5);
      EXPECT_EQ(s.Wx.value, wx);
      EXPECT_EQ(s.PoleLagAtCrossover, 7.5);
      EXPECT_EQ(s.Fcz1.message, "");
    }
  }
  CSymbols automatic = Buck(kVoltageMode, kTypeIII);
  Design(automatic);
  EXPECT_EQ(automatic.am.message, "");
}

TEST(Placement, UnknownTechnologyKeepsTheZeroAndScalesTheIntegratorToIt) {
  CSymbols s = Buck(kPeakCurrentMode, kTypeII);
  Set(s.ad, 2);
  MarkOutputs(s);
  Set(s.Fcz1, 3000);
  Design(s);
  EXPECT_EQ(s.Fcz1.value, 3000);
  EXPECT_NE(s.Fcp0.value, 1.5);
  // Whatever the evaluation makes of the phase, the gain at Fx is unity.
  EXPECT_NEAR(LoopAtCrossover(s).gainDb, 0.0, 1e-9);
}

TEST(Placement, UnknownTypeIsPlacedAsTypeII) {
  CSymbols s = Buck(kVoltageMode, 5);
  SetCrossover(s, 2e3);  // below the resonance, where one zero can give the margin
  MarkOutputs(s);
  Design(s);
  EXPECT_EQ(s.Fcp1.value, 100e3);
  EXPECT_EQ(s.Fcp2.value, 3.5);
  EXPECT_EQ(s.Fcz2.value, 5.5);
  const Loop l = LoopAtCrossover(s);
  EXPECT_NEAR(l.gainDb, 0.0, 1e-9);
  EXPECT_NEAR(l.marginDeg, 60.0, 1e-9);
}

TEST(Placement, WithoutAPlantModelOnlyTheFirstPoleIsPreset) {
  struct Row {
    int top;
    int ctrl;
  };
  for (const Row r : {Row{kBuck, 2}, Row{kBoostCcm, kVoltageMode}, Row{kSepic, kVoltageMode}}) {
    CSymbols s = Buck(r.ctrl, kTypeIII);
    Set(s.top, r.top);
    // With an unknown control mode not even the optocoupler pole is formed.
    if (r.ctrl == 2) Set(s.isolated, kIsolated);
    MarkOutputs(s);
    Design(s);
    EXPECT_NEAR(s.Fcp1.value, 2e5 / (2 * kPi), 1e-9) << r.top << " " << r.ctrl;
    EXPECT_EQ(s.Fcp0.value, 1.5);
    EXPECT_EQ(s.Fcp2.value, 3.5);
    EXPECT_EQ(s.Fcz1.value, 4.5);
    EXPECT_EQ(s.Fcz2.value, 5.5);
    EXPECT_EQ(s.C2.value, 6.5);
    EXPECT_EQ(s.PoleLagAtCrossover, 7.5);
    EXPECT_EQ(s.Fcz1.message, "");
  }
}

TEST(Placement, NonFiniteInputsFlowThrough) {
  CSymbols s = Buck(kPeakCurrentMode, kTypeII);
  Set(s.Io, 0);  // infinite load resistance
  EXPECT_NO_THROW(Design(s));
  EXPECT_FALSE(std::isfinite(s.Fcp0.value));
}

// --- Generic topology: the plant is the measurement ---

CSymbols Generic(int type, double Fx) {
  CSymbols s = Buck(kVoltageMode, type);
  Set(s.top, kGeneric);
  SetCrossover(s, 1.0);  // Wx is the placement's to set for a Generic design
  Set(s.Fx, Fx);
  s.NominalResponse.Freq = {100, 1e3, 10e3, 100e3};
  s.NominalResponse.PlantGain = {20, 0, -20, -40};
  s.NominalResponse.PlantPhase = {0, 0, 0, 0};
  return s;
}

// Type II integrator at Fx for a plant gain g: the 2 pi of Wx and of the pole and zero cancel.
double GenericTypeIIFcp0(double Fx, double g) {
  const double pz = std::sqrt(1 + (Fx / 49000) * (Fx / 49000));
  const double pp = std::sqrt(1 + (Fx / 50000) * (Fx / 50000));
  return Fx / (g * pz / pp);
}

TEST(GenericPlacement, UsesTheMeasuredPointJustBelowTheCrossover) {
  struct Row {
    double Fx;
    double g;  // magnitude of the point used
  };
  const Row rows[] = {
      {15e3, 0.1},    // between 10 kHz and 100 kHz
      {10e3, 1.0},    // on a point: the one before it
      {50, 10.0},     // below the measurement: the first point
      {100, 10.0},    // on the first point
      {200e3, 0.01},  // above the measurement: the last point
  };
  for (const Row& r : rows) {
    for (int ctrl : {kVoltageMode, kPeakCurrentMode}) {
      CSymbols s = Generic(kTypeII, r.Fx);
      Set(s.ctrl, ctrl);
      MarkOutputs(s);
      Design(s);
      EXPECT_NEAR(s.Wx.value, 2 * kPi * r.Fx, 1e-9);
      EXPECT_EQ(s.Fcp1.value, 50000);
      EXPECT_EQ(s.Fcz1.value, 49000);
      EXPECT_EQ(s.Fcp2.value, 3.5);
      EXPECT_EQ(s.Fcz2.value, 5.5);
      EXPECT_NEAR(s.Fcp0.value, GenericTypeIIFcp0(r.Fx, r.g), 1e-9 * s.Fcp0.value) << r.Fx;
      EXPECT_EQ(s.PoleLagAtCrossover, 7.5);
      EXPECT_EQ(s.Fcz1.message, "");
    }
  }
}

TEST(GenericPlacement, TypeIIIPlacesBothPairsAndScalesTheIntegrator) {
  CSymbols s = Generic(kTypeIII, 15e3);
  Design(s);
  EXPECT_EQ(s.Fcp2.value, 50000);
  EXPECT_EQ(s.Fcz2.value, 49000);
  const double pz = 1 + (15.0 / 49) * (15.0 / 49);  // squared magnitudes of the pairs
  const double pp = 1 + (15.0 / 50) * (15.0 / 50);
  EXPECT_NEAR(s.Fcp0.value, 15e3 / (0.1 * pz / pp), 1e-9);
}

TEST(GenericPlacement, LoopCrossesAtFxWhereTheMeasurementIsFlat) {
  for (int type : {kTypeII, kTypeIII}) {
    CSymbols s = Generic(type, 15e3);
    FrequencyResponse& r = s.NominalResponse;
    r.Freq = {100, 1e3, 10e3, 15e3, 100e3};
    r.PlantGain = {20, 0, -20, -20, -40};
    r.PlantPhase = {0, 0, 0, 0, 0};
    Set(s.ad, kDigital);  // the evaluation then reads the placed frequencies themselves
    Design(s);
    EvaluateResponse(s, {}, r);
    ASSERT_EQ(r.LoopGain.size(), 5u);
    EXPECT_NEAR(r.LoopGain[3], 0.0, 1e-9) << type;
  }
}

TEST(GenericPlacement, WithoutMeasuredGainNothingIsPlaced) {
  struct Row {
    std::vector<double> freq;
    std::vector<double> gain;
  };
  const Row rows[] = {
      {{}, {}},                            // nothing imported
      {{100, 1e3, 10e3, 100e3}, {20, 0}},  // gain trace shorter than the point needed
  };
  for (const Row& r : rows) {
    CSymbols s = Generic(kTypeIII, 15e3);
    s.NominalResponse.Freq = r.freq;
    s.NominalResponse.PlantGain = r.gain;
    s.NominalResponse.PlantPhase.clear();
    MarkOutputs(s);
    EXPECT_NO_THROW(Design(s));
    EXPECT_EQ(s.Fcp0.value, 1.5) << r.freq.size();
    EXPECT_EQ(s.Fcp1.value, 2.5);
    EXPECT_EQ(s.Fcp2.value, 3.5);
    EXPECT_EQ(s.Fcz1.value, 4.5);
    EXPECT_EQ(s.Fcz2.value, 5.5);
    EXPECT_NEAR(s.Wx.value, 2 * kPi * 15e3, 1e-9);
  }
}

}  // namespace
}  // namespace vek
