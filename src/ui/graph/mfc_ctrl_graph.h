#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ui/graph/graph_model.h"

namespace vek {

// The x-y chart window: a CGraphModel (colours, titles, axes, numbered series, set directly by the
// owning page) shown through an off-screen image, so a redraw never flickers. It reports mouse
// movement over it to its owner, at most about once per 10 ms, because every notification makes the
// owner rebuild and redraw its plots.
//
// The owner changes the model and then calls Redraw(); the model operations do not repaint by
// themselves, so a page can rebuild all series of a plot and pay for one drawing.
class CMfcCtrlGraph : public QWidget, public CGraphModel {
  Q_OBJECT
 public:
  explicit CMfcCtrlGraph(QWidget* parent = nullptr);

  // Repaints from the model at the next paint.
  void Redraw();
  // The whole chart drawn into a new image of that size (for reports); the window is not touched.
  QImage RenderToBitmap(QSize size);
  // Lays the chart out for the window's current size (plotRect then matches what is on screen).
  void UpdateLayout();

  // Mouse notification state; the owner reads notifyX, notifyY in its MouseMoved handler.
  bool mouseTracking = false;
  std::uint32_t lastNotifyTick = 0;
  bool movePending = false;
  int notifyX = 0;
  int notifyY = 0;

  // The millisecond clock of the throttle; replaceable so that the throttle can be tested.
  std::function<std::uint32_t()> tickCount;

  // Feeds a mouse position through the throttle (what a mouse-move event does).
  void HandleMouseMove(int x, int y);
  void HandleMouseLeave();

  QSize sizeHint() const override { return {400, 200}; }
  QSize minimumSizeHint() const override { return {120, 80}; }

 signals:
  // Sent synchronously: the owner's handler runs before the mouse-move handling returns.
  void MouseMoved(vek::CMfcCtrlGraph* graph);
  void MouseLeft(vek::CMfcCtrlGraph* graph);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage m_buffer;
  bool m_dirty = true;
};

}  // namespace vek
