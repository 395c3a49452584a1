// What a symbol may hold: the rule for a user's entry (window and --set alike) and the repair of a
// loaded design that holds something else.
#include "model/symbol_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/reporter.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string Fixture(const char* name) {
  return std::string(VEK_TEST_DATA_DIR "/model/") + name;
}

// Every enumeration accepts its members and nothing else (not 99, not a fraction, not NaN); a
// real-valued quantity takes every finite number and no infinity or NaN.
TEST(SymbolEntry, NonFiniteInputAndNonMembersAreRefused) {
  const CSymbols s;
  struct Row {
    const char* name;
    double value;
    const char* refusal;  // nullptr: accepted
  };
  const Row rows[] = {
      {"Vout", 3.3, nullptr},
      {"Vout", -1e300, nullptr},
      {"Vout", 0.0, nullptr},
      {"Vout", kNaN, "invalid value nan for Vout: expected a finite number"},
      {"Vout", kInf, "invalid value inf for Vout: expected a finite number"},
      {"Fs", -kInf, "invalid value -inf for Fs: expected a finite number"},
      {"top", 12, nullptr},
      {"top", 99, "invalid value 99 for top: not a member (expected 0 to 12)"},
      {"top", 2.5, "invalid value 2.5 for top: not a member (expected 0 to 12)"},
      {"top", kNaN, "invalid value nan for top: not a member (expected 0 to 12)"},
      {"type", 1, "invalid value 1 for type: not a member (expected 2 or 3)"},
      {"isotype", 6, nullptr},
      {"ot", 1, nullptr},
      {"ot", kInf, "invalid value inf for ot: not a member (expected 0 or 1)"},
      {"calc", 4, "invalid value 4 for calc: not a member (expected 0 to 3)"},
  };
  for (const Row& r : rows) {
    const int ordinal = s.FindByName(r.name);
    ASSERT_GE(ordinal, 0) << r.name;
    const auto refused = RefusedEntry(s[ordinal], r.value);
    if (r.refusal == nullptr) {
      EXPECT_FALSE(refused) << r.name << "=" << r.value << ": " << refused.value_or("");
    } else {
      ASSERT_TRUE(refused) << r.name << "=" << r.value;
      EXPECT_EQ(*refused, r.refusal);
    }
  }
  // Every enumeration knows its members, and its default is one of them.
  for (int i = kFirstEnumOrdinal; i < CSymbols::size(); ++i) {
    EXPECT_FALSE(EnumMembers(s[i]).empty()) << s[i].name;
    EXPECT_FALSE(RefusedEntry(s[i], s[i].defaultValue)) << s[i].name;
    EXPECT_TRUE(RefusedEntry(s[i], 99)) << s[i].name;
  }
}

// A design file could set an enumeration to anything: top = 99 loaded without a word, nothing was
// sized, the window showed "Buck" with every result n/a, and a save wrote 99 back. The loaded design
// gets the default member back, says so naming the symbol and its members, and saves what it uses.
TEST(SymbolEntry, EnumerationOutOfRangeIsRepairedOnLoad) {
  CVekDoc doc;
  CollectingReporter reporter;
  std::string error;
  ASSERT_TRUE(doc.OpenDocument(Fixture("enumeration_out_of_range.vek"), &error, &reporter)) << error;
  const CSymbols& s = doc.symbols();
  EXPECT_EQ(s.top.value, 0.0);
  EXPECT_EQ(s.top.enumValue, 0);
  EXPECT_FALSE(s.top.userSet);
  EXPECT_EQ(s.type.value, 3.0);
  EXPECT_EQ(s.ot.value, 0.0);
  EXPECT_EQ(s.isotype.value, 4.0);  // a member: kept as the user set it
  EXPECT_TRUE(s.isotype.userSet);
  ASSERT_EQ(reporter.messages.size(), 3u);
  const std::string path = "\"" + Fixture("enumeration_out_of_range.vek") + "\": ";
  EXPECT_EQ(reporter.messages[0], path + "top held 99, which is not one of its members (0 to 12); it was reset to 0");
  EXPECT_EQ(reporter.messages[1], path + "type held 2.5, which is not one of its members (2 or 3); it was reset to 3");
  EXPECT_EQ(reporter.messages[2], path + "ot held nan, which is not one of its members (0 or 1); it was reset to 0");
  // The design is sized again: the topology's results are numbers.
  EXPECT_GT(s.Dswitch.value, 0.0);
  EXPECT_GT(s.L0.value, 0.0);
  EXPECT_TRUE(std::isfinite(s.C0.value));
  // The repairs are in the action log as well.
  int logged = 0;
  for (const std::string& line : doc.actionLog())
    logged += line.find("which is not one of its members") != std::string::npos;
  EXPECT_EQ(logged, 3);
}

// A non-finite number a user had set (a file written by hand, or by an older program that accepted
// --set Vout=nan) is kept as the file has it, but not in silence; a calculated non-finite value is a
// value and says nothing.
TEST(SymbolEntry, NonFiniteInputInAFileIsToldOnLoading) {
  CVekDoc doc;
  CollectingReporter reporter;
  std::string error;
  ASSERT_TRUE(doc.OpenDocument(Fixture("non_finite_entry.vek"), &error, &reporter)) << error;
  const CSymbols& s = doc.symbols();
  EXPECT_TRUE(std::isnan(s.Vout.value));
  EXPECT_EQ(s.Fs.value, -kInf);
  ASSERT_EQ(reporter.messages.size(), 2u);
  EXPECT_NE(reporter.messages[0].find("Vout holds nan as the user's value, which is no finite number"),
            std::string::npos)
      << reporter.messages[0];
  EXPECT_NE(reporter.messages[1].find("Fs holds -inf"), std::string::npos) << reporter.messages[1];
}

}  // namespace
}  // namespace vek
