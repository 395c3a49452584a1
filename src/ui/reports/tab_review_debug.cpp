#include "ui/reports/tab_review_debug.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/reports/log_list_ctrl.h"

namespace vek {

CTabReviewDebug::CTabReviewDebug(CDocSignals& signals_, QWidget* parent)
    : CReviewPage(signals_, parent),
      m_wipe(new QPushButton(tr("Wipe"), this)),
      m_log(new CLoggingCtrl(signals_.doc(), this)) {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_wipe);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_log, 1);
  connect(m_wipe, &QPushButton::clicked, this, &CTabReviewDebug::OnWipe);
}

void CTabReviewDebug::OnUpdate(int /*hint*/) {
  // The list also looks for new lines on its own timer; this shows them without waiting for it.
  m_log->Refresh();
}

void CTabReviewDebug::OnWipe() {
  WipeActionLog();
  m_log->Refresh();
}

}  // namespace vek
