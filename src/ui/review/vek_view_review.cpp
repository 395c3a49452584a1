/*
 * Hosts every review page in one tab widget and forwards document updates to them. Pages are
 * created in enum order, so a tab's index equals its ReviewTab value. Coefficient tabs are hidden
 * rather than removed, which keeps those indices valid for page() and for setCurrentIndex.
 */
#include "ui/review/vek_view_review.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "model/enumerations.h"

namespace vek {

CVekViewReview::CVekViewReview(CDocSignals& signals_, QWidget* parent) : QWidget(parent), m_signals(signals_) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_tabs = new QTabWidget(this);
  layout->addWidget(m_tabs);
  for (int i = 0; i < kReviewTabCount; ++i) {
    const auto tab = static_cast<ReviewTab>(i);
    m_pages[i] = CreateReviewPage(tab, m_signals, m_tabs);
    m_tabs->addTab(m_pages[i], QString::fromLatin1(ReviewTabText(tab)));
  }
  ChooseCoefficientTabs();
  // Pages get their first refresh only after all of them exist and the coefficient tabs are
  // chosen. The update signal is connected only after that.
  for (CReviewPage* p : m_pages) p->OnUpdate(kHintFirstRefresh);
  connect(&m_signals, &CDocSignals::Updated, this, &CVekViewReview::OnUpdate);
}

void CVekViewReview::ChooseCoefficientTabs() {
  const bool digital = m_signals.doc().symbols().ad.enumValue == kDigital;
  for (int i = 0; i < kReviewTabCount; ++i)
    if (IsCoefficientTab(static_cast<ReviewTab>(i))) m_tabs->setTabVisible(i, digital);
}

void CVekViewReview::OnUpdate(int hint) {
  // Technology and reset hints are handled here and returned early, so the pages themselves never
  // see them.
  if (hint == kHintTechnology) {
    ChooseCoefficientTabs();
    return;
  }
  if (hint == kHintReset) {
    m_tabs->setCurrentIndex(static_cast<int>(ReviewTab::kFrequencyResponse));
    return;
  }
  for (CReviewPage* p : m_pages) p->OnUpdate(hint);
}

}  // namespace vek
