#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/markup_format.h"

namespace vek {

// Colours of the chart are 0x00BBGGRR values (red in the low byte), as the pages specify them.
using ColourRef = RgbColour;

// The major grid is drawn a little darker than the minor grid and the border: each of red, green and
// blue times 0.85, truncated.
ColourRef MajorGridColour(ColourRef gridColour);

// Room for short vertical tick labels even when they are narrower.
inline constexpr int kDefaultLabelStrip = 20;

inline constexpr int kSeriesSolid = 0;
inline constexpr int kSeriesDashed = 1;

struct GraphPoint {
  double x = 0.0;
  double y = 0.0;
};

struct GraphSeries {
  ColourRef colour = 0;
  int id = 0;  // callers address series by it; several series may share one
  int style = kSeriesSolid;
  bool visible = true;
  std::vector<GraphPoint> points;
};

struct GraphAxis {
  double min = 0.0;
  double max = 0.0;
  double majorStep = 0.0;  // linear axes only; 0 = no grid
  double minorStep = 0.0;
  bool autoRange = true;
  bool firstPoint = true;
  bool logScale = false;
  // Set by the drawing: min (or log10 of it) and pixels per unit (per decade on a log axis).
  double origin = 0.0;
  double scale = 0.0;
};

// A rectangle in the chart's logical coordinates: origin at the bottom-left corner, y upwards.
struct GraphRect {
  int left = 0;
  int bottom = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }
  int top() const { return bottom + height; }
};

struct GraphText {
  int width = 0;  // measured extent as seen on screen (swapped for rotated text)
  int height = 0;
  GraphRect rect;  // its strip
  std::string text = "blank";
  std::string fontFace = "Arial";
  int fontHeight = 12;  // pixels
  int escapement = 0;   // tenths of a degree: 0 or -900 (reading upwards)

  bool rotated() const { return escapement % 1800 != 0; }
};

// The state of one x-y chart: colours, texts, axes and numbered series. The window that shows it
// (CMfcCtrlGraph) and the off-screen rendering for reports share it, so a chart can be built and
// drawn without any window.
class CGraphModel {
 public:
  CGraphModel();

  ColourRef textColour = 0x00FFFF;
  ColourRef backColour = 0x000000;
  ColourRef plotColour = 0x000000;
  ColourRef gridColour = 0x009600;

  std::vector<GraphSeries> series;  // in the order added
  GraphAxis xAxis;
  GraphAxis yAxis;
  GraphText xTitle;
  GraphText yTitle;
  GraphText title;
  GraphText xLabels;
  GraphText yLabels;
  GraphRect clientRect;
  GraphRect plotRect;
  // Least width of the strip of the vertical tick labels. Plots stacked one above the other give it
  // one common value so that their plot areas (and a cursor across both) line up.
  int yLabelStripMin = kDefaultLabelStrip;

  // Appends a new empty, visible series; an existing series of the same id stays.
  void AddSeries(int id, ColourRef colour, int style);
  // Deletes the last series with that id (if any), then recomputes the automatic ranges.
  void RemoveSeries(int id);
  void SetSeriesVisible(int visible, int id);
  // Appends (x, y) to the last series with that id and widens the automatic ranges. False, storing
  // nothing, when there is no such series or a coordinate is NaN.
  bool AddPoint(double x, double y, int id);
  void RecomputeRanges();

  // The last series with that id, or nullptr.
  GraphSeries* FindSeries(int id);
  const GraphSeries* FindSeries(int id) const;

  // Tick label: at most three significant decimals with an SI prefix ("1.5K", "100K", "1m").
  static std::string FormatAxisNumber(double v);
};

// Calls visit(value, pixel, major) for every grid position of the axis; the pixel is the distance
// from the plot's lower or left edge with the axis' current origin and scale. Logarithmic axes get
// the decades as majors and 2..9 times them as minors; linear axes majorStep and minorStep apart.
using TickVisitor = std::function<void(double value, int pixel, bool major)>;
void VisitTicks(const GraphAxis& axis, const TickVisitor& visit);

// Pixel distance of a value from the axis origin, truncated to a whole pixel.
int AxisPixel(const GraphAxis& axis, double value);

}  // namespace vek
