#include "tolerance/efficiency_curve.h"

#include <gtest/gtest.h>

#include "model/symbols.h"
#include "tolerance_fixture.h"

namespace vek {
namespace {

struct EfficiencyCase {
  const char* example;
  int calc;  // the design's calculation point
};

class EfficiencyAtFullLoad : public ::testing::TestWithParam<EfficiencyCase> {};

// At 100 % load each curve is the loss budget of the design calculated at that input voltage, and the
// design's own curve is its loss budget. With the recommended calculation point (calc 0) the budget
// derives the switch resistance in passes and computes its last losses with the previous pass's value,
// while the curve holds the final one: the two agree to 1e-12; at any other point exactly.
TEST_P(EfficiencyAtFullLoad, EqualsTheDesignsLossBudget) {
  CVekDoc doc;
  test::LoadExample(doc, GetParam().example);
  CSymbols& s = doc.symbols();
  s.calc.SetByUser(GetParam().calc);
  doc.RecalculateAfterChange(s.calc.ordinal);
  const std::vector<EfficiencyCurve> curves = ComputeEfficiencyCurves(s, 10);
  ASSERT_EQ(curves.size(), kEfficiencyCurveCount);
  const EfficiencyCurve& own = curves.back();
  ASSERT_EQ(own.points.size(), 10u);
  const EfficiencyPoint& full = own.points.back();
  EXPECT_EQ(full.loadFraction, 1.0);
  EXPECT_EQ(full.io, s.Io.value);
  const double allowed = GetParam().calc == 0 ? 1e-12 * s.TotalLosses.value : 0.0;
  EXPECT_NEAR(full.totalLoss, s.TotalLosses.value, allowed);
  const double pout = s.Vout.value * s.Io.value;
  EXPECT_NEAR(full.efficiency, 100.0 * pout / (pout + s.TotalLosses.value), 1e-10);
  double items = 0.0;
  for (double v : full.items) items += v;
  EXPECT_NEAR(items, full.totalLoss, 1e-12 * full.totalLoss);

  // The curve at the design's own input voltage is the same curve.
  const int index = GetParam().calc == 3 ? 0 : GetParam().calc == 2 ? 1 : GetParam().calc == 1 ? 2 : -1;
  if (index >= 0) {
    EXPECT_EQ(curves[static_cast<std::size_t>(index)].points.back().totalLoss, s.TotalLosses.value);
  }

  // Less load, less loss: conduction falls with the current squared.
  for (const EfficiencyCurve& c : curves) {
    EXPECT_EQ(c.points.front().loadFraction, 0.1) << c.label;
    EXPECT_LT(c.points.front().totalLoss, c.points.back().totalLoss) << c.label;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, EfficiencyAtFullLoad,
                         ::testing::Values(EfficiencyCase{"buck-12v-3v3.vek", 0}, EfficiencyCase{"buck-12v-3v3.vek", 2},
                                           EfficiencyCase{"flyback-48v-12v.vek", 3},
                                           EfficiencyCase{"forward-48v-5v.vek", 1}));

}  // namespace
}  // namespace vek
