#pragma once

#include <QWidget>

#include "ui/doc/doc_signals.h"

namespace vek {

// A page of the review view. The view creates each page once and refreshes it with the hint of every
// refresh of all views (the first refresh after creation carries kHintFirstRefresh).
class CReviewPage : public QWidget {
  Q_OBJECT
 public:
  explicit CReviewPage(CDocSignals& signals_, QWidget* parent = nullptr)
      : QWidget(parent), m_signals(signals_) {}

  virtual void OnUpdate(int hint) = 0;

 protected:
  CVekDoc& doc() { return m_signals.doc(); }
  CDocSignals& docSignals() { return m_signals; }

 private:
  CDocSignals& m_signals;
};

}  // namespace vek
