#pragma once

#include <QImage>
#include <QSize>

#include "model/vek_doc.h"
#include "report/summary_report.h"
#include "ui/graph/graph_model.h"

namespace vek {

// The size the summary's two Bode plots are drawn at.
inline constexpr QSize kSummaryPlotSize(640, 400);

// Fills a chart with one of the summary's Bode plots (kMagnitudePlot or kPhasePlot), as the
// frequency response page draws it: plant (blue), compensator (red) and loop (green) of the nominal
// response, the measurement memory on show when a measurement is loaded (black), and the dashed
// reference line at 0 dB or at the phase margin less 180 degrees from 60 Hz to 1 MHz; frequency
// from 50 Hz to 1 MHz, a 40 dB or 45 degree grid.
void BuildSummaryPlot(CGraphModel& plot, const CVekDoc& doc, SummaryPicture which);

// The plot drawn off-screen by the graph control's renderer. A null image for the diagram or an
// empty size.
QImage RenderSummaryPlot(const CVekDoc& doc, SummaryPicture which, QSize size = kSummaryPlotSize);

}  // namespace vek
