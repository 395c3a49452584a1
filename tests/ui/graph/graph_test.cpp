// The chart: tick texts and positions, automatic ranges, the series operations, the colours and the
// skip rule as they end up in pixels, and the throttle of the mouse notifications.
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <vector>

#include "ui/graph/graph_model.h"
#include "ui/graph/graph_renderer.h"
#include "ui/graph/mfc_ctrl_graph.h"

using namespace vek;

namespace {

struct Tick {
  double value;
  bool major;
};

std::vector<Tick> TicksOf(const GraphAxis& axis) {
  std::vector<Tick> ticks;
  VisitTicks(axis, [&](double v, int, bool major) { ticks.push_back({v, major}); });
  return ticks;
}

// A chart with fixed axes, white plot, the page's grid colour and no texts, so that pixels are easy
// to predict.
void FixedChart(CGraphModel& g) {
  g.title.text.clear();
  g.xTitle.text.clear();
  g.yTitle.text.clear();
  g.backColour = 0xFFFFFF;
  g.plotColour = 0xFFFFFF;
  g.gridColour = 0xE1E1E1;
  g.textColour = 0x000000;
  g.xAxis = GraphAxis{};
  g.xAxis.autoRange = false;
  g.xAxis.min = 0;
  g.xAxis.max = 100;
  g.yAxis = GraphAxis{};
  g.yAxis.autoRange = false;
  g.yAxis.min = 0;
  g.yAxis.max = 100;
  g.yAxis.majorStep = 50;
  g.yAxis.minorStep = 25;
}

// Draws the chart into an image and keeps the layout it used.
QImage Draw(CGraphModel& g, QSize size) {
  g.clientRect = {0, 0, size.width(), size.height()};
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  CGraphRenderer(g).Draw(painter);
  return image;
}

int CountPixels(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  }
  return n;
}

}  // namespace

class GraphTest : public QObject {
  Q_OBJECT
 private slots:
  void AxisNumberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("50") << 50.0 << "50";
    QTest::newRow("1500") << 1500.0 << "1.5K";
    QTest::newRow("100000") << 100000.0 << "100K";
    QTest::newRow("1000000") << 1000000.0 << "1M";
    QTest::newRow("0.001") << 0.001 << "1m";
    QTest::newRow("-45") << -45.0 << "-45";
    QTest::newRow("0") << 0.0 << "0";
    // 0.05 = 50e-3: the mantissa moves two digits for the milli prefix.
    QTest::newRow("0.05") << 0.05 << "50m";
    QTest::newRow("2.5e-6") << 2.5e-6 << QString::fromUtf8("2.5\u00b5");
    QTest::newRow("-180") << -180.0 << "-180";
    QTest::newRow("12345") << 12345.0 << "12.3K";  // three significant digits
    QTest::newRow("2e9") << 2e9 << "2G";
    // Beyond the prefix table and non-finite values still give a text (and return).
    QTest::newRow("1e27") << 1e27 << "1e27";
    QTest::newRow("inf") << double(INFINITY) << "inf";
    QTest::newRow("nan") << double(NAN) << "nan";
  }
  void AxisNumberText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(CGraphModel::FormatAxisNumber(value)), text);
  }

  void LogarithmicTicksSkipTheDecadeBelowTheLimit() {
    GraphAxis axis;
    axis.logScale = true;
    axis.min = 50;
    axis.max = 200000;
    std::vector<double> majors;
    std::vector<double> minors;
    for (const Tick& t : TicksOf(axis)) (t.major ? majors : minors).push_back(t.value);
    QCOMPARE(majors, (std::vector<double>{100, 1000, 10000, 100000}));
    std::vector<double> expected{50, 60, 70, 80, 90};
    for (double decade : {100.0, 1000.0, 10000.0}) {
      for (int i = 2; i <= 9; ++i) expected.push_back(i * decade);
    }
    expected.push_back(200000);
    QCOMPARE(minors, expected);
  }

  void LinearTicks() {
    GraphAxis axis;
    axis.min = -120;
    axis.max = 120;
    axis.majorStep = 0;
    QVERIFY(TicksOf(axis).empty());  // no step, no grid and no labels
    axis.majorStep = 20;
    const std::vector<Tick> ticks = TicksOf(axis);
    QCOMPARE(ticks.size(), std::size_t{13});
    QCOMPARE(ticks.front().value, -120.0);
    QCOMPARE(ticks.back().value, 120.0);
    // A negative step would never reach the end: no ticks rather than a hang.
    axis.majorStep = -20;
    QVERIFY(TicksOf(axis).empty());
    // A log axis starting at 0 has no decades.
    GraphAxis log;
    log.logScale = true;
    log.max = 1000;
    QVERIFY(TicksOf(log).empty());
  }

  void AutomaticRangeFollowsThePoints() {
    CGraphModel g;
    g.AddSeries(1, 0x0000FF, kSeriesSolid);
    QVERIFY(g.AddPoint(1, 5, 1));
    QVERIFY(g.AddPoint(3, -5, 1));
    QCOMPARE(g.xAxis.min, 1.0);
    QCOMPARE(g.xAxis.max, 3.0);
    QCOMPARE(g.xAxis.majorStep, 0.4);
    QCOMPARE(g.xAxis.minorStep, 0.08);
    QCOMPARE(g.yAxis.min, -5.0);
    QCOMPARE(g.yAxis.max, 5.0);
    QCOMPARE(g.yAxis.majorStep, 2.0);
    QCOMPARE(g.yAxis.minorStep, 0.4);
    // Nothing is stored for an unknown id or a NaN coordinate, and the range stays.
    QVERIFY(!g.AddPoint(10, 10, 2));
    QVERIFY(!g.AddPoint(NAN, 10, 1));
    QCOMPARE(g.series[0].points.size(), std::size_t{2});
    QCOMPARE(g.xAxis.max, 3.0);
  }

  void RemovingADoubledIdRemovesTheLaterSeries() {
    CGraphModel g;
    g.AddSeries(3, 0x0000FF, kSeriesSolid);
    g.AddPoint(1, 1, 3);
    g.AddSeries(3, 0x00FF00, kSeriesDashed);
    g.AddPoint(10, 20, 3);  // goes to the later series
    QCOMPARE(g.series.size(), std::size_t{2});
    QCOMPARE(g.series[0].points.size(), std::size_t{1});
    g.RemoveSeries(3);
    QCOMPARE(g.series.size(), std::size_t{1});
    QCOMPARE(g.series[0].colour, ColourRef{0x0000FF});
    // The ranges are recomputed over what is left.
    QCOMPARE(g.xAxis.max, 1.0);
    QCOMPARE(g.yAxis.max, 1.0);
    g.RemoveSeries(7);  // no such id: nothing changes
    QCOMPARE(g.series.size(), std::size_t{1});
  }

  void MajorGridIsDrawnDarker() {
    CGraphModel g;
    FixedChart(g);
    const QImage image = Draw(g, QSize(300, 200));
    const GraphRect& plot = g.plotRect;
    const int x = plot.left + plot.width / 3;
    const auto rowOf = [&](double v) { return 200 - (plot.bottom + AxisPixel(g.yAxis, v)); };
    QCOMPARE(image.pixel(x, rowOf(50)), qRgb(0xBF, 0xBF, 0xBF));  // major: 0xE1 * 0.85 = 0xBF
    QCOMPARE(image.pixel(x, rowOf(25)), qRgb(0xE1, 0xE1, 0xE1));  // minor: the grid colour
    QCOMPARE(image.pixel(x, rowOf(40)), qRgb(0xFF, 0xFF, 0xFF));  // plot fill between the lines
  }

  void SeriesSkipsPointsOutsideTheRanges() {
    CGraphModel g;
    FixedChart(g);
    g.yAxis.majorStep = 0;  // no grid: every non-white pixel in the plot belongs to the series
    const QRgb red = qRgb(255, 0, 0);
    g.AddSeries(0, 0x0000FF, kSeriesSolid);
    g.AddPoint(10, 50, 0);
    g.AddPoint(150, 50, 0);  // right of the horizontal max
    QCOMPARE(CountPixels(Draw(g, QSize(300, 200)), red), 0);

    // The same line ending inside the range is drawn, and a point outside between two inside ones
    // is skipped without breaking the line.
    g.series[0].points = {{10, 50}, {50, 500}, {90, 50}};
    const QImage image = Draw(g, QSize(300, 200));
    const int row = 200 - (g.plotRect.bottom + AxisPixel(g.yAxis, 50));
    const int from = g.plotRect.left + AxisPixel(g.xAxis, 10);
    const int to = g.plotRect.left + AxisPixel(g.xAxis, 90);
    for (int x = from; x < to; ++x) QCOMPARE(image.pixel(x, row), red);
    QCOMPARE(CountPixels(image, red), to - from + 1);  // one pixel wide, nothing towards y = 500
  }

  void RenderingForAReportLeavesTheWindowLayout() {
    CMfcCtrlGraph graph;
    graph.resize(400, 200);
    graph.AddSeries(0, 0x0000FF, kSeriesSolid);
    graph.AddPoint(1, 1, 0);
    graph.AddPoint(2, 3, 0);
    graph.UpdateLayout();
    const GraphRect before = graph.plotRect;
    const QImage image = graph.RenderToBitmap(QSize(600, 300));
    QCOMPARE(image.size(), QSize(600, 300));
    QCOMPARE(graph.plotRect.width, before.width);
    QCOMPARE(graph.plotRect.height, before.height);
    QVERIFY(graph.RenderToBitmap(QSize(0, 10)).isNull());
  }

  void MouseNotificationsAreThrottled() {
    CMfcCtrlGraph graph;
    std::uint32_t now = 100000;
    graph.tickCount = [&now] { return now; };
    QSignalSpy moved(&graph, &CMfcCtrlGraph::MouseMoved);
    const auto moveAt = [&](std::uint32_t t, int x) {
      now = t;
      graph.HandleMouseMove(x, 7);
    };
    moveAt(100000, 1);  // sent
    moveAt(100005, 2);  // < 10 ms: dropped, pending
    moveAt(100020, 3);  // pending needs 25 ms: dropped
    QCOMPARE(moved.count(), 1);
    moveAt(100026, 4);  // sent
    QCOMPARE(moved.count(), 2);
    QCOMPARE(graph.notifyX, 4);
    QCOMPARE(graph.notifyY, 7);
    moveAt(100036, 5);  // 10 ms after the last, nothing pending: sent
    QCOMPARE(moved.count(), 3);

    QSignalSpy left(&graph, &CMfcCtrlGraph::MouseLeft);
    graph.HandleMouseLeave();
    QCOMPARE(left.count(), 1);
    QVERIFY(!graph.mouseTracking);
  }
};

QTEST_MAIN(GraphTest)
#include "graph_test.moc"
