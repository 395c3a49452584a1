#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "coefficients/coefficient_text.h"
#include "model/ascii_text.h"
#include "model/enumerations.h"
#include "model/symbols.h"
#include "scoped_locale.h"
#include "spice/ltspice_location.h"

namespace vek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A table in which every record has been disturbed the way a session would: user entries, messages,
// cleared flags, ranges written by stages and the remembered selections of the specification rules.
void Disturb(CSymbols& s) {
  for (int i = 0; i < CSymbols::size(); ++i) {
    CSymbol& r = s[i];
    r.SetCalculated(r.defaultValue + 7.0);
    r.SetByUser(-3.0);
    r.message = "stale";
    r.active = false;
    r.recommendedMin = -1.0;
    r.recommendedMax = 2.0;
  }
  s.calculationCounter = 17;
  s.erroramptype_prev = 3;
  s.isotype_prev = 5;
  s.isolated_prev = 1;
  s.DisplayBode = 1;
  s.loadedFromArchive = true;
}

TEST(SymbolDefaults, EveryRecordIsActiveUnsetAndAtItsDefault) {
  CSymbols s;
  Disturb(s);
  s.DisplayComp = 0;
  s.SetDefaults();
  for (int i = 0; i < CSymbols::size(); ++i) {
    const CSymbol& r = s[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.ordinal, i);
    EXPECT_EQ(r.value, r.defaultValue);
    EXPECT_EQ(r.calculated, r.defaultValue);
    EXPECT_TRUE(r.active);
    EXPECT_FALSE(r.userSet);
    EXPECT_TRUE(r.message.empty());
    if (r.IsEnum()) {
      EXPECT_EQ(r.enumValue, static_cast<int>(r.defaultValue));
    }
  }
  EXPECT_EQ(s.calculationCounter, 0);
  EXPECT_EQ(s.erroramptype_prev, 0);
  EXPECT_EQ(s.isotype_prev, 0);
  EXPECT_EQ(s.isolated_prev, 0);
  EXPECT_EQ(s.DisplayBode, 0);
  EXPECT_FALSE(s.loadedFromArchive);
  // The other display states belong to the page, not to the design defaults.
  EXPECT_EQ(s.DisplayComp, 0);
}

TEST(SymbolDefaults, RangesAreOnlyTheTablesOwn) {
  CSymbols s;
  Disturb(s);
  s.SetDefaults();
  EXPECT_EQ(s.Fs.recommendedMin, 10000.0);
  EXPECT_EQ(s.Fs.recommendedMax, 1000000.0);
  EXPECT_EQ(s.Fx.recommendedMin, 100.0);
  EXPECT_EQ(s.Fx.recommendedMax, 0.0);
  const std::set<std::string> normalised{"A1_norm", "A2_norm", "A3_norm", "B0_norm", "B1_norm", "B2_norm", "B3_norm"};
  for (int i = 0; i < CSymbols::size(); ++i) {
    const CSymbol& r = s[i];
    if (r.name == "Fs" || r.name == "Fx") continue;
    SCOPED_TRACE(r.name);
    if (normalised.count(r.name)) {
      EXPECT_EQ(r.recommendedMin, -1.0);
      EXPECT_EQ(r.recommendedMax, 1.0);
    } else {
      EXPECT_EQ(r.recommendedMin, 0.0);
      EXPECT_EQ(r.recommendedMax, 0.0);
    }
  }
}

TEST(SymbolDefaults, ShownValuesOfTheDefaultDesign) {
  const CSymbols s;
  EXPECT_DOUBLE_EQ(s.Fs.ShownValue() / s.Fs.scale, 200.0);
  EXPECT_DOUBLE_EQ(s.Fx.ShownValue() / s.Fx.scale, 15.0);
  EXPECT_DOUBLE_EQ(s.Vout.ShownValue() / s.Vout.scale, 3.3);
  EXPECT_EQ(s.top.enumValue, kBuck);
  EXPECT_EQ(s.type.enumValue, kTypeIII);
  EXPECT_EQ(s.isolated.enumValue, kNonIsolated);
  EXPECT_EQ(s.isotype.enumValue, 4);
  EXPECT_EQ(s.erroramptype.enumValue, 2);
  EXPECT_EQ(s.plant180.enumValue, 1);
  EXPECT_EQ(s.error_shift.enumValue, 1);
  EXPECT_EQ(s.ctrl.enumValue, kVoltageMode);
  EXPECT_EQ(s.ad.enumValue, kAnalog);
}

// Vr_per is the one "%%" symbol held in percent; the others are fractions shown with a scale of 0.01.
TEST(SymbolDefaults, RipplePercentIsStoredInPercent) {
  const CSymbols s;
  EXPECT_EQ(s.Vr_per.unit, "%%");
  EXPECT_EQ(s.Vr_per.value, 0.5);
  EXPECT_EQ(s.Vr_per.scale, 1.0);
  EXPECT_DOUBLE_EQ(s.Vr_per.ShownValue() / s.Vr_per.scale, 0.5);
  EXPECT_EQ(s.Io_step_per.unit, "%%");
  EXPECT_EQ(s.Io_step_per.value, 0.5);
  EXPECT_DOUBLE_EQ(s.Io_step_per.ShownValue() / s.Io_step_per.scale, 50.0);
}

TEST(SymbolTable, EnumerationsCloseTheTableInTheirFixedOrder) {
  const CSymbols s;
  const std::vector<std::string> enums{"top",
                                       "ctrl",
                                       "type",
                                       "isolated",
                                       "isotype",
                                       "erroramptype",
                                       "measurement_disp",
                                       "plant_measurement_disp",
                                       "ad",
                                       "ur",
                                       "mt",
                                       "rt",
                                       "calc",
                                       "coeff",
                                       "ifx_coeff",
                                       "coeffSigned",
                                       "simRange",
                                       "am",
                                       "ti_slope_comp",
                                       "ot",
                                       "m180",
                                       "plant180",
                                       "error_shift"};
  ASSERT_EQ(CSymbols::size(), 324);
  ASSERT_EQ(kFirstEnumOrdinal + static_cast<int>(enums.size()), CSymbols::size());
  for (int i = 0; i < CSymbols::size(); ++i) {
    EXPECT_EQ(s[i].ordinal, i);
    EXPECT_EQ(s[i].IsEnum(), i >= 301) << s[i].name;
  }
  for (std::size_t k = 0; k < enums.size(); ++k) {
    const CSymbol& r = s[301 + static_cast<int>(k)];
    EXPECT_EQ(r.name, enums[k]);
    EXPECT_EQ(r.unit, "") << r.name;
    EXPECT_EQ(r.scale, 1.0) << r.name;
  }
  EXPECT_EQ(&s[23], &s.Vout);
  EXPECT_EQ(&s[301], &s.top);
  EXPECT_EQ(&s[323], &s.error_shift);
}

TEST(SymbolTable, NamesAreUniqueIgnoringCaseAndEveryDescriptionIsWritten) {
  const CSymbols s;
  std::set<std::string> seen;
  for (int i = 0; i < CSymbols::size(); ++i) {
    const CSymbol& r = s[i];
    EXPECT_FALSE(r.name.empty()) << i;
    EXPECT_TRUE(seen.insert(Lower(r.name)).second) << r.name;
    EXPECT_FALSE(r.description.empty()) << r.name;
    // The log writes a description into one line.
    EXPECT_EQ(r.description.find('\n'), std::string::npos) << r.name;
  }
}

struct SpotRow {
  int ordinal;
  const char* name;
  const char* unit;
  double scale;
  double defaultValue;
};

TEST(SymbolTable, SpotCheckAgainstTheDesignTable) {
  const std::vector<SpotRow> rows{
      {0, "Cc", "µF", 1e-06, 1e-07},
      {3, "Rcc", "mOhm", 0.001, 0.01},
      {24, "Vr_per", "%%", 1, 0.5},
      {60, "RI", "", 1, 0.48},
      {64, "Fs", "kHz", 1e+03, 2e+05},
      {67, "Wx", "rads", 1, 0},
      {102, "Fclk", "MHz", 1e+06, 6e+07},
      {162, "Ic", "mA", 0.001, 0.003522727273},
      {174, "Copto", "nF", 1e-09, 2.8e-09},
      {192, "gm", "uMho", 1e-06, 0.0001},
      {207, "PWMticks", "ticks", 1, 1e+03},
      {250, "XfrmrVs", "Vµs", 1e-06, 1e-06},
      {253, "SwitchTr", "ns", 1e-09, 3.5e-08},
      {283, "TotalBits_norm", "x", 1, 16},
      {300, "B3float", "", 1, 0},
      {303, "type", "", 1, 3},
      {305, "isotype", "", 1, 4},
  };
  const CSymbols s;
  for (const SpotRow& row : rows) {
    const CSymbol& r = s[row.ordinal];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(r.name, row.name);
    EXPECT_EQ(r.unit, row.unit);
    EXPECT_EQ(r.scale, row.scale);
    EXPECT_EQ(r.defaultValue, row.defaultValue);
  }
}

TEST(SymbolTable, DescriptionsOfEnteredSymbolsAreTheGivenTexts) {
  const CSymbols s;
  EXPECT_EQ(s.Vout.description, "Output voltage");
  EXPECT_EQ(s.Fs.description, "Switching frequency (kHz)");
  EXPECT_EQ(s.Vswitch.description, "Switch \u201Con\u201D voltage");
  EXPECT_EQ(s.Ipd.description, "Current through potential divider");
  EXPECT_EQ(s.Fsamp.description, "ADC sampling frequency");
  EXPECT_EQ(s.gm.description, "Transconductance Factor");
  EXPECT_EQ(s.nADC.description, "ADC number of bits");
  EXPECT_EQ(s.PWMticks.description,
            "Maximum number of PWM ticks in each period. This is assuming count-up or count-down mode.");
  EXPECT_EQ(s.rt.description, "Recitifier Type");
  EXPECT_EQ(s.ti_slope_comp.description,
            "Use TI's onboard slope compensation ramp generator or use external slope compensation");
}

TEST(SetCalculatedRule, UserValueSurvivesCalculationsAndRevertTakesTheLatest) {
  CSymbols s;
  CSymbol& l0 = s.L0;
  l0.SetCalculated(10e-6);
  l0.SetByUser(22e-6);
  EXPECT_TRUE(l0.userSet);
  for (const double result : {11e-6, 12e-6, 13e-6}) {
    l0.active = false;
    l0.SetCalculated(result);
    EXPECT_TRUE(l0.active);
    EXPECT_EQ(l0.value, 22e-6);
    EXPECT_EQ(l0.calculated, result);
    EXPECT_EQ(l0.ShownValue(), 22e-6);
  }
  l0.RevertToCalculated();
  EXPECT_FALSE(l0.userSet);
  EXPECT_EQ(l0.value, 13e-6);
  EXPECT_EQ(l0.ShownValue(), 13e-6);
  l0.SetCalculated(14e-6);
  EXPECT_EQ(l0.value, 14e-6);
}

TEST(SetCalculatedRule, ShownValueIsTheCalculatedOneUntilTheUserSetsIt) {
  CSymbols s;
  // A value written around the rule (a sweep corner) is not what an unset control shows.
  s.Vin.value = 5.0;
  s.Vin.calculated = 12.0;
  EXPECT_EQ(s.Vin.ShownValue(), 12.0);
  s.Vin.SetByUser(30.0);
  EXPECT_EQ(s.Vin.ShownValue(), 30.0);
}

TEST(SetCalculatedRule, ForceWritesBothValuesAndTheFlagButNotActive) {
  CSymbols s;
  s.Vout.SetByUser(5.0);
  s.Vout.active = false;
  s.Vout.Force(10.0, false);
  EXPECT_EQ(s.Vout.value, 10.0);
  EXPECT_EQ(s.Vout.calculated, 10.0);
  EXPECT_FALSE(s.Vout.userSet);
  EXPECT_FALSE(s.Vout.active);
  s.ctrl.Force(1.0, true);
  EXPECT_EQ(s.ctrl.enumValue, 1);
  EXPECT_TRUE(s.ctrl.userSet);
}

TEST(FindByName, IgnoresCaseButNothingElse) {
  const CSymbols s;
  EXPECT_EQ(s.FindByName("Vout"), 23);
  EXPECT_EQ(s.FindByName("vout"), 23);
  EXPECT_EQ(s.FindByName("VOUT"), 23);
  EXPECT_EQ(s.FindByName("Vout "), -1);
  EXPECT_EQ(s.FindByName(" Vout"), -1);
  EXPECT_EQ(s.FindByName("Vou"), -1);
  EXPECT_EQ(s.FindByName("Voltage"), -1);
  EXPECT_EQ(s.FindByName(""), -1);
  EXPECT_EQ(s.FindByName("error_shift"), 323);
  for (int i = 0; i < CSymbols::size(); ++i) EXPECT_EQ(s.FindByName(Lower(s[i].name)), i) << s[i].name;
}

// Under a Turkish locale the C library does not lower 'I' to 'i'; names are ASCII and must still match.
TEST(FindByName, IgnoresCaseWhateverTheProcessLocale) {
  test::ScopedLocale locale;
  if (!locale.SwitchToFirstOf({"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"}))
    GTEST_SKIP() << "no Turkish locale is installed (scripts/setup-deps generates tr_TR.UTF-8)";
  const CSymbols s;
  EXPECT_EQ(s.FindByName("VIN"), s.Vin.ordinal);
  EXPECT_EQ(s.FindByName("vin"), s.Vin.ordinal);
  EXPECT_EQ(s.FindByName("IO_MAX"), s.Io_max.ordinal);
  EXPECT_EQ(s.FindByName("ISOLATED"), s.isolated.ordinal);
}

// The same for every other name the program compares: coefficient kinds, the simulator's program
// extension, whatever the user typed in capitals.
TEST(AsciiCase, KindsAndExtensionsMatchWhateverTheProcessLocale) {
  test::ScopedLocale locale;
  if (!locale.SwitchToFirstOf({"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"}))
    GTEST_SKIP() << "no Turkish locale is installed (scripts/setup-deps generates tr_TR.UTF-8)";
  EXPECT_EQ(FindCoeffTextKind("TIIQ"), FindCoeffTextKind("TiIq"));
  EXPECT_TRUE(FindCoeffTextKind("TIIQ").has_value());
  EXPECT_TRUE(IsWindowsProgram("C:/LTSPICE/XVIIX64.EXE"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("ISOLATED", "isolated"));
  EXPECT_EQ(AsciiLowerCopy("VIN_MIN"), "vin_min");
  EXPECT_EQ(AsciiUpperCopy("simi"), "SIMI");
}

TEST(NameOf, GivesTheNameOrQuestionMarks) {
  const CSymbols s;
  EXPECT_EQ(s.NameOf(23), "Vout");
  EXPECT_EQ(s.NameOf(0), "Cc");
  EXPECT_EQ(s.NameOf(323), "error_shift");
  EXPECT_EQ(s.NameOf(-1), "???");
  EXPECT_EQ(s.NameOf(-5), "???");
  EXPECT_EQ(s.NameOf(324), "???");
}

// A fixture with no range in force anywhere, so that each test sees only the line it provokes.
class RangeCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < CSymbols::size(); ++i) s[i].recommendedMin = s[i].recommendedMax = 0.0;
  }
  CSymbols s;
};

TEST_F(RangeCheck, SymbolWithoutRangeIsNeverReported) {
  for (const double v : {1e300, -1e300, kInf, -kInf, kNaN, 0.0}) {
    s.Vout.value = v;
    s.Fs.value = v;
    EXPECT_EQ(s.RangeCheckText(), "") << v;
  }
  // Equal non-zero limits are no range either.
  s.Vout.recommendedMin = s.Vout.recommendedMax = 5.0;
  s.Vout.value = 1.0;
  EXPECT_EQ(s.RangeCheckText(), "");
}

TEST_F(RangeCheck, ValueOutsideItsRangeIsReportedWithNameAndDescription) {
  s.SetDefaults();
  s.Fx.active = false;  // its default range (100 to 0) is a placeholder until the first calculation
  s.Fs.value = 5000.0;
  EXPECT_EQ(s.RangeCheckText(), "Fs - Switching frequency (kHz) value is outside of recommended limits\n");
  s.Fs.value = 2e6;
  EXPECT_EQ(s.RangeCheckText(), "Fs - Switching frequency (kHz) value is outside of recommended limits\n");
  // The limits themselves are inside.
  s.Fs.value = 10000.0;
  EXPECT_EQ(s.RangeCheckText(), "");
  s.Fs.value = 1000000.0;
  EXPECT_EQ(s.RangeCheckText(), "");
  // An inactive symbol does not apply to the design and is not reported.
  s.Fs.value = 5000.0;
  s.Fs.active = false;
  EXPECT_EQ(s.RangeCheckText(), "");
}

TEST_F(RangeCheck, MessagesAreListedEvenForInactiveSymbolsInOrdinalOrder) {
  s.Vout.recommendedMin = 1.0;
  s.Vout.recommendedMax = 2.0;
  s.Vout.value = 3.0;
  s.Vout.message = "Vout note";
  s.Cc.message = "Cc note";
  s.Cc.active = false;
  s.Fx.message = "Fx note";
  s.Fx.active = false;
  EXPECT_EQ(s.RangeCheckText(),
            "Cc note\n"
            "Vout - Output voltage value is outside of recommended limits\n"
            "Vout note\n"
            "Fx note\n");
  s.ClearMessages();
  EXPECT_EQ(s.RangeCheckText(), "Vout - Output voltage value is outside of recommended limits\n");
  s.ClearActiveFlags();
  EXPECT_EQ(s.RangeCheckText(), "");
}

TEST(EnumerationSymbol, UserEntrySelectsTheMember) {
  CSymbols s;
  s.top.SetByUser(5.0);
  EXPECT_EQ(s.top.enumValue, kPushPull);
  s.top.SetCalculatedEnum(kBuck);  // a calculated suggestion does not override the user
  EXPECT_EQ(s.top.enumValue, kPushPull);
  EXPECT_EQ(s.top.calculated, 0.0);
  s.top.RevertToCalculated();
  EXPECT_EQ(s.top.enumValue, kBuck);
  s.rt.SetCalculated(2.0);
  EXPECT_EQ(s.rt.enumValue, 2);
  s.calc.Restore(3.0, 0.0, true);
  EXPECT_EQ(s.calc.enumValue, 3);
}

TEST(EnumerationSymbol, UnrepresentableValuesSelectMemberZero) {
  CSymbols s;
  for (const double v : {kNaN, kInf, -kInf, 1e300, -1e300, 4294967296.0}) {
    s.top.SetByUser(3.0);
    s.top.SetByUser(v);
    EXPECT_EQ(s.top.enumValue, 0) << v;
  }
}

TEST(EnumMemberFromValue, TruncatesRepresentableNumbersAndRejectsTheRest) {
  struct Row {
    double v;
    int member;
  };
  const std::vector<Row> rows{
      {0.0, 0},
      {3.0, 3},
      {12.9, 12},
      {-2.0, -2},
      {2147483647.0, 2147483647},
      {-2147483648.0, std::numeric_limits<int>::min()},
      {2147483648.0, 0},
      {-2147483649.0, 0},
      {kNaN, 0},
      {kInf, 0},
      {-kInf, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(EnumMemberFromValue(row.v), row.member) << row.v;
}

struct MemberRow {
  int value;
  const char* key;
  const char* text;
};

void ExpectMembers(const CEnumEx& e, const std::vector<MemberRow>& rows) {
  SCOPED_TRACE(std::string(e.name));
  ASSERT_EQ(e.members.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(e.members[i].value, rows[i].value) << i;
    EXPECT_EQ(e.members[i].key, rows[i].key) << i;
    EXPECT_EQ(e.members[i].text, rows[i].text) << i;
    EXPECT_EQ(e.Find(rows[i].value), &e.members[i]);
  }
  EXPECT_EQ(e.Find(99), nullptr);
}

TEST(EnumerationTables, MembersInDisplayOrderWithExactTexts) {
  ExpectMembers(TL_TOP, {{0, "0", "Buck"},
                         {1, "1", "Forward"},
                         {2, "2", "Two Switch Forward"},
                         {3, "3", "Half Bridge"},
                         {4, "4", "Full Bridge"},
                         {5, "5", "Push Pull"},
                         {6, "6", "Flyback DCM"},
                         {7, "7", "Flyback CCM"},
                         {8, "8", "Boost CCM"},
                         {9, "9", "Boost DCM"},
                         {10, "10", "Inverting Buck Boost CCM"},
                         {11, "11", "SEPIC (Coupled Inductor)"},
                         {12, "12", "Generic (Bode Import Only)"}});
  ExpectMembers(TL_CTRL, {{0, "0", "Voltage"}, {1, "1", "Peak Current"}});
  ExpectMembers(TL_TYPE, {{2, "2", "Type II"}, {3, "3", "Type III"}});
  ExpectMembers(TL_ISOLATED, {{0, "0", "Isolated"}, {1, "1", "Non Isolated"}});
  // The optocoupler list is keyed by list position: "User Defined" (value 6) comes first as key "0".
  ExpectMembers(TL_ISOTYPE, {{6, "0", "User Defined"},
                             {0, "1", "CNY17-3 1: *@ Vpullup=5V, Rpullup=5.0k*"},
                             {1, "2", "CNY17-3 2: *@ Vpullup=5V, Rpullup=2.2k*"},
                             {2, "3", "CNY17-3 3: *@ Vpullup=5V, Rpullup=1.0k*"},
                             {3, "4", "CNY17-3 4: *@ Vpullup=8V, Rpullup=5.0k*"},
                             {4, "5", "CNY17-3 5: *@ Vpullup=8V, Rpullup=2.2k*"},
                             {5, "6", "CNY17-3 6: *@ Vpullup=8V, Rpullup=1.0k*"}});
  ExpectMembers(TL_ERRORAMPTYPE, {{0, "0", "TLV431"}, {1, "1", "TL431"}, {2, "2", "LMV431"}, {3, "3", "User Defined"}});
  ExpectMembers(TL_MEASUREMENT_DISP, {{0, "0", "Memory 0"},
                                      {1, "1", "Memory 1"},
                                      {2, "2", "Memory 2"},
                                      {3, "3", "Memory 3"},
                                      {4, "4", "Memory 4"},
                                      {5, "5", "Memory 5"},
                                      {6, "6", "Memory 6"},
                                      {7, "7", "Memory 7"},
                                      {8, "8", "Memory 8"},
                                      {9, "9", "Memory 9"}});
}

TEST(EnumerationTables, ListSymbolsHaveTheirTableAndADefaultMemberInIt) {
  const CSymbols s;
  EXPECT_EQ(EnumTableOf(s.top.ordinal), &TL_TOP);
  EXPECT_EQ(EnumTableOf(s.ctrl.ordinal), &TL_CTRL);
  EXPECT_EQ(EnumTableOf(s.type.ordinal), &TL_TYPE);
  EXPECT_EQ(EnumTableOf(s.isolated.ordinal), &TL_ISOLATED);
  EXPECT_EQ(EnumTableOf(s.isotype.ordinal), &TL_ISOTYPE);
  EXPECT_EQ(EnumTableOf(s.erroramptype.ordinal), &TL_ERRORAMPTYPE);
  EXPECT_EQ(EnumTableOf(s.measurement_disp.ordinal), &TL_MEASUREMENT_DISP);
  EXPECT_EQ(EnumTableOf(s.plant_measurement_disp.ordinal), &TL_MEASUREMENT_DISP);
  for (int i = 0; i < CSymbols::size(); ++i) {
    const CEnumEx* table = EnumTableOf(i);
    if (i < s.top.ordinal || i > s.plant_measurement_disp.ordinal) {
      EXPECT_EQ(table, nullptr) << s[i].name;
    } else {
      ASSERT_NE(table, nullptr) << s[i].name;
      EXPECT_NE(table->Find(s[i].enumValue), nullptr) << s[i].name;
    }
  }
  EXPECT_EQ(EnumTableOf(-1), nullptr);
  EXPECT_EQ(EnumTableOf(324), nullptr);
}

}  // namespace
}  // namespace vek
