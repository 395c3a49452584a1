#pragma once

#include <array>

#include <QWidget>

#include "ui/review/review_pages.h"

class QTabWidget;

namespace vek {

// The review view (upper right pane): one tab control with the result pages. The five coefficient
// pages are shown only for digital control; hidden ones keep their places in the tab control.
class CVekViewReview : public QWidget {
  Q_OBJECT
 public:
  explicit CVekViewReview(CDocSignals& signals_, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return m_tabs; }
  CReviewPage* page(ReviewTab tab) const { return m_pages[static_cast<int>(tab)]; }

  // A refresh of all views: hint -4 chooses the coefficient tabs again, -5 activates "Frequency
  // Response", any other hint refreshes every page in tab order.
  void OnUpdate(int hint);
  void ChooseCoefficientTabs();

 private:
  CDocSignals& m_signals;
  QTabWidget* m_tabs = nullptr;
  std::array<CReviewPage*, kReviewTabCount> m_pages{};
};

}  // namespace vek
