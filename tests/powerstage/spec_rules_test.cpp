/*
 * Tests for ApplySpecificationRules and ApplyRecommendedRanges. Each case builds a CSymbols set,
 * marks entries as the user's (SetByUser) or as calculated (SetCalculated, SetCalculatedEnum),
 * runs the rules, and checks each symbol's value, calculated, userSet, active, message and
 * recommendedMin/Max. The isotype_prev, erroramptype_prev and isolated_prev fields carry the last
 * applied selection from one run to the next, so a device or optocoupler preset is applied only
 * when the selection changes. The last group runs the same rules through
 * CVekDoc::RecalculateAfterChange, called with the ordinal of the symbol just edited.
 */
#include "powerstage/spec_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

// These texts are compared for exact equality with the messages the rules set, so any change of
// wording in the rules must be made here too.
constexpr char kFluxCreep[] = "Voltage mode control not recommended due to flux creep. Use peak current mode control";
constexpr char kTypeIIInVoltageMode[] =
    "Voltage mode control should ideally be compensated using a Type III controller.\n"
    "Your control loop stability may be compromised.";
constexpr char kTlv431Breakdown[] =
    "Cathode breakdown voltage is only 7.5V for the TLV431 device. Consider using the LMV431.";
constexpr char kRhpzCrossover[] =
    "Your crossover frequency is greater than one 10th of your right hand plane zero frequency. Lower your "
    "crossover frequency accordingly.";

// What the recalculation does around the rules: flags and messages start empty.
void RunRules(CSymbols& s) {
  // Clearing first means a message checked after a repeated run comes from that run alone; the
  // flux-creep test depends on this when it reuses one set.
  s.ClearActiveFlags();
  s.ClearMessages();
  ApplySpecificationRules(s);
}

// Only messages are cleared here, not active flags; a test that checks an active flag after the
// ranges clears the flags itself.
void RunRanges(CSymbols& s) {
  s.ClearMessages();
  ApplyRecommendedRanges(s);
}

// ---------------------------------------------------------------------------------------------------
// Topology rules

struct TopologyCase {
  // Topology enumerator; the instantiation below also uses it to name each case.
  int top;
  int userCtrl;          // what the user asked for
  int ctrl;              // effective afterwards
  bool ctrlUserSet;      // forced and marked, or the user's own entry left alone
  int isolatedFromUser;  // user chose Isolated: effective afterwards
  bool isolatedUserSet;  // false where isolated is forced
  int isolatedFromCalc;  // isolated was only a calculated 0: effective afterwards
  // Checked in the first scenario, where rt is left at its default.
  int rtFrom0;           // rt afterwards when it was 0
  // Checked in the second scenario, where rt is set as a calculated 2 before the rules run.
  int rtFrom2;           // rt afterwards when it was 2
  bool windingsForced;   // Rxtp, Rxts forced to 1 mOhm
  bool windingsActive;
  bool fluxCreepMessage;  // with ctrl in voltage mode
};

class TopologyRulesTest : public ::testing::TestWithParam<TopologyCase> {};

// Reading a row: for the buck, the user's Isolated becomes 1 with userSet false, which is the
// forced non-isolated value. For the forward, the user's 0 stays with userSet true. For the half
// bridge, the user's control mode 1 becomes 0 and stays marked as the user's, as in the document
// test where peak current mode returns to voltage mode.
const TopologyCase kTopologyCases[] = {
    // top              userCtrl ctrl userSet isoU setU  isoC rt0 rt2 forced active flux
    {kBuck, 1, 1, true, 1, false, 1, 0, 0, true, false, false},
    {kForward, 1, 1, true, 0, true, 0, 0, 0, false, false, false},
    {kTwoSwitchForward, 1, 1, true, 0, true, 0, 0, 0, false, false, false},
    {kHalfBridge, 1, 0, true, 0, true, 1, 1, 2, false, false, false},
    {kFullBridge, 0, 0, true, 0, true, 1, 1, 2, false, false, true},
    {kPushPull, 0, 0, true, 0, true, 1, 1, 2, false, false, true},
    {kFlybackDcm, 0, 1, true, 0, true, 1, 0, 0, false, true, false},
    {kFlybackCcm, 0, 1, true, 0, true, 1, 0, 0, false, true, false},
    {kBoostCcm, 0, 1, true, 1, false, 1, 0, 2, false, false, false},
    {kBoostDcm, 0, 1, true, 1, false, 1, 0, 2, false, false, false},
    {kInvertingBuckBoost, 0, 1, true, 1, false, 1, 0, 0, false, true, false},
    {kSepic, 0, 1, true, 1, false, 1, 0, 2, false, true, false},
    {kGeneric, 0, 0, true, 0, true, 0, 0, 2, false, false, false},
};

// The generated names must be unique, so each topology may appear only once in the table.
INSTANTIATE_TEST_SUITE_P(AllTopologies, TopologyRulesTest, ::testing::ValuesIn(kTopologyCases),
                         [](const auto& p) { return "top" + std::to_string(p.param.top); });

// Two scenarios per topology: one where every choice is the user's, and one where isolation and
// rectifier are only calculated values that the rules may replace.
TEST_P(TopologyRulesTest, ForcedChoicesAndSuggestions) {
  const TopologyCase& c = GetParam();

  // The user asks for the opposite control mode, an isolated design and real winding resistances.
  CSymbols s;
  s.top.SetByUser(c.top);
  s.ctrl.SetByUser(c.userCtrl);
  s.isolated.SetByUser(kIsolated);
  s.Rxtp.SetByUser(0.05);
  s.Rxts.SetByUser(0.07);
  RunRules(s);

  EXPECT_EQ(s.ctrl.enumValue, c.ctrl);
  EXPECT_EQ(s.ctrl.value, c.ctrl);
  EXPECT_EQ(s.ctrl.userSet, c.ctrlUserSet);
  EXPECT_EQ(s.isolated.enumValue, c.isolatedFromUser);
  EXPECT_EQ(s.isolated.userSet, c.isolatedUserSet);
  EXPECT_EQ(s.rt.enumValue, c.rtFrom0);
  // The flux-creep text is expected only when the row allows it and the effective mode is voltage
  // mode; for the full bridge and push-pull the user's 0 is kept, so the message appears.
  EXPECT_EQ(s.ctrl.message, c.fluxCreepMessage && c.ctrl == kVoltageMode ? kFluxCreep : "");
  // Only the buck row forces the windings: both become 1 mOhm as calculated values, and the user's
  // 50 and 70 mOhm are dropped along with their user flags.
  if (c.windingsForced) {
    EXPECT_EQ(s.Rxtp.value, 0.001);
    EXPECT_EQ(s.Rxtp.calculated, 0.001);
    EXPECT_EQ(s.Rxts.value, 0.001);
    EXPECT_FALSE(s.Rxtp.userSet);
    EXPECT_FALSE(s.Rxts.userSet);
  } else {
    EXPECT_EQ(s.Rxtp.value, 0.05);
    EXPECT_EQ(s.Rxts.value, 0.07);
    EXPECT_TRUE(s.Rxtp.userSet);
  }
  // Whether both winding resistances take part in the design depends only on the topology; the
  // table marks it for the flybacks, the inverting buck-boost and the SEPIC.
  EXPECT_EQ(s.Rxtp.active, c.windingsActive);
  EXPECT_EQ(s.Rxts.active, c.windingsActive);

  // Isolated only as a calculated value, full-wave rectifier: the suggestions now take effect.
  CSymbols t;
  t.top.SetByUser(c.top);
  // Both values are set as calculated, so userSet stays false and the rules are free to overwrite
  // them.
  t.isolated.SetCalculatedEnum(kIsolated);
  t.rt.SetCalculatedEnum(2);
  RunRules(t);
  EXPECT_EQ(t.isolated.enumValue, c.isolatedFromCalc);
  EXPECT_FALSE(t.isolated.userSet);
  EXPECT_EQ(t.rt.enumValue, c.rtFrom2);
}

// The same set is run twice; because RunRules clears messages, the first run shows that peak
// current mode gets no warning, not just that a warning has not appeared yet.
TEST(TopologyRules, FluxCreepWarningOnlyInVoltageMode) {
  CSymbols s;
  s.top.SetByUser(kFullBridge);
  s.ctrl.SetByUser(kPeakCurrentMode);
  RunRules(s);
  EXPECT_EQ(s.ctrl.message, "");
  s.ctrl.SetByUser(kVoltageMode);
  RunRules(s);
  EXPECT_EQ(s.ctrl.message, kFluxCreep);
}

TEST(TopologyRules, BoostOutputAboveTheHighestInput) {
  struct Row {
    double vout;
    bool voutUserSet;
    double vsMax;
    double expected;
    bool message;
  };
  // A Vout that is only calculated and not above Vs_max becomes twice Vs_max, for example 3.3 V
  // with 10 V becomes 20 V. A Vout of 24 V is already above and stays. A user entry always stays,
  // but one at or below Vs_max (3.3 and 10) gets a message; 12 V does not.
  const Row rows[] = {
      {3.3, false, 10.0, 20.0, false},   // not the user's: twice the highest input, a calculated value
      {10.0, false, 10.0, 20.0, false},  // equal to the input is no boost either
      {24.0, false, 10.0, 24.0, false},
      {3.3, true, 10.0, 3.3, true},  // the user's entry stays, and says why nothing can be sized
      {10.0, true, 10.0, 10.0, true},
      {12.0, true, 10.0, 12.0, false},
  };
  // Both boost variants must behave the same for every row.
  for (int top : {kBoostCcm, kBoostDcm}) {
    for (const Row& r : rows) {
      CSymbols s;
      s.top.SetByUser(top);
      if (r.voutUserSet)
        s.Vout.SetByUser(r.vout);
      else
        s.Vout.SetCalculated(r.vout);
      s.Vs_max.SetByUser(r.vsMax);
      RunRules(s);
      EXPECT_EQ(s.Vout.value, r.expected) << top << " " << r.vout;
      EXPECT_EQ(s.Vout.userSet, r.voutUserSet) << top << " " << r.vout;
      EXPECT_EQ(s.Vout.message.empty(), !r.message) << top << " " << r.vout;
    }
  }

  // Other topologies leave the output voltage to the user.
  CSymbols buck;
  buck.Vout.SetByUser(3.3);
  buck.Vin_min.SetCalculated(10.0);
  RunRules(buck);
  EXPECT_EQ(buck.Vout.value, 3.3);
}

// ---------------------------------------------------------------------------------------------------
// Error-amplifier presets

class IsolatedAnalog : public ::testing::Test {
 protected:
  // Every test in this fixture starts from an isolated, analog forward design, the case in which
  // error-amplifier presets apply.
  void SetUp() override {
    s.top.SetByUser(kForward);  // a buck would force non-isolated
    s.isolated.SetByUser(kIsolated);
    s.ad.SetByUser(kAnalog);
  }
  CSymbols s;
};

TEST_F(IsolatedAnalog, ErrorAmpPresetByDevice) {
  struct Row {
    int erroramptype;
    double ibias, vref, vka;
    bool vrefForced, vkaForced;
    const char* message;
    int after;  // erroramptype afterwards
  };
  // Columns: selection, expected Ibias, Vref and Vka, whether Vref and Vka are forced, the
  // expected message, and the selection afterwards. Device 0 is the only one with a warning and
  // the only one with a 7.5 V Vka. Selection 3 keeps the user's 3.0 V and 20 V, and its 0.005
  // Ibias equals the calculated value set below. Selection 7 is outside the known devices and ends
  // as 2.
  const Row rows[] = {
      {0, 0.0002, 1.24, 7.5, true, true, kTlv431Breakdown, 0},
      {1, 0.001, 2.495, 37.0, true, true, "", 1},
      {2, 0.0002, 1.24, 35.0, true, true, "", 2},
      {3, 0.005, 3.0, 20.0, false, false, "", 3},   // User Defined: all the user's
      {7, 0.0001, 1.24, 20.0, true, false, "", 2},  // unknown device: LMV431, marked
  };
  for (const Row& r : rows) {
    // A copy of the fixture's set, so each row starts from the same state.
    CSymbols t = s;
    t.erroramptype.SetByUser(r.erroramptype);
    // 99 matches no selection, so every row counts as a change and its preset is applied.
    t.erroramptype_prev = 99;  // a change of selection
    t.Ibias.SetCalculated(0.005);
    t.Vref.SetByUser(3.0);
    t.Vka.SetByUser(20.0);
    t.Ipd.SetByUser(0.002);
    RunRules(t);
    SCOPED_TRACE(r.erroramptype);
    EXPECT_DOUBLE_EQ(t.Ibias.value, r.ibias);
    EXPECT_FALSE(t.Ibias.userSet);
    EXPECT_EQ(t.Vref.value, r.vref);
    EXPECT_EQ(t.Vref.userSet, !r.vrefForced);
    if (r.vrefForced) {
      EXPECT_EQ(t.Vref.calculated, r.vref);
    }
    EXPECT_EQ(t.Vka.value, r.vka);
    EXPECT_EQ(t.Vka.userSet, !r.vkaForced);
    EXPECT_EQ(t.erroramptype.message, r.message);
    EXPECT_EQ(t.erroramptype.enumValue, r.after);
    EXPECT_TRUE(t.erroramptype.userSet);
    // Every preset starts the divider at 0.25 mA.
    EXPECT_EQ(t.Ipd.value, 0.00025);
    EXPECT_EQ(t.Ipd.calculated, 0.00025);
    EXPECT_FALSE(t.Ipd.userSet);
    // After a run, erroramptype_prev holds the effective selection, so the next run sees no change
    // unless the user picks another entry.
    EXPECT_EQ(t.erroramptype_prev, r.after);
    EXPECT_EQ(t.isolated_prev, kIsolated);
  }
}

TEST_F(IsolatedAnalog, LmvIsSuggestedUntilTheUserChooses) {
  // A selection that is only calculated is replaced by 2 and stays unmarked, and device 2's Vka
  // and Vref are applied with it.
  s.erroramptype.SetCalculatedEnum(1);
  RunRules(s);
  EXPECT_EQ(s.erroramptype.enumValue, 2);
  EXPECT_FALSE(s.erroramptype.userSet);
  EXPECT_EQ(s.Vka.value, 35.0);
  EXPECT_EQ(s.Vref.value, 1.24);
}

TEST_F(IsolatedAnalog, DevicePresetAppliedOncePerChangeOfSelection) {
  // The first selection of device 2 applies its preset; the ASSERT stops the test if that preset
  // was not applied.
  s.erroramptype.SetByUser(2);
  RunRules(s);
  ASSERT_EQ(s.Vka.value, 35.0);

  // The user tunes the preset values: they stand through any number of recalculations, and
  // re-selecting the same device does not overwrite them.
  s.Vka.SetByUser(30.0);
  s.Vref.SetByUser(1.3);
  s.Ipd.SetByUser(0.001);
  RunRules(s);
  // Re-selecting 2 leaves erroramptype_prev equal to the selection, so this is not a change and
  // the user's edits survive.
  s.erroramptype.SetByUser(2);
  RunRules(s);
  EXPECT_EQ(s.Vka.value, 30.0);
  EXPECT_TRUE(s.Vka.userSet);
  EXPECT_EQ(s.Vref.value, 1.3);
  EXPECT_EQ(s.Ipd.value, 0.001);

  // TL431 after LMV431: its data replace the user's numbers.
  s.erroramptype.SetByUser(1);
  RunRules(s);
  EXPECT_EQ(s.Vref.value, 2.495);
  EXPECT_EQ(s.Vka.value, 37.0);
  EXPECT_FALSE(s.Vka.userSet);
  EXPECT_EQ(s.Ipd.value, 0.00025);

  // User Defined afterwards keeps what is there, including a new edit.
  s.Vref.SetByUser(2.5);
  s.erroramptype.SetByUser(3);
  RunRules(s);
  EXPECT_EQ(s.Vref.value, 2.5);
  EXPECT_EQ(s.Vka.value, 37.0);
  EXPECT_EQ(s.erroramptype_prev, 3);
}

// The non-isolated default reference (2.5 V) replaces the device reference while the design is
// non-isolated; returning to the isolated path must bring the device's reference back, or the
// divider would be designed for the wrong reference.
TEST_F(IsolatedAnalog, ReturningToIsolatedFeedbackReappliesTheDevice) {
  // Isolated and analog from the fixture, with the default device selection, give a 1.24 V
  // reference.
  RunRules(s);
  ASSERT_EQ(s.Vref.value, 1.24);
  s.Vka.SetByUser(30.0);

  // Non-isolated switches to the 2.5 V default reference; the user's 30 V Vka is not checked here.
  s.isolated.SetByUser(kNonIsolated);
  RunRules(s);
  EXPECT_EQ(s.Vref.value, 2.5);
  // A second run in the non-isolated state checks that the later return is still detected after
  // more than one recalculation.
  RunRules(s);

  // The return to isolated counts as a change: the device preset is applied again, so Vka goes
  // back to 35 V and Vref loses any user flag.
  s.isolated.SetByUser(kIsolated);
  RunRules(s);
  EXPECT_EQ(s.Vref.value, 1.24);
  EXPECT_EQ(s.Vka.value, 35.0);
  EXPECT_FALSE(s.Vref.userSet);

  // The same through digital control, which makes a design non-isolated.
  s.ad.SetByUser(kDigital);
  RunRules(s);
  EXPECT_EQ(s.isolated.enumValue, kNonIsolated);
  // Switching back to analog does not restore isolation, so the 2.5 V default reference stays
  // until the user picks Isolated again.
  s.ad.SetByUser(kAnalog);
  RunRules(s);
  EXPECT_EQ(s.Vref.value, 2.5);
  s.isolated.SetByUser(kIsolated);
  RunRules(s);
  EXPECT_EQ(s.Vref.value, 1.24);
}

TEST(ErrorAmpPreset, OnlyForIsolatedAnalogFeedback) {
  // A default design is non-isolated, so selecting device 1 changes nothing and the default Vka of
  // 30 V, Ipd of 1 mA and erroramptype_prev of 0 remain.
  CSymbols nonIsolated;
  nonIsolated.erroramptype.SetByUser(1);
  RunRules(nonIsolated);
  EXPECT_EQ(nonIsolated.Vka.value, 30.0);  // the default, untouched
  EXPECT_EQ(nonIsolated.Ipd.value, 0.001);
  EXPECT_EQ(nonIsolated.erroramptype_prev, 0);

  // Digital control overrides the user's Isolated, so again no preset is applied and
  // erroramptype_prev stays 0.
  CSymbols digital;
  digital.top.SetByUser(kForward);
  digital.ad.SetByUser(kDigital);
  digital.isolated.SetByUser(kIsolated);
  digital.erroramptype.SetByUser(1);
  RunRules(digital);
  EXPECT_EQ(digital.Vka.value, 30.0);
  EXPECT_EQ(digital.erroramptype_prev, 0);
}

// ---------------------------------------------------------------------------------------------------
// Optocoupler presets

struct OptoRow {
  // Values in the order that OptoSymbols returns the first eight symbols. Vf and Vce_sat are the
  // same for every row and are added as 1.39 and 0.25 where the rows are checked.
  double rpullup, vpullup, ctrMin, ctrMax, ctr, ifMax, copto, ic;
};

// The order here must match the expected array built in RowBySelection, because the two are
// compared index by index.
std::vector<CSymbol*> OptoSymbols(CSymbols& s) {
  return {&s.Rpullup, &s.Vpullup, &s.CTRmin, &s.CTRmax, &s.CTR, &s.If_max, &s.Copto, &s.Ic, &s.Vf, &s.Vce_sat};
}

TEST(OptocouplerPreset, RowBySelection) {
  const OptoRow rows[] = {
      {5000, 5, 0.47, 1.43, 0.95, 0.9e-3, 3.32e-9, 0.95e-3}, {2200, 5, 0.58, 1.74, 1.16, 1.3e-3, 3.4e-9, 2.159e-3},
      {1000, 5, 0.71, 2.14, 1.42, 2.2e-3, 3.68e-9, 4.75e-3}, {5000, 8, 0.5, 1.5, 1.0, 1.4e-3, 2.65e-9, 1.55e-3},
      {2200, 8, 0.61, 1.85, 1.23, 2.0e-3, 2.8e-9, 3.523e-3}, {1000, 8, 0.69, 2.09, 1.39, 2.8e-3, 2.89e-9, 7.75e-3},
  };
  // Selections 0 to 5 index the table; 6 applies no data.
  for (int isotype = 0; isotype <= 6; ++isotype) {
    SCOPED_TRACE(isotype);
    CSymbols s;  // non-isolated: the optocoupler data follow the selection all the same
    s.isotype.SetByUser(isotype);
    // The previous selection is made different from the current one, so each selection is a
    // change; for example, selection 6 gets a previous selection of 0.
    s.isotype_prev = (isotype + 1) % 7;
    // 123 is entered by the user in every optocoupler field, so an applied preset is visible both
    // as a new value and as a cleared user flag.
    for (CSymbol* c : OptoSymbols(s)) c->SetByUser(123.0);
    RunRules(s);
    EXPECT_EQ(s.isotype_prev, isotype);
    if (isotype == 6) {
      for (CSymbol* c : OptoSymbols(s)) {
        EXPECT_EQ(c->value, 123.0) << c->name;
        EXPECT_TRUE(c->userSet) << c->name;
      }
      continue;
    }
    const OptoRow& r = rows[isotype];
    const double expected[] = {r.rpullup, r.vpullup, r.ctrMin, r.ctrMax, r.ctr, r.ifMax, r.copto, r.ic, 1.39, 0.25};
    const std::vector<CSymbol*> symbols = OptoSymbols(s);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      EXPECT_EQ(symbols[i]->value, expected[i]) << symbols[i]->name;
      EXPECT_EQ(symbols[i]->calculated, expected[i]) << symbols[i]->name;
      EXPECT_FALSE(symbols[i]->userSet) << symbols[i]->name;
    }
  }
}

TEST(OptocouplerPreset, AppliedOncePerChangeOfSelection) {
  CSymbols s;
  s.top.SetByUser(kForward);
  s.isolated.SetByUser(kIsolated);
  // The default selection is 4, whose row gives a CTR of 1.23.
  RunRules(s);  // set defaults remembered 0, the default selection is 4
  ASSERT_EQ(s.CTR.value, 1.23);

  s.CTR.SetByUser(1.0);
  s.Copto.SetByUser(5e-9);
  RunRules(s);
  // Picking the same entry again is not a change, so the user's CTR and Copto edits stay.
  s.isotype.SetByUser(4);  // the same entry picked again
  RunRules(s);
  EXPECT_EQ(s.CTR.value, 1.0);
  EXPECT_EQ(s.Copto.value, 5e-9);

  // Moving to 1 applies row 1 in full and clears the user flags.
  s.isotype.SetByUser(1);
  RunRules(s);
  EXPECT_EQ(s.CTR.value, 1.16);
  EXPECT_EQ(s.Copto.value, 3.4e-9);
  EXPECT_FALSE(s.CTR.userSet);

  // Selection 6 applies nothing: the CTR entered afterwards stays through two runs, and Copto
  // keeps row 1's value.
  s.isotype.SetByUser(6);
  s.CTR.SetByUser(0.8);
  RunRules(s);
  RunRules(s);
  EXPECT_EQ(s.CTR.value, 0.8);
  EXPECT_EQ(s.Copto.value, 3.4e-9);
}

// ---------------------------------------------------------------------------------------------------
// Reference, sampling and compensator type

TEST(ReferenceDefaults, NonIsolatedAnalogAndDigital) {
  CSymbols analog;
  // Only the active flags are cleared before this call; on a fresh set the non-isolated analog
  // reference is 2.5 V and marked active.
  analog.ClearActiveFlags();
  ApplySpecificationRules(analog);
  EXPECT_EQ(analog.Vref.value, 2.5);
  EXPECT_TRUE(analog.Vref.active);

  CSymbols userRef;
  // A user reference is kept as the value, while calculated still receives the 2.5 V default.
  userRef.Vref.SetByUser(3.0);
  RunRules(userRef);
  EXPECT_EQ(userRef.Vref.value, 3.0);
  EXPECT_EQ(userRef.Vref.calculated, 2.5);

  // Digital control gives a 1.65 V reference, makes the sampling rate default to the switching
  // frequency of 150 kHz, and replaces the user's Isolated with a calculated non-isolated value.
  CSymbols digital;
  digital.top.SetByUser(kForward);  // a topology that leaves isolation open
  digital.ad.SetByUser(kDigital);
  digital.isolated.SetByUser(kIsolated);
  digital.Fs.SetByUser(150000.0);
  RunRules(digital);
  EXPECT_EQ(digital.Vref.value, 1.65);
  EXPECT_EQ(digital.Fsamp.value, 150000.0);
  EXPECT_EQ(digital.isolated.enumValue, kNonIsolated);
  EXPECT_FALSE(digital.isolated.userSet);

  // A user sampling rate is kept, while calculated still follows Fs.
  digital.Fsamp.SetByUser(100000.0);
  RunRules(digital);
  EXPECT_EQ(digital.Fsamp.value, 100000.0);
  EXPECT_EQ(digital.Fsamp.calculated, 150000.0);
}

TEST(CompensatorTypeRule, DefaultByModeAndVoltageModeTypeIIWarning) {
  struct Row {
    int ctrl;
    int userType;  // 0: left to the rules
    int type;
    const char* message;
  };
  // Without a user choice, peak current mode gets Type II and voltage mode gets Type III. A user's
  // Type II in voltage mode is kept with a warning, and a user's Type III in peak current mode is
  // kept without one.
  const Row rows[] = {
      {kPeakCurrentMode, 0, kTypeII, ""},
      {kVoltageMode, 0, kTypeIII, ""},
      {kVoltageMode, kTypeII, kTypeII, kTypeIIInVoltageMode},
      {kPeakCurrentMode, kTypeIII, kTypeIII, ""},
  };
  for (const Row& r : rows) {
    CSymbols s;
    s.ctrl.SetByUser(r.ctrl);
    // 0 in the row means no user entry, so type is left at its default.
    if (r.userType != 0) s.type.SetByUser(r.userType);
    RunRules(s);
    EXPECT_EQ(s.type.enumValue, r.type) << r.ctrl << " " << r.userType;
    EXPECT_EQ(s.type.message, r.message) << r.ctrl << " " << r.userType;
  }
}

TEST(SpecificationRules, SkippedAtSweepCorners) {
  // A design in which every step would change something.
  const auto design = [](CSymbols& s) {
    s.top.SetByUser(kBoostCcm);
    s.ctrl.SetByUser(kVoltageMode);
    s.Vout.SetByUser(3.3);
    s.Vin_min.SetCalculated(10.0);
    s.isotype.SetByUser(1);
    s.ad.SetByUser(kDigital);
    s.isolated.SetByUser(kIsolated);
    s.Vref.SetCalculated(0.7);
    s.Fsamp.SetCalculated(1.0);
  };

  CSymbols corner;
  design(corner);
  // A calculated TestComp of 1 marks this as a sweep corner; the rules must then leave every field
  // of every symbol, and the remembered selections, exactly as they were.
  corner.TestComp.SetCalculated(1.0);
  const CSymbols before = corner;
  // Called directly, without the clearing in RunRules, so the flags and messages compared below
  // are the ones present before the call.
  ApplySpecificationRules(corner);
  for (int i = 0; i < CSymbols::size(); ++i) {
    EXPECT_EQ(corner[i].value, before[i].value) << corner[i].name;
    EXPECT_EQ(corner[i].calculated, before[i].calculated) << corner[i].name;
    EXPECT_EQ(corner[i].userSet, before[i].userSet) << corner[i].name;
    EXPECT_EQ(corner[i].active, before[i].active) << corner[i].name;
    EXPECT_EQ(corner[i].message, before[i].message) << corner[i].name;
  }
  EXPECT_EQ(corner.isotype_prev, before.isotype_prev);
  EXPECT_EQ(corner.isolated_prev, before.isolated_prev);

  // The same design without the marker: each rule does take effect, which shows the corner run was
  // skipped rather than left with nothing to do.
  CSymbols nominal;
  design(nominal);
  ApplySpecificationRules(nominal);
  EXPECT_EQ(nominal.ctrl.enumValue, kPeakCurrentMode);
  EXPECT_EQ(nominal.Vout.value, 3.3);  // the user's entry, with the reason it cannot be sized
  EXPECT_FALSE(nominal.Vout.message.empty());
  EXPECT_EQ(nominal.isotype_prev, 1);
  EXPECT_EQ(nominal.isolated.enumValue, kNonIsolated);
  EXPECT_EQ(nominal.Vref.value, 1.65);
}

// ---------------------------------------------------------------------------------------------------
// Recommended ranges

TEST(RecommendedRanges, RampAmplitudesFollowTheSlopes) {
  // Each ramp amplitude is the slope divided by Fs: 2.0e5 / 250 kHz = 0.8 V and 5.0e4 / 250 kHz =
  // 0.2 V. The user's 9 V is replaced.
  CSymbols s;
  s.Fs.SetByUser(250000.0);
  s.Se_opt.SetCalculated(2.0e5);
  s.Se_mag.SetCalculated(5.0e4);
  s.Ve_opt.SetByUser(9.0);
  RunRanges(s);
  EXPECT_DOUBLE_EQ(s.Ve_opt.value, 0.8);
  EXPECT_DOUBLE_EQ(s.Ve_opt.calculated, 0.8);
  EXPECT_DOUBLE_EQ(s.Ve_mag.value, 0.2);
  EXPECT_DOUBLE_EQ(s.Ve_mag.calculated, 0.2);
}

TEST(RecommendedRanges, CrossoverRange) {
  struct Row {
    int top, ad, isolated;
    double fs, frhpz, max;
  };
  // Worked values: a non-isolated analog buck gets Fs / 8 = 25 kHz. Isolation caps this at 10 kHz,
  // unless Fs / 8 is lower (40 kHz gives 5 kHz). Digital control gives Fs / 10 = 20 kHz. For the
  // flybacks, CCM boost, inverting buck-boost and SEPIC, a tenth of Frhpz also limits it: 50 kHz
  // gives 5 kHz and 30 kHz gives 3 kHz. Frhpz is 0 only where it plays no part.
  const Row rows[] = {
      {kBuck, kAnalog, kNonIsolated, 200000, 0, 25000},
      {kBuck, kAnalog, kIsolated, 200000, 0, 10000},  // optocoupler cap
      {kBuck, kAnalog, kIsolated, 40000, 0, 5000},
      {kBuck, kDigital, kNonIsolated, 200000, 0, 20000},
      {kHalfBridge, kAnalog, kNonIsolated, 100000, 0, 12500},
      {kBoostDcm, kAnalog, kNonIsolated, 200000, 1000, 25000},  // no zero limit for the DCM boost
      {kGeneric, kAnalog, kNonIsolated, 200000, 1000, 25000},
      {kFlybackDcm, kAnalog, kNonIsolated, 200000, 30000, 3000},
      {kFlybackCcm, kAnalog, kIsolated, 200000, 50000, 5000},
      {kBoostCcm, kAnalog, kNonIsolated, 200000, 50000, 5000},
      {kInvertingBuckBoost, kAnalog, kNonIsolated, 200000, 50000, 5000},
      {kSepic, kDigital, kNonIsolated, 200000, 50000, 5000},
  };
  for (const Row& r : rows) {
    CSymbols s;
    s.top.SetByUser(r.top);
    s.ad.SetByUser(r.ad);
    s.isolated.SetByUser(r.isolated);
    s.Fs.SetByUser(r.fs);
    s.Frhpz.SetCalculated(r.frhpz);
    // A crossover of 100 Hz is below every maximum, so no row should produce a message.
    s.Fx.SetCalculated(100.0);
    RunRanges(s);
    EXPECT_EQ(s.Fx.recommendedMin, 0.0) << r.top;
    EXPECT_DOUBLE_EQ(s.Fx.recommendedMax, r.max) << r.top << " " << r.ad << " " << r.isolated;
    EXPECT_EQ(s.Fx.message, "") << r.top;
  }
}

TEST(RecommendedRanges, CrossoverAboveATenthOfTheRhpzIsReported) {
  struct Row {
    int top;
    double fx;
    bool warned;
  };
  // The limit is a tenth of the 30 kHz Frhpz, which is 3 kHz. Exactly 3000 Hz passes, 3000.001 Hz
  // is reported, and the DCM boost and the buck are never reported.
  const Row rows[] = {
      {kBoostCcm, 3000.0, false},  {kBoostCcm, 3000.001, true}, {kFlybackDcm, 2999.0, false},
      {kFlybackDcm, 3001.0, true}, {kSepic, 4000.0, true},      {kBoostDcm, 20000.0, false},
      {kBuck, 20000.0, false},
  };
  for (const Row& r : rows) {
    CSymbols s;
    s.top.SetByUser(r.top);
    s.Frhpz.SetCalculated(30000.0);
    s.Fx.SetByUser(r.fx);
    RunRanges(s);
    EXPECT_EQ(s.Fx.message, r.warned ? kRhpzCrossover : "") << r.top << " " << r.fx;
  }
}

TEST(RecommendedRanges, ReferenceAndCompensatorFrequencies) {
  CSymbols analog;
  // For analog control the reference range is 0.1 % to 99.9 % of Vout: 5 V gives 0.005 V to 4.995
  // V.
  analog.Vout.SetByUser(5.0);
  analog.Fs.SetByUser(100000.0);
  analog.type.SetByUser(kTypeII);
  RunRanges(analog);
  EXPECT_DOUBLE_EQ(analog.Vref.recommendedMin, 0.005);
  EXPECT_DOUBLE_EQ(analog.Vref.recommendedMax, 4.995);
  for (CSymbol* c : {&analog.Fcp0, &analog.Fcp1, &analog.Fcz1}) {
    EXPECT_EQ(c->recommendedMin, 0.0) << c->name;
    EXPECT_DOUBLE_EQ(c->recommendedMax, 1.0e7) << c->name;
  }
  // Type II has no second pole and zero to range.
  EXPECT_EQ(analog.Fcp2.recommendedMax, 0.0);
  EXPECT_EQ(analog.Fcz2.recommendedMax, 0.0);

  // For digital control the reference range runs from 0.1 % of vADC up to vADC itself: 2 V gives
  // 0.002 V to 2 V.
  CSymbols digital;
  digital.ad.SetByUser(kDigital);
  digital.vADC.SetByUser(2.0);
  digital.type.SetByUser(kTypeIII);
  RunRanges(digital);
  EXPECT_DOUBLE_EQ(digital.Vref.recommendedMin, 0.002);
  EXPECT_DOUBLE_EQ(digital.Vref.recommendedMax, 2.0);
  EXPECT_DOUBLE_EQ(digital.Fcp2.recommendedMax, 2.0e7);
  EXPECT_DOUBLE_EQ(digital.Fcz2.recommendedMax, 2.0e7);
}

TEST(RecommendedRanges, OutputVoltageRangeByTopology) {
  struct Row {
    int top;
    double min, max;
    bool fxActive;
  };
  // With Vs 12, Vin_min 9 and Vin_max 14, the buck's maximum is 95 % of 12 V = 11.4 V. A boost
  // must start above Vin_max, at 14.001 V. The FlybackCcm and Generic rows keep the preset 1 to 2,
  // and only the boosts and Generic leave the crossover active.
  const Row rows[] = {
      {kBuck, 0, 11.4, false},         {kForward, 0, 1200, false},      {kTwoSwitchForward, 0, 1200, false},
      {kHalfBridge, 0, 1200, false},   {kFullBridge, 0, 1200, false},   {kPushPull, 0, 1200, false},
      {kFlybackDcm, 0, 12000, false},  {kFlybackCcm, 1, 2, false},  // no range of its own: as it was
      {kBoostCcm, 14.001, 1200, true}, {kBoostDcm, 14.001, 1200, true}, {kInvertingBuckBoost, 0.09, 12000, false},
      {kSepic, 0.09, 12000, false},    {kGeneric, 1, 2, true},
  };
  for (const Row& r : rows) {
    CSymbols s;
    s.top.SetByUser(r.top);
    s.Vs.SetByUser(12.0);
    s.Vin_min.SetCalculated(9.0);
    s.Vin_max.SetCalculated(14.0);
    s.Vout.recommendedMin = 1.0;
    s.Vout.recommendedMax = 2.0;
    // Active flags are cleared here, because RunRanges does not clear them and the crossover's
    // active flag is checked below.
    s.ClearActiveFlags();
    RunRanges(s);
    EXPECT_DOUBLE_EQ(s.Vout.recommendedMin, r.min) << r.top;
    EXPECT_DOUBLE_EQ(s.Vout.recommendedMax, r.max) << r.top;
    EXPECT_EQ(s.Fx.active, r.fxActive) << r.top;
  }
}

TEST(RecommendedRanges, OutputFloorOfABoostDoesNotStayWithABuck) {
  CSymbols s;
  s.top.SetByUser(kBoostCcm);
  s.Vin_max.SetCalculated(14.0);
  RunRanges(s);
  // The ASSERT makes sure the boost floor was set, so the check after the switch to a buck tests a
  // real reset.
  ASSERT_DOUBLE_EQ(s.Vout.recommendedMin, 14.001);
  s.top.SetByUser(kBuck);
  RunRanges(s);
  EXPECT_EQ(s.Vout.recommendedMin, 0.0);
  EXPECT_DOUBLE_EQ(s.Vout.recommendedMax, 0.95 * 12.0);
}

TEST(RecommendedRanges, PhaseMarginRange) {
  // Numbers chosen so that every arctangent is a known angle at Wx = 2*pi*1 kHz:
  // Wesr = Wx and Fcp1 = Fcp2 = 1 kHz give 45 deg, Fcz2 = Wop = Wx/sqrt(3) give 60 deg, Frhpz = 1 kHz
  // and Wp4 = Wx give 45 deg, Wp3 = sqrt(3)*Wx gives 30 deg; the double-pole lag is 1 rad
  // (57.29577951308232 deg); the 10 Hz zero gives atan(100) = 89.42706130231652 deg.
  const double wx = 2.0 * std::numbers::pi * 1000.0;
  const double sqrt3 = std::sqrt(3.0);
  const double rad = 57.29577951308232;
  const double zero10 = 89.42706130231652;
  struct Row {
    int top, ctrl, type;
    double max;  // degrees
  };
  // Worked row for a voltage-mode buck with Type II: 90 + 45 - 57.296 - 45 + 89.427 = 122.131
  // degrees. Type III adds the second pole and zero, -45 + 60, giving 137.131 degrees. Peak
  // current mode adds Wop's 60 degrees to the plant lag, and the DCM flyback uses its three 45, 45
  // and 30 degree terms instead.
  const Row rows[] = {
      {kBuck, kVoltageMode, kTypeII, 90 + 45 - rad - 45 + zero10},
      {kBuck, kVoltageMode, kTypeIII, 90 + 45 - rad - 45 + zero10 - 45 + 60},
      {kForward, kPeakCurrentMode, kTypeII, 90 + 45 - (60 + rad) - 45 + zero10},
      {kPushPull, kPeakCurrentMode, kTypeIII, 90 + 45 - (60 + rad) - 45 + zero10 - 45 + 60},
      {kFlybackDcm, kVoltageMode, kTypeII, 90 + 45 - (45 + 45 + 30) - 45 + zero10},
      {kFlybackDcm, kPeakCurrentMode, kTypeIII, 90 + 45 - (45 + 45 + 30) - 45 + zero10 - 45 + 60},
      {kFlybackCcm, kPeakCurrentMode, kTypeII, 90 + 45 - (45 + 45 + rad) - 45 + zero10},
  };
  const auto design = [&](CSymbols& s, int top, int ctrl, int type) {
    s.top.SetByUser(top);
    s.ctrl.SetByUser(ctrl);
    s.type.SetByUser(type);
    s.Wx.SetCalculated(wx);
    s.Wesr.SetCalculated(wx);
    s.Fcp1.SetCalculated(1000.0);
    s.Fcp2.SetCalculated(1000.0);
    s.Fcz2.SetCalculated(1000.0 / sqrt3);
    s.Wop.SetCalculated(wx / sqrt3);
    s.Frhpz.SetCalculated(1000.0);
    s.Wp4.SetCalculated(wx);
    s.Wp3.SetCalculated(wx * sqrt3);
    // A pole lag of 1 rad appears in the rows as the 57.296 degree term.
    s.PoleLagAtCrossover = 1.0;
    // The preset range of 1 to 2 shows whether the rule changed it.
    s.Omd.recommendedMin = 1.0;
    s.Omd.recommendedMax = 2.0;
  };
  for (const Row& r : rows) {
    CSymbols s;
    design(s, r.top, r.ctrl, r.type);
    RunRanges(s);
    // The minimum is 45 degrees for every row that has a plant model.
    EXPECT_EQ(s.Omd.recommendedMin, 45.0) << r.top << " " << r.ctrl << " " << r.type;
    EXPECT_NEAR(s.Omd.recommendedMax, r.max, 1e-9) << r.top << " " << r.ctrl << " " << r.type;
  }

  // No plant model to judge by: the range stays as it was.
  const Row unchanged[] = {
      {kFlybackCcm, kVoltageMode, kTypeII, 0},
      {kBoostCcm, kPeakCurrentMode, kTypeII, 0},
      {kSepic, kPeakCurrentMode, kTypeIII, 0},
      {kGeneric, kPeakCurrentMode, kTypeIII, 0},
      {kBuck, 2, kTypeII, 0},
      {kBuck, kVoltageMode, 4, 0},
  };
  for (const Row& r : unchanged) {
    CSymbols s;
    design(s, r.top, r.ctrl, r.type);
    RunRanges(s);
    EXPECT_EQ(s.Omd.recommendedMin, 1.0) << r.top << " " << r.ctrl << " " << r.type;
    EXPECT_EQ(s.Omd.recommendedMax, 2.0) << r.top << " " << r.ctrl << " " << r.type;
  }
}

// ---------------------------------------------------------------------------------------------------
// Through the document

TEST(SpecificationRulesInDocument, NewDesignGetsOptocouplerRowFourAndNonIsolatedReference) {
  CVekDoc doc;
  const CSymbols& s = doc.symbols();
  // A new document has already gone through the rules once: optocoupler row 4 applied, the
  // non-isolated 2.5 V reference, no error-amplifier preset, Type III, a non-isolated design and
  // inactive winding resistances.
  EXPECT_EQ(s.isotype_prev, 4);
  EXPECT_EQ(s.Ic.value, 0.003523);  // the preset, not the table default 3.522727273 mA
  EXPECT_EQ(s.Vref.value, 2.5);
  EXPECT_EQ(s.erroramptype_prev, 0);
  EXPECT_EQ(s.type.enumValue, kTypeIII);
  EXPECT_EQ(s.isolated.enumValue, kNonIsolated);
  EXPECT_FALSE(s.Rxtp.active);
}

TEST(SpecificationRulesInDocument, IsolatedDesignDevicePresets) {
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  s.top.SetByUser(kForward);
  // Each edit is followed by a recalculation for that symbol, in the same order a user would make
  // the changes.
  doc.RecalculateAfterChange(s.top.ordinal);
  s.isolated.SetByUser(kIsolated);
  doc.RecalculateAfterChange(s.isolated.ordinal);
  EXPECT_EQ(s.Vref.value, 1.24);
  EXPECT_EQ(s.Vka.value, 35.0);
  EXPECT_EQ(s.Ipd.value, 0.00025);

  s.Vka.SetByUser(30.0);
  doc.RecalculateAfterChange(s.Vka.ordinal);
  // An ordinal of -1 starts a recalculation that names no edited symbol; the user's Vka must
  // survive it as well.
  doc.RecalculateAfterChange(-1);
  EXPECT_EQ(s.Vka.value, 30.0);

  // Device 0 is a new selection, so its 7.5 V Vka and warning replace the user's 30 V.
  s.erroramptype.SetByUser(0);
  doc.RecalculateAfterChange(s.erroramptype.ordinal);
  EXPECT_EQ(s.Vka.value, 7.5);
  EXPECT_EQ(s.erroramptype.message, kTlv431Breakdown);
}

TEST(SpecificationRulesInDocument, HalfBridgeReturnsToVoltageMode) {
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  s.top.SetByUser(kHalfBridge);
  doc.RecalculateAfterChange(s.top.ordinal);
  s.ctrl.SetByUser(kPeakCurrentMode);
  doc.RecalculateAfterChange(s.ctrl.ordinal);
  // The half bridge turns the user's peak current request into voltage mode but keeps it marked as
  // the user's, with rt at 1.
  EXPECT_EQ(s.ctrl.enumValue, kVoltageMode);
  EXPECT_TRUE(s.ctrl.userSet);
  EXPECT_EQ(s.rt.enumValue, 1);
}

TEST(SpecificationRulesInDocument, ChoosingABoostLeavesAWorkingDesign) {
  // A new design's 3.3 V output cannot come from a 12 V boost: the output becomes 24 V, as a
  // calculated value, and the power stage is sized with no result that is not a number.
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  // The same document is switched first to the CCM boost and then to the DCM boost; each must
  // yield a 24 V calculated output (twice the 12 V input), peak current mode, Type II and a
  // positive L0.
  for (int top : {kBoostCcm, kBoostDcm}) {
    s.top.SetByUser(top);
    doc.RecalculateAfterChange(s.top.ordinal);
    EXPECT_EQ(s.Vout.value, 24.0);
    EXPECT_FALSE(s.Vout.userSet);
    EXPECT_EQ(s.ctrl.enumValue, kPeakCurrentMode);
    EXPECT_EQ(s.type.enumValue, kTypeII);
    EXPECT_GT(s.L0.value, 0.0);
    // Every active symbol must hold a number after the boost is chosen.
    for (int i = 0; i < CSymbols::size(); ++i) {
      if (s[i].active) {
        EXPECT_FALSE(std::isnan(s[i].value)) << s[i].name;
      }
    }
    EXPECT_TRUE(std::isfinite(s.Omd_calc.value));
  }
  // Back to a buck: the boost's output is not the user's, so the buck starts from the default.
  s.top.SetByUser(kBuck);
  doc.RecalculateAfterChange(s.top.ordinal);
  EXPECT_EQ(s.Vout.value, 3.3);
}

}  // namespace
}  // namespace vek
