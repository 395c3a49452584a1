// The measured-data store: phase unwrapping, measured margins and the Generic plant.
#include "bode/bode_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>

#include "bode/trace_file_reader.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Fills one memory with equal-length lists.
void Fill(CBodeData& b, int memory, const std::vector<double>& freq, const std::vector<double>& gain,
          const std::vector<double>& phase) {
  const auto m = static_cast<std::size_t>(memory);
  b.gainFreq[m] = b.phaseFreq[m] = freq;
  b.gain[m] = gain;
  b.phase[m] = phase;
  b.dataLoaded = true;
}

TEST(UnwrapPhases, ContinuesAJumpAcrossHalfATurn) {
  CBodeData b;
  Fill(b, 0, {1, 2, 3, 4}, {0, 0, 0, 0}, {3.1, -3.1, -3.0, 3.0});
  b.UnwrapPhases();
  EXPECT_DOUBLE_EQ(b.phase[0][0], 3.1);
  EXPECT_NEAR(b.phase[0][1], 3.1832, 5e-5);
  EXPECT_DOUBLE_EQ(b.phase[0][1], -3.1 + kTwoPi);
  EXPECT_DOUBLE_EQ(b.phase[0][2], -3.0 + kTwoPi);
  EXPECT_DOUBLE_EQ(b.phase[0][3], 3.0);  // back across the jump: the correction is taken off again

  const std::vector<double> once = b.phase[0];
  b.UnwrapPhases();
  EXPECT_EQ(b.phase[0], once);  // exactly: unwrapped data gets no correction at all
}

TEST(UnwrapPhases, RecoversAPhaseFallingOverSeveralTurns) {
  // A pure delay: the phase falls by 0.7 rad per point over about five turns; the analyser writes
  // it wrapped into (-pi, pi].
  std::vector<double> wrapped;
  std::vector<double> freq;
  for (int i = 0; i < 50; ++i) {
    const double truePhase = -0.7 * i;
    wrapped.push_back(std::atan2(std::sin(truePhase), std::cos(truePhase)));
    freq.push_back(100.0 * (i + 1));
  }
  CBodeData b;
  Fill(b, 3, freq, std::vector<double>(50, 0.0), wrapped);
  b.UnwrapPhases();
  for (int i = 0; i < 50; ++i) EXPECT_NEAR(b.phase[3][static_cast<std::size_t>(i)], -0.7 * i, 1e-12) << i;
}

TEST(UnwrapPhases, StepsOfExactlyHalfATurnStay) {
  CBodeData b;
  Fill(b, 0, {1, 2, 3}, {0, 0, 0}, {0.0, kPi, 0.0});
  b.UnwrapPhases();
  EXPECT_EQ(b.phase[0], (std::vector<double>{0.0, kPi, 0.0}));
}

TEST(UnwrapPhases, LeavesMemoriesEightAndNineAsRead) {
  CBodeData b;
  for (int m : {7, 8, 9}) Fill(b, m, {1, 2}, {0, 0}, {3.1, -3.1});
  b.UnwrapPhases();
  EXPECT_DOUBLE_EQ(b.phase[7][1], -3.1 + kTwoPi);
  EXPECT_EQ(b.phase[8][1], -3.1);
  EXPECT_EQ(b.phase[9][1], -3.1);
}

// A trace found by fuzzing: its results put steps at exactly half a turn, and the rounding of the
// correction carried on from one of them moved a later step across half a turn, so a second unwrap
// (a saved design's measured data is unwrapped again on loading) moved the rest of the curve by a turn.
TEST(UnwrapPhases, UnwrapNotIdempotentFixtureStaysPut) {
  std::ifstream in(VEK_TEST_DATA_DIR "/bode/unwrap_not_idempotent.MemoryTrace", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (int before : {0, 10}) {
    CBodeData b;
    for (int i = 0; i < before; ++i) b.traceNames.push_back("T"), b.traceMemory.push_back(i);
    ReadTraceText(text, b);
    ASSERT_FALSE(before == 0 && b.phase[0].empty());
    const CBodeData once = b;
    b.UnwrapPhases();
    for (int m = 0; m < kBodeMemories; ++m) {
      const auto i = static_cast<std::size_t>(m);
      ASSERT_EQ(b.phase[i].size(), once.phase[i].size());
      for (std::size_t k = 0; k < b.phase[i].size(); ++k)
        EXPECT_EQ(std::memcmp(&b.phase[i][k], &once.phase[i][k], sizeof(double)), 0) << m << " " << k;
    }
  }
}

// Any finite phases: unwrapped once, every finite step is at most half a turn where whole turns can
// reach it, and unwrapping again changes no bit. The values mix the half-turn boundary, its
// neighbours one ulp away, the phases the reader produces and values far beyond a few turns.
TEST(UnwrapPhases, SecondUnwrapChangesNothingForAnyFinitePhases) {
  const std::vector<double> pool = {0.0,
                                    -0.0,
                                    kPi,
                                    -kPi,
                                    std::nextafter(kPi, 0.0),
                                    std::nextafter(kPi, 4.0),
                                    std::nextafter(-kPi, 0.0),
                                    std::nextafter(-kPi, -4.0),
                                    kPi / 2,
                                    -3 * kPi / 4,
                                    1e-300,
                                    kTwoPi,
                                    1e6,
                                    -1e15,
                                    1e300,
                                    -1.7e308};
  std::mt19937_64 random(28);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_real_distribution<double> wrapped(-kPi, kPi);
  for (int run = 0; run < 4000; ++run) {
    std::vector<double> phases(2 + static_cast<std::size_t>(run % 40));
    for (double& p : phases) p = run % 3 == 0 ? wrapped(random) : pool[pick(random)];
    CBodeData b;
    Fill(b, 0, std::vector<double>(phases.size(), 1.0), std::vector<double>(phases.size(), 0.0), phases);
    b.UnwrapPhases();
    const std::vector<double> once = b.phase[0];
    b.UnwrapPhases();
    ASSERT_EQ(std::memcmp(b.phase[0].data(), once.data(), once.size() * sizeof(double)), 0) << "run " << run;
    if (run % 3 == 0) {
      for (std::size_t k = 1; k < once.size(); ++k) ASSERT_LE(std::fabs(once[k] - once[k - 1]), kPi) << run;
    }
  }
}

TEST(MeasureMargins, MeasuresAtTheGainCrossover) {
  // The first gain is negative; the search goes on to the point nearest 0 dB (index 3).
  CBodeData b;
  Fill(b, 2, {10, 100, 1000, 10000, 100000, 1000000}, {-5, 10, 3, 0.5, -8, -20}, {0, -1, -2, -2.5, -3.0, -3.3});
  b.minus180[2] = false;  // the phase shown as stored
  ASSERT_TRUE(b.MeasureMargins(2));
  EXPECT_EQ(b.measuredFx[2], 10000);
  EXPECT_DOUBLE_EQ(b.measuredSlope[2], (-8.0 - 3.0) / (5.0 - 3.0));
  EXPECT_DOUBLE_EQ(b.measuredPm[2], -2.5 * 180 / kPi + 180);
  // From the crossover on, -3.0 rad is nearest -pi (0.1416 against 0.1584 for -3.3).
  EXPECT_EQ(b.measuredGm[2], 8);
}

TEST(MeasureMargins, CrossoverAtTheLastPointHasNoSlope) {
  CBodeData b;
  Fill(b, 0, {10, 100, 1000}, {20, 10, 0.1}, {-1, -2, -3});
  b.minus180[0] = false;
  ASSERT_TRUE(b.MeasureMargins(0));
  EXPECT_EQ(b.measuredFx[0], 1000);
  EXPECT_TRUE(std::isnan(b.measuredSlope[0]));
  EXPECT_EQ(b.measuredGm[0], -0.1);
}

TEST(MeasureMargins, NoMarginsWhenTheCrossoverIsAtPointZeroOrOne) {
  for (const std::vector<double>& gain :
       {std::vector<double>{0.1, 10, 20, 30}, std::vector<double>{10, -0.2, -10, -20}, std::vector<double>{}}) {
    CBodeData b;
    Fill(b, 1, std::vector<double>(gain.size(), 100.0), gain, std::vector<double>(gain.size(), -1.0));
    EXPECT_FALSE(b.MeasureMargins(1));
    EXPECT_EQ(b.measuredFx[1], 0);
    EXPECT_EQ(b.measuredPm[1], 0);
    EXPECT_EQ(b.measuredGm[1], 0);
    EXPECT_EQ(b.measuredSlope[1], 0);
  }
}

class GenericPlant : public ::testing::Test {
 protected:
  CSymbols s;
  CBodeData b;
  FrequencyResponse r;

  void SetUp() override {
    s.SetDefaults();
    s.top.SetByUser(kGeneric);
    r.Freq = {1};
    r.PlantGain = {1};
    r.CompGain = {5};
  }
};

TEST_F(GenericPlant, FallsBackToTheFirstMemoryWithData) {
  Fill(b, 2, {100, 1000}, {20, 0}, {-1.0, -2.0});
  Fill(b, 5, {100}, {7}, {-1.5});
  s.plant_measurement_disp.SetByUser(4);  // empty
  b.FillGenericPlant(r, s);
  EXPECT_EQ(s.plant_measurement_disp.enumValue, 2);
  EXPECT_FALSE(s.plant_measurement_disp.userSet);
  EXPECT_EQ(s.plant_measurement_disp.calculated, 2);
  EXPECT_EQ(r.Freq, (std::vector<double>{100, 1000}));
  EXPECT_EQ(r.Omega, (std::vector<double>{kTwoPi * 100, kTwoPi * 1000}));
  EXPECT_EQ(r.PlantGain, (std::vector<double>{20, 0}));
  EXPECT_EQ(r.PlantPhase, (std::vector<double>{-1.0, -2.0}));  // plant180 = 1: no turn
  EXPECT_EQ(r.CompGain, std::vector<double>{5});               // not the plant's arrays
}

TEST_F(GenericPlant, HalfTurnAndRangeOfThePhase) {
  Fill(b, 0, {1, 2, 3, 4}, {0, 0, 0, 0}, {-1.0, 10.0, -7.0, 20.0});
  s.plant180.SetByUser(0);
  b.FillGenericPlant(r, s);
  ASSERT_EQ(r.PlantPhase.size(), 4u);
  EXPECT_DOUBLE_EQ(r.PlantPhase[0], -1.0 - kPi);
  EXPECT_NEAR(r.PlantPhase[1], 10.0 - kPi - kTwoPi, 1e-12);  // 6.858 is above 2 pi: one turn off
  EXPECT_NEAR(r.PlantPhase[2], -7.0 - kPi + kTwoPi, 1e-12);  // -10.14 is below -2 pi: one turn on
  EXPECT_NEAR(r.PlantPhase[3], 20.0 - kPi - 2 * kTwoPi, 1e-12);
}

TEST_F(GenericPlant, OnlyForTheGenericTopologyWithData) {
  Fill(b, 0, {1}, {0}, {0});
  s.top.SetByUser(kBuck);
  b.FillGenericPlant(r, s);
  EXPECT_TRUE(r.Freq.empty() && r.PlantGain.empty());

  CBodeData empty;
  s.top.SetByUser(kGeneric);
  r.Freq = {1};
  empty.FillGenericPlant(r, s);
  EXPECT_TRUE(r.Freq.empty());
  EXPECT_EQ(s.plant_measurement_disp.enumValue, 0);
}

}  // namespace
}  // namespace vek
