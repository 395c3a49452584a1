#include "tolerance/monte_carlo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/symbols.h"
#include "tolerance/worst_case.h"
#include "tolerance_fixture.h"

namespace vek {
namespace {

MonteCarloResult RunSamples(const CBuiltDesign& design, std::size_t samples, std::uint64_t seed, unsigned threads) {
  MonteCarloOptions o;
  o.samples = samples;
  o.seed = seed;
  o.control.threads = threads;
  return RunMonteCarlo(design, o);
}

// The same seed gives the same boards and figures whatever the number of threads; another seed
// gives other boards.
TEST(MonteCarlo, SeededRunsAreReproducibleOnAnyNumberOfThreads) {
  CVekDoc doc;
  test::LoadExample(doc, "flyback-48v-12v.vek");
  const CBuiltDesign design(doc.symbols(), DefaultToleranceSet());
  const MonteCarloResult one = RunSamples(design, 40, 99, 1);
  const MonteCarloResult three = RunSamples(design, 40, 99, 3);
  const MonteCarloResult other = RunSamples(design, 40, 100, 2);
  ASSERT_EQ(one.evaluated, 40u);
  ASSERT_EQ(three.evaluated, 40u);
  bool differs = false;
  for (std::size_t i = 0; i < 40; ++i) {
    EXPECT_EQ(one.samples[i].outcome.values, three.samples[i].outcome.values) << i;
    differs = differs || one.samples[i].outcome.values != other.samples[i].outcome.values;
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(one.worst, three.worst);
  EXPECT_EQ(one.yield, three.yield);
  EXPECT_EQ(one.statistics[static_cast<std::size_t>(SampleResult::kPmMin)].p05,
            three.statistics[static_cast<std::size_t>(SampleResult::kPmMin)].p05);
  // A longer run starts with the same boards.
  const MonteCarloResult longer = RunSamples(design, 60, 99, 2);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(one.samples[i].outcome.values, longer.samples[i].outcome.values);
}

// Uniform tolerances put every board inside the box the worst-case analysis searches; on designs whose
// figures move one way with each part the box's worst corner is the worst board, so no Monte Carlo
// sample may beat the worst case.
class WorstCaseBoundsMonteCarlo : public ::testing::TestWithParam<const char*> {};

TEST_P(WorstCaseBoundsMonteCarlo, NoSampleIsWorseThanTheWorstCase) {
  CVekDoc doc;
  test::LoadExample(doc, GetParam());
  ToleranceSet set = test::OnlyItems({ToleranceItem::kL0, ToleranceItem::kC0, ToleranceItem::kResr}, 20);
  const CBuiltDesign design(doc.symbols(), set);
  const WorstCaseResult wc = RunWorstCase(design, {});
  ASSERT_FALSE(wc.cancelled);
  // The sensitivities (2N + 1), then the combinations per result.
  EXPECT_GT(wc.evaluations, 2 * design.varied().size() + 1);
  ASSERT_EQ(wc.sensitivities.size(), design.varied().size());
  const MonteCarloResult mc = RunSamples(design, 400, 5, 0);
  ASSERT_EQ(mc.failed, 0u);
  for (int k = 0; k < kSampleResultCount; ++k) {
    const auto r = static_cast<SampleResult>(k);
    const WorstCase& w = wc.worst[static_cast<std::size_t>(k)];
    ASSERT_FALSE(w.outcome.failed) << SampleResultName(r);
    const ResultStatistics& st = mc.statistics[static_cast<std::size_t>(k)];
    const double bound = w.outcome[r];
    if (std::isinf(bound)) continue;  // no gain margin anywhere
    const double slack = 1e-9 * std::fabs(bound);
    if (LowerIsWorse(r)) {
      EXPECT_GE(st.min, bound - slack) << SampleResultName(r);
    } else {
      EXPECT_LE(st.max, bound + slack) << SampleResultName(r);
    }
    // The worst case is a real board: within the tolerance box, at its limits.
    for (std::size_t i = 0; i < w.values.size(); ++i) {
      const VariedSymbol& v = design.varied()[i];
      EXPECT_GE(w.values[i], v.nominal * v.lowFactor * (1 - 1e-15));
      EXPECT_LE(w.values[i], v.nominal * v.highFactor * (1 + 1e-15));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, WorstCaseBoundsMonteCarlo,
                         ::testing::Values("buck-12v-3v3.vek", "flyback-48v-12v.vek"));

// A part at zero (a tolerance of -100 % at its end) makes a board that cannot be built: a failed
// sample with its reason, never a crash or a NaN passed on as a figure.
TEST(MonteCarlo, BoardWithAPartAtZeroIsAFailedSampleWithItsReason) {
  CVekDoc doc;
  test::LoadExample(doc, "buck-12v-3v3.vek");
  const CBuiltDesign design(doc.symbols(), DefaultToleranceSet());
  CSymbols work;
  for (std::size_t k = 0; k < design.varied().size(); ++k) {
    const std::string name = doc.symbols()[design.varied()[k].ordinal].name;
    if (name != "L0" && name != "C0" && name != "R2" && name != "C1" && name != "Fs") continue;
    std::vector<double> values = design.NominalValues();
    values[k] = 0.0;
    const SampleOutcome o = design.Evaluate(values, work);
    EXPECT_TRUE(o.failed) << name;
    EXPECT_FALSE(o.reason.empty()) << name;
  }
}

// Failed samples are counted, break every limit, head the worst list and stay out of the statistics;
// a Cancel's unevaluated samples count nowhere.
TEST(MonteCarlo, FailedSamplesAreCountedNotAveraged) {
  const auto outcome = [](double pm, bool failed) {
    MonteCarloSample s;
    s.evaluated = true;
    s.outcome.values.fill(1.0);
    s.outcome.values[static_cast<std::size_t>(SampleResult::kPmMin)] = pm;
    s.outcome.values[static_cast<std::size_t>(SampleResult::kGmMin)] = 20.0;
    s.outcome.failed = failed;
    if (failed) s.outcome.reason = "no crossover";
    return s;
  };
  MonteCarloResult r;
  r.samples = {outcome(60, false), outcome(std::nan(""), true), outcome(40, false), outcome(50, false),
               outcome(70, false)};
  r.samples.push_back(MonteCarloSample{});  // left out by a Cancel
  YieldLimits limits;
  limits.minPhaseMargin = 45;
  limits.minGainMargin = 10;
  SummariseSamples(r, limits);
  EXPECT_EQ(r.evaluated, 5u);
  EXPECT_EQ(r.failed, 1u);
  EXPECT_DOUBLE_EQ(r.yield, 3.0 / 5.0);
  EXPECT_EQ(r.violations[static_cast<std::size_t>(YieldLimit::kPhaseMargin)], 2u);
  EXPECT_EQ(r.violations[static_cast<std::size_t>(YieldLimit::kGainMargin)], 1u);
  EXPECT_EQ(r.worst, (std::vector<std::size_t>{1, 2, 3, 0, 4}));
  const ResultStatistics& pm = r.statistics[static_cast<std::size_t>(SampleResult::kPmMin)];
  EXPECT_EQ(pm.count, 4u);
  EXPECT_EQ(pm.min, 40);
  EXPECT_EQ(pm.max, 70);
  EXPECT_EQ(pm.mean, 55);
}

TEST(MonteCarlo, RefusesNoSamplesAndTooManyAndStopsOnCancel) {
  EXPECT_TRUE(RefusedSampleCount(0));
  EXPECT_FALSE(RefusedSampleCount(1));
  EXPECT_FALSE(RefusedSampleCount(kMaxSampleCount));
  EXPECT_TRUE(RefusedSampleCount(kMaxSampleCount + 1));

  CVekDoc doc;
  const CBuiltDesign design(doc.symbols(), DefaultToleranceSet());
  std::atomic<bool> cancel{true};
  MonteCarloOptions o;
  o.samples = 1000;
  o.control.cancel = &cancel;
  const MonteCarloResult r = RunMonteCarlo(design, o);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.evaluated, 0u);
}

TEST(MonteCarlo, StatisticsOfAKnownColumn) {
  std::vector<double> v;
  for (int i = 100; i >= 0; --i) v.push_back(i);
  v.push_back(std::nan(""));
  const ResultStatistics st = ComputeStatistics(v, 4);
  EXPECT_EQ(st.count, 101u);
  EXPECT_EQ(st.histogramFrom, 0);
  EXPECT_EQ(st.histogramTo, 100);
  EXPECT_EQ(st.min, 0);
  EXPECT_EQ(st.max, 100);
  EXPECT_EQ(st.p50, 50);
  EXPECT_EQ(st.p05, 5);
  EXPECT_DOUBLE_EQ(st.p99, 99);
  EXPECT_EQ(st.mean, 50);
  EXPECT_EQ(st.histogram, (std::vector<std::size_t>{25, 25, 25, 26}));

  // An infinite gain margin is the best one: it orders above every finite one and stays out of the
  // mean and the bins.
  const ResultStatistics gm = ComputeStatistics({10, INFINITY, 20, INFINITY, 30}, 2);
  EXPECT_EQ(gm.count, 5u);
  EXPECT_EQ(gm.min, 10);
  EXPECT_TRUE(std::isinf(gm.max));
  EXPECT_EQ(gm.p50, 30);
  EXPECT_EQ(gm.mean, 20);
  EXPECT_EQ(gm.histogram, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace vek
