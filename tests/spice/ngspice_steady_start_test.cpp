// Open-loop ngspice runs that start at the computed steady state (spice_start_state.h).
//
// Default suite: twenty periods of the buck-derived stages (one drive, a transformer, two
// alternating drives), whose simulated output-inductor current at the start of a measured switching
// period (its peak less its ripple) must be the computed start current: the run is periodic from its
// start. (The boost-derived stages' outputs differ from the calculation by up to a few percent, so
// their first periods still ring by that much; the long comparison covers them.) Skipped when ngspice
// is not installed.
//
// Opt-in (environment VEK_LONG_SIMULATIONS=1, else skipped): every topology's shortened run against
// the full-length run from the old start, every simulated value within 0.5 %. These take minutes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bode/bode_data.h"
#include "bode/work_folder.h"
#include "model/number_text.h"
#include "model/vek_doc.h"
#include "spice/ngspice_runner.h"
#include "spice/program_start.h"
#include "spice/spice_start_state.h"

namespace vek {
namespace {

bool NgspiceInstalled() {
  static const bool installed = [] {
    CWorkFolder folder("vek-ngspice-probe-", nullptr);
    const ProgramOutcome o = RunProgramWithOutputFile({kDefaultNgspiceCommand, "-v"}, true, folder.path() + "out");
    return o.started && o.exitCode == 0;
  }();
  return installed;
}

bool LongSimulationsWanted() {
  const char* v = std::getenv("VEK_LONG_SIMULATIONS");
  return v && *v && std::string(v) != "0";
}

// The measurement name and simulated value of a comparison line ("<b>name</b> ... LT: 3.2991 ...").
struct Simulated {
  std::string name;
  double value;
};

std::vector<Simulated> SimulatedValues(const std::vector<std::string>& lines) {
  std::vector<Simulated> out;
  for (const std::string& l : lines) {
    if (l.rfind("<b>", 0) != 0) continue;
    const std::size_t close = l.find("</b>");
    const std::size_t at = l.find("LT: ");
    if (close == std::string::npos || at == std::string::npos) continue;
    const std::size_t end = l.find_first_of(" \t", at + 4);
    const std::optional<double> v = ParseDouble(l.substr(at + 4, end - at - 4));
    if (v) out.push_back({l.substr(3, close - 3), *v});
  }
  return out;
}

const Simulated* Find(const std::vector<Simulated>& values, const std::string& name) {
  for (const Simulated& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

struct Topology {
  const char* name;
  int top;
};

void PrintTo(const Topology& t, std::ostream* os) {
  *os << t.name;
}

// Runs the open-loop design at its nominal input; periods 0: the length the export chooses.
std::vector<Simulated> RunOpenLoop(CVekDoc& doc, int periods) {
  CSymbols& s = doc.symbols();
  NgspiceRunner runner(doc.spiceResponse());
  runner.periods = periods;
  std::vector<std::string> lines;
  const SpiceRunResult r = runner.RunSpiceBatch(false, false, s, lines, s.Vs.value, s.Dswitch.value);
  EXPECT_EQ(r.error, "");
  return SimulatedValues(lines);
}

void SetUpDesign(CVekDoc& doc, int top) {
  CSymbols& s = doc.symbols();  // a new design: 12 V in, 3.3 V at 2 A out, 200 kHz
  const int ordinal = s.FindByName("top");
  s[ordinal].SetByUser(top);
  doc.RecalculateAfterChange(ordinal);
  s.simRange.SetCalculatedEnum(1);
}

class SteadyStart : public ::testing::TestWithParam<Topology> {
 protected:
  void SetUp() override {
    if (!NgspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  }
};

TEST_P(SteadyStart, InductorStartsWhereItsSwitchingPeriodStarts) {
  CVekDoc doc;
  SetUpDesign(doc, GetParam().top);
  const CSymbols& s = doc.symbols();
  const SpiceStartState start = SpiceStartStateOf(s, s.Vs.value, s.Dswitch.value);
  ASSERT_GT(start.outputInductor, 0.0);
  // Twenty periods: ten to start with, the ten measured.
  const std::vector<Simulated> v = RunOpenLoop(doc, 20);
  const Simulated* peak = Find(v, "l0ipk");
  const Simulated* ripple = Find(v, "l0iac");
  const Simulated* average = Find(v, "l0iavg");
  ASSERT_TRUE(peak && ripple && average);
  // Within 3 % of the current: the calculated and the simulated operating point differ by a
  // percent or two. Started at the average, the valley would sit half a ripple (here over a tenth of
  // the current) too high.
  ASSERT_GT(ripple->value, 0.2 * average->value);
  EXPECT_NEAR(peak->value - ripple->value, start.outputInductor, 0.03 * average->value);
}

INSTANTIATE_TEST_SUITE_P(Designs, SteadyStart,
                         ::testing::Values(Topology{"Buck", 0}, Topology{"Forward", 1}, Topology{"HalfBridge", 3}),
                         [](const ::testing::TestParamInfo<Topology>& p) { return std::string(p.param.name); });

class SteadyStartLong : public ::testing::TestWithParam<Topology> {
 protected:
  void SetUp() override {
    if (!LongSimulationsWanted()) GTEST_SKIP() << "long simulations are opt-in: VEK_LONG_SIMULATIONS=1";
    if (!NgspiceInstalled()) GTEST_SKIP() << "ngspice is not installed";
  }
};

TEST_P(SteadyStartLong, ShortRunAgreesWithTheFullLengthRun) {
  CVekDoc doc;
  SetUpDesign(doc, GetParam().top);
  const std::vector<Simulated> quick = RunOpenLoop(doc, 0);
  const std::vector<Simulated> full = RunOpenLoop(doc, SpiceFullRunPeriods(doc.symbols()));
  ASSERT_FALSE(full.empty());
  ASSERT_EQ(quick.size(), full.size());
  double largest = 0.0;
  std::string largestName;
  for (const Simulated& f : full) {
    const Simulated* q = Find(quick, f.name);
    ASSERT_NE(q, nullptr) << f.name;
    // 0.5 % of the value; values near zero (a loss of milliwatts) within a thousandth of a unit.
    EXPECT_NEAR(q->value, f.value, std::max(0.005 * std::fabs(f.value), 1e-3)) << f.name;
    if (std::fabs(f.value) > 0.2 && std::fabs(q->value / f.value - 1.0) > largest) {
      largest = std::fabs(q->value / f.value - 1.0);
      largestName = f.name;
    }
  }
  // The figure the shortening is judged by, for the record.
  RecordProperty("largest_deviation", CFormat("%s %.3f %%", largestName.c_str(), 100.0 * largest));
  std::printf("largest deviation from the full-length run: %s %.3f %%\n", largestName.c_str(), 100.0 * largest);
}

INSTANTIATE_TEST_SUITE_P(Topologies, SteadyStartLong,
                         ::testing::Values(Topology{"Buck", 0}, Topology{"Forward", 1}, Topology{"TwoSwitchForward", 2},
                                           Topology{"HalfBridge", 3}, Topology{"FullBridge", 4},
                                           Topology{"PushPull", 5}, Topology{"FlybackDcm", 6},
                                           Topology{"FlybackCcm", 7}, Topology{"BoostCcm", 8}, Topology{"BoostDcm", 9},
                                           Topology{"InvertingBuckBoost", 10}, Topology{"Sepic", 11}),
                         [](const ::testing::TestParamInfo<Topology>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vek
