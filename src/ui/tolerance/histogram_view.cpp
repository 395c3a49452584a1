/*
 * Paints a bar histogram from the counts given to SetData. It draws a title strip, a framed plot,
 * one bar per bin scaled to the largest count, the range's ends under the plot, and a red limit
 * line when the limit falls inside the range. SetData and Clear only store values and call
 * update(); all drawing happens in paintEvent.
 */
#include "ui/tolerance/histogram_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vek {

CHistogramView::CHistogramView(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(140);
}

void CHistogramView::SetData(const QString& title, const std::vector<std::size_t>& counts, double from, double to,
                             double limit) {
  m_title = title;
  m_counts = counts;
  m_from = from;
  m_to = to;
  m_limit = limit;
  update();
}

void CHistogramView::Clear() {
  // from, to and limit are kept, but with no counts paintEvent stops after the frame.
  m_counts.clear();
  m_title.clear();
  update();
}

void CHistogramView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  const QFontMetrics fm(font());
  const int text = fm.height();
  // One text height plus 6 pixels is kept above for the title and below for the end labels, with 8
  // pixels at either side.
  const QRect plot = rect().adjusted(8, text + 6, -8, -(text + 6));
  p.setPen(palette().color(QPalette::Text));
  p.drawText(QRect(0, 2, width(), text), Qt::AlignHCenter, m_title);
  p.drawRect(plot);
  // With no bins, or a plot under 10 pixels wide, only the title and frame are drawn.
  if (m_counts.empty() || plot.width() < 10) return;
  const std::size_t top = *std::max_element(m_counts.begin(), m_counts.end());
  // When all counts are zero no bar is drawn, and the scale below never divides by zero.
  if (top == 0) return;
  const double barWidth = static_cast<double>(plot.width()) / static_cast<double>(m_counts.size());
  p.setBrush(QColor(70, 120, 200));
  for (std::size_t i = 0; i < m_counts.size(); ++i) {
    // Heights scale to the largest count over the plot height less 2: for a height of 102 and
    // counts 2 and 5, the bars are 40 and 100 pixels tall.
    const int h = static_cast<int>(std::lround(static_cast<double>(plot.height() - 2) *
                                               static_cast<double>(m_counts[i]) / static_cast<double>(top)));
    const int x = plot.left() + static_cast<int>(std::lround(barWidth * static_cast<double>(i)));
    // One pixel less than the bin width leaves a gap between bars, but a bar is never narrower
    // than 1 pixel.
    const int w = std::max(1, static_cast<int>(std::lround(barWidth)) - 1);
    p.drawRect(x, plot.bottom() - h, w, h);
  }
  p.drawText(QRect(plot.left(), plot.bottom() + 3, plot.width(), text), Qt::AlignLeft, QString::number(m_from, 'g', 5));
  p.drawText(QRect(plot.left(), plot.bottom() + 3, plot.width(), text), Qt::AlignRight, QString::number(m_to, 'g', 5));
  // The line needs a finite limit inside a non-empty range. x goes linearly, so from 30 to 60 with
  // limit 45 on a 300-pixel plot lands 150 pixels in.
  if (std::isfinite(m_limit) && m_to > m_from && m_limit >= m_from && m_limit <= m_to) {
    const int x = plot.left() + static_cast<int>(std::lround((m_limit - m_from) / (m_to - m_from) * plot.width()));
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(x, plot.top(), x, plot.bottom());
  }
}

}  // namespace vek
