// The generated C controller against the engine's model of the same quantised controller: compiled
// with the system C compiler, driven with steps, ramps, saturation and sine runs, equal output for
// output; and the sine runs' measured response against the quantised curve.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coefficients/controller_c_code.h"
#include "coefficients/firmware_controller.h"
#include "control/digital_loop.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "spice/program_start.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

// Reads the ADC codes from argv[1] (a count, then the codes), starts the controller at the output
// argv[2] and prints one output a line.
constexpr const char* kDriver = R"(#include <stdio.h>
#include <stdlib.h>
#include "vek_controller.h"
int main(int argc, char **argv)
{
  vek_ctrl_state st;
  FILE *in;
  long n, i, code;
  if (argc != 3) return 2;
  in = fopen(argv[1], "r");
  if (!in || fscanf(in, "%ld", &n) != 1) return 3;
  vek_ctrl_reset(&st, (int32_t)atol(argv[2]));
  for (i = 0; i < n; ++i) {
    if (fscanf(in, "%ld", &code) != 1) return 4;
    printf("%ld\n", (long)vek_ctrl_step(&st, (int32_t)code));
  }
  fclose(in);
  return 0;
}
)";

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "vek-firmware-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Compiles the generated files with the driver, warnings as errors, strict C99.
bool Compile(const Folder& dir, const ControllerCode& code, std::string& log) {
  EXPECT_EQ(WriteControllerCode(code, dir.path().string()), "");
  WriteAll(dir.path() / "driver.c", kDriver);
  const fs::path logPath = dir.path() / "cc.log";
  const ProgramOutcome o =
      RunProgramWithOutputFile({"cc", "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Wconversion", "-Werror", "-O2",
                                "-o", (dir.path() / "ctrl").string(), (dir.path() / "driver.c").string(),
                                (dir.path() / kControllerSourceName).string()},
                               true, logPath.string());
  log = o.error + ReadAll(logPath);
  return o.started && o.exitCode == 0;
}

std::vector<std::int32_t> RunCompiled(const Folder& dir, const std::vector<std::int32_t>& adc, std::int32_t start) {
  std::string input = std::to_string(adc.size()) + "\n";
  for (std::int32_t a : adc) input += std::to_string(a) + "\n";
  WriteAll(dir.path() / "in.txt", input);
  const fs::path outPath = dir.path() / "out.txt";
  const ProgramOutcome o = RunProgramWithOutputFile(
      {(dir.path() / "ctrl").string(), (dir.path() / "in.txt").string(), std::to_string(start)}, false,
      outPath.string());
  EXPECT_TRUE(o.started && o.exitCode == 0) << o.error << " exit " << o.exitCode;
  std::vector<std::int32_t> out;
  std::istringstream in(ReadAll(outPath));
  long v = 0;
  while (in >> v) out.push_back(static_cast<std::int32_t>(v));
  return out;
}

std::vector<std::int32_t> RunModel(const FirmwareController& c, const std::vector<std::int32_t>& adc,
                                   std::int32_t start) {
  FirmwareControllerRun run(c, start);
  std::vector<std::int32_t> out;
  for (std::int32_t a : adc) out.push_back(run.Step(a));
  return out;
}

// Steps, ramps, a sine near the crossover, and both ends of the ADC range long enough to saturate
// the output (the anti-windup), then back to the reference.
std::vector<std::int32_t> Stimulus(const CSymbols& s) {
  const auto ref = static_cast<std::int32_t>(s.REF.value);
  const auto full = static_cast<std::int32_t>(std::pow(2.0, s.nADC.value) - 1);
  std::vector<std::int32_t> adc;
  auto hold = [&](std::int32_t v, int n) { adc.insert(adc.end(), static_cast<std::size_t>(n), v); };
  hold(ref, 100);
  hold(ref - 3, 200);
  hold(ref + 40, 300);
  for (int i = 0; i < 400; ++i) adc.push_back(ref - 200 + i);
  const double w = 2 * kPi * s.Fx.value / s.Fsamp.value;
  for (int i = 0; i < 2000; ++i) adc.push_back(ref + static_cast<std::int32_t>(std::lround(25 * std::sin(w * i))));
  hold(0, 300);
  hold(full, 300);
  hold(ref + 1, 500);
  return adc;
}

struct Variant {
  const char* name;
  int type;
  int ctrl;
};

class GeneratedController : public ::testing::TestWithParam<std::tuple<FirmwareFormat, Variant>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc.OpenDocument(VEK_EXAMPLES_DIR "/buck-12v-3v3-digital.vek"));
    const Variant v = std::get<1>(GetParam());
    CSymbols& s = doc.symbols();
    if (s.type.enumValue != v.type) {
      s.type.SetByUser(v.type);
      doc.RecalculateAfterChange(s.type.ordinal);
    }
    if (s.ctrl.enumValue != v.ctrl) {
      s.ctrl.SetByUser(v.ctrl);
      doc.RecalculateAfterChange(s.ctrl.ordinal);
    }
  }
  CVekDoc doc;
};

TEST_P(GeneratedController, CompilesWarningFreeAndMatchesTheModelBitForBit) {
  const CSymbols& s = doc.symbols();
  std::string error;
  const auto c = BuildFirmwareController(s, std::get<0>(GetParam()), error);
  ASSERT_TRUE(c) << error;
  Folder dir;
  std::string log;
  ASSERT_TRUE(Compile(dir, GenerateControllerCode(*c, "firmware test"), log)) << log;
  const std::vector<std::int32_t> adc = Stimulus(s);
  const auto start = static_cast<std::int32_t>((c->outMin + c->outMax) / 2);
  const std::vector<std::int32_t> model = RunModel(*c, adc, start);
  const std::vector<std::int32_t> compiled = RunCompiled(dir, adc, start);
  ASSERT_EQ(compiled.size(), model.size());
  int differences = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (model[i] != compiled[i] && ++differences <= 5)
      ADD_FAILURE() << "sample " << i << ": model " << model[i] << ", generated C " << compiled[i];
  }
  // A stimulus that never moved the output or never reached a limit would prove little.
  bool low = false, high = false, between = false;
  for (std::int32_t v : model) {
    low |= v == c->outMin;
    high |= v == c->outMax;
    between |= v > c->outMin && v < c->outMax;
  }
  EXPECT_TRUE(low && high && between);
  // Leaving saturation must be prompt: the history was held, not wound up. 300 samples at full
  // scale, then the reference: the output is off the limit within a few samples.
  const std::size_t back = adc.size() - 500;
  EXPECT_LT(model[back + 20], c->outMax);
}

// The sine runs of the generated code give the response of the quantised controller.
TEST_P(GeneratedController, SineRunsMeasureTheQuantisedResponse) {
  const CSymbols& s = doc.symbols();
  std::string error;
  const auto c = BuildFirmwareController(s, std::get<0>(GetParam()), error);
  ASSERT_TRUE(c) << error;
  Folder dir;
  std::string log;
  ASSERT_TRUE(Compile(dir, GenerateControllerCode(*c, "firmware test"), log)) << log;
  const auto ref = static_cast<std::int32_t>(s.REF.value);
  const double span = c->outMax - c->outMin;
  // Held coefficients whose A terms do not sum exactly leave the integrator's pole a little off 1:
  // the open-loop output then creeps (or leaks) and would reach a limit in a long run. The run is
  // kept short enough for the creep to stay inside the range, starting on the side it creeps away
  // from; a pole too far off for that must have been reported.
  const double offset = FirmwareIntegratorPole(*c) - 1.0;
  int n = 24000;
  if (offset != 0.0) n = static_cast<int>(std::clamp(0.6 / std::fabs(offset), 3000.0, 24000.0));
  if (std::fabs(offset) * n > 0.9) {
    const DigitalLoopReport report = AnalyseDigitalLoop(s, &*c);
    EXPECT_NE(report.integratorWarning.find("integrator's pole"), std::string::npos);
    return;
  }
  const double startFraction = offset > 0 ? 0.3 : (offset < 0 ? 0.7 : 0.5);
  const auto start = static_cast<std::int32_t>(c->outMin + startFraction * span);
  // Frequencies that are no simple fraction of the sampling rate, up to Nyquist/2.
  for (double factor : {0.23, 0.61, 1.07, 2.3}) {
    const double f = std::min(factor * s.Fx.value, 0.249 * s.Fsamp.value);
    const double wT = 2 * kPi * f / s.Fsamp.value;
    const std::complex<double> expected = FirmwareControllerResponse(*c, wT);
    // An output swing of less than a sixth of the range keeps clear of the limits.
    const double amplitude = std::max(2.0, 0.15 * span / std::abs(expected));
    // Faded in over the first quarter, so that no start-up jump drives the output into a limit
    // (which would move the integrator's state); measured over the rest.
    const int first = n / 4;
    std::vector<std::int32_t> adc;
    for (int i = 0; i < n; ++i) {
      const double fade = i < first ? 0.5 - 0.5 * std::cos(kPi * i / first) : 1.0;
      adc.push_back(ref - static_cast<std::int32_t>(std::lround(fade * amplitude * std::cos(wT * i))));
    }
    const std::vector<std::int32_t> out = RunCompiled(dir, adc, start);
    ASSERT_EQ(out.size(), adc.size());
    // Hann-windowed single-bin transforms of the error actually applied and of the output, after
    // the start-up has died away.
    std::complex<double> x = 0.0, y = 0.0;
    const auto [low, high] = std::minmax_element(out.begin() + first, out.end());
    ASSERT_TRUE(*low > c->outMin && *high < c->outMax) << f << " Hz: the run reached a limit";
    for (int i = first; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * kPi * (i - first) / (n - first));
      const std::complex<double> e = std::polar(w, -wT * i);
      x += static_cast<double>(ref - adc[static_cast<std::size_t>(i)]) * e;
      y += static_cast<double>(out[static_cast<std::size_t>(i)]) * e;
    }
    const std::complex<double> measured = y / x;
    const double dB = 20 * std::log10(std::abs(measured) / std::abs(expected));
    const double deg = std::arg(measured / expected) * 180 / kPi;
    EXPECT_LT(std::fabs(dB), 0.1) << f << " Hz";
    EXPECT_LT(std::fabs(deg), 1.0) << f << " Hz";
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<FirmwareFormat, Variant>>& info) {
  std::string name = std::string(FirmwareFormatName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, GeneratedController,
                         ::testing::Combine(::testing::ValuesIn(kFirmwareFormats),
                                            ::testing::Values(Variant{"type3_voltage", 3, 0},
                                                              Variant{"type2_voltage", 2, 0},
                                                              Variant{"type3_current", 3, 1})),
                         CaseName);

}  // namespace
}  // namespace vek
