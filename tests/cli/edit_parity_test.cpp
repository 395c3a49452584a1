// One design, one action, two doors: the edit operations the window's pages call and vek-cli's --set
// must leave the same design behind, down to the saved file. The rows include three faults the two
// doors once disagreed on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/design_edits.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/vek_doc.h"
#include "program_runner.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;

struct Expected {
  const char* name;
  double value;
  bool userSet;
};

struct ParityCase {
  const char* label;
  // Pins the starting design holds, as files written before the edit layer held them (user-set
  // enumerations included).
  std::vector<std::pair<const char*, double>> startPins;
  std::vector<std::pair<const char*, double>> actions;
  std::vector<Expected> expected;
};

void PrintTo(const ParityCase& c, std::ostream* os) {
  *os << c.label;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Ordinal(const CVekDoc& d, const char* name) {
  const int ordinal = d.symbols().FindByName(name);
  EXPECT_GE(ordinal, 0) << name;
  return ordinal;
}

class EditParity : public ::testing::TestWithParam<ParityCase> {
 protected:
  TempDir dir;
};

TEST_P(EditParity, WindowOperationsAndSetLeaveTheSameDesign) {
  const ParityCase& c = GetParam();
  const fs::path start = dir.path() / "start.vek";
  {
    CVekDoc d;
    for (const auto& [name, value] : c.startPins) {
      const int ordinal = Ordinal(d, name);
      d.symbols()[ordinal].SetByUser(value);
      d.RecalculateAfterChange(ordinal);
    }
    ASSERT_TRUE(d.SaveDocument(start.string()));
  }

  // The window's door: the operations its controls call, one per action.
  const fs::path byEdits = dir.path() / "edits.vek";
  {
    CVekDoc d;
    ASSERT_TRUE(d.OpenDocument(start.string()));
    for (const auto& [name, value] : c.actions)
      ASSERT_FALSE(EnterValue(d, Ordinal(d, name), value).has_value()) << name;
    ASSERT_TRUE(d.SaveDocument(byEdits.string()));
  }

  // The command line's door.
  const fs::path byCli = dir.path() / "cli.vek";
  std::vector<std::string> args = {"save", byCli.string(), start.string()};
  for (const auto& [name, value] : c.actions) {
    args.push_back("--set");
    args.push_back(std::string(name) + "=" + FormatExact(value));
  }
  const ProgramResult r = RunProgram(VEK_CLI_PATH, args, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;

  EXPECT_EQ(ReadFile(byEdits), ReadFile(byCli)) << "the two doors saved different designs";

  CVekDoc reopened;
  ASSERT_TRUE(reopened.OpenDocument(byCli.string()));
  for (const Expected& e : c.expected) {
    const CSymbol& s = reopened.symbols()[Ordinal(reopened, e.name)];
    EXPECT_EQ(s.value, e.value) << e.name;
    EXPECT_EQ(s.userSet, e.userSet) << e.name;
    if (s.IsEnum()) {
      EXPECT_EQ(s.enumValue, static_cast<int>(e.value)) << e.name << ": member and value disagree";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditParity,
    ::testing::Values(
        // A radio choice made over a pin an older file holds: the button, the calculation and the
        // saved file all hold the chosen member (once the page changed only the member in use, and
        // the design came back digital after save and reopen).
        ParityCase{"RadioChoiceOverAPinFromAFileIsWhatIsSaved",
                   {{"ad", kDigital}},
                   {{"ad", kAnalog}},
                   {{"ad", kAnalog, false}}},
        // A transconductance amplifier cannot build a Type III network: the op-amp is what is
        // calculated and saved, whichever door asked for the other.
        ParityCase{"TransconductanceTypeIIIFallsBackToTheOpAmp",
                   {},
                   {{"isolated", kNonIsolated}, {"type", kTypeIII}, {"ot", 1}},
                   {{"ot", 0, false}, {"type", kTypeIII, true}}},
        ParityCase{
            "TransconductancePinnedInAFileFallsBackToTheOpAmp", {{"ot", 1}}, {{"type", kTypeIII}}, {{"ot", 0, false}}},
        // Choosing the digital technology again lets the sampling follow the switching frequency,
        // as the window's button always did.
        ParityCase{"ChoosingDigitalAgainLetsSamplingFollowSwitching",
                   {},
                   {{"ad", kDigital}, {"Fsamp", 50e3}, {"ad", kAnalog}, {"ad", kDigital}},
                   {{"Fsamp", 200e3, false}, {"ad", kDigital, false}}},
        ParityCase{
            "SamplingPinnedAfterTheChoiceStays", {}, {{"ad", kDigital}, {"Fsamp", 50e3}}, {{"Fsamp", 50e3, true}}},
        // A list choice of the design's own quantities is a pin the default rules respect.
        ParityCase{"CompensatorTypeFromTheListIsAPin",
                   {},
                   {{"ctrl", kPeakCurrentMode}, {"type", kTypeIII}},
                   {{"type", kTypeIII, true}, {"ctrl", kPeakCurrentMode, true}}},
        // The converter's alignment imposes its pre-shift over a typed one.
        ParityCase{"ErrorAlignmentImposesThePreShift",
                   {},
                   {{"ad", kDigital}, {"coeff", 1}, {"Error_bs", 5}, {"error_shift", 1}},
                   {{"Error_bs", 0, false}, {"error_shift", 1, false}}},
        ParityCase{"FloatingPointFormatNeedsNoOutputGain",
                   {},
                   {{"ad", kDigital}, {"coeff", 1}, {"coeff", 0}},
                   {{"Kuser", 1, false}, {"coeff", 0, false}}}),
    [](const ::testing::TestParamInfo<ParityCase>& row) { return std::string(row.param.label); });

// The transconductance design the fault computed (C1 of a Type III network built around a gm
// stage) is gone: the values are those of the op-amp network the design can have.
TEST(EditParityValues, TypeIIIWithTransconductanceComputesTheOpAmpNetwork) {
  CVekDoc opAmp;
  ASSERT_FALSE(EnterValue(opAmp, opAmp.symbols().type.ordinal, kTypeIII).has_value());
  CVekDoc asked;
  ASSERT_FALSE(EnterValue(asked, asked.symbols().type.ordinal, kTypeIII).has_value());
  ASSERT_FALSE(EnterValue(asked, asked.symbols().ot.ordinal, 1).has_value());
  EXPECT_EQ(asked.symbols().ot.enumValue, 0);
  EXPECT_EQ(asked.symbols().C1.value, opAmp.symbols().C1.value);
  EXPECT_EQ(asked.symbols().R2.value, opAmp.symbols().R2.value);
}

TEST(EditParityValues, RefusedChoicesLeaveTheDesignAsItWas) {
  CVekDoc d;
  const DesignState before = d.CaptureState();
  const auto generic = ChooseMember(d, d.symbols().top.ordinal, kGeneric);
  ASSERT_TRUE(generic.has_value());
  EXPECT_NE(generic->find("Generic"), std::string::npos) << *generic;
  EXPECT_TRUE(ChooseMember(d, d.symbols().ad.ordinal, 2).has_value());
  EXPECT_TRUE(EnterValue(d, d.symbols().Vout.ordinal, std::numeric_limits<double>::infinity()).has_value());
  const DesignState after = d.CaptureState();
  EXPECT_TRUE(after.symbols == before.symbols);
  EXPECT_FALSE(d.history().CanUndo());
}

}  // namespace
}  // namespace vek::cli::test
