// Undo and redo: random edits on several designs, then everything taken back gives the starting
// design bit for bit and everything replayed gives the end bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/design_edits.h"
#include "model/enumerations.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

// Every record and the state beside them, as the history keeps it.
DesignState Whole(const CVekDoc& d) {
  return d.CaptureState();
}

void ExpectSame(const DesignState& a, const DesignState& b, const CVekDoc& d, const std::string& when) {
  ASSERT_EQ(a.symbols.size(), b.symbols.size());
  for (std::size_t i = 0; i < a.symbols.size(); ++i)
    EXPECT_TRUE(a.symbols[i] == b.symbols[i]) << when << ": " << d.symbols().NameOf(static_cast<int>(i)) << " "
                                              << a.symbols[i].value << " vs " << b.symbols[i].value;
  EXPECT_TRUE(a.side == b.side) << when;
}

// One random user action: a number typed, the calculated value taken back, or a member chosen.
void RandomEdit(CVekDoc& d, std::mt19937& rng) {
  CSymbols& s = d.symbols();
  struct Entry {
    int ordinal;
    double lo, hi;
  };
  const Entry numbers[] = {{s.Vout.ordinal, 1.0, 24.0}, {s.Io.ordinal, 0.5, 10.0},   {s.Fs.ordinal, 50e3, 500e3},
                           {s.L0.ordinal, 1e-6, 50e-6}, {s.C0.ordinal, 20e-6, 1e-3}, {s.Fx.ordinal, 1e3, 30e3},
                           {s.Omd.ordinal, 40.0, 70.0}, {s.Vs.ordinal, 8.0, 30.0}};
  struct Choice {
    int ordinal;
    std::vector<int> members;
  };
  const Choice choices[] = {{s.top.ordinal, {kBuck, kForward, kFlybackCcm, kBoostCcm, kSepic, kHalfBridge}},
                            {s.ctrl.ordinal, {kVoltageMode, kPeakCurrentMode}},
                            {s.type.ordinal, {kTypeII, kTypeIII}},
                            {s.ad.ordinal, {kAnalog, kDigital}},
                            {s.ot.ordinal, {0, 1}},
                            {s.coeff.ordinal, {0, 1, 2}},
                            {s.calc.ordinal, {0, 1, 2, 3}}};
  std::uniform_int_distribution<int> kind(0, 9);
  const int k = kind(rng);
  if (k < 5) {
    const Entry& e = numbers[std::uniform_int_distribution<std::size_t>(0, std::size(numbers) - 1)(rng)];
    EnterValue(d, e.ordinal, std::uniform_real_distribution<double>(e.lo, e.hi)(rng));
  } else if (k < 7) {
    UseCalculated(d, numbers[std::uniform_int_distribution<std::size_t>(0, std::size(numbers) - 1)(rng)].ordinal);
  } else {
    const Choice& c = choices[std::uniform_int_distribution<std::size_t>(0, std::size(choices) - 1)(rng)];
    ChooseMember(d, c.ordinal, c.members[std::uniform_int_distribution<std::size_t>(0, c.members.size() - 1)(rng)]);
  }
}

class EditHistoryRandom : public ::testing::TestWithParam<unsigned> {};

TEST_P(EditHistoryRandom, UndoAllGivesTheStartRedoAllTheEnd) {
  std::mt19937 rng(GetParam());
  CVekDoc d;
  // Several starting designs: the default buck, and a few random edits made before the history
  // was cleared by a save-and-reopen.
  for (unsigned i = 0; i < GetParam() % 4 * 3; ++i) RandomEdit(d, rng);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vek-undo-" + std::to_string(GetParam()) + ".vek")).string();
  ASSERT_TRUE(d.SaveDocument(path));
  ASSERT_TRUE(d.OpenDocument(path));
  std::filesystem::remove(path);
  ASSERT_FALSE(d.history().CanUndo());

  const DesignState start = Whole(d);
  for (int i = 0; i < 40; ++i) RandomEdit(d, rng);
  const DesignState end = Whole(d);
  const double endCrossover =
      d.symbols().NominalResponse.LoopGain.empty() ? 0 : d.symbols().NominalResponse.LoopGain.back();

  while (d.Undo()) {
  }
  ExpectSame(start, Whole(d), d, "after undoing everything");
  EXPECT_FALSE(d.modified());
  while (d.Redo()) {
  }
  ExpectSame(end, Whole(d), d, "after redoing everything");
  // The curves beside the records follow them.
  if (!d.symbols().NominalResponse.LoopGain.empty() && !std::isnan(endCrossover)) {
    EXPECT_NEAR(d.symbols().NominalResponse.LoopGain.back(), endCrossover, 1e-6 * std::abs(endCrossover) + 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditHistoryRandom, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST(EditHistory, SaveMarksTheCleanStateAndANewStepDropsTheRedo) {
  CVekDoc d;
  const std::string path = (std::filesystem::temp_directory_path() / "vek-undo-clean.vek").string();
  ASSERT_FALSE(EnterValue(d, d.symbols().Vout.ordinal, 5.0).has_value());
  ASSERT_TRUE(d.SaveDocument(path));
  std::filesystem::remove(path);
  EXPECT_FALSE(d.modified());
  ASSERT_FALSE(EnterValue(d, d.symbols().Vout.ordinal, 6.0).has_value());
  EXPECT_TRUE(d.modified());
  EXPECT_EQ(d.history().UndoText(), "Vout");
  ASSERT_TRUE(d.Undo());
  EXPECT_FALSE(d.modified()) << "back at the saved design";
  EXPECT_EQ(d.title().find('*'), std::string::npos);
  ASSERT_TRUE(d.Undo());
  EXPECT_TRUE(d.modified()) << "undone past the save";
  EXPECT_NE(d.title().find('*'), std::string::npos);
  EXPECT_EQ(d.symbols().Vout.userSet, false);
  ASSERT_TRUE(d.Redo());
  EXPECT_FALSE(d.modified());
  EXPECT_EQ(d.symbols().Vout.value, 5.0);

  // A new step after an undo: the redo is gone, and the saved design cannot come back by redo.
  ASSERT_TRUE(d.Undo());
  ASSERT_FALSE(EnterValue(d, d.symbols().Io.ordinal, 2.0).has_value());
  EXPECT_FALSE(d.history().CanRedo());
  ASSERT_TRUE(d.Undo());
  EXPECT_TRUE(d.modified());
}

TEST(EditHistory, KeepsHundredsOfStepsAndNewOpenResetClearIt) {
  CVekDoc d;
  for (int i = 0; i < 300; ++i) ASSERT_FALSE(EnterValue(d, d.symbols().Vout.ordinal, 3.0 + 0.01 * i).has_value());
  EXPECT_EQ(d.history().size(), 300u);
  // A step costs the records it changed, not a copy of the design.
  int undone = 0;
  while (d.Undo()) ++undone;
  EXPECT_EQ(undone, 300);
  EXPECT_FALSE(d.symbols().Vout.userSet);
  ASSERT_FALSE(EnterValue(d, d.symbols().Vout.ordinal, 7.0).has_value());
  d.ResetToDefaults();
  EXPECT_FALSE(d.history().CanUndo());
  ASSERT_FALSE(EnterValue(d, d.symbols().Vout.ordinal, 7.0).has_value());
  d.NewDocument();
  EXPECT_FALSE(d.history().CanUndo());
}

TEST(EditHistory, AStepThatChangesNothingIsNotRecorded) {
  CVekDoc d;
  ASSERT_FALSE(ChooseMember(d, d.symbols().ad.ordinal, kAnalog).has_value());  // already analog
  EXPECT_FALSE(d.history().CanUndo());
}

}  // namespace
}  // namespace vek
