// vek-cli transient and impedance run as programs: the figures, the CSV waveforms and curves, and
// the refusals of steps the design cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;

class TransientProgram : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path runDir = dir.path();

  ProgramResult Run(std::vector<std::string> args) {
    // The input spread so that the corners differ from the nominal point.
    args.insert(args.begin() + 1, {"--set", "Vs_min=9", "--set", "Vs_max=16"});
    return RunProgram(VEK_CLI_PATH, args, runDir);
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    return cells;
  }
};

TEST_F(TransientProgram, PrintsEveryOperatingPointAndTheWaveformsAsCsv) {
  const ProgramResult table = Run({"transient"});
  ASSERT_EQ(table.exitCode, 0) << table.err;
  EXPECT_EQ(table.err, "");
  for (const char* part :
       {"Load step from 2 A to 1 A", "nominal", "Vin_min", "Vin_max", "Largest deviation:", "Longest settling:"})
    EXPECT_NE(table.out.find(part), std::string::npos) << part << "\n" << table.out;

  const ProgramResult csv = Run({"transient", "--csv", "--from", "1", "--to", "3", "--rise", "2u"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const std::vector<std::string> lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 1001u);  // header and 1000 points
  const std::vector<std::string> header = Cells(lines[0]);
  EXPECT_EQ(header[0], "time_s");
  EXPECT_EQ(header[1], "vout_v_nominal");
  EXPECT_EQ(header.size(), 1u + 3 * 3);  // nominal and two input corners
  // Before the step the output sits at Vout; a load application pulls it down.
  const std::vector<std::string> first = Cells(lines[1]);
  EXPECT_LT(std::stod(first[0]), 0.0);
  EXPECT_DOUBLE_EQ(std::stod(first[1]), 3.3);
  double lowest = 3.3;
  for (std::size_t i = 1; i < lines.size(); ++i) lowest = std::min(lowest, std::stod(Cells(lines[i])[1]));
  EXPECT_LT(lowest, 3.3 - 0.005);
  EXPECT_NEAR(std::stod(Cells(lines.back())[2]), 3.0, 0.02) << "the inductor carries the new load";
}

TEST_F(TransientProgram, ImpedanceListsTheCurvesOfEveryOperatingPoint) {
  const ProgramResult csv = Run({"impedance", "--csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const std::vector<std::string> lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(Cells(lines[0]).size(), 1u + 6 * 3);
  EXPECT_EQ(Cells(lines[0])[1], "zout_ohm_nominal");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const double z = std::stod(Cells(lines[i])[1]);
    ASSERT_TRUE(std::isfinite(z) && z > 0) << lines[i];
  }
}

TEST_F(TransientProgram, RefusesStepsOutsideTheDesignWithOneLineAndNoOutput) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {{"transient", "--from", "-1"}, "zero or more"},
      {{"transient", "--to", "4.5"}, "at most twice Io"},
      {{"transient", "--from", "0", "--to", "1"}, "above zero"},
      {{"transient", "--rise", "-1u"}, "rise time"},
      {{"transient", "--step", "sideways"}, "load or line"},
      {{"transient", "--band", "x"}, "expects a number"},
      {{"transient", "--step", "line", "--to", "30"}, "input range"},
      {{"transient", "--from", "1", "--from", "2"}, "given twice"},
      {{"transient", "--set", "top=12"}, "Generic"},
      {{"impedance", "--rise", "1u"}, "unknown option"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Run(c.args);
    std::string cmd;
    for (const std::string& a : c.args) cmd += a + " ";
    EXPECT_EQ(r.exitCode, 1) << cmd << "\n" << r.err;
    EXPECT_EQ(r.out, "") << cmd;
    EXPECT_EQ(r.err.rfind("vek-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << cmd << "\n" << r.err;
  }
}

}  // namespace
}  // namespace vek::cli::test
