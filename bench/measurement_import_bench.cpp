#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "bode/bode_data.h"
#include "bode/measurement_import.h"
#include "control/plant_fit.h"
#include "model/number_text.h"
#include "model/vek_doc.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

// A 100,000-line table as an analyser writes it: a header, then frequency, gain in dB and phase in
// degrees with a decimal comma, separated by semicolons.
fs::path WriteTable() {
  const fs::path path = fs::temp_directory_path() / ("vek-bench-table-" + std::to_string(::getpid()) + ".csv");
  std::string text = "Frequency (Hz);Gain (dB);Phase (\xC2\xB0)\n";
  for (int i = 0; i < 100000; ++i) {
    const double f = 10.0 * std::pow(10.0, i * 5.0 / 100000);
    std::string line = vek::CFormat("%.9e;%.6f;%.6f\n", f, 80 - 20 * std::log10(f), -90 - std::atan(f / 5e4) * 57.3);
    for (char& c : line)
      if (c == '.') c = ',';
    text += line;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void BM_ImportCsv100k(benchmark::State& state) {
  const fs::path path = WriteTable();
  for (auto _ : state) {
    vek::CBodeData bode;
    const vek::MeasurementImportResult r = vek::ImportMeasurement(bode, path.string(), {}, true);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(bode.gain[0].data());
  }
  fs::remove(path);
}
BENCHMARK(BM_ImportCsv100k)->Unit(benchmark::kMillisecond);

// The output-filter fit over 500 measured points of a board that differs from the design.
void BM_PlantFit500(benchmark::State& state) {
  vek::CVekDoc doc;
  doc.Recalculate();
  const vek::CSymbols& s = doc.symbols();
  const double R = s.Vout.value / s.Io.value;
  vek::MeasuredCurve plant;
  double previous = 0;
  for (int i = 0; i < 500; ++i) {
    const double f = 100 * std::pow(s.Fs.value / 200, i / 499.0);
    const std::complex<double> jw(0, 2 * kPi * f);
    const std::complex<double> zc = 2 * s.Resr.value + 1.0 / (jw * 0.6 * s.C0.value);
    const std::complex<double> zout = R * zc / (R + zc);
    const std::complex<double> h = 10.0 * zout / (zout + s.Rdcr.value + jw * 1.3 * s.L0.value);
    plant.frequency.push_back(f);
    plant.gain.push_back(20 * std::log10(std::abs(h)));
    double p = std::arg(h);
    if (i > 0) p = previous + std::remainder(p - previous, 2 * kPi);
    previous = p;
    plant.phase.push_back(p);
  }
  for (auto _ : state) {
    vek::PlantFitResult fit;
    std::string error;
    if (!vek::FitPlantModel(s, plant, {}, fit, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(fit.parameters.data());
  }
}
BENCHMARK(BM_PlantFit500)->Unit(benchmark::kMillisecond);

}  // namespace
