/*
 * Tests the tolerance set by itself: the default values, the round trip from each item to its name
 * and back, the parsing of typed tolerance text with its accepted forms and its refusals, and the
 * allowed range of the derating. A refused parse must leave the previous tolerance untouched and
 * name the item in its message.
 */
#include "tolerance/tolerance_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vek {
namespace {

TEST(ToleranceSet, DefaultsAreTheOrdinaryPartsAndEveryNameIsFoundAgain) {
  const ToleranceSet set = DefaultToleranceSet();
  EXPECT_EQ(set[ToleranceItem::kL0], (Tolerance{20, 20, Distribution::kUniform, false}));
  EXPECT_EQ(set[ToleranceItem::kResr], (Tolerance{50, 100, Distribution::kUniform, false}));
  EXPECT_EQ(set[ToleranceItem::kFs], (Tolerance{5, 5, Distribution::kUniform, false}));
  EXPECT_TRUE(set[ToleranceItem::kCTR].fromDesignLimits);
  EXPECT_EQ(set.c0Derating, 1.0);
  // For every item, the name must lead back to the same item and the default must pass the
  // validity check.
  for (int i = 0; i < kToleranceItemCount; ++i) {
    const auto item = static_cast<ToleranceItem>(i);
    EXPECT_EQ(FindToleranceItem(ToleranceItemName(item)), item);
    EXPECT_FALSE(RefusedTolerance(item, set[item])) << ToleranceItemName(item);
  }
  // The lookup ignores case; "R2" is not an item name, so nothing is found.
  EXPECT_EQ(FindToleranceItem("compr"), ToleranceItem::kCompR);
  EXPECT_FALSE(FindToleranceItem("R2"));
}

// A typed text, whether it is accepted, and the minus side, plus side and distribution it must
// give when it is.
struct ParseCase {
  const char* text;
  bool accepted;
  double minus;
  double plus;
  Distribution distribution;
};

class ParseToleranceTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseToleranceTest, TakesWhatIsAToleranceAndRefusesTheRestLeavingTheOldOne) {
  const ParseCase& c = GetParam();
  // Starts from 20 % on each side with a uniform distribution, so a refusal that touched t would
  // show up as a change.
  Tolerance t{20, 20, Distribution::kUniform, false};
  const Tolerance before = t;
  // The result holds the refusal message and is empty when the text is accepted; since the item is
  // C0, a refusal message must name C0.
  const auto refused = ParseTolerance(ToleranceItem::kC0, c.text, t);
  EXPECT_EQ(!refused, c.accepted) << c.text << ": " << refused.value_or("");
  if (c.accepted) {
    EXPECT_EQ(t.minusPercent, c.minus) << c.text;
    EXPECT_EQ(t.plusPercent, c.plus) << c.text;
    EXPECT_EQ(t.distribution, c.distribution) << c.text;
  } else {
    EXPECT_EQ(t, before) << c.text;
    EXPECT_NE(refused->find("C0"), std::string::npos) << *refused;
  }
}

// A single number sets both sides; "a:b" gives the minus side and then the plus side, with
// optional signs "-" and "+"; a third field, or a second one that is not a number, names the
// distribution in any case. 100 is the inclusive upper limit, so 100.5 is refused, as are a
// negative plus side, a lone negative number, non-finite values, words, empty text, unknown
// distributions and more than three fields.
INSTANTIATE_TEST_SUITE_P(Texts, ParseToleranceTest,
                         ::testing::Values(ParseCase{"10", true, 10, 10, Distribution::kUniform},
                                           ParseCase{"10%", true, 10, 10, Distribution::kUniform},
                                           ParseCase{"0", true, 0, 0, Distribution::kUniform},
                                           ParseCase{"100", true, 100, 100, Distribution::kUniform},
                                           ParseCase{"-50:+100", true, 50, 100, Distribution::kUniform},
                                           ParseCase{"50:100:normal", true, 50, 100, Distribution::kNormal},
                                           ParseCase{"5:NORMAL", true, 5, 5, Distribution::kNormal},
                                           ParseCase{"5:5:normal", true, 5, 5, Distribution::kNormal},
                                           ParseCase{"-5:5:uniform", true, 5, 5, Distribution::kUniform},
                                           ParseCase{"100.5", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"-150:20", false, 0, 0, Distribution::kUniform},  // below -100 %
                                           ParseCase{"20:150", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"20:-5", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"-10", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"nan", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"inf", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"ten", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"5:5:gauss", false, 0, 0, Distribution::kUniform},
                                           ParseCase{"1:2:3:4", false, 0, 0, Distribution::kUniform}));

// The derating must lie above zero and at most one; zero, negative values, values above one, NaN
// and infinity are all refused.
TEST(ToleranceSet, DeratingIsAFractionAboveZeroUpToOne) {
  EXPECT_FALSE(RefusedDerating(1.0));
  EXPECT_FALSE(RefusedDerating(0.4));
  for (double bad : {0.0, -0.5, 1.01, std::nan(""), static_cast<double>(INFINITY)})
    EXPECT_TRUE(RefusedDerating(bad)) << bad;
}

}  // namespace
}  // namespace vek
