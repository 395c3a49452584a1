// Measured phases are folded into one turn before they are plotted; a damaged file must not be able
// to stall the refresh that folds them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bode/measured_phase.h"

namespace vek {
namespace {

constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

TEST(MeasuredPhase, FoldsIntoOneTurnLikeRepeatedTurns) {
  struct Row {
    double degrees;
    bool minus180;
    double expected;
  };
  const Row rows[] = {
      {10, false, 10},   {370, false, 10},    {720, false, 360}, {-370, false, -10},       {-720, false, -360},
      {360, false, 360}, {-360, false, -360}, {90, true, -90},   {-200, true, -380 + 360}, {1090, false, 10},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(MeasuredPhaseDegrees(r.degrees * kRadPerDeg, r.minus180), r.expected, 1e-9)
        << r.degrees << (r.minus180 ? " -180" : "");
  }
}

TEST(MeasuredPhase, HugeAndNonFiniteValuesReturnAtOnce) {
  const double huge = MeasuredPhaseDegrees(1e300, false);
  EXPECT_GT(huge, 0.0);
  EXPECT_LE(huge, 360.0);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(MeasuredPhaseDegrees(inf, false), inf);
  EXPECT_EQ(MeasuredPhaseDegrees(-inf, true), -inf);
  EXPECT_TRUE(std::isnan(MeasuredPhaseDegrees(std::nan(""), false)));
}

}  // namespace
}  // namespace vek
