/*
 * Fills a CGraphModel with the nominal frequency response for either the gain plot or the phase
 * plot. It adds a dashed reference line and, when a measurement is loaded, the selected memory's
 * measured curve. The colours and both axes are fixed so the picture looks the same on any screen.
 * Only the phase range widens to take in measured values. RenderSummaryPlot then draws the model
 * into an image, and it refuses the circuit diagram, which is drawn elsewhere.
 */
#include "ui/reports/summary_plots.h"

#include <algorithm>
#include <cmath>

#include "bode/measured_phase.h"
#include "ui/graph/graph_renderer.h"
#include "ui/response/bode_series.h"

namespace vek {

using namespace bode_series;

void BuildSummaryPlot(CGraphModel& plot, const CVekDoc& doc, SummaryPicture which) {
  const CSymbols& s = doc.symbols();
  const bool phase = which == SummaryPicture::kPhasePlot;

  // A picture in a document: white all over, whatever the screen's colours.
  plot.backColour = kWhite;
  plot.plotColour = kWhite;
  plot.gridColour = 0xE1E1E1;
  plot.textColour = kBlack;
  plot.title.text.clear();
  plot.xTitle.text = "Frequency (Hz)";
  plot.yTitle.text = phase ? "Phase (Degrees)" : "Magnitude (dB)";
  plot.xTitle.fontHeight = kAxisTitleFont;
  plot.yTitle.fontHeight = kAxisTitleFont;
  // The frequency axis is logarithmic and fixed at 50 Hz to 1 MHz.
  plot.xAxis.logScale = true;
  plot.xAxis.autoRange = false;
  plot.xAxis.min = 50;
  plot.xAxis.max = 1000000;
  plot.xAxis.majorStep = 0;
  plot.xAxis.minorStep = 0;
  plot.yAxis.autoRange = false;
  plot.yAxis.majorStep = phase ? 45 : 40;
  plot.yAxis.minorStep = 0;

  plot.series.clear();
  plot.AddSeries(kPlant, kBlue, kSeriesSolid);
  plot.AddSeries(kComp, kRed, kSeriesSolid);
  plot.AddSeries(kLoop, kGreen, kSeriesSolid);
  plot.AddSeries(kMeasured, kBlack, kSeriesSolid);
  plot.AddSeries(kReference, kBlack, kSeriesDashed);

  // For example, an Omd of 45 puts the phase reference line at -135 degrees, while the gain plot's
  // line is at 0 dB. Each line runs between the two fixed reference frequencies.
  const double reference = phase ? s.Omd.value - 180 : 0;
  plot.AddPoint(kReferenceFrom, reference, kReference);
  plot.AddPoint(kReferenceTo, reference, kReference);

  const FrequencyResponse& r = s.NominalResponse;
  for (std::size_t j = 0; j < r.size(); ++j) {
    const double f = r.Freq[j];
    if (phase) {
      // The response's phases are multiplied by kDegreesPerRadian to give degrees, while its gains
      // are plotted as they are.
      plot.AddPoint(f, r.PlantPhase[j] * kDegreesPerRadian, kPlant);
      plot.AddPoint(f, r.CompPhase[j] * kDegreesPerRadian, kComp);
      plot.AddPoint(f, r.LoopPhase[j] * kDegreesPerRadian, kLoop);
    } else {
      plot.AddPoint(f, r.PlantGain[j], kPlant);
      plot.AddPoint(f, r.CompGain[j], kComp);
      plot.AddPoint(f, r.LoopGain[j], kLoop);
    }
  }

  // The measured phase may leave the engine's frame; the frame always contains 0 degrees.
  double least = 0;
  double greatest = 0;
  const int m = s.measurement_disp.enumValue;
  // The measured curve is drawn only when a measurement is loaded and the selected memory index
  // lies in 0..kBodeMemories-1.
  if (doc.measurementLoaded && m >= 0 && m < kBodeMemories) {
    const CBodeData& bode = doc.bodeData();
    const auto mi = static_cast<std::size_t>(m);
    if (phase) {
      // Each memory keeps its own "-180 ph" choice (the analyser's memories follow the page's box).
      const bool minus180 = bode.minus180[mi];
      // Only as many points are used as both the value and frequency lists hold, so a list with
      // extra entries never reads past the shorter one.
      const std::size_t n = std::min(bode.phase[mi].size(), bode.phaseFreq[mi].size());
      for (std::size_t i = 0; i < n; ++i) {
        const double a = MeasuredPhaseDegrees(bode.phase[mi][i], minus180);
        // Non-finite angles are still added as points, but they cannot widen the axis range.
        if (std::isfinite(a)) {
          least = std::min(least, a);
          greatest = std::max(greatest, a);
        }
        plot.AddPoint(bode.phaseFreq[mi][i], a, kMeasured);
      }
    } else {
      const std::size_t n = std::min(bode.gain[mi].size(), bode.gainFreq[mi].size());
      for (std::size_t i = 0; i < n; ++i) plot.AddPoint(bode.gainFreq[mi][i], bode.gain[mi][i], kMeasured);
    }
  }

  if (phase) {
    // For example, an axis minimum of -180 with a measured low of -230 gives an axis from -230.
    // The gain axis keeps the engine's range whatever was measured.
    plot.yAxis.min = std::min(s.PhaseAxisMin, least);
    plot.yAxis.max = std::max(s.PhaseAxisMax, greatest);
  } else {
    plot.yAxis.min = s.GainAxisMin;
    plot.yAxis.max = s.GainAxisMax;
  }
}

QImage RenderSummaryPlot(const CVekDoc& doc, SummaryPicture which, QSize size) {
  // The circuit diagram and an empty size both give a null image.
  if (which == SummaryPicture::kCircuitDiagram || size.isEmpty()) return QImage();
  CGraphModel plot;
  BuildSummaryPlot(plot, doc, which);
  return RenderGraphToImage(plot, size);
}

}  // namespace vek
