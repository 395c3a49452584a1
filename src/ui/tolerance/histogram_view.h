#pragma once

#include <QWidget>
#include <vector>

namespace vek {

// Bars of a histogram over an equal-width range, with the range's ends written under it and an
// optional limit drawn as a vertical line (a yield limit over the spread it cuts).
class CHistogramView : public QWidget {
  Q_OBJECT
 public:
  explicit CHistogramView(QWidget* parent = nullptr);

  void SetData(const QString& title, const std::vector<std::size_t>& counts, double from, double to, double limit);
  void Clear();

  QSize sizeHint() const override { return {360, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_title;
  std::vector<std::size_t> m_counts;
  double m_from = 0.0;
  double m_to = 0.0;
  double m_limit = 0.0;
};

}  // namespace vek
