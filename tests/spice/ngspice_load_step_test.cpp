// The closed-loop load step against a switching simulation: the closed-loop schematic Vek exports,
// translated for ngspice, with a current step added at the output once the loop has settled. The
// simulated output voltage, averaged over each switching period (the model is an averaged one),
// must show the predicted peak deviation, its time and the settling time within 15 % and the same
// waveform. One short run of the default analog buck (320 switching periods); skipped when
// ngspice is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bode/work_folder.h"
#include "control/step_response.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "spice/asc_netlist.h"
#include "spice/ngspice_netlist.h"
#include "spice/ngspice_runner.h"
#include "spice/program_start.h"
#include "spice/spice_export.h"

namespace vek {
namespace {

bool NgspiceAvailable() {
  static const bool installed = [] {
    CWorkFolder folder("vek-ngspice-probe-", nullptr);
    const ProgramOutcome o = RunProgramWithOutputFile({kDefaultNgspiceCommand, "-v"}, true, folder.path() + "out");
    return o.started && o.exitCode == 0;
  }();
  return installed;
}

// Linear interpolation of (xs, ys) at x; xs ascending.
double At(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  const auto it = std::lower_bound(xs.begin(), xs.end(), x);
  if (it == xs.begin()) return ys.front();
  if (it == xs.end()) return ys.back();
  const std::size_t j = static_cast<std::size_t>(it - xs.begin());
  const double a = (x - xs[j - 1]) / (xs[j] - xs[j - 1]);
  return ys[j - 1] + a * (ys[j] - ys[j - 1]);
}

// The average over the switching period centred on t.
double PeriodAverage(const std::vector<double>& t, const std::vector<double>& v, double at, double period) {
  constexpr int kSamples = 100;
  double sum = 0.0;
  for (int k = 0; k < kSamples; ++k) sum += At(t, v, at - period / 2 + period * (k + 0.5) / kSamples);
  return sum / kSamples;
}

TEST(NgspiceLoadStep, AnalogBuckFollowsTheClosedLoopPrediction) {
  if (!NgspiceAvailable()) GTEST_SKIP() << "ngspice is not installed";
  CVekDoc doc;  // 12 V to 3.3 V at 2 A, 200 kHz, Type III analog, voltage mode
  doc.Recalculate();
  CSymbols& s = doc.symbols();
  s.simRange.SetCalculatedEnum(1);
  StepSpec spec;
  std::string error;
  // 2 A down to 1 A. The settling band is a quarter of the deviation: the default 1 % of Vout lies
  // just below the ESR step, where the crossing time hangs on fractions of a millivolt.
  StepRequest request;
  request.band = 0.01;
  ASSERT_TRUE(ResolveStep(s, request, spec, error)) << error;
  const TransientResult predicted = AnalyseTransient(s, spec);
  ASSERT_TRUE(predicted.problem.empty()) << predicted.problem;
  const StepWaveform& model = predicted.waveforms[0];

  CWorkFolder folder("vek-ngspice-step-", nullptr);
  const std::string asc = folder.path() + "buck.asc";
  ASSERT_TRUE(WriteSpiceSchematic(true, false, s, asc, folder.path(), s.Vs.value, s.Dswitch.value));
  const SpiceNetlist netlist = NetlistSchematicFile(asc);
  ASSERT_TRUE(netlist.problems.empty());
  NgspiceDeckOptions options;
  options.fileFolder = folder.path();
  const NgspiceDeck deck = MakeNgspiceDeck(netlist, options);

  // The loop settles from the schematic's initial conditions within 1.5 ms; the step comes
  // then, and 0.1 ms (two crossover periods, ten settling times) is watched after it.
  const double Ts = 1 / s.Fs.value;
  const double t0 = 1.5e-3;
  const double stop = 1.6e-3;
  const std::string data = folder.path() + "step.txt";
  std::string text = deck.text;
  std::string edited;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".tran ", 0) == 0) {
      char tran[128];
      std::snprintf(tran, sizeof tran, ".tran 1e-09 %.9g %.9g 5e-09 uic", stop, t0 - 20 * Ts);
      line = tran;
    } else if (line == ".end") {
      // A current into the output node: the load falls by the step.
      char step[256];
      std::snprintf(step, sizeof step, "Istep 0 VOUT PWL(0 0 %.9g 0 %.9g %.9g)", t0, t0 + 1e-9, spec.from - spec.to);
      edited += std::string(step) + "\n.control\nrun\nwrdata " + data + " v(vout)\nquit\n.endc\n";
    }
    edited += line + "\n";
  }
  const std::string cir = folder.path() + "step.cir";
  std::ofstream(cir) << edited;
  const ProgramOutcome run =
      RunProgramWithOutputFile({kDefaultNgspiceCommand, "-b", cir}, true, folder.path() + "ngspice.log");
  ASSERT_TRUE(run.started) << run.error;
  ASSERT_EQ(run.exitCode, 0);

  std::vector<double> t, v;
  std::ifstream in(data);
  for (double a, b; in >> a >> b;) {
    t.push_back(a);
    v.push_back(b);
  }
  ASSERT_GT(t.size(), 1000u);

  // Before the step: regulated at Vout.
  double v0 = 0.0;
  for (int k = 1; k <= 10; ++k) v0 += PeriodAverage(t, v, t0 - (k + 0.5) * Ts, Ts) / 10;
  EXPECT_NEAR(v0, s.Vout.value, 0.005 * s.Vout.value);
  // After it: peak, its time and settling of the period average, on the model's own time grid.
  double peak = 0.0, peakTime = 0.0, settling = 0.0, worst = 0.0;
  const double final = PeriodAverage(t, v, stop - Ts, Ts);
  for (std::size_t k = 0; k < predicted.time.size(); ++k) {
    const double tk = predicted.time[k];
    if (tk < 0 || t0 + tk > stop - Ts / 2) continue;
    const double dv = PeriodAverage(t, v, t0 + tk, Ts) - v0;
    if (std::fabs(dv) > std::fabs(peak)) {
      peak = dv;
      peakTime = tk;
    }
    if (std::fabs(dv + v0 - final) > spec.band) settling = tk;
    // The model averaged the same way, for the shape.
    const double modelAverage = PeriodAverage(predicted.time, model.vout, tk, Ts) - model.startVout;
    worst = std::max(worst, std::fabs(dv - modelAverage));
  }
  double modelPeak = 0.0;
  for (std::size_t k = 0; k < predicted.time.size(); ++k) {
    if (predicted.time[k] < 0) continue;
    const double a = PeriodAverage(predicted.time, model.vout, predicted.time[k], Ts) - model.startVout;
    if (std::fabs(a) > std::fabs(modelPeak)) modelPeak = a;
  }
  EXPECT_NEAR(peak / modelPeak, 1.0, 0.15) << peak << " V simulated";
  EXPECT_NEAR(peakTime / model.peakTime, 1.0, 0.15) << peakTime << " s simulated";
  EXPECT_NEAR(settling / model.settlingTime, 1.0, 0.15) << settling << " s simulated";
  EXPECT_LT(worst, 0.1 * std::fabs(modelPeak)) << "waveform shape";
}

}  // namespace
}  // namespace vek
