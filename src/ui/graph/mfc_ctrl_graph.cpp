/*
 * A QWidget that is also the chart model. paintEvent redraws the whole chart into an off-screen
 * image only when Redraw has marked it dirty or the window's pixel size has changed; otherwise it
 * copies the kept image. Mouse moves pass through HandleMouseMove, which throttles MouseMoved, and
 * leaving the window emits MouseLeft.
 */
#include "ui/graph/mfc_ctrl_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <chrono>

#include "ui/graph/graph_renderer.h"

namespace vek {

namespace {

constexpr std::uint32_t kNotifyInterval = 10;         // ms between two notifications
constexpr std::uint32_t kPendingNotifyInterval = 25;  // ms while moves are being dropped

std::uint32_t SystemTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

CMfcCtrlGraph::CMfcCtrlGraph(QWidget* parent) : QWidget(parent), tickCount(SystemTickCount) {
  // Every pixel comes from the off-screen image: no background erase, no flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::ArrowCursor);
  clientRect = {0, 0, width(), height()};
}

void CMfcCtrlGraph::Redraw() {
  m_dirty = true;
  update();
}

QImage CMfcCtrlGraph::RenderToBitmap(QSize size) {
  return RenderGraphToImage(*this, size);
}

void CMfcCtrlGraph::UpdateLayout() {
  clientRect = {0, 0, width(), height()};
  CGraphRenderer(*this).Layout();
}

void CMfcCtrlGraph::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  // The buffer holds device pixels but carries the ratio, so the renderer paints in widget units
  // and the image is copied back at the widget's size.
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (m_dirty || m_buffer.size() != pixels) {
    clientRect = {0, 0, width(), height()};
    m_buffer = QImage(pixels, QImage::Format_RGB32);
    m_buffer.setDevicePixelRatio(ratio);
    // A zero-size widget keeps a null buffer and draws nothing, yet still counts as painted.
    if (!pixels.isEmpty()) {
      QPainter painter(&m_buffer);
      CGraphRenderer(*this).Draw(painter);
    }
    m_dirty = false;
  }
  QPainter window(this);
  window.drawImage(QPoint(0, 0), m_buffer);
}

void CMfcCtrlGraph::resizeEvent(QResizeEvent*) {
  // Layout runs first, so plotRect matches the new size even before the next paint.
  UpdateLayout();
  Redraw();
}

void CMfcCtrlGraph::HandleMouseMove(int x, int y) {
  mouseTracking = true;  // Qt delivers the leave event once the pointer has entered
  const std::uint32_t now = tickCount();
  const std::uint32_t elapsed = now - lastNotifyTick;  // unsigned: survives the wrap of the clock
  // Example: after a notification at 100 ms, a move at 105 is dropped and marked pending, and one
  // at 112 is still dropped (pending and under 25). A move at 126 is sent. The position of a
  // dropped move is never sent later.
  if (elapsed < kNotifyInterval || (movePending && elapsed < kPendingNotifyInterval)) {
    movePending = true;
    return;
  }
  movePending = false;
  notifyX = x;
  notifyY = y;
  emit MouseMoved(this);
  // The clock is read again after emit, so the interval starts once the owner's synchronous
  // handler has finished.
  lastNotifyTick = tickCount();
}

void CMfcCtrlGraph::HandleMouseLeave() {
  mouseTracking = false;
  emit MouseLeft(this);
}

void CMfcCtrlGraph::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  HandleMouseMove(p.x(), p.y());
}

void CMfcCtrlGraph::leaveEvent(QEvent*) {
  HandleMouseLeave();
}

}  // namespace vek
