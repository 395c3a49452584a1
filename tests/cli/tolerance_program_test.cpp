// vek-cli tolerance, efficiency and sweep run as programs: a sample of the samples file reproduced by
// calc, the tolerance set carried by a saved design, and the refusals of input that makes no run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json_reader.h"
#include "program_runner.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;

class ToleranceProgram : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path runDir = dir.path();
  const std::string flyback = std::string(VEK_EXAMPLES_DIR) + "/flyback-48v-12v.vek";

  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, runDir); }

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
  static std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Every sample of the samples file is an ordinary design: calc with the sample's values as --set on
// the same design gives the sample's results to the last bit.
TEST_F(ToleranceProgram, EverySampleOfTheCsvIsReproducedByCalc) {
  const ProgramResult r =
      Run({"tolerance", flyback, "--samples", "6", "--seed", "42", "--csv", (runDir / "s.csv").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Monte Carlo: 6 samples, seed 42"), std::string::npos) << r.out;
  const std::vector<std::string> lines = Lines(ReadText(runDir / "s.csv"));
  ASSERT_EQ(lines.size(), 7u);
  const std::vector<std::string> header = Cells(lines[0]);
  const auto column = [&header](const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return std::size_t{0};
  };
  const std::size_t firstResult = column("FxMin");
  for (const char* name : {"Lm", "C0", "R2", "CTR", "Fs"}) column(name);

  for (std::size_t row : {1u, 4u}) {
    const std::vector<std::string> cells = Cells(lines[row]);
    ASSERT_EQ(cells[column("failed")], "0");
    std::vector<std::string> args = {"calc", flyback, "--json"};
    for (std::size_t c = 1; c < firstResult; ++c) {
      args.push_back("--set");
      args.push_back(header[c] + "=" + cells[c]);
    }
    const ProgramResult calc = Run(args);
    ASSERT_EQ(calc.exitCode, 0) << calc.err;
    const auto json = ParseJson(calc.out);
    ASSERT_TRUE(json);
    const JsonValue* stability = json->Find("stability");
    ASSERT_TRUE(stability);
    const auto symbol = [&json](const std::string& name) {
      const JsonValue* s = json->Find("symbols")->Find(name);
      if (!s) {
        ADD_FAILURE() << name;
        return 0.0;
      }
      return *NumberOrNonFinite(*s->Find("value"));
    };
    const auto exact = [](double v) {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.17g", v);
      return std::string(buffer);
    };
    EXPECT_EQ(exact(*NumberOrNonFinite(*stability->Find("FxMin"))), cells[column("FxMin")]);
    EXPECT_EQ(exact(*NumberOrNonFinite(*stability->Find("FxMax"))), cells[column("FxMax")]);
    EXPECT_EQ(exact(*NumberOrNonFinite(*stability->Find("PmMin"))), cells[column("PmMin")]);
    const double gm = *NumberOrNonFinite(*stability->Find("GmMin"));
    EXPECT_EQ(std::isinf(gm) ? std::string("inf") : exact(gm), cells[column("GmMin")]);
    EXPECT_EQ(exact(symbol("Vr_actual")), cells[column("Ripple")]);
    EXPECT_EQ(exact(symbol("SwitchIpk")), cells[column("SwitchIpk")]);
    EXPECT_EQ(exact(symbol("TotalLosses")), cells[column("TotalLoss")]);
  }

  // The same seed writes the same file again.
  ASSERT_EQ(Run({"tolerance", flyback, "--samples", "6", "--seed", "42", "--csv", (runDir / "t.csv").string(),
                 "--threads", "1"})
                .exitCode,
            0);
  EXPECT_EQ(ReadText(runDir / "s.csv"), ReadText(runDir / "t.csv"));
}

// The tolerance set travels with the design: saved with --tol, it is what tolerance finds in the file.
TEST_F(ToleranceProgram, SavedToleranceSetIsUsedByTheNextRun) {
  ASSERT_EQ(
      Run({"save", (runDir / "t.vek").string(), flyback, "--tol", "L0=-30:+10:normal", "--derating", "0.5"}).exitCode,
      0);
  const ProgramResult r = Run({"tolerance", (runDir / "t.vek").string(), "--worst-case", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto json = ParseJson(r.out);
  ASSERT_TRUE(json);
  EXPECT_FALSE(json->Find("monteCarlo"));
  ASSERT_TRUE(json->Find("worstCase"));
  bool sawLm = false;
  for (const JsonValue& v : json->Find("varied")->items) {
    if (v.Find("name")->text == "Lm") {
      sawLm = true;
      EXPECT_EQ(v.Find("distribution")->text, "normal");
      EXPECT_NEAR(v.Find("low")->number / v.Find("nominal")->number, 0.7, 1e-12);
      EXPECT_NEAR(v.Find("high")->number / v.Find("nominal")->number, 1.1, 1e-12);
    }
  }
  EXPECT_TRUE(sawLm);

  // The worst phase margin's combination saved as a design loads and gives that margin.
  ASSERT_EQ(Run({"tolerance", (runDir / "t.vek").string(), "--save-worst", "PmMin", "-o", (runDir / "w.vek").string()})
                .exitCode,
            0);
  const ProgramResult calc = Run({"calc", (runDir / "w.vek").string(), "--json"});
  ASSERT_EQ(calc.exitCode, 0) << calc.err;
  const auto worst = ParseJson(calc.out);
  const double pm = *NumberOrNonFinite(*json->Find("worstCase")->Find("PmMin")->Find("value"));
  EXPECT_EQ(*NumberOrNonFinite(*worst->Find("stability")->Find("PmMin")), pm);
}

TEST_F(ToleranceProgram, EfficiencyAndSweepPrintTheirTables) {
  const ProgramResult e = Run({"efficiency", flyback, "--steps", "4", "--csv"});
  ASSERT_EQ(e.exitCode, 0) << e.err;
  EXPECT_EQ(Lines(e.out).size(), 1u + 4 * 4);
  const ProgramResult s = Run({"sweep", flyback, "--vary", "Fs=80k:120k:3", "--vary", "Lm=300u:500u:2", "--result",
                               "PmMin,Efficiency", "--result", "Omd_calc", "--csv"});
  ASSERT_EQ(s.exitCode, 0) << s.err;
  const std::vector<std::string> lines = Lines(s.out);
  ASSERT_EQ(lines.size(), 1u + 6);
  EXPECT_EQ(lines[0], "Fs,Lm,PmMin,Efficiency,Omd_calc,failed");
  // A sweep point is the design with those values entered.
  const std::vector<std::string> cells = Cells(lines[3]);
  const ProgramResult calc = Run({"calc", flyback, "--set", "Fs=" + cells[0], "--set", "Lm=" + cells[1], "--json"});
  const auto json = ParseJson(calc.out);
  ASSERT_TRUE(json);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", *NumberOrNonFinite(*json->Find("stability")->Find("PmMin")));
  EXPECT_EQ(cells[2], buffer);
}

struct BadInput {
  std::vector<std::string> args;
  const char* message;
};

TEST_F(ToleranceProgram, BadInputIsRefusedWithAReasonAndNothingRuns) {
  const std::vector<BadInput> cases = {
      {{"tolerance", "--samples", "0", "--csv", (runDir / "x.csv").string()}, "at least 1"},
      {{"tolerance", "--samples", "10000001", "--csv", (runDir / "x.csv").string()}, "at most 10000000"},
      {{"tolerance", "--samples", "-5", "--csv", (runDir / "x.csv").string()}, "whole number"},
      {{"tolerance", "--tol", "L0=150", "--csv", (runDir / "x.csv").string()}, "from 0 to 100"},
      {{"tolerance", "--tol", "Resr=-150:20", "--csv", (runDir / "x.csv").string()}, "from 0 to 100"},
      {{"tolerance", "--tol", "R99=5", "--csv", (runDir / "x.csv").string()}, "unknown tolerance item"},
      {{"tolerance", "--derating", "0", "--csv", (runDir / "x.csv").string()}, "derating"},
      {{"tolerance", "--seed", "x", "--csv", (runDir / "x.csv").string()}, "--seed"},
      {{"tolerance", "--fx-band", "5k:1k", "--csv", (runDir / "x.csv").string()}, "below its start"},
      {{"tolerance", "--save-sample", "3"}, "needs -o"},
      {{"sweep", "--vary", "Fs=100k:500k:0", "--result", "PmMin"}, "step count of 1 or more"},
      {{"sweep", "--vary", "Fs=100k:500k:-2", "--result", "PmMin"}, "step count of 1 or more"},
      {{"sweep", "--vary", "top=0:3:4", "--result", "PmMin"}, "not a value that can be swept"},
      {{"sweep", "--vary", "Nothing=0:3:4", "--result", "PmMin"}, "unknown symbol"},
      {{"sweep", "--vary", "Fs=100k:500k:3", "--result", "Bogus"}, "unknown result"},
      {{"sweep", "--vary", "Fs=100k:500k:3"}, "--result"},
      {{"sweep", "--vary", "Fs=1:2:2000", "--vary", "L0=1u:2u:2000", "--result", "PmMin"}, "at most 1000000 points"},
      {{"efficiency", "--steps", "0"}, "--steps"},
  };
  for (const BadInput& c : cases) {
    const ProgramResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args[0] << " " << c.args[1] << " " << c.args[2];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_FALSE(fs::exists(runDir / "x.csv")) << c.message;
  }
}

}  // namespace
}  // namespace vek::cli::test
