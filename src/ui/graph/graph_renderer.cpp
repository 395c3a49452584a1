/*
 * Lays a CGraphModel out and paints it with QPainter. Layout measures the titles and tick labels,
 * then carves their strips and plotRect out of clientRect. Draw fills the background, centres the
 * titles, fills and frames the plot area, sets each axis' origin and scale from plotRect, and then
 * draws grids, labels and series in that order. Every position is computed in the model's
 * bottom-up logical coordinates and becomes a device row only through DeviceY, at the moment of
 * drawing. RenderGraphToImage runs the same Draw on an image and puts back the layout fields that
 * Draw overwrote.
 */
#include "ui/graph/graph_renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Margins on the right and at the top, where the last tick labels reach beyond the plot.
constexpr int kRightMargin = 10;
constexpr int kMinTopMargin = 10;
// Clear space between a tick label and the plot's edge; counted in the label strip.
constexpr int kLabelGap = 3;

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Inclusive at both ends, so a point lying exactly on min or max is still drawn.
bool InRange(const GraphAxis& axis, double v) {
  return axis.min <= v && v <= axis.max;
}

// Example: a linear axis from 0 to 10 over 345 pixels gets origin 0 and 34.5 pixels per unit. A
// log axis from 1 to 1000 over 157 pixels gets origin 0 and about 52.3 pixels per decade, which
// puts 100 near pixel 104.
void SetScale(GraphAxis& axis, int pixels) {
  if (axis.logScale) {
    axis.origin = std::log10(axis.min);
    axis.scale = pixels / (std::log10(axis.max) - axis.origin);
  } else {
    axis.origin = axis.min;
    axis.scale = pixels / (axis.max - axis.min);
  }
}

}  // namespace

QColor ToQColor(ColourRef colour) {
  return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QFont GraphFont(const GraphText& text) {
  QFont font(QString::fromStdString(text.fontFace));
  // Clamped to at least one pixel, so a zero or negative fontHeight still yields a usable font.
  font.setPixelSize(std::max(1, text.fontHeight));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

void CGraphRenderer::MeasureText(GraphText& text) const {
  if (text.text.empty()) {
    // An empty title takes no strip at all.
    text.width = 0;
    text.height = 0;
    return;
  }
  const QFontMetrics metrics(GraphFont(text));
  const int advance = metrics.horizontalAdvance(ToQString(text.text));
  const int height = metrics.height();
  // Text read upwards has its line height across the strip and its advance along it, so the two
  // are swapped to describe the box as seen on screen.
  text.width = text.rotated() ? height : advance;
  text.height = text.rotated() ? advance : height;
}

void CGraphRenderer::MeasureLabels(GraphText& labels, const GraphAxis& axis) const {
  const QFontMetrics metrics(GraphFont(labels));
  int advance = 0;
  int height = 0;
  // Only the tick values are used here, not their pixels, which is why measuring can come before
  // Draw sets the axis scale. Minor values are measured too, and each extent includes the gap to
  // the plot.
  VisitTicks(axis, [&](double value, int, bool) {
    const int text = metrics.horizontalAdvance(ToQString(CGraphModel::FormatAxisNumber(value)));
    advance = std::max(advance, text + kLabelGap);
    height = std::max(height, metrics.height() + kLabelGap);
  });
  labels.width = labels.rotated() ? height : advance;
  labels.height = labels.rotated() ? advance : height;
}

void CGraphRenderer::Layout() {
  CGraphModel& g = m_graph;
  const int w = g.clientRect.width;
  const int h = g.clientRect.height;
  MeasureText(g.xTitle);
  MeasureText(g.yTitle);
  MeasureText(g.title);
  MeasureLabels(g.xLabels, g.xAxis);
  MeasureLabels(g.yLabels, g.yAxis);

  // The label strip never goes below yLabelStripMin. Example: a 400 by 200 client with an x title
  // 15 high, x labels 18 high, a y title 15 wide, labels 30 wide against a minimum of 20 and no
  // title gives a plot at left 45, bottom 33, 345 wide (400 - 15 - 30 - 10) and 157 high (200 - 10
  // - 33).
  const int yLabelStrip = std::max(g.yLabelStripMin, g.yLabels.width);
  g.xTitle.rect = {0, 0, w, g.xTitle.height};
  g.xLabels.rect = {0, g.xTitle.height, w, g.xLabels.height};
  g.yTitle.rect = {0, 0, g.yTitle.width, h};
  g.yLabels.rect = {g.yTitle.width, 0, yLabelStrip, h};
  g.title.rect = {0, h - g.title.height, w, g.title.height};

  GraphRect& plot = g.plotRect;
  plot.left = g.yTitle.width + yLabelStrip;
  plot.bottom = g.xTitle.height + g.xLabels.height;
  plot.width = w - g.yTitle.width - yLabelStrip - kRightMargin;
  // An empty title still leaves kMinTopMargin above the plot for the highest tick label.
  plot.height = (h - std::max(kMinTopMargin, g.title.height)) - plot.bottom;
}

void CGraphRenderer::DrawTextAt(QPainter& painter, const GraphText& style, const QString& text, int x, int y) const {
  painter.setFont(GraphFont(style));
  const QFontMetrics metrics(painter.font());
  if (!style.rotated()) {
    // Adding the ascent turns the box's top into the baseline that drawText expects.
    painter.drawText(QPoint(x, DeviceY(y) + metrics.ascent()), text);
    return;
  }
  // Reading upwards: the text starts at the bottom of its box and its glyphs extend to the right.
  painter.save();
  painter.translate(x, DeviceY(y));
  // -900 tenths is -90 degrees, which turns the text's x-axis upwards and lays its line height to
  // the right of x.
  painter.rotate(style.escapement / 10.0);
  painter.drawText(QPoint(0, metrics.ascent()), text);
  painter.restore();
}

void CGraphRenderer::DrawCentred(QPainter& painter, const GraphText& text) const {
  if (text.text.empty()) return;
  const GraphRect& strip = text.rect;
  const int x = strip.left + strip.width / 2 - text.width / 2;
  // The y passed is the box's top for horizontal text and its bottom for rotated text, so both
  // cases centre the box. A rotated title 80 long in a 200-high strip starting at 0 gets y = 100 -
  // 40 = 60 and reads from 60 up to 140.
  const int y = text.rotated() ? strip.bottom + strip.height / 2 - text.height / 2
                               : strip.bottom + strip.height / 2 + text.height / 2;
  DrawTextAt(painter, text, ToQString(text.text), x, y);
}

void CGraphRenderer::DrawGrids(QPainter& painter) {
  CGraphModel& g = m_graph;
  const GraphRect& plot = g.plotRect;
  const QColor minor = ToQColor(g.gridColour);
  const QColor major = ToQColor(MajorGridColour(g.gridColour));
  const int plotTop = DeviceY(plot.top());
  // DeviceY(plot.bottom) is the first row below the plot, so one is taken off to end vertical grid
  // lines on the plot's last row.
  const int plotBottom = DeviceY(plot.bottom) - 1;

  {
    const QFontMetrics metrics(GraphFont(g.yLabels));
    VisitTicks(g.yAxis, [&](double value, int pixel, bool isMajor) {
      const int y = DeviceY(plot.bottom + pixel);
      // Width 0 is Qt's cosmetic one-pixel pen; major lines use the darker colour.
      painter.setPen(QPen(isMajor ? major : minor, 0));
      painter.drawLine(plot.left, y, plot.right() - 1, y);
      if (isMajor) {
        const QString label = ToQString(CGraphModel::FormatAxisNumber(value));
        painter.setPen(ToQColor(g.textColour));
        // The label is right-aligned kLabelGap left of the plot and raised half a line, so it is
        // centred on its grid line.
        DrawTextAt(painter, g.yLabels, label, plot.left - kLabelGap - metrics.horizontalAdvance(label),
                   plot.bottom + pixel + metrics.height() / 2);
      }
    });
  }
  {
    const QFontMetrics metrics(GraphFont(g.xLabels));
    VisitTicks(g.xAxis, [&](double value, int pixel, bool isMajor) {
      const int x = plot.left + pixel;
      painter.setPen(QPen(isMajor ? major : minor, 0));
      painter.drawLine(x, plotTop, x, plotBottom);
      if (isMajor) {
        const QString label = ToQString(CGraphModel::FormatAxisNumber(value));
        painter.setPen(ToQColor(g.textColour));
        const int advance = metrics.horizontalAdvance(label);
        if (g.xLabels.rotated()) {
          // Hanging from the axis, reading upwards, centred on the line.
          DrawTextAt(painter, g.xLabels, label, x - metrics.height() / 2, plot.bottom - kLabelGap - advance);
        } else {
          // Centred on the line, with its top kLabelGap below the plot's edge.
          DrawTextAt(painter, g.xLabels, label, x - advance / 2, plot.bottom - kLabelGap);
        }
      }
    });
  }
}

void CGraphRenderer::DrawSeries(QPainter& painter) const {
  const CGraphModel& g = m_graph;
  const GraphRect& plot = g.plotRect;
  QPolygonF line;
  for (const GraphSeries& s : g.series) {
    if (!s.visible) continue;
    line.clear();
    line.reserve(static_cast<qsizetype>(s.points.size()));
    for (const GraphPoint& p : s.points) {
      // Out-of-range points are left out without breaking the line.
      if (!InRange(g.xAxis, p.x) || !InRange(g.yAxis, p.y)) continue;
      const int x = plot.left + AxisPixel(g.xAxis, p.x);
      const int y = DeviceY(plot.bottom + AxisPixel(g.yAxis, p.y));
      // Half a pixel puts an antialiased one-pixel line on exactly one row or column of pixels, so
      // vertical and horizontal lines stay crisp while slopes are smoothed.
      line.append(QPointF(x + 0.5, y + 0.5));
    }
    // A series with fewer than two in-range points draws nothing, not even a dot.
    if (line.size() < 2) continue;
    QPen pen(ToQColor(s.colour), 1.0);
    pen.setCosmetic(true);
    // Square ends cover the first and the last pixel fully, like an aliased one-pixel line.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Dash lengths count in pen widths, so with this one-pixel pen 6 pixels are drawn and 4 left
    // out.
    if (s.style == kSeriesDashed) pen.setDashPattern({6.0, 4.0});
    painter.setPen(pen);
    painter.drawPolyline(line);
  }
}

void CGraphRenderer::Draw(QPainter& painter) {
  CGraphModel& g = m_graph;
  Layout();
  painter.save();
  // Fills, frame and grid lines are drawn aliased so they fall on whole pixels; antialiasing is
  // switched on only for the series.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(QRect(0, 0, g.clientRect.width, g.clientRect.height), ToQColor(g.backColour));
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(ToQColor(g.textColour));
  DrawCentred(painter, g.title);
  DrawCentred(painter, g.xTitle);
  DrawCentred(painter, g.yTitle);

  const GraphRect& plot = g.plotRect;
  const QRect plotArea(plot.left, DeviceY(plot.top()), plot.width, plot.height);
  painter.fillRect(plotArea, ToQColor(g.plotColour));
  painter.setPen(QPen(ToQColor(g.gridColour), 0));
  painter.setBrush(Qt::NoBrush);
  // An aliased pen draws a QRect outline one column and one row larger, so shrinking the rectangle
  // by one keeps the frame on the plot area's own last pixels.
  painter.drawRect(plotArea.adjusted(0, 0, -1, -1));

  // The scales are set after Layout, from the final plotRect, and before any grid line or point is
  // converted to pixels.
  SetScale(g.xAxis, plot.width);
  SetScale(g.yAxis, plot.height);
  DrawGrids(painter);

  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawSeries(painter);
  painter.restore();
}

QImage RenderGraphToImage(CGraphModel& graph, QSize size) {
  // An empty size returns a null image before the model is touched.
  if (size.isEmpty()) return {};
  const GraphRect savedClient = graph.clientRect;
  const GraphRect savedPlot = graph.plotRect;
  const GraphAxis savedX = graph.xAxis;
  const GraphAxis savedY = graph.yAxis;
  graph.clientRect = {0, 0, size.width(), size.height()};
  // RGB32 has no alpha; Draw's first fill covers every pixel.
  QImage image(size, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    // The painter is closed at the end of this block, before the image is returned.
    CGraphRenderer(graph).Draw(painter);
  }
  graph.clientRect = savedClient;
  graph.plotRect = savedPlot;
  // Draw changes only origin and scale within the axes, so only those two are copied back; min,
  // max and the other axis fields stay as they are.
  graph.xAxis.origin = savedX.origin;
  graph.xAxis.scale = savedX.scale;
  graph.yAxis.origin = savedY.origin;
  graph.yAxis.scale = savedY.scale;
  return image;
}

}  // namespace vek
