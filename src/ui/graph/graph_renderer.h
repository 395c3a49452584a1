#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

#include "ui/graph/graph_model.h"

class QPainter;

namespace vek {

QColor ToQColor(ColourRef colour);
// The font of a chart text: its face at its pixel height (rotation is applied when drawing).
QFont GraphFont(const GraphText& text);

// Draws a chart model. The window and the off-screen rendering for reports use the same code, so a
// picture in the summary looks exactly like the plot on screen.
//
// The chart's logical coordinates have their origin at the bottom-left corner of clientRect and y
// growing upwards; the renderer maps them to the painter's device, whose top-left is (0, 0).
class CGraphRenderer {
 public:
  explicit CGraphRenderer(CGraphModel& graph) : m_graph(graph) {}

  // Measures the titles and tick labels and places the strips and plotRect inside clientRect.
  void Layout();
  // Layout, then the whole chart: background, titles, plot area, grids with labels, series.
  void Draw(QPainter& painter);

 private:
  int DeviceY(int logicalY) const { return m_graph.clientRect.height - logicalY; }
  void MeasureText(GraphText& text) const;
  void MeasureLabels(GraphText& labels, const GraphAxis& axis) const;
  void DrawCentred(QPainter& painter, const GraphText& text) const;
  // Text whose visual box has its top-left (horizontal) or bottom-left (rotated) at logical (x, y).
  void DrawTextAt(QPainter& painter, const GraphText& style, const QString& text, int x, int y) const;
  void DrawGrids(QPainter& painter);
  void DrawSeries(QPainter& painter) const;

  CGraphModel& m_graph;
};

// Draws the whole chart into a new image of the given size, as if that were the window: the model's
// clientRect, plotRect and axis scales are restored afterwards, so a visible plot is not disturbed.
// Needs a QGuiApplication (for fonts) but no window. An empty size gives a null image.
QImage RenderGraphToImage(CGraphModel& graph, QSize size);

}  // namespace vek
