#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "control/component_values.h"
#include "control/frequency_response.h"
#include "control/loop_analysis.h"
#include "control/plant.h"
#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "powerstage/power_stage.h"
#include "powerstage/sizing.h"
#include "powerstage/stresses.h"

namespace vek {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::string kConditionalNominal =
    "The loop reaches -180 degrees before crossover. The system is conditionally stable.\n"
    "The gain must not reduce such that the crossover occurs at this -180 degree point. Consider redesigning.";
const std::string kConditionalCorner =
    "Under some operating conditions, the loop will reach -180 degrees before crossover. The system is "
    "conditionally stable.\nThe gain must not reduce such that the crossover occurs at this -180 degree point. "
    "Consider redesigning.";

// Radians of loop phase that give a phase margin of pm degrees.
double PhaseForMargin(double pm) {
  return (pm - 180) * kPi / 180;
}

// A hand-made response: frequencies 1 kHz, 2 kHz, ... (the value only matters for fx and the slope).
FrequencyResponse Response(const std::vector<double>& gain, const std::vector<double>& phase) {
  FrequencyResponse r;
  for (std::size_t i = 0; i < gain.size(); ++i) r.Freq.push_back(1000.0 * (i + 1));
  r.LoopGain = gain;
  r.LoopPhase = phase;
  return r;
}

// --- the searches ---

struct CrossoverCase {
  const char* what;
  std::vector<double> gain;
  std::size_t expected;
};

TEST(CrossoverSearch, NearestPointToZeroDbWithItsTieAndFirstPointRules) {
  const std::vector<CrossoverCase> cases = {
      {"plain crossing", {30, 12, 2, -1.5, -9}, 3},
      {"first gain below 0 dB never crosses", {-1, 5, 0.2, 3}, 0},
      {"first point nearest to 0 dB", {0.1, 5, 3, -0.2}, 0},
      {"first point exactly 0 dB", {0, 4, -4}, 0},
      {"tie keeps the lower index", {10, 5, 0.5, -0.5, -3}, 2},
      {"global nearest point, not the first sign change", {20, 10, -2, 1, 0.5, -10}, 4},
      {"NaN start finds nothing", {kNaN, 3, 0.1, -2}, 0},
      {"NaN points are skipped", {9, kNaN, 0.3, -4}, 2},
      {"empty", {}, 0},
  };
  for (const CrossoverCase& c : cases) EXPECT_EQ(FindCrossoverIndex(c.gain), c.expected) << c.what;
}

TEST(CrossoverSearch, PhaseCrossoverIsWhereThePhasePassesMinus180) {
  const std::vector<double> phase = {-kPi - 0.01, -1.0, -2.0, -kPi + 0.1, -kPi - 0.05, -4.0};
  // Index 0 lies nearer -180 degrees but before the crossover; of the two points around the passage
  // after it, index 4 is nearer.
  EXPECT_EQ(FindPhaseCrossoverIndex(phase, 1), 4u);
  // Already past -180 degrees at index 4: the passage before it, between 3 and 4 (an unstable loop).
  EXPECT_EQ(FindPhaseCrossoverIndex(phase, 4), 4u);
  EXPECT_EQ(FindPhaseCrossoverIndex(phase, 5), 4u);
  // A phase that comes close to -180 degrees and turns back never passes it: no gain margin.
  EXPECT_EQ(FindPhaseCrossoverIndex({-1.0, -2.0, -kPi + 0.01, -2.5, -2.0}, 1), 0u);
  // Below -180 degrees from the start: no passage to measure at.
  EXPECT_EQ(FindPhaseCrossoverIndex({-kPi - 0.3, -kPi - 0.2, -kPi - 0.01}, 1), 0u);
  EXPECT_EQ(FindPhaseCrossoverIndex(phase, 6), 0u);
  EXPECT_EQ(FindPhaseCrossoverIndex({}, 1), 0u);
}

TEST(CrossoverSearch, ReachesMinus180Before) {
  const std::vector<double> phase = {-1.0, -kPi, -kPi - 1e-9, -1.0};
  EXPECT_FALSE(ReachesMinus180Before(phase, 0));
  EXPECT_FALSE(ReachesMinus180Before(phase, 2)) << "exactly -180 degrees is not below it";
  EXPECT_TRUE(ReachesMinus180Before(phase, 3));
  EXPECT_TRUE(ReachesMinus180Before(phase, 100));
  EXPECT_FALSE(ReachesMinus180Before({}, 3));
}

// --- nominal check on hand-made responses ---

class NominalCheck : public ::testing::Test {
 protected:
  // A loop crossing at index 3 (4 kHz) with the given margin there; the phase passes -180 degrees at
  // index 5, where the gain is -12 dB.
  void SetLoop(double pm, double phaseBeforeCrossover = -2.0) {
    s.NominalResponse = Response({40, 20, 8, -0.25, -6, -12, -18},
                                 {-1.6, phaseBeforeCrossover, -2.2, PhaseForMargin(pm), -3.0, -kPi + 0.01, -3.5});
  }
  CSymbols s;
};

TEST_F(NominalCheck, FiguresAtTheCrossover) {
  s.Omd.Force(60, false);
  SetLoop(58);
  CheckNominalStability(s);
  EXPECT_EQ(s.CrossoverIndex, 3);
  EXPECT_EQ(s.Fx_calc.value, 4000.0);
  EXPECT_NEAR(s.Slope.value, (-6 - 8) / (std::log10(5000.0) - std::log10(3000.0)), 1e-9);
  EXPECT_NEAR(s.Omd_calc.value, 58, 1e-9);
  EXPECT_EQ(s.PhaseCrossoverIndex, 5);
  EXPECT_EQ(s.Gm_calc.value, 12.0);
  EXPECT_TRUE(s.Omd_calc.message.empty());
  EXPECT_TRUE(s.Gm_calc.message.empty());
}

TEST_F(NominalCheck, NoCrossoverLeavesNoFigureOfAnEarlierDesign) {
  s.Fx_calc.Force(1234, false);
  s.Omd_calc.Force(33, false);
  s.Gm_calc.Force(7, false);
  s.Slope.Force(-5, false);
  s.PhaseCrossoverIndex = 9;
  s.NominalResponse = Response({-1, 3, 0.5, -4}, {-10, -10, -10, -10});
  CheckNominalStability(s);
  EXPECT_EQ(s.CrossoverIndex, 0);
  EXPECT_EQ(s.PhaseCrossoverIndex, 0);
  for (const CSymbol* c : {&s.Fx_calc, &s.Omd_calc, &s.Gm_calc, &s.Slope}) EXPECT_TRUE(std::isnan(c->value)) << c->name;
  EXPECT_NE(s.Fx_calc.message.find("does not cross 0 dB"), std::string::npos);
  EXPECT_EQ(s.Omd_calc.message, s.Fx_calc.message);
}

TEST_F(NominalCheck, CrossoverAtIndexOneHasNoSlope) {
  s.NominalResponse = Response({3, -0.1, -4}, {-1, -1.5, -2});
  CheckNominalStability(s);
  EXPECT_EQ(s.CrossoverIndex, 1);
  EXPECT_TRUE(std::isnan(s.Slope.value));
  s.NominalResponse = Response({9, 3, -0.1}, {-1, -1.5, -2});  // crossover at the last point
  CheckNominalStability(s);
  EXPECT_EQ(s.CrossoverIndex, 2);
  EXPECT_TRUE(std::isnan(s.Slope.value));
}

TEST_F(NominalCheck, GainMarginWithoutAndBeforePhaseCrossover) {
  // The phase bottoms out above -180 degrees: there is no gain margin, whatever the figure before.
  s.Gm_calc.Force(17, false);
  s.NominalResponse = Response({20, 5, 0.1, -5, -9}, {-1, -1.2, -1.4, -1.4, -1.3});
  CheckNominalStability(s);
  EXPECT_EQ(s.CrossoverIndex, 2);
  EXPECT_EQ(s.PhaseCrossoverIndex, 0);
  EXPECT_EQ(s.Gm_calc.value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(GainMarginText(s.Gm_calc.value), "none");

  // The phase passes -180 degrees below the crossover (between indices 1 and 2, where the gain is
  // still 59 dB): the loop is unstable and the margin is that gain, negative.
  s.NominalResponse = Response({80, 59, 30, 0.2, -8}, {-2.0, -kPi + 0.05, -kPi - 0.4, -4.0, -4.2});
  CheckNominalStability(s);
  EXPECT_EQ(s.CrossoverIndex, 3);
  EXPECT_EQ(s.PhaseCrossoverIndex, 1);
  EXPECT_EQ(s.Gm_calc.value, -59);
  EXPECT_LT(s.Omd_calc.value, 0);
}

struct MarginWarningCase {
  const char* what;
  double specified;
  double achieved;
  int am;
  bool reaches180Before;
  std::string omdMessage;
  std::string gmMessage;
};

TEST_F(NominalCheck, PhaseMarginAndConditionalStabilityWarnings) {
  const std::string missed =
      "The specified phase margin cannot be achieved. Change the phase margin / crossover accordingly.";
  const std::string manualLow =
      "The loop phase margin is less than 45 degrees. Consider using automatic pole/zero placement.";
  const double below180 = -kPi - 0.2;
  const std::vector<MarginWarningCase> cases = {
      // floor(54.4 + 0.5) = 54 is not below 0.9 * 60 = 54.
      {"54.4 of 60 is within 10 %", 60, 54.4, 0, false, "", ""},
      {"53.4 of 60 rounds to 53, below 54", 60, 53.4, 0, false, missed, ""},
      {"66.4 of 60 rounds to 66, not above 66", 60, 66.4, 0, false, "", ""},
      {"66.6 of 60 rounds to 67, above 66", 60, 66.6, 0, false, missed, ""},
      {"manual, 20 % off but above 45: no message, no conditional test", 60, 72, 1, true, "", ""},
      {"manual and below 45", 60, 40, 1, false, manualLow, ""},
      {"within 10 % and -180 reached before crossover", 60, 58, 0, true, "", kConditionalNominal},
      {"automatic, off: the conditional test is skipped", 60, 30, 0, true, missed, ""},
  };
  for (const MarginWarningCase& c : cases) {
    s.ClearMessages();
    s.Omd.Force(c.specified, false);
    s.am.Force(c.am, false);
    SetLoop(c.achieved, c.reaches180Before ? below180 : -2.0);
    CheckNominalStability(s);
    EXPECT_EQ(s.Omd_calc.message, c.omdMessage) << c.what;
    EXPECT_EQ(s.Gm_calc.message, c.gmMessage) << c.what;
  }
}

TEST_F(NominalCheck, DoublePoleWarningOnlyInVoltageMode) {
  const std::string text = "The loop crosses at or before your double LC pole.";
  s.Omd.Force(60, false);
  const double wAtCrossover = 2 * kPi * 4000;
  for (int ctrl : {kVoltageMode, kPeakCurrentMode}) {
    for (double wlc : {wAtCrossover / 1.1 * (1 + 1e-12), wAtCrossover / 1.1 * 0.999}) {
      s.ClearMessages();
      s.ctrl.Force(ctrl, false);
      s.Wlc.Force(wlc, false);
      SetLoop(60);
      CheckNominalStability(s);
      const bool expected = ctrl == kVoltageMode && wlc > wAtCrossover / 1.1;
      EXPECT_EQ(s.Fx_calc.message, expected ? text : "") << ctrl << " " << wlc;
    }
  }
}

// --- corner check on hand-made responses ---

class CornerCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    s.NominalResponse = Response({40, 20, 8, -0.25, -6, -12, -18}, std::vector<double>(7, -2.0));
    s.FxMax = s.FxMin = 4000;
    s.SlopeMax = s.SlopeMin = -20;
    s.PmMax = s.PmMin = 60;
    s.GmMax = s.GmMin = 12;
  }
  CSymbols s;
};

TEST_F(CornerCheck, WidensTheExtremesFromTheCorner) {
  // Crossover at index 2; the corner's own frequencies are ignored in favour of the nominal grid.
  s.CornerResponse = Response({30, 10, 0.2, -8, -20, -30}, {-1, -1.5, PhaseForMargin(45), -3, -kPi - 0.02, -3.3});
  for (double& f : s.CornerResponse.Freq) f *= 1.5;
  CheckCornerStability(s);
  EXPECT_EQ(s.FxMin, 3000.0);
  EXPECT_EQ(s.FxMax, 4000.0);
  const double slope = (-8 - 10) / (std::log10(6000.0) - std::log10(3000.0));  // corner frequencies
  EXPECT_NEAR(s.SlopeMin, slope, 1e-9);
  EXPECT_EQ(s.SlopeMax, -20);
  EXPECT_NEAR(s.PmMin, 45, 1e-9);
  EXPECT_EQ(s.PmMax, 60);
  EXPECT_EQ(s.GmMax, 20.0);  // phase crossover at index 4
  EXPECT_EQ(s.GmMin, 12);
  EXPECT_TRUE(s.Omd_calc.message.empty());
  EXPECT_TRUE(s.Gm_calc.message.empty());
}

TEST_F(CornerCheck, ACornerWithoutPhaseCrossoverHasNoGainMargin) {
  s.CornerResponse = Response({30, 10, 0.2, -8}, {-1, -1.5, -1.6, -1.5});
  CheckCornerStability(s);
  EXPECT_EQ(s.GmMax, std::numeric_limits<double>::infinity());
  EXPECT_EQ(s.GmMin, 12);
  EXPECT_EQ(GainMarginRangeText(s.GmMin, s.GmMax), "12dB / none");
}

TEST_F(CornerCheck, NaNSlopeAndCornerWithoutCrossoverChangeNothing) {
  s.CornerResponse = Response({5, -0.1, -4}, {-1, PhaseForMargin(70), -2});  // crossover at index 1
  CheckCornerStability(s);
  EXPECT_EQ(s.SlopeMax, -20);
  EXPECT_EQ(s.SlopeMin, -20);
  EXPECT_NEAR(s.PmMax, 70, 1e-9);

  s.CornerResponse = Response({-3, -5, -8}, {-4, -4, -4});
  CheckCornerStability(s);
  EXPECT_EQ(s.FxMin, 2000);  // from the first corner, index 1 of the nominal grid
  EXPECT_NEAR(s.PmMax, 70, 1e-9);
  EXPECT_EQ(s.PmMin, 60);
  EXPECT_TRUE(s.Omd_calc.message.empty());
}

TEST_F(CornerCheck, WarningsAndTheLastCornerWins) {
  const std::string reduces =
      "The specified phase margin will reduce below acceptable limits under some operating conditions. Change the "
      "phase margin / crossover accordingly.";
  const std::string missed =
      "The specified phase margin cannot be achieved. Try reducing the phase margin requirement.";
  const auto corner = [&](double pm, bool below180Before) {
    s.CornerResponse = Response({30, 10, 0.2, -8}, {below180Before ? -kPi - 0.1 : -1.0, -1.5, PhaseForMargin(pm), -3});
    CheckCornerStability(s);
  };
  // With the minimum as constructed (0) only a negative margin warns, and then with the second text.
  corner(-5, false);
  EXPECT_EQ(s.Omd_calc.message, missed);
  corner(0, false);  // 0 is not above 0: no phase-margin warning, the conditional test runs instead
  EXPECT_EQ(s.Omd_calc.message, missed) << "a corner without a warning leaves the earlier one";
  EXPECT_TRUE(s.Gm_calc.message.empty());
  s.Omd_calc.recommendedMin = 30;
  corner(20, true);
  EXPECT_EQ(s.Omd_calc.message, reduces);
  EXPECT_TRUE(s.Gm_calc.message.empty()) << "the conditional test is the else branch";
  corner(40, true);
  EXPECT_EQ(s.Gm_calc.message, kConditionalCorner);
  s.Gm_calc.message = kConditionalNominal;
  corner(40, true);
  EXPECT_EQ(s.Gm_calc.message, kConditionalCorner) << "a corner's warning replaces the nominal one";
}

TEST_F(CornerCheck, DoublePoleWarningUsesTheCornerCrossover) {
  const std::string text = "Under some operating conditions, the loop will cross at or before your double LC pole.";
  s.CornerResponse = Response({30, 10, 0.2, -8}, {-1, -1.5, -2, -3});  // crosses at 3 kHz
  s.Wlc.Force(2 * kPi * 3000 / 1.1 * (1 + 1e-12), false);
  s.ctrl.Force(kPeakCurrentMode, false);
  CheckCornerStability(s);
  EXPECT_TRUE(s.Fx_calc.message.empty());
  s.ctrl.Force(kVoltageMode, false);
  CheckCornerStability(s);
  EXPECT_EQ(s.Fx_calc.message, text);
}

// --- whole designs through the document ---

using Setup = std::function<void(CSymbols&)>;

struct DesignCase {
  const char* name;
  Setup setup;
};

// Builds a design through the document the way the pages do: user entries, then a recalculation.
void Build(CVekDoc& doc, const Setup& setup) {
  setup(doc.symbols());
  doc.Recalculate();
}

// The loop at f from the transfer functions themselves: the plant model at one frequency and the
// compensator as a product of complex factors.
struct LoopPoint {
  double gainDb;
  double phase;
};

LoopPoint DirectLoop(const CSymbols& s, double f) {
  using C = std::complex<double>;
  const double w = 2 * kPi * f;
  const bool digital = s.ad.enumValue == kDigital;
  const auto wOf = [&](const CSymbol& designed, const CSymbol& built) {
    return 2 * kPi * (digital ? designed.value : built.value);
  };
  const double w0 = wOf(s.Fcp0, s.Fcp0actual);
  std::vector<double> zeros = {wOf(s.Fcz1, s.Fcz1actual)};
  std::vector<double> poles = {wOf(s.Fcp1, s.Fcp1actual)};
  if (s.type.enumValue == kTypeIII) {
    zeros.push_back(wOf(s.Fcz2, s.Fcz2actual));
    poles.push_back(wOf(s.Fcp2, s.Fcp2actual));
  }
  const C jw(0, w);
  C comp = w0 / jw;
  double compPhase = -kPi / 2;  // the sum of the factors' angles is the unwrapped phase
  for (double z : zeros) {
    comp *= 1.0 + jw / z;
    compPhase += std::arg(1.0 + jw / z);
  }
  for (double p : poles) {
    comp /= 1.0 + jw / p;
    compPhase -= std::arg(1.0 + jw / p);
  }
  if (digital) compPhase -= w * (s.Td.value / s.Fsamp.value + 0.5 / s.Fs.value);
  const PlantPoint plant = PlantAt(s, w);
  return {20 * std::log10(plant.magnitude) + 20 * std::log10(std::abs(comp)), plant.phase + compPhase};
}

// Bisection in log frequency for a root of fn between a and b (fn(a), fn(b) of opposite signs).
double Bisect(const std::function<double(double)>& fn, double a, double b) {
  double fa = fn(a);
  for (int i = 0; i < 200; ++i) {
    const double m = std::sqrt(a * b);
    const double fm = fn(m);
    if ((fm < 0) == (fa < 0)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  return std::sqrt(a * b);
}

// The sign changes of fn on a scan of n log-spaced points from lo to hi: each bracket [a, b].
std::vector<std::pair<double, double>> Brackets(const std::function<double(double)>& fn, double lo, double hi, int n) {
  std::vector<std::pair<double, double>> out;
  double prevF = lo, prev = fn(lo);
  for (int i = 1; i <= n; ++i) {
    const double f = lo * std::pow(hi / lo, double(i) / n);
    const double v = fn(f);
    if ((v < 0) != (prev < 0)) out.emplace_back(prevF, f);
    prevF = f;
    prev = v;
  }
  return out;
}

class DirectCrossover : public ::testing::TestWithParam<DesignCase> {};

TEST_P(DirectCrossover, MatchesTheGridFiguresWithinOneGridStep) {
  CVekDoc doc;
  Build(doc, GetParam().setup);
  // The figures come from the symbols as the loop analysis found them; the final symbols have been
  // recomputed at the nominal point after the sweep, in an order that can move the plant slightly.
  const CSymbols before = doc.symbols();
  CSymbols s = before;
  AnalyseLoop(s);
  ASSERT_EQ(s.NominalResponse.size(), 1000u);
  ASSERT_GT(s.CrossoverIndex, 1);

  const double lo = 50, hi = before.Fs.value;
  const double step = (std::log10(hi) - std::log10(lo)) / 1000;  // decades per grid step
  const double r = std::pow(10.0, step);
  const auto gain = [&](double f) { return DirectLoop(before, f).gainDb; };
  const auto margin = [&](double f) { return DirectLoop(before, f).phase * 180 / kPi + 180; };

  const auto crossings = Brackets(gain, lo, hi, 400);
  ASSERT_EQ(crossings.size(), 1u) << "the design should cross 0 dB once";
  const double fx = Bisect(gain, crossings[0].first, crossings[0].second);
  EXPECT_LE(std::fabs(std::log10(s.Fx_calc.value / fx)), step * (1 + 1e-9)) << fx << " vs " << s.Fx_calc.value;
  EXPECT_NEAR(s.Omd_calc.value, margin(fx), std::fabs(margin(fx * r) - margin(fx / r)) + 1e-9);
  // The slope in dB per decade, from a symmetric difference a hundredth of a grid step wide.
  const double d = std::pow(10.0, step / 100);
  const double slope = (gain(fx * d) - gain(fx / d)) / (2 * step / 100);
  EXPECT_NEAR(s.Slope.value, slope, 0.5);

  // Gain margin where the phase passes -180 degrees after the crossover, if it does within the grid.
  const auto toMinus180 = [&](double f) { return DirectLoop(before, f).phase + kPi; };
  const auto phaseCrossings = Brackets(toMinus180, fx, hi / r, 400);
  if (!phaseCrossings.empty()) {
    const double fp = Bisect(toMinus180, phaseCrossings[0].first, phaseCrossings[0].second);
    EXPECT_NEAR(s.Gm_calc.value, -gain(fp), std::fabs(gain(fp * r) - gain(fp / r)) + 1e-9) << fp;
  }
}

const std::vector<DesignCase> kDesigns = {
    {"BuckVoltageTypeIII", [](CSymbols&) {}},
    {"BuckVoltageTypeII", [](CSymbols& s) { s.type.SetByUser(kTypeII); }},
    {"BuckPeakCurrent", [](CSymbols& s) { s.ctrl.SetByUser(kPeakCurrentMode); }},
    {"FlybackCcmIsolated",
     [](CSymbols& s) {
       s.top.SetByUser(kFlybackCcm);
       s.isolated.SetByUser(kIsolated);
     }},
    {"BoostCcm", [](CSymbols& s) { s.top.SetByUser(kBoostCcm); }},
    {"BuckDigitalPeakCurrent",
     [](CSymbols& s) {
       s.ad.SetByUser(kDigital);
       s.ctrl.SetByUser(kPeakCurrentMode);
     }},
};

INSTANTIATE_TEST_SUITE_P(LoopDesigns, DirectCrossover, ::testing::ValuesIn(kDesigns),
                         [](const ::testing::TestParamInfo<DesignCase>& p) { return p.param.name; });

// --- the sweep ---

// The limit records the corners take, in the order they are applied; a null member is not changed.
struct ExpectedCorner {
  CSymbol CSymbols::*vin;
  CSymbol CSymbols::*ctr;
  CSymbol CSymbols::*io;
};

struct SweepCase {
  const char* name;
  Setup setup;
  std::vector<ExpectedCorner> corners;
};

// The operating range spread wide enough for every corner to move the loop.
void SpreadOperatingRange(CSymbols& s) {
  s.Vs_min.SetByUser(8);
  s.Vs_max.SetByUser(18);
  s.Io_min.SetByUser(0.5);
  s.Io_max.SetByUser(3);
  s.CTRmin.SetByUser(0.6);
  s.CTRmax.SetByUser(1.9);
}

// One corner evaluated from scratch on a copy of the pre-sweep state, the limit records taken
// cumulatively from the first corner up to this one.
FrequencyResponse EvaluateCornerDirectly(const CSymbols& before, const std::vector<ExpectedCorner>& corners,
                                         std::size_t upTo) {
  CSymbols c = before;
  c.TestComp.Force(1, false);
  for (std::size_t i = 0; i <= upTo; ++i) {
    const auto take = [&](CSymbol& target, CSymbol CSymbols::*limit) {
      if (!limit) return;
      target.value = (c.*limit).value;
      target.calculated = (c.*limit).calculated;
      target.userSet = (c.*limit).userSet;
    };
    take(c.Vin, corners[i].vin);
    take(c.CTR, corners[i].ctr);
    take(c.Io, corners[i].io);
    SizePowerStage(c);
    ComputePlantModel(c);
    ComputeActualFrequencies(c);
  }
  FrequencyResponse r;
  EvaluateResponse(c, BuildFrequencyGrid(before), r);
  return r;
}

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, VisitsTheCornersInOrderAndRestoresTheNominalPoint) {
  const SweepCase& param = GetParam();
  CVekDoc doc;
  Build(doc, [&](CSymbols& s) {
    SpreadOperatingRange(s);
    param.setup(s);
  });
  CSymbols before = doc.symbols();
  before.Io.message = "a note the sweep must keep";
  before.CTR.userSet = true;  // a user's transfer ratio
  before.TestComp.SetByUser(1);
  CSymbols s = before;
  AnalyseLoop(s);

  // The last corner of the list is what CornerResponse holds.
  const FrequencyResponse last = EvaluateCornerDirectly(before, param.corners, param.corners.size() - 1);
  ASSERT_EQ(s.CornerResponse.size(), 1000u);
  EXPECT_EQ(s.CornerResponse.LoopGain, last.LoopGain);
  EXPECT_EQ(s.CornerResponse.LoopPhase, last.LoopPhase);

  // Every corner of the list and no other shapes the extremes.
  double fxMin = s.Fx_calc.value, fxMax = fxMin, pmMin = s.Omd_calc.value, pmMax = pmMin;
  for (std::size_t i = 0; i < param.corners.size(); ++i) {
    const FrequencyResponse r = EvaluateCornerDirectly(before, param.corners, i);
    std::size_t k = 0;
    for (std::size_t j = 1; j < r.size(); ++j) {
      if (std::fabs(r.LoopGain[j]) < std::fabs(r.LoopGain[k])) k = j;
    }
    ASSERT_GT(k, 0u);
    fxMin = std::min(fxMin, r.Freq[k]);
    fxMax = std::max(fxMax, r.Freq[k]);
    pmMin = std::min(pmMin, r.LoopPhase[k] * 180 / kPi + 180);
    pmMax = std::max(pmMax, r.LoopPhase[k] * 180 / kPi + 180);
  }
  EXPECT_EQ(s.FxMin, fxMin);
  EXPECT_EQ(s.FxMax, fxMax);
  EXPECT_NEAR(s.PmMin, pmMin, 1e-9);
  EXPECT_NEAR(s.PmMax, pmMax, 1e-9);
  EXPECT_LT(s.FxMin, s.FxMax) << "the corners should move the crossover";

  // The saved records come back whole.
  for (CSymbol CSymbols::*m : {&CSymbols::Vin, &CSymbols::CTR, &CSymbols::Io}) {
    const CSymbol& a = s.*m;
    const CSymbol& b = before.*m;
    EXPECT_EQ(a.value, b.value) << b.name;
    EXPECT_EQ(a.calculated, b.calculated) << b.name;
    EXPECT_EQ(a.userSet, b.userSet) << b.name;
    EXPECT_EQ(a.active, b.active) << b.name;
    EXPECT_EQ(a.message, b.message) << b.name;
    EXPECT_EQ(a.recommendedMin, b.recommendedMin) << b.name;
    EXPECT_EQ(a.recommendedMax, b.recommendedMax) << b.name;
  }
  EXPECT_EQ(s.TestComp.value, 0);
  EXPECT_FALSE(s.TestComp.userSet);

  // Everything else is as if the stages had simply run once more at the nominal point: the corners
  // leave no trace. Only the loop analysis's own results differ.
  CSymbols ref = before;
  ref.TestComp.Force(0, false);
  DesignPowerStage(ref);
  ComputePlantModel(ref);
  ComputeActualFrequencies(ref);
  const std::vector<std::string> own = {"Fx_calc", "Slope", "Omd_calc", "Gm_calc", "FrhpzMin", "FrhpzMax", "TestComp"};
  for (int i = 0; i < CSymbols::size(); ++i) {
    if (std::find(own.begin(), own.end(), s[i].name) != own.end()) continue;
    const bool same =
        (s[i].value == ref[i].value || (std::isnan(s[i].value) && std::isnan(ref[i].value))) &&
        (s[i].calculated == ref[i].calculated || (std::isnan(s[i].calculated) && std::isnan(ref[i].calculated))) &&
        s[i].userSet == ref[i].userSet;
    EXPECT_TRUE(same) << s[i].name << ": " << s[i].value << " / " << s[i].calculated << " vs " << ref[i].value << " / "
                      << ref[i].calculated;
  }
}

using C = ExpectedCorner;
constexpr auto kVinMin = &CSymbols::Vin_min;
constexpr auto kVinMax = &CSymbols::Vin_max;
constexpr auto kCtrMin = &CSymbols::CTRmin;
constexpr auto kCtrMax = &CSymbols::CTRmax;
constexpr auto kIoMin = &CSymbols::Io_min;
constexpr auto kIoMax = &CSymbols::Io_max;

const std::vector<SweepCase> kSweeps = {
    {"AnalogNonIsolatedVoltage", [](CSymbols&) {}, {C{kVinMax, nullptr, nullptr}, C{kVinMin, nullptr, nullptr}}},
    {"AnalogNonIsolatedCurrent",
     [](CSymbols& s) { s.ctrl.SetByUser(kPeakCurrentMode); },
     {C{kVinMin, nullptr, kIoMax}, C{kVinMin, nullptr, kIoMin}, C{kVinMax, nullptr, kIoMax},
      C{kVinMax, nullptr, kIoMin}}},
    {"AnalogIsolatedVoltage",
     [](CSymbols& s) {
       s.top.SetByUser(kForward);
       s.isolated.SetByUser(kIsolated);
     },
     {C{kVinMin, kCtrMin, nullptr}, C{kVinMin, kCtrMax, nullptr}, C{kVinMax, kCtrMin, nullptr},
      C{kVinMax, kCtrMax, nullptr}}},
    {"AnalogIsolatedCurrent",
     [](CSymbols& s) {
       s.top.SetByUser(kFlybackCcm);
       s.isolated.SetByUser(kIsolated);
     },
     {C{kVinMin, kCtrMin, kIoMax}, C{kVinMin, kCtrMax, kIoMax}, C{kVinMax, kCtrMin, kIoMax},
      C{kVinMax, kCtrMax, kIoMax}, C{kVinMin, kCtrMin, kIoMin}, C{kVinMin, kCtrMax, kIoMin},
      C{kVinMax, kCtrMin, kIoMin}, C{kVinMax, kCtrMax, kIoMin}}},
    {"DigitalIsolatedCurrent",
     [](CSymbols& s) {
       s.top.SetByUser(kFlybackCcm);
       s.isolated.SetByUser(kIsolated);
       s.ad.SetByUser(kDigital);
     },
     {C{kVinMin, nullptr, kIoMax}, C{kVinMin, nullptr, kIoMin}, C{kVinMax, nullptr, kIoMax},
      C{kVinMax, nullptr, kIoMin}}},
};

INSTANTIATE_TEST_SUITE_P(CornerLists, Sweep, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<SweepCase>& p) { return p.param.name; });

TEST(SweepRange, RightHalfPlaneZeroRangeFollowsTheCorners) {
  CVekDoc doc;
  Build(doc, [](CSymbols& s) {
    SpreadOperatingRange(s);
    s.top.SetByUser(kBoostCcm);
    s.Vout.SetByUser(24);
  });
  const CSymbols& s = doc.symbols();
  // Boost CCM: Frhpz = R (1 - D)^2 / L0 / 2 pi, so the lowest zero is at the highest duty (lowest
  // input voltage, highest load) and the highest at the lowest duty and lightest load.
  EXPECT_LT(s.FrhpzMin.value, s.Frhpz.value);
  EXPECT_GT(s.FrhpzMax.value, s.Frhpz.value);
  const auto frhpzAt = [&](double vin, double io) {
    CSymbols c = s;
    c.TestComp.Force(1, false);
    c.Vin.value = vin;
    c.Io.value = io;
    SizePowerStage(c);
    ComputePlantModel(c);
    return c.Frhpz.value;
  };
  EXPECT_DOUBLE_EQ(s.FrhpzMin.value, frhpzAt(8, 3));
  EXPECT_DOUBLE_EQ(s.FrhpzMax.value, frhpzAt(18, 0.5));
}

TEST(SweepRange, BuckHasNoRightHalfPlaneZeroToMove) {
  CVekDoc doc;
  Build(doc, SpreadOperatingRange);
  const CSymbols& s = doc.symbols();
  EXPECT_EQ(s.FrhpzMin.value, s.Frhpz.value);
  EXPECT_EQ(s.FrhpzMax.value, s.Frhpz.value);
}

TEST(SweepGeneric, RunsNoPowerStageAndHasNoCorners) {
  // A buck's evaluated plant serves as the measurement of a generic design.
  CVekDoc doc;
  CSymbols s = doc.symbols();
  const FrequencyResponse measured = s.NominalResponse;
  s.top.Force(kGeneric, true);
  s.NominalResponse.CompGain.clear();
  s.NominalResponse.CompPhase.clear();
  s.NominalResponse.LoopGain.clear();
  s.NominalResponse.LoopPhase.clear();
  s.nEff.Force(0.5, false);  // the sizing would put 0.85 here
  s.SwitchIrms.Force(-1, false);
  ASSERT_EQ(s.CornerResponse.size(), 1000u) << "the buck's last corner is still held";
  AnalyseLoop(s);
  EXPECT_EQ(s.NominalResponse.LoopGain, measured.LoopGain);
  EXPECT_EQ(s.CrossoverIndex, doc.symbols().CrossoverIndex);
  EXPECT_EQ(s.Fx_calc.value, doc.symbols().Fx_calc.value);
  EXPECT_EQ(s.CornerResponse.size(), 0u);
  EXPECT_TRUE(s.CornerResponse.LoopGain.empty());
  EXPECT_EQ(s.FxMin, s.Fx_calc.value);
  EXPECT_EQ(s.FxMax, s.Fx_calc.value);
  EXPECT_EQ(s.GmMin, s.Gm_calc.value);
  EXPECT_EQ(s.nEff.value, 0.5);
  EXPECT_EQ(s.SwitchIrms.value, -1);
  EXPECT_EQ(s.TestComp.value, 0);
}

TEST(SweepDocument, DefaultDesignHasAFullNominalResponse) {
  CVekDoc doc;
  const CSymbols& s = doc.symbols();
  ASSERT_EQ(s.NominalResponse.size(), 1000u);
  EXPECT_EQ(s.NominalResponse.LoopGain.size(), 1000u);
  ASSERT_GT(s.CrossoverIndex, 0);
  EXPECT_EQ(s.Fx_calc.value, s.NominalResponse.Freq[s.CrossoverIndex]);
  // The design was placed to cross at the specified frequency with the specified margin.
  EXPECT_EQ(s.Fx_calc.value, s.Fx.value);
  EXPECT_NEAR(s.Omd_calc.value, s.Omd.value, 0.5);
  EXPECT_EQ(s.TestComp.value, 0);
  EXPECT_LT(s.GainAxisMin, s.GainAxisMax);
}

TEST(SweepDocument, UnsupportedCombinationLeavesEverythingEmptyAndNoFigureOfTheEarlierDesign) {
  // A boost has no voltage-mode plant; the recalculation never offers this, so it is set directly.
  CVekDoc doc;
  CSymbols s = doc.symbols();
  ASSERT_TRUE(std::isfinite(s.Fx_calc.value));
  s.top.Force(kBoostCcm, true);
  s.ctrl.Force(kVoltageMode, true);
  AnalyseLoop(s);
  EXPECT_EQ(s.NominalResponse.size(), 0u);
  EXPECT_EQ(s.CornerResponse.size(), 0u);
  EXPECT_EQ(s.CrossoverIndex, 0);
  // The buck's figures must not stand for the boost: not numbers, with the cause said.
  for (const CSymbol* c : {&s.Fx_calc, &s.Omd_calc, &s.Gm_calc}) EXPECT_TRUE(std::isnan(c->value)) << c->name;
  EXPECT_FALSE(s.Fx_calc.message.empty());
  EXPECT_TRUE(std::isnan(s.PmMin));
  EXPECT_TRUE(std::isnan(s.PmMax));
  EXPECT_EQ(s.GainAxisMin, -100);
  EXPECT_EQ(s.PhaseAxisMax, 270);
  EXPECT_EQ(s.TestComp.value, 0);
}

}  // namespace
}  // namespace vek
