#pragma once

#include "ui/review/review_page.h"

class QPushButton;

namespace vek {

class CLoggingCtrl;

// The "Debug Log" page: the document's action log in a scrolling, colour-tagged list that follows
// the end, and "Wipe" to empty it.
class CTabReviewDebug : public CReviewPage {
  Q_OBJECT
 public:
  explicit CTabReviewDebug(CDocSignals& signals_, QWidget* parent = nullptr);

  void OnUpdate(int hint) override;

  CLoggingCtrl* logList() const { return m_log; }
  QPushButton* wipeButton() const { return m_wipe; }

 public slots:
  void OnWipe();

 private:
  QPushButton* m_wipe;
  CLoggingCtrl* m_log;
};

}  // namespace vek
