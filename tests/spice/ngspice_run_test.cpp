// Real ngspice runs of exported designs, kept to a few hundred switching periods: the simulated
// operating point must agree with the calculated one within the comparison bands, and a closed
// loop must settle at its output voltage. Skipped when ngspice is not installed.
#include "spice/ngspice_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bode/bode_data.h"
#include "bode/work_folder.h"
#include "model/number_text.h"
#include "model/vek_doc.h"
#include "spice/program_start.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

bool NgspiceInstalled() {
  static const bool installed = [] {
    CWorkFolder folder("vek-ngspice-probe-", nullptr);
    const ProgramOutcome o = RunProgramWithOutputFile({kDefaultNgspiceCommand, "-v"}, true, folder.path() + "out");
    return o.started && o.exitCode == 0;
  }();
  return installed;
}

// The simulated value in a comparison line ("... LT: 3.2991 ..."), in display units.
std::optional<double> Simulated(const std::string& line) {
  const std::size_t at = line.find("LT: ");
  if (at == std::string::npos) return std::nullopt;
  std::size_t end = line.find_first_of(" \t", at + 4);
  return ParseDouble(line.substr(at + 4, end - at - 4));
}

const std::string* LineOf(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& l : lines)
    if (l.rfind("<b>" + name + "</b>", 0) == 0) return &l;
  return nullptr;
}

struct Design {
  const char* name;
  std::vector<std::pair<const char*, double>> sets;
  bool closedLoop;
  int periods;
};

void PrintTo(const Design& d, std::ostream* os) {
  *os << d.name;
}

class NgspiceRun : public ::testing::TestWithParam<Design> {
 protected:
  void SetUp() override {
    if (!NgspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  }
};

TEST_P(NgspiceRun, SimulatedOperatingPointMatchesTheCalculation) {
  const Design& d = GetParam();
  CVekDoc doc;  // a new design: 12 V in, 3.3 V at 2 A out, 200 kHz
  CSymbols& s = doc.symbols();
  for (const auto& [name, value] : d.sets) {
    const int ordinal = s.FindByName(name);
    ASSERT_GE(ordinal, 0) << name;
    s[ordinal].SetByUser(value);
    doc.RecalculateAfterChange(ordinal);
  }
  s.simRange.SetCalculatedEnum(1);

  NgspiceRunner runner(doc.spiceResponse());
  runner.periods = d.periods;
  std::vector<std::string> lines;
  const SpiceRunResult r = runner.RunSpiceBatch(d.closedLoop, false, s, lines, s.Vs.value, s.Dswitch.value);
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.ltspiceStarted);
  EXPECT_TRUE(r.logRead);
  for (const std::string& w : runner.warnings) ADD_FAILURE() << w;
  EXPECT_FALSE(fs::exists(runner.tempFolder));

  // Input voltage, output voltage and duty cycle agree within the comparison bands.
  for (const char* name : {"vin", "vout", "dswitch"}) {
    const std::string* line = LineOf(lines, name);
    ASSERT_NE(line, nullptr) << name;
    EXPECT_NE(line->find("<ok>MATCH</ok>"), std::string::npos) << *line;
  }
  const std::optional<double> vin = Simulated(*LineOf(lines, "vin"));
  ASSERT_TRUE(vin.has_value());
  EXPECT_NEAR(*vin, s.Vs.value, 1e-6);  // an ideal source
  if (d.closedLoop) {
    // Regulated: the output sits at its set value, far inside the 5 % band.
    const std::optional<double> vout = Simulated(*LineOf(lines, "vout"));
    ASSERT_TRUE(vout.has_value());
    EXPECT_NEAR(*vout, s.Vout.value, 0.003 * s.Vout.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, NgspiceRun,
                         ::testing::Values(Design{"OpenLoopBuck", {}, false, 200},
                                           Design{"OpenLoopFlybackCcm", {{"top", 7}}, false, 300},
                                           Design{"ClosedLoopBuck", {}, true, 300}),
                         [](const ::testing::TestParamInfo<Design>& p) { return std::string(p.param.name); });

// ngspice that cannot be started, or that rejects its deck, is an error naming the cause; calc
// and the loop response stay as they were and nothing is left behind.
TEST(NgspiceRunFailures, ReportTheCause) {
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  doc.spiceResponse().spiceFrequency = {1.0};
  NgspiceRunner runner(doc.spiceResponse());
  runner.executable = "/nonexistent/ngspice";
  std::vector<std::string> lines;
  SpiceRunResult r = runner.RunSpiceBatch(false, false, s, lines, s.Vs.value, s.Dswitch.value);
  EXPECT_NE(r.error.find("Cannot start ngspice"), std::string::npos) << r.error;
  EXPECT_FALSE(r.ltspiceStarted);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(doc.spiceResponse().spiceFrequency, std::vector<double>{1.0});
  EXPECT_EQ(s.calc.enumValue, 0);
  EXPECT_FALSE(fs::exists(runner.tempFolder));

  if (!NgspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  // A deck ngspice rejects: its own reason comes back, and no log is made up.
  CWorkFolder folder("vek-ngspice-test-", nullptr);
  const std::string asc = folder.path() + "bad.asc";
  std::FILE* f = std::fopen(asc.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "SYMBOL res 0 0 R0\nSYMATTR InstName R1\nSYMATTR Value foo\nFLAG 16 16 a\nFLAG 16 96 0\n"
      "SYMBOL voltage 100 0 R0\nSYMATTR InstName V1\nSYMATTR Value 1\nFLAG 100 16 a\nFLAG 100 96 0\n"
      "TEXT 0 200 Left 2 !.tran 1m\nTEXT 0 240 Left 2 !.meas TRAN va AVG V(a)\n",
      f);
  std::fclose(f);
  const NgspiceOutcome o = SimulateWithNgspice(asc, {});
  EXPECT_FALSE(o.simulated);
  EXPECT_NE(o.error.find("ngspice failed"), std::string::npos) << o.error;
  EXPECT_NE(o.error.find("foo"), std::string::npos) << o.error;
  EXPECT_EQ(o.logText.find("va:"), std::string::npos);
}

// Every run of a stepped simulation is reported as it starts and as it ends, with its step and
// the time since the simulation started; a failed run says so.
TEST(NgspiceRunProgress, EachRunStartsAndEnds) {
  if (!NgspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  CWorkFolder folder("vek-ngspice-test-", nullptr);
  const std::string asc = folder.path() + "rc.asc";
  std::FILE* f = std::fopen(asc.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "SYMBOL res 0 0 R0\nSYMATTR InstName R1\nSYMATTR Value {r}\nFLAG 16 16 a\nFLAG 16 96 0\n"
      "SYMBOL voltage 100 0 R0\nSYMATTR InstName V1\nSYMATTR Value 1\nFLAG 100 16 a\nFLAG 100 96 0\n"
      "TEXT 0 200 Left 2 !.tran 1m\nTEXT 0 240 Left 2 !.param r=1k\nTEXT 0 280 Left 2 !.step param r 1k 3k 1k\n",
      f);
  std::fclose(f);
  NgspiceSimulation simulation;
  simulation.jobs = 2;
  std::vector<NgspiceProgress> seen;
  simulation.progress = [&seen](const NgspiceProgress& p) { seen.push_back(p); };
  const NgspiceOutcome o = SimulateWithNgspice(asc, simulation);
  ASSERT_TRUE(o.simulated) << o.error;
  ASSERT_EQ(seen.size(), 6u);
  for (std::size_t run = 1; run <= 3; ++run) {
    int starts = 0, ends = 0;
    double startedAt = -1.0, endedAt = -1.0;
    for (const NgspiceProgress& p : seen) {
      if (p.run != run) continue;
      EXPECT_EQ(p.runs, 3u);
      EXPECT_EQ(p.step, CFormat("r=%zu", run * 1000));
      EXPECT_FALSE(p.failed);
      (p.finished ? ends : starts) += 1;
      (p.finished ? endedAt : startedAt) = p.elapsedSeconds;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_GE(startedAt, 0.0);
    EXPECT_GE(endedAt, startedAt);
  }
  NgspiceProgress p;
  p.run = 3;
  p.runs = 16;
  p.step = "freq=1000";
  p.finished = true;
  p.elapsedSeconds = 12.34;
  EXPECT_EQ(DescribeNgspiceProgress(p), "ngspice run 3 of 16 (freq=1000) done, 12.3 s");
  p.failed = true;
  p.step.clear();
  EXPECT_EQ(DescribeNgspiceProgress(p), "ngspice run 3 of 16 failed, 12.3 s");
  p.finished = false;
  EXPECT_EQ(DescribeNgspiceProgress(p), "ngspice run 3 of 16 started, 12.3 s");
}

}  // namespace
}  // namespace vek
