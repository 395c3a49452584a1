#include "cli/symbol_assignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vek::cli {
namespace {

class SymbolAssignmentTest : public ::testing::Test {
 protected:
  CSymbols s;

  std::string ErrorOf(const std::string& name, const std::string& value) {
    SymbolAssignment a;
    std::string error;
    EXPECT_FALSE(ResolveAssignment(s, {name, value}, a, error)) << name << "=" << value;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    return error;
  }
};

TEST_F(SymbolAssignmentTest, NamesIgnoreCaseAndValuesTakeSiPrefixes) {
  struct Row {
    std::string name;
    std::string value;
    int ordinal;
    double expected;
  };
  const Row rows[] = {
      {"Vout", "5", 23, 5.0},
      {"vout", "4.7u", 23, 4.7e-6},
      {"VOUT", "-3.3", 23, -3.3},
      {"fs", "200k", 64, 200e3},
      {"L0", "4.7\xC2\xB5", 45, 4.7e-6},
      {"Rdcr", "10m", 46, 0.01},
      {"Fclk", "60M", 102, 60e6},
      {"SwitchCoss", "100p", 255, 100e-12},
      {"Copto", "2.8n", 174, 2.8e-9},
      {"Fx", "1.5e4", 65, 15000.0},
      {"Vs_max", "1G", 18, 1e9},
      {"top", "12", 301, 12.0},
      {"TYPE", "2", 303, 2.0},
      {"isotype", "6", 305, 6.0},  // "User Defined": listed first, value 6
      {"calc", "3", 313, 3.0},
  };
  for (const Row& r : rows) {
    SymbolAssignment a;
    std::string error;
    ASSERT_TRUE(ResolveAssignment(s, {r.name, r.value}, a, error)) << error;
    EXPECT_EQ(a.ordinal, r.ordinal) << r.name;
    EXPECT_DOUBLE_EQ(a.value, r.expected) << r.name << "=" << r.value;
  }
}

// A non-finite number is no value of a design quantity: --set refuses it as the window does.
TEST_F(SymbolAssignmentTest, NonFiniteInputIsRefusedForRealSymbols) {
  for (const char* v : {"inf", "-inf", "nan", "infinity", "1e400"}) {
    SymbolAssignment a;
    std::string error;
    EXPECT_FALSE(ResolveAssignment(s, {"Vout", v}, a, error)) << v;
    EXPECT_NE(error.find("for Vout: expected a finite number"), std::string::npos) << error;
  }
}

TEST_F(SymbolAssignmentTest, UnknownNamesSuggestTheNearest) {
  EXPECT_NE(ErrorOf("Voutt", "5").find("unknown symbol 'Voutt'; did you mean Vout"), std::string::npos);
  // find by name ignores case and nothing else: a trailing blank is a different name
  EXPECT_NE(ErrorOf("Vout ", "5").find("did you mean Vout"), std::string::npos);
  EXPECT_NE(ErrorOf("dswitch_mx", "1").find("Dswitch_max"), std::string::npos);
  const std::string far = ErrorOf("qqqqqqqqqqqq", "1");
  EXPECT_EQ(far, "unknown symbol 'qqqqqqqqqqqq'");
}

TEST_F(SymbolAssignmentTest, NearestNamesAreFewAndOrdered) {
  const auto near = NearestSymbolNames(s, "Vot");
  ASSERT_FALSE(near.empty());
  EXPECT_LE(near.size(), 3u);
  EXPECT_EQ(near.front(), "Vout");
  EXPECT_TRUE(NearestSymbolNames(s, std::string(100000, 'x')).empty());
  EXPECT_TRUE(NearestSymbolNames(s, "").empty());
}

TEST_F(SymbolAssignmentTest, MalformedValuesAreRejected) {
  for (const char* v : {"", "abc", "5V", "5x", "1e", "0x10", "--5", "4.7uu", "k"})
    EXPECT_NE(ErrorOf("Vout", v).find("invalid value"), std::string::npos) << v;
  EXPECT_NE(ErrorOf("Vout", "abc").find("for Vout"), std::string::npos);
}

TEST_F(SymbolAssignmentTest, EnumerationsTakeIntegerMembersOnly) {
  EXPECT_NE(ErrorOf("top", "1.5").find("expected an integer member: 0 to 12"), std::string::npos);
  for (const char* v : {"1e0", "1k", "", "one"}) EXPECT_NE(ErrorOf("top", v).find("invalid value"), std::string::npos);
  EXPECT_NE(ErrorOf("top", "13").find("invalid value 13 for top: not a member (expected 0 to 12)"), std::string::npos);
  EXPECT_NE(ErrorOf("top", "-1").find("not a member"), std::string::npos);
  EXPECT_NE(ErrorOf("type", "1").find("expected 2 or 3"), std::string::npos);
  EXPECT_NE(ErrorOf("ad", "2").find("expected 0 or 1"), std::string::npos);
  EXPECT_NE(ErrorOf("rt", "3").find("expected 0 to 2"), std::string::npos);
}

TEST_F(SymbolAssignmentTest, EveryEnumerationKnowsItsMembers) {
  // Each enumeration accepts its default and refuses a number no page can produce; an enumeration
  // whose members the CLI does not know would accept 99.
  for (int i = kFirstEnumOrdinal; i < CSymbols::size(); ++i) {
    SymbolAssignment a;
    std::string error;
    const std::string def = std::to_string(static_cast<int>(s[i].defaultValue));
    EXPECT_TRUE(ResolveAssignment(s, {s[i].name, def}, a, error)) << s[i].name << ": " << error;
    EXPECT_FALSE(ResolveAssignment(s, {s[i].name, "99"}, a, error)) << s[i].name;
  }
}

}  // namespace
}  // namespace vek::cli
