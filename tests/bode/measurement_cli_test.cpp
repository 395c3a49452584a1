// vek-cli with measurement files other than the analyser's archive: bode-import, --measurement,
// --columns, --extract-plant, plant-fit and the CSV of a memory, run as a program.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "bode_fixture.h"
#include "cli/json_reader.h"
#include "cli/program_runner.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

// Each test gets its own scratch folder, and SetUp creates the "run" subfolder before any Run
// call. The program runs inside "run", while Write puts files one level up, so tests pass them by
// full path.
class MeasurementCli : public ::testing::Test {
 protected:
  vek::test::ScratchFolder scratch;
  fs::path runDir = scratch.path() / "run";
  void SetUp() override { fs::create_directory(runDir); }
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, runDir); }
  std::string Write(const char* name, const std::string& text) {
    const fs::path p = scratch.path() / name;
    // Binary mode writes the text byte for byte, so the "\n" line ends reach the importer
    // untranslated.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Requires exit code 0 and output that parses as JSON. On failure it records the test failure
  // and returns a default JsonValue rather than stopping the test.
  JsonValue Json(const ProgramResult& r) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string error;
    auto doc = ParseJson(r.out, &error);
    EXPECT_TRUE(doc.has_value()) << error << r.out;
    return doc ? *doc : JsonValue{};
  }
};

// A missing key, or a value not read as a number, gives -1e300, so any expectation on a real value
// then fails visibly.
double Num(const JsonValue& o, std::string_view key) {
  const JsonValue* v = o.Find(key);
  EXPECT_NE(v, nullptr) << key;
  const auto n = v ? NumberOrNonFinite(*v) : std::nullopt;
  return n.value_or(-1e300);
}

// A loop K/(s (1 + s/p)) as "freq;dB;deg" with decimal commas, no header.
std::string LoopRows(double K, double p) {
  std::string out;
  char line[128];
  // f = 10 * 10^(4 i / 100) runs from 10 Hz at i = 0 to 100 kHz at i = 100, which is 25 points per
  // decade.
  for (int i = 0; i < 101; ++i) {
    const double f = 10 * std::pow(1e4, i / 100.0);
    const double w = 2 * kPi * f;
    // Gain in dB is K / (w * sqrt(1 + (w/p)^2)), and phase is -90 minus atan(w/p) in degrees, so
    // the fields are separated by ';'.
    std::snprintf(line, sizeof line, "%.12g;%.12g;%.12g\n", f, 20 * std::log10(K / (w * std::hypot(1, w / p))),
                  -90 - std::atan(w / p) * 180 / kPi);
    out += line;
  }
  // The %.12g format never writes a comma, so turning every '.' into ',' makes decimal commas
  // without touching the ';' separators.
  for (char& c : out)
    if (c == '.') c = ',';
  return out;
}

TEST_F(MeasurementCli, HeaderlessTableNeedsColumnsThenImports) {
  // The pole sits at 1 MHz, far above the crossover, so |T| = 1 falls near K / 2π = 1000 Hz, and
  // the margin is 90 - atan(1e-3) in degrees, about 89.94.
  const std::string file = Write("loop.txt", LoopRows(2 * kPi * 1000, 2 * kPi * 1e6));
  // A headerless table without --columns is refused with exit code 2. The error names the option
  // and the file, and nothing is written to stdout.
  const ProgramResult bad = Run({"bode-import", file, "--json"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--columns"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("loop.txt"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "");

  const JsonValue doc = Json(Run({"bode-import", file, "--columns", "freq,db,deg", "--memory", "4", "--json"}));
  // "memories" is indexed by memory number, so --memory 4 lands in item 4.
  const JsonValue& m = doc.Find("memories")->items[4];
  EXPECT_EQ(Num(m, "points"), 101);
  EXPECT_NEAR(Num(m, "measuredFx"), 1000, 1);
  EXPECT_NEAR(Num(m, "measuredPm"), 90 - std::atan(1e-3) * 180 / kPi, 0.01);
  EXPECT_FALSE(m.Find("minus180")->boolean);
  EXPECT_EQ(m.Find("marginConvention")->text, "180 + measured phase, the loop gain as written");
  EXPECT_EQ(m.Find("name")->text, "loop.txt column 2");

  const ProgramResult csv = Run({"bode-import", file, "--columns=freq,db,deg", "--csv", "0"});
  EXPECT_EQ(csv.exitCode, 0) << csv.err;
  // rfind at position 0 tests for a prefix: the header line, then a first row starting at 10 Hz.
  EXPECT_EQ(csv.out.rfind("frequency_Hz,gain_dB,phase_deg\n10,", 0), 0u) << csv.out.substr(0, 80);
  // Memory 3 was never filled, so exporting it exits with 1.
  EXPECT_EQ(Run({"bode-import", file, "--columns=freq,db,deg", "--csv", "3"}).exitCode, 1);  // empty memory
}

TEST_F(MeasurementCli, RealSampleMarginIsTheLoopsAndSaysItsConvention) {
  const std::string sample = std::string(VEK_SAMPLES_DIR) + "/bode100/STM32CubeG4_Buck_CurrentMode_SW.bode3";
  if (!fs::exists(sample)) GTEST_SKIP() << "sample not found";
  const JsonValue doc = Json(Run({"bode-import", sample, "--json"}));
  const JsonValue& m = doc.Find("memories")->items[0];
  // For this sample, the margin equals the phase the analyser stored at crossover, and minus180 is
  // reported as ticked.
  EXPECT_NEAR(Num(m, "measuredPm"), 48.72463104205445, 1e-9);
  EXPECT_TRUE(m.Find("minus180")->boolean);
  EXPECT_NE(m.Find("marginConvention")->text.find("turned by -180"), std::string::npos);
  // The design's box decides for the analyser's memories in a design.
  const ProgramResult calc = Run({"calc", "--measurement", sample, "--set", "m180=1", "--json"});
  EXPECT_EQ(calc.exitCode, 0) << calc.err;
}

TEST_F(MeasurementCli, DesignCommandsTakeAnyMeasurementAndRefuseBadOnes) {
  const std::string good =
      Write("plant.csv", "Frequency [Hz],Gain [dB],Phase [deg]\n" +
                             std::string("100,20,-1\n1000,20,-10\n2000,25,-60\n3000,10,-170\n10000,-10,-178\n"));
  EXPECT_EQ(Run({"calc", "--measurement", good, "--memory", "2", "--set", "top=12", "--plant-memory", "2"}).exitCode,
            0);
  // A two-point table is refused with exit code 2, and the message states the point count.
  const ProgramResult bad = Run({"calc", "--measurement", Write("bad.csv", "freq,db,deg\n1,0,0\n2,0,0\n"), "--json"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("bad.csv: plant.csv"), 0u);
  EXPECT_NE(bad.err.find("2 points"), std::string::npos) << bad.err;
  const ProgramResult usage = Run({"calc", "--memory", "2"});
  EXPECT_EQ(usage.exitCode, 1);
  EXPECT_NE(usage.err.find("--memory needs --bode FILE or --measurement FILE"), std::string::npos) << usage.err;
  // With roles freq and db only, the import fails for want of a phase column.
  const ProgramResult roles = Run({"bode-import", good, "--columns", "freq,db"});
  EXPECT_EQ(roles.exitCode, 1);
  EXPECT_NE(roles.err.find("no phase column"), std::string::npos) << roles.err;
}

TEST_F(MeasurementCli, ExtractAndFitFromTheCommandLine) {
  // The default design's own loop as a measurement: the extracted plant is the design's plant, and
  // a fit to it lands on the design's values.
  const ProgramResult response = Run({"response", "--csv"});
  ASSERT_EQ(response.exitCode, 0) << response.err;
  std::string loop = "freq,db,deg\n";
  // Skips the header line of the response CSV.
  std::size_t pos = response.out.find('\n') + 1;
  while (pos < response.out.size()) {
    const std::size_t end = response.out.find('\n', pos);
    std::vector<std::string> cells;
    std::size_t a = pos;
    // Splits the row at commas before its line end; the text after the last comma becomes the
    // final cell.
    for (std::size_t b; (b = response.out.find(',', a)) < end; a = b + 1)
      cells.push_back(response.out.substr(a, b - a));
    cells.push_back(response.out.substr(a, end - a));
    // Cells 0, 5 and 6 of each row are written as the freq, db and deg columns.
    loop += cells[0] + "," + cells[5] + "," + cells[6] + "\n";
    pos = end + 1;
  }
  const std::string file = Write("design_loop.csv", loop);
  const JsonValue fit = Json(Run({"plant-fit", "--measurement", file, "--extract-plant", "--json"}));
  EXPECT_EQ(fit.Find("model")->text, "lc-filter");
  for (const JsonValue& p : fit.Find("parameters")->items) {
    // Rdcr is left out of the ratio check, and every other fitted parameter must lie within 3% of
    // its design value.
    if (p.Find("name")->text == "Rdcr") continue;
    // The design's plant leaves the series resistance out of its DC gain and resonance; the fit
    // does not, so the two agree to the size of Rs / R.
    EXPECT_NEAR(Num(p, "fitted") / Num(p, "design"), 1, 0.03) << p.Find("name")->text;
  }
  EXPECT_EQ(Run({"plant-fit", "--measurement", file, "--fit-memory", "7"}).exitCode, 1);
}

}  // namespace
}  // namespace vek::cli::test
