// The firmware controller's words, decoded back, against the design's own controller; refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>

#include "coefficients/controller_c_code.h"
#include "coefficients/firmware_controller.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

class FirmwareWords : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(doc.OpenDocument(VEK_EXAMPLES_DIR "/buck-12v-3v3-digital.vek")); }
  void Set(CSymbol& symbol, double value) {
    symbol.SetByUser(value);
    doc.RecalculateAfterChange(symbol.ordinal);
  }
  CVekDoc doc;
};

// Every format, handed the unrounded numbers, is the design's K·C(z): the vendor scalings undo each
// other. Only the TI ramp generator counts its output in the wider ramp register.
TEST_F(FirmwareWords, UnroundedNumbersRebuildTheDesignedController) {
  for (int ctrl : {0, 1}) {
    Set(doc.symbols().ctrl, ctrl);
    const CSymbols& s = doc.symbols();
    for (FirmwareFormat f : kFirmwareFormats) {
      std::string error;
      const auto c = BuildFirmwareController(s, f, error);
      ASSERT_TRUE(c) << FirmwareFormatName(f) << ": " << error;
      double unit = 1.0;
      if (f == FirmwareFormat::kTiIqmath && ctrl == 1) unit = std::pow(2.0, s.nRamp.value - s.nDAC.value);
      for (double wT : {0.001, 0.05, 0.3, 1.2, 3.0}) {
        const std::complex<double> design = DesignControllerResponse(s, wT);
        const std::complex<double> held = FirmwareControllerResponse(*c, wT, true);
        EXPECT_LT(std::abs(held / (unit * design) - 1.0), 1e-9)
            << FirmwareFormatName(f) << " ctrl " << ctrl << " wT " << wT;
      }
    }
  }
}

// The TI words are the IQ26 and IQ23 roundings of the design's numbers.
TEST_F(FirmwareWords, TiWordsAreTheIqRoundings) {
  const CSymbols& s = doc.symbols();
  std::string error;
  const auto c = BuildFirmwareController(s, FirmwareFormat::kTiIqmath, error);
  ASSERT_TRUE(c) << error;
  const double a[3] = {s.A1.value, s.A2.value, s.A3.value};
  const double b[4] = {s.B0.value, s.B1.value, s.B2.value, s.B3.value};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->aWord[i], std::llround(std::ldexp(a[i], 26))) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c->bWord[i], std::llround(std::ldexp(b[i], 26))) << i;
  EXPECT_EQ(c->outGain.word, std::llround(std::ldexp(s.Kfloat.value, 23)));
  EXPECT_EQ(c->ref, 3621);
  EXPECT_EQ(c->outMin, 0);
  EXPECT_EQ(c->outMax, 108);
}

TEST_F(FirmwareWords, RefusesWhatTheFormatCannotHold) {
  struct Row {
    const char* what;
    FirmwareFormat format;
    std::function<void(FirmwareWords&)> change;
    const char* expected;
  };
  const Row rows[] = {
      {"B0 beyond IQ26", FirmwareFormat::kTiIqmath, [](FirmwareWords& t) { t.Set(t.doc.symbols().B0, 40.0); },
       "B0 = 40 does not fit"},
      {"unsigned IQ", FirmwareFormat::kMicrochipIq, [](FirmwareWords& t) { t.Set(t.doc.symbols().coeffSigned, 1); },
       "unsigned coefficients"},
      {"analog design", FirmwareFormat::kFloat, [](FirmwareWords& t) { t.Set(t.doc.symbols().ad, 0); }, "analog"},
      {"word wider than 32 bits", FirmwareFormat::kGenericNormalised,
       [](FirmwareWords& t) { t.Set(t.doc.symbols().QuotientBits_norm, 40); }, "32-bit"},
  };
  for (const Row& row : rows) {
    SetUp();
    row.change(*this);
    std::string error;
    EXPECT_FALSE(BuildFirmwareController(doc.symbols(), row.format, error)) << row.what;
    EXPECT_NE(error.find(row.expected), std::string::npos) << row.what << ": " << error;
  }
}

TEST(ShiftRound, RoundsHalfUpWhateverTheSign) {
  const struct {
    std::int64_t v;
    int n;
    std::int64_t expected;
  } rows[] = {{5, 1, 3}, {-5, 1, -2}, {7, 2, 2}, {-7, 2, -2}, {-6, 2, -1}, {3, 0, 3}, {3, -2, 12}, {-3, -1, -6}};
  for (const auto& r : rows) EXPECT_EQ(ShiftRound(r.v, r.n), r.expected) << r.v << " >> " << r.n;
}

TEST(ControllerFiles, AFolderThatCannotBeWrittenGetsNothing) {
  ControllerCode code{"header\n", "source\n"};
  const fs::path missing = fs::temp_directory_path() / "vek-no-such-folder-for-firmware" / "x";
  const std::string problem = WriteControllerCode(code, missing.string());
  EXPECT_NE(problem.find("does not exist"), std::string::npos) << problem;
  EXPECT_FALSE(fs::exists(missing));

  // A folder whose second file cannot be replaced keeps both old files: vek_controller.c is a folder here.
  std::string pattern = (fs::temp_directory_path() / "vek-firmware-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / kControllerHeaderName) << "old";
  fs::create_directory(dir / kControllerSourceName);
  EXPECT_NE(WriteControllerCode(code, dir.string()), "");
  std::ifstream in(dir / kControllerHeaderName);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "old");
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // no temporary left behind
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vek
