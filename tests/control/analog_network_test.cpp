#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "control/analog_network.h"
#include "control/component_values.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

const std::string kSecondZero =
    "Compensator second zero cannot be placed below compensator second pole scaled by Vref/Vout using this "
    "compensation network. Try changing to operational voltage amplifier.";
const std::string kZenerVoltage = "Your zener voltage is less than the recommended value for this configuration.";
const std::string kZenerCurrent = "The calculated zener current is too small.";
const std::string kOptoPhase =
    "Optocoupler bandwidth prevents placement of compensator pole at optimum frequency. Phase margin may be lower "
    "than demand value. Consider: Reducing crossover frequency or reducing Rpullup.";
const std::string kOpto =
    "Optocoupler bandwidth prevents placement of compensator pole at optimum frequency. Consider reducing Rpullup.";

void Set(CSymbol& c, double v) {
  c.Force(v, false);
}

void ExpectRel(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-12 * std::abs(expected)) << what;
}

struct Frequencies {
  double fcp0, fcz1, fcp1, fcz2, fcp2;
};

void Place(CSymbols& s, const Frequencies& f) {
  Set(s.Fcp0, f.fcp0);
  Set(s.Fcz1, f.fcz1);
  Set(s.Fcp1, f.fcp1);
  Set(s.Fcz2, f.fcz2);
  Set(s.Fcp2, f.fcp2);
}

// Non-isolated analog design: 5 V from a 2.5 V reference with 1 mA in the divider, so R1 = Rb = 2.5 kOhm.
CSymbols NonIsolated(int type, int ot, const Frequencies& f) {
  CSymbols s;
  Set(s.ad, kAnalog);
  Set(s.ctrl, kVoltageMode);
  Set(s.isolated, kNonIsolated);
  Set(s.type, type);
  Set(s.ot, ot);
  Set(s.Vout, 5.0);
  Set(s.Vref, 2.5);
  Set(s.Ipd, 1e-3);
  Set(s.gm, 100e-6);
  Place(s, f);
  return s;
}

// Isolated analog design: 12 V output through a TL431 (2.495 V) with a 0.25 mA divider, and an
// optocoupler with CTR 1.25 pulled up from 5 V at 4.75 mA (Rpullup = 1 kOhm).
CSymbols Isolated(int type, const Frequencies& f) {
  CSymbols s;
  Set(s.ad, kAnalog);
  Set(s.ctrl, kPeakCurrentMode);
  Set(s.isolated, kIsolated);
  Set(s.type, type);
  Set(s.erroramptype, kRefTl431);
  Set(s.Vout, 12.0);
  Set(s.Vref, 2.495);
  Set(s.Vka, 37.0);
  Set(s.Ibias, 1e-3);
  Set(s.Vpullup, 5.0);
  Set(s.Vce_sat, 0.25);
  Set(s.Ic, 4.75e-3);
  Set(s.CTR, 1.25);
  Set(s.CTRmin, 0.71);
  Set(s.CTRmax, 2.14);
  Set(s.Copto, 3.68e-9);
  Set(s.Vf, 1.39);
  Set(s.Ipd, 0.25e-3);
  Set(s.Rled, 0.0);
  Set(s.Resr, 0.01);
  Set(s.Wx, kTwoPi * 1000.0);
  Place(s, f);
  return s;
}

const Frequencies kTypeIIPlacement{100.0, 1000.0, 10000.0, 0.0, 0.0};
const Frequencies kIsolatedPlacement{50.0, 500.0, 10000.0, 2000.0, 20000.0};

// ---------------------------------------------------------------------------------------------
// Round trip: the components designed for a set of frequencies must give those frequencies back.

struct RoundTripCase {
  const char* name;
  int isolated;
  int type;
  int ot;
  double vout, vref;
  Frequencies f;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ActualFrequenciesEqualTheDesignedOnes) {
  const RoundTripCase& c = GetParam();
  CSymbols s = c.isolated == kIsolated ? Isolated(c.type, c.f) : NonIsolated(c.type, c.ot, c.f);
  Set(s.Vout, c.vout);
  Set(s.Vref, c.vref);
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);

  // Realisable parts: every component the network uses is positive and finite.
  std::vector<const CSymbol*> parts{&s.R1, &s.Rb, &s.R2, &s.C1};
  if (c.isolated == kNonIsolated) parts.push_back(&s.C3);
  if (c.isolated == kIsolated) parts.insert(parts.end(), {&s.C2, &s.Rled, &s.Rpullup});
  if (c.type == kTypeIII) parts.insert(parts.end(), {&s.R3, &s.C2, &s.C3});
  for (const CSymbol* p : parts) {
    EXPECT_GT(p->value, 0.0) << p->name;
    EXPECT_TRUE(std::isfinite(p->value)) << p->name;
  }

  ExpectRel(s.Fcp0actual.value, c.f.fcp0, "Fcp0actual");
  ExpectRel(s.Fcz1actual.value, c.f.fcz1, "Fcz1actual");
  ExpectRel(s.Fcp1actual.value, c.f.fcp1, "Fcp1actual");
  if (c.type == kTypeIII) {
    ExpectRel(s.Fcz2actual.value, c.f.fcz2, "Fcz2actual");
    ExpectRel(s.Fcp2actual.value, c.f.fcp2, "Fcp2actual");
  }
  EXPECT_EQ(s.Fcz2.message, "");
  EXPECT_EQ(s.Copto.message, "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryNetwork, RoundTrip,
    ::testing::Values(
        RoundTripCase{"OpAmpTypeII", kNonIsolated, kTypeII, kAmpOperational, 5.0, 2.5, kTypeIIPlacement},
        RoundTripCase{"OpAmpTypeIII",
                      kNonIsolated,
                      kTypeIII,
                      kAmpOperational,
                      5.0,
                      2.5,
                      {300.0, 800.0, 50000.0, 3000.0, 100000.0}},
        RoundTripCase{"TransconductanceTypeII", kNonIsolated, kTypeII, kAmpTransconductance, 5.0, 2.5,
                      kTypeIIPlacement},
        // 12 V from 1.2 V: the second zero must stay above a tenth of the second pole.
        RoundTripCase{"TransconductanceTypeIII",
                      kNonIsolated,
                      kTypeIII,
                      kAmpTransconductance,
                      12.0,
                      1.2,
                      {300.0, 800.0, 50000.0, 20000.0, 100000.0}},
        RoundTripCase{"IsolatedTypeII", kIsolated, kTypeII, kAmpOperational, 12.0, 2.495, kIsolatedPlacement},
        RoundTripCase{"IsolatedTypeIII", kIsolated, kTypeIII, kAmpOperational, 12.0, 2.495, kIsolatedPlacement}),
    [](const ::testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Component values worked out by hand from the circuits.

TEST(AnalogNetwork, OpAmpTypeIIComponentsFollowFromTheCircuit) {
  CSymbols s = NonIsolated(kTypeII, kAmpOperational, kTypeIIPlacement);
  ComputeComponentValues(s);
  EXPECT_DOUBLE_EQ(s.R1.value, 2500.0);  // 2.5 V across R1 at 1 mA
  EXPECT_DOUBLE_EQ(s.Rb.value, 2500.0);
  EXPECT_DOUBLE_EQ(s.Ipd_actual.value, 1e-3);
  // Integrator: 1/(s R1 (C1 + C3)) reaches unity at 100 Hz, so C1 + C3 = 1/(2 pi 100 * 2500).
  // Zero 1/(R2 C1) at 1 kHz, pole 1/(R2 C1 C3/(C1 + C3)) at 10 kHz: C3/(C1 + C3) = 1 kHz/10 kHz.
  EXPECT_NEAR(s.C1.value, 5.729577951308232e-07, 1e-20);
  EXPECT_NEAR(s.C3.value, 6.366197723675814e-08, 1e-21);
  EXPECT_NEAR(s.R2.value, 2500.0 / 9.0, 1e-10);  // 1/(2 pi 1000 * 0.9/(2 pi 250000))
}

TEST(AnalogNetwork, OpAmpTypeIIIBranchFollowsFromTheCircuit) {
  // R3 + C2 across R1: zero at 1/((R1 + R3) C2), pole at 1/(R3 C2), so R1 C2 = 1/wz2 - 1/wp2.
  CSymbols s = NonIsolated(kTypeIII, kAmpOperational, {300.0, 800.0, 50000.0, 3000.0, 100000.0});
  ComputeComponentValues(s);
  const double wz2 = kTwoPi * 3000.0;
  const double wp2 = kTwoPi * 100000.0;
  const double c2 = (1.0 / wz2 - 1.0 / wp2) / 2500.0;
  ExpectRel(s.C2.value, c2, "C2");
  ExpectRel(s.R3.value, 1.0 / (wp2 * c2), "R3");
  // The first zero is still R2-C1's.
  ExpectRel(s.R2.value * s.C1.value, 1.0 / (kTwoPi * 800.0), "R2*C1");
}

TEST(AnalogNetwork, TransconductanceIntegratorSeesTheDividerRatio) {
  // gm drives the network with the divided output: gm * Rb/(R1 + Rb) / (s (C1 + C3)).
  CSymbols s = NonIsolated(kTypeII, kAmpTransconductance, kTypeIIPlacement);
  ComputeComponentValues(s);
  const double sum = 100e-6 * 0.5 / (kTwoPi * 100.0);
  ExpectRel(s.C1.value + s.C3.value, sum, "C1 + C3");
  ExpectRel(s.C3.value, 0.1 * sum, "C3");
  ExpectRel(s.R2.value, 1.0 / (kTwoPi * 1000.0 * 0.9 * sum), "R2");
}

TEST(AnalogNetwork, IsolatedCurrentsAndPartsFollowFromTheCircuit) {
  CSymbols s = Isolated(kTypeIII, kIsolatedPlacement);
  ComputeComponentValues(s);
  // Zener: 3/4 of 12 V, well below 80 % of the TL431's 37 V.
  EXPECT_DOUBLE_EQ(s.Vz.value, 9.0);
  EXPECT_DOUBLE_EQ(s.Iz.value, 0.0025);
  // Pull-up: 4.75 V swing at 4.75 mA.
  EXPECT_DOUBLE_EQ(s.Rpullup.value, 1000.0);
  EXPECT_DOUBLE_EQ(s.Ic_actual.value, 4.75e-3);
  // LED 4.75 mA / 1.25 = 3.8 mA; the reference carries that plus its 1 mA bias.
  EXPECT_DOUBLE_EQ(s.If_max.value, 3.8e-3);
  EXPECT_DOUBLE_EQ(s.Ika.value, 4.8e-3);
  EXPECT_DOUBLE_EQ(s.Rbias.value, 1390.0);
  EXPECT_DOUBLE_EQ(s.Ibias_actual.value, 1e-3);
  // Rz drops 3 V at bias + zener + LED current = 7.3 mA; the zener gets its 2.5 mA.
  EXPECT_DOUBLE_EQ(s.Rz.value, 410.958904109589);
  EXPECT_NEAR(s.Iz_actual.value, 2.5e-3, 1e-15);
  // LED resistor: 9 V - Vf - Vref = 5.115 V at 4.8 mA at most, used at 75 %.
  EXPECT_DOUBLE_EQ(s.Rled_max.value, 1065.625);
  EXPECT_DOUBLE_EQ(s.Rled.value, 799.21875);
  // Divider: 48 kOhm in all for 0.25 mA from 12 V, split at 2.495 V; 0.25 mA squared in each.
  EXPECT_DOUBLE_EQ(s.R1.value, 38020.0);
  EXPECT_DOUBLE_EQ(s.Rb.value, 9980.0);
  EXPECT_DOUBLE_EQ(s.R1pd.value, 0.00237625);
  EXPECT_DOUBLE_EQ(s.Rbpd.value, 0.00062375);

  // Loop: K/(s R1 C1) * (1 + s R2 C1) / (1 + s Rpullup (Copto + C2)), K = CTR Rpullup / Rled.
  const double k = 1.25 * 1000.0 / 799.21875;
  const double c1 = k / (kTwoPi * 50.0 * 38020.0);
  ExpectRel(s.C1.value, c1, "C1");
  ExpectRel(s.R2.value, 1.0 / (kTwoPi * 500.0 * c1), "R2");
  ExpectRel(s.C2.value, 1.0 / (kTwoPi * 10000.0 * 1000.0) - 3.68e-9, "C2");
  // R3 + C3 across R1: zero at 1/((R1 + R3) C3), pole at 1/(R3 C3).
  const double c3 = (1.0 / (kTwoPi * 2000.0) - 1.0 / (kTwoPi * 20000.0)) / 38020.0;
  ExpectRel(s.C3.value, c3, "C3");
  ExpectRel(s.R3.value, 1.0 / (kTwoPi * 20000.0 * c3), "R3");
}

TEST(AnalogNetwork, UserComponentsSetTheActualFrequencies) {
  CSymbols s = NonIsolated(kTypeII, kAmpOperational, kTypeIIPlacement);
  ComputeComponentValues(s);
  s.C1.SetByUser(560e-9);  // the nearest standard part
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);
  EXPECT_EQ(s.C1.value, 560e-9);
  const double r2 = 2500.0 / 9.0;
  const double c3 = 6.366197723675814e-08;
  EXPECT_NEAR(s.Fcz1actual.value, 1.0 / (kTwoPi * r2 * 560e-9), 1e-9);
  EXPECT_NEAR(s.Fcp0actual.value, 1.0 / (kTwoPi * 2500.0 * (560e-9 + c3)), 1e-9);
  EXPECT_NEAR(s.Fcp1actual.value, 1.0 / (kTwoPi * r2 * 560e-9 * c3 / (560e-9 + c3)), 1e-7);
}

TEST(AnalogNetwork, IsolatedLoopGainFollowsTheTransferRatio) {
  // The sweep replaces CTR by its limits; the integrator scales with it, nothing else moves.
  CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);
  Set(s.CTR, s.CTRmin.value);
  ComputeActualFrequencies(s);
  ExpectRel(s.Fcp0actual.value, 50.0 * 0.71 / 1.25, "Fcp0actual");
  ExpectRel(s.Fcz1actual.value, 500.0, "Fcz1actual");
  ExpectRel(s.Fcp1actual.value, 10000.0, "Fcp1actual");
}

// ---------------------------------------------------------------------------------------------
// Zero pairing of the non-isolated Type III network.

struct PairingCase {
  double p1, z1, p2, z2;
  bool exchanged;
};

TEST(ZeroPairing, ExchangesOnlyWhenTheNaturalPairingFailsAndTheOtherHolds) {
  const std::vector<PairingCase> cases{
      {30e3, 10e3, 100e3, 50e3, false},  // each zero below its own pole
      {30e3, 50e3, 100e3, 10e3, true},   // first zero above the first pole, but below the second
      {30e3, 50e3, 35e3, 40e3, false},   // neither pairing works: leave them
      {50e3, 50e3, 100e3, 10e3, true},   // a zero on its pole does not count as below it
      {30e3, 50e3, 50e3, 10e3, false},   // nor for the exchanged pairing
  };
  for (const PairingCase& c : cases)
    EXPECT_EQ(ZerosExchanged(c.p1, c.z1, c.p2, c.z2), c.exchanged) << c.p1 << " " << c.z1 << " " << c.p2 << " " << c.z2;
}

TEST(ZeroPairing, FirstZeroAboveFirstPoleIsBuiltWithTheSecondBranch) {
  CSymbols s = NonIsolated(kTypeIII, kAmpOperational, {300.0, 50e3, 30e3, 10e3, 100e3});
  ComputeComponentValues(s);
  EXPECT_EQ(s.Fcz1_sub.value, 10e3);
  EXPECT_EQ(s.Fcz2_sub.value, 50e3);
  ExpectRel(s.R2.value * s.C1.value, 1.0 / (kTwoPi * 10e3), "R2*C1");
  ExpectRel(s.C2.value * (s.R1.value + s.R3.value), 1.0 / (kTwoPi * 50e3), "C2*(R1 + R3)");
  EXPECT_GT(s.R2.value, 0.0);
  EXPECT_GT(s.R3.value, 0.0);

  // The built network pairs naturally, so its zeros are named by the branch that makes them.
  ComputeActualFrequencies(s);
  ExpectRel(s.Fcz1actual.value, 10e3, "Fcz1actual");
  ExpectRel(s.Fcz2actual.value, 50e3, "Fcz2actual");
  ExpectRel(s.Fcp1actual.value, 30e3, "Fcp1actual");
  ExpectRel(s.Fcp2actual.value, 100e3, "Fcp2actual");
}

TEST(ZeroPairing, UnpairableZerosStayAndStillRoundTrip) {
  CSymbols s = NonIsolated(kTypeIII, kAmpOperational, {300.0, 50e3, 30e3, 40e3, 35e3});
  ComputeComponentValues(s);
  EXPECT_EQ(s.Fcz1_sub.value, 50e3);
  EXPECT_EQ(s.Fcz2_sub.value, 40e3);
  EXPECT_LT(s.R2.value, 0.0);  // stored as computed, not refused
  ComputeActualFrequencies(s);
  ExpectRel(s.Fcz1actual.value, 50e3, "Fcz1actual");
  ExpectRel(s.Fcz2actual.value, 40e3, "Fcz2actual");
  ExpectRel(s.Fcp1actual.value, 30e3, "Fcp1actual");
  ExpectRel(s.Fcp2actual.value, 35e3, "Fcp2actual");
}

TEST(ZeroPairing, ActualZerosArePairedWithTheBuiltPoles) {
  // Parts a user typed in: with R2 and R3 negative every frequency is negative, and the built
  // poles pair with the zeros the other way round.
  CSymbols s = NonIsolated(kTypeIII, kAmpOperational, kTypeIIPlacement);
  for (auto [sym, v] :
       {std::pair{&s.R1, 1000.0}, {&s.R2, -1000.0}, {&s.C1, 1e-9}, {&s.C3, 1e-9}, {&s.R3, -1400.0}, {&s.C2, 1e-9}})
    Set(*sym, v);
  ComputeActualFrequencies(s);
  const double z1 = 1.0 / (kTwoPi * -1000.0 * 1e-9);
  const double z2 = 1.0 / (kTwoPi * 1e-9 * -400.0);
  ExpectRel(s.Fcp1actual.value, 1.0 / (kTwoPi * -1000.0 * 0.5e-9), "Fcp1actual");
  ExpectRel(s.Fcp2actual.value, 1.0 / (kTwoPi * -1400.0 * 1e-9), "Fcp2actual");
  ExpectRel(s.Fcz1_sub.value, z1, "Fcz1_sub");
  ExpectRel(s.Fcz2_sub.value, z2, "Fcz2_sub");
  ExpectRel(s.Fcz1actual.value, z2, "Fcz1actual");
  ExpectRel(s.Fcz2actual.value, z1, "Fcz2actual");
}

// ---------------------------------------------------------------------------------------------
// Messages at their thresholds.

struct SecondZeroCase {
  int ot;
  double fcz2;
  bool warned;
};

TEST(AnalogNetworkMessages, TransconductanceSecondZeroBelowScaledPole) {
  // Vref/Vout = 0.5 and Fcp2 = 100 kHz: the zero may come down to 50 kHz, no lower.
  const std::vector<SecondZeroCase> cases{
      {kAmpTransconductance, 50000.0, false},
      {kAmpTransconductance, 49999.99, true},
      {kAmpOperational, 49999.99, false},
  };
  for (const SecondZeroCase& c : cases) {
    CSymbols s = NonIsolated(kTypeIII, c.ot, {300.0, 800.0, 50000.0, c.fcz2, 100000.0});
    ComputeComponentValues(s);
    EXPECT_EQ(s.Fcz2.message, c.warned ? kSecondZero : "") << c.ot << " " << c.fcz2;
    if (c.warned) {
      EXPECT_LT(s.R3.value, 0.0);  // what the warning is about
    }
  }
}

TEST(AnalogNetworkMessages, ZenerBelowWhatTheLedResistorNeeds) {
  // 4.8 mA through the LED resistor in use, plus Vref + Vf: the zener must reach that. With the
  // design's 1065.625 Ohm limit that is exactly the 9 V zener.
  for (double factor : {1.001, 0.999}) {
    CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
    Set(s.Rled, 1065.625 * factor);
    ComputeComponentValues(s);
    const double needed = 4.8e-3 * 1065.625 * factor + 2.495 + 1.39;
    EXPECT_NEAR(s.Vz.recommendedMin, needed, 1e-12);
    EXPECT_EQ(s.Vz.message, factor > 1 ? kZenerVoltage : "");
    EXPECT_DOUBLE_EQ(s.Rled.value, 799.21875);  // recomputed after the check
  }
}

TEST(AnalogNetworkMessages, ZenerCurrentTooSmallForTheChosenRz) {
  // 3 V across Rz must feed 4.8 mA of bias and LED current: 625 Ohm leaves the zener nothing.
  for (double rz : {626.0, 624.0}) {
    CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
    s.Rz.SetByUser(rz);
    ComputeComponentValues(s);
    EXPECT_NEAR(s.Iz_actual.value, 3.0 / rz - 4.8e-3, 1e-15);
    EXPECT_EQ(s.Iz_actual.message, rz > 625.0 ? kZenerCurrent : "");
    EXPECT_DOUBLE_EQ(s.Rz.recommendedMax, 1.001 * 410.958904109589);
  }
}

struct OptoCase {
  double resr;
  double fxFactor;  // crossover as a fraction of a tenth of the optocoupler pole
  std::string message;
};

TEST(AnalogNetworkMessages, OptocouplerPoleBelowTheWantedFirstPole) {
  // 1 kOhm with 3.68 nF + the 10 pF minimum: the pole cannot go above 43.13 kHz.
  const double optoPole = 1.0 / (kTwoPi * 1000.0 * 3.69e-9);
  const std::vector<OptoCase> cases{
      {0.0, 1.000001, kOptoPhase},  // no ESR zero to help, pole within a decade of the crossover
      {0.0, 0.999999, kOpto},
      {0.01, 1.000001, kOpto},
  };
  for (const OptoCase& c : cases) {
    CSymbols s = Isolated(kTypeII, {50.0, 500.0, 50000.0, 0.0, 0.0});
    Set(s.Resr, c.resr);
    Set(s.Wx, kTwoPi * optoPole / 10.0 * c.fxFactor);
    ComputeComponentValues(s);
    EXPECT_EQ(s.C2.value, 1e-11);
    ExpectRel(s.Fcp1.value, optoPole, "Fcp1");
    EXPECT_EQ(s.Copto.message, c.message);
    // The network then realises the moved pole.
    ComputeActualFrequencies(s);
    ExpectRel(s.Fcp1actual.value, optoPole, "Fcp1actual");
  }

  // Just below the optocoupler's limit the pole is placed where it was asked for.
  CSymbols s = Isolated(kTypeII, {50.0, 500.0, optoPole * 0.999999, 0.0, 0.0});
  Set(s.Resr, 0.0);
  ComputeComponentValues(s);
  EXPECT_GT(s.C2.value, 1e-11);
  ExpectRel(s.Fcp1.value, optoPole * 0.999999, "Fcp1");
  EXPECT_EQ(s.Copto.message, "");
}

// ---------------------------------------------------------------------------------------------
// The zener pre-regulator by reference device and output voltage.

struct ZenerCase {
  int device;
  double vka, vref, ibias, vout;
  double vz;  // 0: no zener
  double ibiasMin;
};

TEST(ZenerPreRegulator, ChoiceByDeviceAndOutputVoltage) {
  const std::vector<ZenerCase> cases{
      {kRefLmv431, 35.0, 1.24, 0.2e-3, 3.3, 0.0, 9.9e-05},
      {kRefLmv431, 35.0, 1.24, 0.2e-3, 3.49, 0.0, 9.9e-05},
      {kRefLmv431, 35.0, 1.24, 0.2e-3, 3.5, 3.3, 9.9e-05},  // 2.625 V raised to the 3.3 V floor
      {kRefTlv431, 7.5, 1.24, 0.2e-3, 5.0, 3.75, 9.9e-05},
      {kRefTlv431, 7.5, 1.24, 0.2e-3, 20.0, 6.0, 9.9e-05},  // 80 % of the 7.5 V cathode limit
      {kRefTl431, 37.0, 2.495, 1e-3, 12.0, 9.0, 0.00099},
      {kRefTl431, 37.0, 2.495, 1e-3, 7.99, 0.0, 0.00099},
      {kRefTl431, 37.0, 2.495, 1e-3, 8.0, 6.0, 0.00099},
      {kRefTl431, 37.0, 2.495, 1e-3, 60.0, 29.6, 0.00099},
  };
  for (const ZenerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.device << " at " << c.vout << " V");
    CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
    Set(s.erroramptype, c.device);
    Set(s.Vka, c.vka);
    Set(s.Vref, c.vref);
    Set(s.Ibias, c.ibias);
    Set(s.Vout, c.vout);
    ComputeComponentValues(s);
    const double led = 3.8e-3;  // 4.75 mA collector current at CTR 1.25
    EXPECT_DOUBLE_EQ(s.Vz.value, c.vz);
    EXPECT_DOUBLE_EQ(s.Vz.recommendedMax, std::min(c.vka, c.vout));
    EXPECT_DOUBLE_EQ(s.Ibias.recommendedMin, c.ibiasMin);
    EXPECT_DOUBLE_EQ(s.Ibias.recommendedMax, 1.0);
    if (c.vz == 0.0) {
      EXPECT_EQ(s.Iz.value, 0.0);
      EXPECT_EQ(s.Rz.value, 0.0);
      EXPECT_EQ(s.Iz_actual.value, 0.0);
      EXPECT_EQ(s.Vz.recommendedMin, 0.0);
      // The LED and the reference then run straight from the output.
      EXPECT_DOUBLE_EQ(s.Rled_max.value, (c.vout - 1.39 - c.vref) / (led + c.ibias));
    } else {
      EXPECT_EQ(s.Iz.value, 0.0025);
      EXPECT_DOUBLE_EQ(s.Rz.value, (c.vout - c.vz) / (c.ibias + 0.0025 + led));
      EXPECT_DOUBLE_EQ(s.Rled_max.value, (c.vz - 1.39 - c.vref) / (led + c.ibias));
    }
    EXPECT_DOUBLE_EQ(s.Rled.value, 0.75 * s.Rled_max.value);
  }
}

TEST(ZenerPreRegulator, UserDefinedReferenceKeepsTheUsersZener) {
  CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
  Set(s.erroramptype, kRefUserDefined);
  Set(s.Vz, 4.7);
  Set(s.Iz, 1e-3);
  ComputeComponentValues(s);
  EXPECT_EQ(s.Vz.value, 4.7);
  EXPECT_EQ(s.Iz.value, 1e-3);
  EXPECT_DOUBLE_EQ(s.Rz.value, (12.0 - 4.7) / (1e-3 + 1e-3 + 3.8e-3));
  EXPECT_EQ(s.Ibias.recommendedMin, 0.0);

  // Without a zener only the reference and LED drops bound it from below.
  Set(s.Vz, 0.0);
  ComputeComponentValues(s);
  EXPECT_DOUBLE_EQ(s.Vz.recommendedMin, 1.39 + 2.495);
  EXPECT_EQ(s.Rz.value, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Recommended ranges.

TEST(AnalogNetworkRanges, IsolatedNetwork) {
  CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
  s.R1pd.recommendedMin = 0.001;
  ComputeComponentValues(s);
  EXPECT_DOUBLE_EQ(s.Rpullup.recommendedMin, 990.0);
  EXPECT_EQ(s.Rpullup.recommendedMax, 100000.0);
  EXPECT_EQ(s.Ic_actual.recommendedMin, 0.0001);
  EXPECT_EQ(s.Ic_actual.recommendedMax, 0.01);
  EXPECT_EQ(s.CTRmin.recommendedMin, 0.005);
  EXPECT_EQ(s.CTRmin.recommendedMax, 1.25);
  EXPECT_EQ(s.CTRmax.recommendedMin, 1.25);
  EXPECT_EQ(s.CTRmax.recommendedMax, static_cast<double>(std::numeric_limits<float>::max()));
  EXPECT_EQ(s.Rz.recommendedMin, 0.0);
  EXPECT_DOUBLE_EQ(s.Rz.recommendedMax, 1.001 * 410.958904109589);
  EXPECT_EQ(s.Rled.recommendedMin, 0.0);
  EXPECT_DOUBLE_EQ(s.Rled.recommendedMax, 1065.625);
  EXPECT_EQ(s.Ipd.recommendedMin, 0.00015);
  EXPECT_EQ(s.Ipd.recommendedMax, 1.0);
  EXPECT_EQ(s.R1pd.recommendedMin, 0.001);  // left as it was
  EXPECT_EQ(s.R1pd.recommendedMax, 0.06);

  // A pinned Rled_max sizes Rled but the range keeps the calculated limit.
  s.Rled_max.SetByUser(2000.0);
  ComputeComponentValues(s);
  EXPECT_EQ(s.Rled.value, 1500.0);
  EXPECT_DOUBLE_EQ(s.Rled.recommendedMax, 1065.625);
}

TEST(AnalogNetworkRanges, R2MinimumOnlyForTheOpAmp) {
  for (int ot : {kAmpOperational, kAmpTransconductance}) {
    CSymbols s = NonIsolated(kTypeII, ot, kTypeIIPlacement);
    s.R2.recommendedMin = 5.0;
    s.R2.recommendedMax = 123.0;
    ComputeComponentValues(s);
    EXPECT_EQ(s.R2.recommendedMin, ot == kAmpOperational ? 0.0 : 5.0);
    EXPECT_EQ(s.R2.recommendedMax, 123.0);
  }
}

// ---------------------------------------------------------------------------------------------
// Dispatch and bad numbers.

void ExpectUnchanged(const CSymbols& s, const CSymbols& before, const std::vector<int>& ordinals) {
  for (int i : ordinals) {
    EXPECT_TRUE(s[i].value == before[i].value || (std::isnan(s[i].value) && std::isnan(before[i].value))) << s[i].name;
    EXPECT_EQ(s[i].recommendedMin, before[i].recommendedMin) << s[i].name;
    EXPECT_EQ(s[i].recommendedMax, before[i].recommendedMax) << s[i].name;
    EXPECT_EQ(s[i].message, before[i].message) << s[i].name;
  }
}

std::vector<int> AllOrdinals() {
  std::vector<int> all;
  for (int i = 0; i < CSymbols::size(); ++i) all.push_back(i);
  return all;
}

TEST(AnalogNetwork, LeavesEverythingAloneOutsideVoltageOrCurrentModeAndKnownIsolation) {
  struct Case {
    int ctrl, isolated;
  };
  for (const Case& c : {Case{2, kNonIsolated}, Case{2, kIsolated}, Case{kVoltageMode, 2}}) {
    CSymbols s = Isolated(kTypeIII, kIsolatedPlacement);
    Set(s.ctrl, c.ctrl);
    Set(s.isolated, c.isolated);
    const CSymbols before = s;
    ComputeComponentValues(s);
    ComputeActualFrequencies(s);
    ExpectUnchanged(s, before, AllOrdinals());
  }
}

TEST(AnalogNetwork, DigitalDesignHasNoNetworkAndNoActualFrequencies) {
  for (int isolated : {kNonIsolated, kIsolated}) {
    CSymbols s = Isolated(kTypeIII, kIsolatedPlacement);
    Set(s.ad, kDigital);
    Set(s.isolated, isolated);
    const CSymbols before = s;
    ComputeComponentValues(s);
    std::vector<int> network;
    for (const CSymbol* p :
         {&s.R1,       &s.Rb,      &s.Ipd,       &s.Ipd_actual, &s.R1pd,     &s.Rbpd,    &s.R2,        &s.R3,
          &s.C1,       &s.C2,      &s.C3,        &s.Vz,         &s.Iz,       &s.Rz,      &s.Iz_actual, &s.Rled,
          &s.Rled_max, &s.Rpullup, &s.Ic_actual, &s.If_max,     &s.Ika,      &s.Rbias,   &s.Ibias,     &s.Ibias_actual,
          &s.Copto,    &s.CTRmin,  &s.CTRmax,    &s.Fcp1,       &s.Fcz1_sub, &s.Fcz2_sub})
      network.push_back(p->ordinal);
    ExpectUnchanged(s, before, network);
    // The actual frequencies belong to a built network only.
    const CSymbols afterDesign = s;
    ComputeActualFrequencies(s);
    ExpectUnchanged(s, afterDesign, AllOrdinals());
  }
}

TEST(AnalogNetwork, UnknownAmplifierComputesOnlyTheDivider) {
  CSymbols s = NonIsolated(kTypeII, 2, kTypeIIPlacement);
  const double r2 = s.R2.value;
  const double fcp0actual = s.Fcp0actual.value;
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);
  EXPECT_EQ(s.R1.value, 2500.0);
  EXPECT_EQ(s.R2.value, r2);
  EXPECT_EQ(s.Fcp0actual.value, fcp0actual);
}

TEST(AnalogNetwork, ZeroDividerCurrentFlowsThroughAsNonFiniteValues) {
  CSymbols s = NonIsolated(kTypeII, kAmpOperational, kTypeIIPlacement);
  Set(s.Ipd, 0.0);
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);
  EXPECT_EQ(s.R1.value, kInf);
  EXPECT_EQ(s.Rb.value, kInf);
  EXPECT_EQ(s.Ipd_actual.value, 0.0);
  EXPECT_EQ(s.R2.value, kInf);
  EXPECT_EQ(s.C1.value, 0.0);
  EXPECT_TRUE(std::isnan(s.Fcp0actual.value));  // 1/(inf * 0)
}

TEST(AnalogNetwork, ZeroTransferRatioFlowsThroughAsNonFiniteValues) {
  CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
  Set(s.CTR, 0.0);
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);
  EXPECT_EQ(s.If_max.value, kInf);
  EXPECT_EQ(s.Rled_max.value, 0.0);
  EXPECT_EQ(s.Rled.value, 0.0);
  EXPECT_TRUE(std::isnan(s.C1.value));  // K = 0 * Rpullup / 0
  EXPECT_TRUE(std::isnan(s.Fcp0actual.value));
}

// ---------------------------------------------------------------------------------------------
// Isolated network without zener (TL431 at 5 V): the LED is fed from the output, so its current is
// v_out (1 + Zf/Zin)/Rled. The designed parts, put into that circuit, must give the placed response.

using Complex = std::complex<double>;

// The circuit's compensator from its parts: K (1 + Zf/Zin) over the pull-up pole, without Vek's
// sign inversion.
Complex DirectPathCircuit(const CSymbols& s, double f) {
  const Complex jw(0.0, kTwoPi * f);
  const Complex zf = s.R2.value + 1.0 / (jw * s.C1.value);
  Complex zin = s.R1.value;
  if (s.type.enumValue == kTypeIII) {
    const Complex branch = s.R3.value + 1.0 / (jw * s.C3.value);
    zin = zin * branch / (zin + branch);
  }
  const double k = s.CTR.value * s.Rpullup.value / s.Rled.value;
  return k * (1.0 + zf / zin) / (1.0 + jw * s.Rpullup.value * (s.Copto.value + s.C2.value));
}

Complex PlacedCompensator(const Frequencies& p, bool typeIII, double f) {
  const Complex jf(0.0, f);
  Complex h = p.fcp0 / jf * (1.0 + jf / p.fcz1) / (1.0 + jf / p.fcp1);
  if (typeIII) h *= (1.0 + jf / p.fcz2) / (1.0 + jf / p.fcp2);
  return h;
}

struct DirectPathCase {
  const char* name;
  int type;
  Frequencies f;
};

class DirectPathNetwork : public ::testing::TestWithParam<DirectPathCase> {};

TEST_P(DirectPathNetwork, PartsGiveThePlacedResponseWithTheDirectPath) {
  const DirectPathCase& c = GetParam();
  CSymbols s = Isolated(c.type, c.f);
  Set(s.Vout, 5.0);  // below the TL431's zener threshold
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);
  ASSERT_EQ(s.Vz.value, 0.0);
  EXPECT_EQ(s.Rled.message, "");
  EXPECT_GT(s.R2.value, 0.0);
  EXPECT_LE(s.Rled.value, s.Rled_max.value);
  EXPECT_GE(s.Rled.value, s.Rled.recommendedMin);
  for (double f : {10.0, 100.0, 500.0, 1000.0, 3000.0, 10000.0, 50000.0}) {
    const Complex ratio = DirectPathCircuit(s, f) / PlacedCompensator(c.f, c.type == kTypeIII, f);
    EXPECT_NEAR(std::abs(ratio), 1.0, 1e-9) << f << " Hz";
    EXPECT_NEAR(std::arg(ratio), 0.0, 1e-9) << f << " Hz";
  }
  // The actual frequencies, read back from the parts, are the placed ones.
  ExpectRel(s.Fcp0actual.value, c.f.fcp0, "Fcp0actual");
  ExpectRel(s.Fcz1actual.value, c.f.fcz1, "Fcz1actual");
  if (c.type == kTypeIII) {
    ExpectRel(s.Fcz2actual.value, c.f.fcz2, "Fcz2actual");
    ExpectRel(s.Fcp2actual.value, c.f.fcp2, "Fcp2actual");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Isolated5V, DirectPathNetwork,
    ::testing::Values(DirectPathCase{"TypeII", kTypeII, {5000.0, 500.0, 10000.0, 0.0, 0.0}},
                      DirectPathCase{"TypeIII", kTypeIII, {20000.0, 500.0, 10000.0, 2000.0, 20000.0}},
                      // A direct path too strong at 75 % of Rled_max: Rled rises towards the bias limit.
                      DirectPathCase{"TypeIIRledRaised", kTypeII, {3000.0, 500.0, 10000.0, 0.0, 0.0}}),
    [](const ::testing::TestParamInfo<DirectPathCase>& i) { return std::string(i.param.name); });

TEST(DirectPathNetwork, TooStrongWithinTheBiasLimitSaysSoOnRled) {
  // 1.115 V of LED headroom against a 4.75 V pull-up swing: the direct path's gain is at least about
  // 4.3 (5.4 with the bias current), the loop needs 0.1 above the zero.
  CSymbols s = Isolated(kTypeII, kIsolatedPlacement);
  Set(s.Vout, 5.0);
  ComputeComponentValues(s);
  ComputeActualFrequencies(s);
  EXPECT_NE(s.Rled.message.find("Without a zener"), std::string::npos);
  EXPECT_GT(s.Rled.recommendedMin, s.Rled_max.value);
  EXPECT_DOUBLE_EQ(s.Rled.value, 0.75 * s.Rled_max.value);
  // The parts stay those of a held anode; the actual zero shows where the built network puts it:
  // 1/(R1 + R2) C1, far below the placed 500 Hz.
  const double k = 1.25 * 1000.0 / s.Rled.value;
  ExpectRel(s.C1.value, k / (kTwoPi * 50.0 * s.R1.value), "C1");
  ExpectRel(s.Fcz1actual.value, 1.0 / (kTwoPi * (s.R1.value + s.R2.value) * s.C1.value), "Fcz1actual");
  EXPECT_LT(s.Fcz1actual.value, 50.0);
}

TEST(DirectPathNetwork, AnInvalidPlacementKeepsTheHeldAnodeNetwork) {
  // A negative zero (more lead asked for than one zero gives) carries its own message; Rled stays
  // at three quarters of its maximum and says nothing.
  CSymbols s = Isolated(kTypeII, {5000.0, -500.0, 10000.0, 0.0, 0.0});
  Set(s.Vout, 5.0);
  ComputeComponentValues(s);
  EXPECT_EQ(s.Rled.message, "");
  EXPECT_DOUBLE_EQ(s.Rled.value, 0.75 * s.Rled_max.value);
  const double k = 1.25 * 1000.0 / s.Rled.value;
  ExpectRel(s.C1.value, k / (kTwoPi * 5000.0 * s.R1.value), "C1");
  ExpectRel(s.R2.value, kTwoPi * 5000.0 * s.R1.value / (kTwoPi * -500.0 * k), "R2");
}

}  // namespace
}  // namespace vek
