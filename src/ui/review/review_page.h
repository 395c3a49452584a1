#pragma once

#include <QWidget>

#include "model/design_edits.h"
#include "ui/doc/doc_signals.h"

namespace vek {

// A page of the review view. The view creates each page once and refreshes it with the hint of every
// refresh of all views (the first refresh after creation carries kHintFirstRefresh).
class CReviewPage : public QWidget {
  Q_OBJECT
 public:
  explicit CReviewPage(CDocSignals& signals_, QWidget* parent = nullptr) : QWidget(parent), m_signals(signals_) {}

  virtual void OnUpdate(int hint) = 0;

 protected:
  // A page reads the design; it changes it only through the edit layer, so that the window and
  // vek-cli run the same rules and every change can be undone.
  const CVekDoc& doc() const { return m_signals.doc(); }
  CDesignEditor edit() { return CDesignEditor(m_signals.doc()); }
  // The document services a page uses that do not change the design.
  void UpdateAllViews(int hint) { m_signals.doc().UpdateAllViews(hint); }
  void WipeActionLog() { m_signals.doc().WipeActionLog(); }
  // The Spice page's run and the plant-fit dialog write their results (simulated loop, extracted
  // plant) into the document.
  CVekDoc& resultDocument() { return m_signals.doc(); }

 private:
  CDocSignals& m_signals;
};

}  // namespace vek
