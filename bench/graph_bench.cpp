// Drawing one Bode plot, the work behind every mouse move over the frequency response page (the
// cursor line moves) and behind every recalculation (all series are rebuilt). Each mouse
// notification redraws both plots, and notifications come up to every 10 ms, so one plot should stay
// well below 10 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <algorithm>

#include "model/vek_doc.h"
#include "ui/graph/mfc_ctrl_graph.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
const QSize kPlotSize(600, 300);

// The phase plot of the default design, set up and filled as the page does it.
void FillPhasePlot(vek::CMfcCtrlGraph& plot, const vek::CSymbols& s) {
  const vek::FrequencyResponse& r = s.NominalResponse;
  plot.title.text.clear();
  plot.xTitle.text = "Frequency (Hz)";
  plot.yTitle.text = "Phase (Degrees)";
  plot.xTitle.fontHeight = 15;
  plot.yTitle.fontHeight = 15;
  plot.backColour = 0xFFFFFF;
  plot.plotColour = 0xFFFFFF;
  plot.gridColour = 0xE1E1E1;
  plot.textColour = 0x000000;
  plot.xAxis.logScale = true;
  plot.xAxis.autoRange = false;
  plot.xAxis.min = r.Freq.front();
  plot.xAxis.max = r.Freq.back();
  plot.yAxis.autoRange = false;
  plot.yAxis.min = std::min(s.PhaseAxisMin, 0.0);
  plot.yAxis.max = std::max(s.PhaseAxisMax, 0.0);
  plot.yAxis.majorStep = 45;
  plot.yAxis.minorStep = 0;
  for (int id : {0, 1, 2, 3, 4, 7, 9, 8, 5, 6}) plot.RemoveSeries(id);
  plot.AddSeries(0, 0xFF0000, vek::kSeriesSolid);
  plot.AddSeries(1, 0x0000FF, vek::kSeriesSolid);
  plot.AddSeries(2, 0x008000, vek::kSeriesSolid);
  plot.AddSeries(3, 0x000000, vek::kSeriesSolid);
  plot.AddSeries(4, 0x000000, vek::kSeriesSolid);
  plot.AddSeries(5, 0x808000, vek::kSeriesDashed);
  plot.AddSeries(6, 0x808000, vek::kSeriesDashed);
  plot.AddSeries(7, 0x000000, vek::kSeriesDashed);
  plot.AddSeries(9, 0x000000, vek::kSeriesDashed);
  plot.AddSeries(8, 0x000000, vek::kSeriesDashed);
  const double fx = r.Freq[static_cast<std::size_t>(s.CrossoverIndex)];
  plot.AddPoint(60, s.Omd.value - 180, 8);
  plot.AddPoint(r.Freq.back(), s.Omd.value - 180, 8);
  plot.AddPoint(fx, s.PhaseAxisMin, 7);
  plot.AddPoint(fx, s.PhaseAxisMax, 7);
  for (std::size_t j = 0; j < r.size(); ++j) {
    plot.AddPoint(r.Freq[j], r.PlantPhase[j] * kDegreesPerRadian, 0);
    plot.AddPoint(r.Freq[j], r.CompPhase[j] * kDegreesPerRadian, 1);
    plot.AddPoint(r.Freq[j], r.LoopPhase[j] * kDegreesPerRadian, 2);
  }
}

void MoveCursor(vek::CMfcCtrlGraph& plot, const vek::CSymbols& s, std::size_t k) {
  plot.RemoveSeries(9);
  plot.AddSeries(9, 0x000000, vek::kSeriesDashed);
  plot.AddPoint(s.NominalResponse.Freq[k], s.PhaseAxisMin, 9);
  plot.AddPoint(s.NominalResponse.Freq[k], s.PhaseAxisMax, 9);
}

void BM_PlotRedrawAfterCursorMove(benchmark::State& state) {
  vek::CVekDoc doc;
  const vek::CSymbols& s = doc.symbols();
  vek::CMfcCtrlGraph plot;
  FillPhasePlot(plot, s);
  std::size_t k = 0;
  for (auto _ : state) {
    k = (k + 37) % s.NominalResponse.size();
    MoveCursor(plot, s, k);
    QImage image = plot.RenderToBitmap(kPlotSize);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points"] = static_cast<double>(s.NominalResponse.size());
}
BENCHMARK(BM_PlotRedrawAfterCursorMove)->Unit(benchmark::kMillisecond);

void BM_PlotRedrawAfterRecalculation(benchmark::State& state) {
  vek::CVekDoc doc;
  const vek::CSymbols& s = doc.symbols();
  vek::CMfcCtrlGraph plot;
  for (auto _ : state) {
    FillPhasePlot(plot, s);
    QImage image = plot.RenderToBitmap(kPlotSize);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points"] = static_cast<double>(s.NominalResponse.size());
}
BENCHMARK(BM_PlotRedrawAfterRecalculation)->Unit(benchmark::kMillisecond);

}  // namespace

// The plots draw text, which needs a Qt application; the offscreen platform needs no display.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
