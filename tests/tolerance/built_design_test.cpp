#include "tolerance/built_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/symbols.h"
#include "tolerance/monte_carlo.h"
#include "tolerance_fixture.h"

namespace vek {
namespace {

class BuiltDesignOfExample : public ::testing::TestWithParam<const char*> {};

// A board built exactly to its values is the design itself: with every part at its nominal value the
// sample recalculates to the nominal design's numbers, every symbol and every corner figure; with
// every tolerance zero nothing is varied and the same holds. The loop figures agree bit for bit. The
// power stage's loss figures agree to 1e-12: the design's loss budget derives the switch resistance
// (and the winding resistances) in passes and computes its last losses with the previous pass's value,
// while the built board holds the final value from the start; the two differ in the last few bits.
// Two figures the sizing works out before the budget's passes (the inductor's on-voltage L0Vpk and the
// budget left for the switch, PLB_remaining) see the held switch resistance instead of the sizing's
// starting one and differ by more; only the sizing of parts the board holds reads them.
bool Close(double a, double b, double relative) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b || std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

TEST_P(BuiltDesignOfExample, ZeroTolerancesReproduceTheNominalDesign) {
  CVekDoc doc;
  test::LoadExample(doc, GetParam());
  const CSymbols& nominal = doc.symbols();
  EXPECT_TRUE(CBuiltDesign(nominal, test::ZeroToleranceSet()).varied().empty());
  const CBuiltDesign design(nominal, DefaultToleranceSet());
  ASSERT_GT(design.varied().size(), 5u);
  CSymbols work;
  const SampleOutcome o = design.Evaluate(design.NominalValues(), work);
  const SampleOutcome expected = ReadSampleOutcome(nominal);
  EXPECT_EQ(o.failed, expected.failed) << o.reason;
  for (int k = 0; k < kSampleResultCount; ++k) {
    const auto r = static_cast<SampleResult>(k);
    const bool loop = r == SampleResult::kFxMin || r == SampleResult::kFxMax || r == SampleResult::kPmMin ||
                      r == SampleResult::kGmMin;
    EXPECT_TRUE(Close(o[r], expected[r], loop ? 0.0 : 1e-12))
        << SampleResultName(r) << ": " << o[r] << " vs " << expected[r];
  }
  for (int i = 0; i < CSymbols::size(); ++i) {
    if (i == nominal.L0Vpk.ordinal || i == nominal.PLB_remaining.ordinal) continue;
    EXPECT_TRUE(Close(work[i].value, nominal[i].value, 1e-12))
        << nominal[i].name << ": " << work[i].value << " vs " << nominal[i].value;
  }
  EXPECT_EQ(work.NominalResponse.LoopGain, nominal.NominalResponse.LoopGain);
  EXPECT_EQ(work.NominalResponse.LoopPhase, nominal.NominalResponse.LoopPhase);
}

INSTANTIATE_TEST_SUITE_P(Examples, BuiltDesignOfExample,
                         ::testing::Values("buck-12v-3v3.vek", "buck-12v-3v3-digital.vek", "flyback-48v-12v.vek",
                                           "forward-48v-5v.vek", "boost-12v-24v.vek"));

// A built board keeps its compensator: with a different switching frequency a re-design would place
// new poles and zeros, the board does not. The network's values stay and the loop moves instead.
TEST(BuiltDesign, HoldsTheCompensatorAsBuiltWhileTheSampledValuesChange) {
  CVekDoc doc;
  test::LoadExample(doc, "buck-12v-3v3.vek");
  const CSymbols& nominal = doc.symbols();
  const CBuiltDesign design(nominal, test::OnlyItems({ToleranceItem::kFs, ToleranceItem::kL0}, 10));
  ASSERT_EQ(design.varied().size(), 2u);
  std::vector<double> values = design.NominalValues();
  for (std::size_t i = 0; i < values.size(); ++i) values[i] *= 1.1;
  CSymbols work;
  design.Build(values, work);
  EXPECT_EQ(work.Fs.value, nominal.Fs.value * 1.1);
  EXPECT_EQ(work.L0.value, nominal.L0.value * 1.1);
  for (const CSymbol* c : {&work.R1, &work.R2, &work.R3, &work.C1, &work.C2, &work.C3, &work.C0, &work.Resr})
    EXPECT_EQ(c->value, nominal[c->ordinal].value) << c->name;

  // The same change as a user's entry re-designs the compensator.
  CVekDoc redesigned;
  test::LoadExample(redesigned, "buck-12v-3v3.vek");
  redesigned.symbols().Fs.SetByUser(nominal.Fs.value * 1.1);
  redesigned.RecalculateAfterChange(redesigned.symbols().Fs.ordinal);
  EXPECT_NE(redesigned.symbols().C1.value, nominal.C1.value);
}

// The double pole of a voltage-mode buck's output filter: Wlc = 1 / sqrt(L C (1 + Resr/R)). With L
// and C each uniform within ±t and independent, E[Wlc/Wlc0] = ((sqrt(1+t) - sqrt(1-t)) / t)^2 and
// E[(Wlc/Wlc0)^2] = (ln((1+t)/(1-t)) / (2t))^2. The samples' resonance must show that mean and spread.
TEST(BuiltDesign, MonteCarloSpreadOfTheFilterResonanceMatchesTheClosedForm) {
  CVekDoc doc;
  test::LoadExample(doc, "buck-12v-3v3.vek");
  const double t = 0.2;
  const CBuiltDesign design(doc.symbols(), test::OnlyItems({ToleranceItem::kL0, ToleranceItem::kC0}, 100 * t));
  ASSERT_EQ(design.varied().size(), 2u);
  const double w0 = doc.symbols().Wlc.value;
  const std::size_t n = 3000;
  double sum = 0.0;
  double squares = 0.0;
  CSymbols work;
  for (std::size_t i = 0; i < n; ++i) {
    design.Build(DrawSampleValues(design, 11, i), work);
    const double x = work.Wlc.value / w0;
    sum += x;
    squares += x * x;
  }
  const double mean = sum / n;
  const double meanSquare = squares / n;
  const double expectedMean = std::pow((std::sqrt(1 + t) - std::sqrt(1 - t)) / t, 2);
  const double expectedSquare = std::pow(std::log((1 + t) / (1 - t)) / (2 * t), 2);
  const double sigma = std::sqrt(expectedSquare - expectedMean * expectedMean);
  // Four standard errors of the mean; the spread within 5 %.
  EXPECT_NEAR(mean, expectedMean, 4 * sigma / std::sqrt(static_cast<double>(n)));
  EXPECT_NEAR(std::sqrt(meanSquare - mean * mean), sigma, 0.05 * sigma);
}

// What a sample sets, set again as a user's entries on the design, gives the sample.
TEST(BuiltDesign, SampleAppliedToTheDocumentGivesTheSampleFigures) {
  CVekDoc doc;
  test::LoadExample(doc, "flyback-48v-12v.vek");
  const CBuiltDesign design(doc.symbols(), DefaultToleranceSet());
  const std::vector<double> values = DrawSampleValues(design, 3, 17);
  CSymbols work;
  const SampleOutcome o = design.Evaluate(values, work);
  design.ApplyToDocument(values, doc);
  const SampleOutcome again = ReadSampleOutcome(doc.symbols());
  EXPECT_EQ(o.values, again.values);
}

}  // namespace
}  // namespace vek
