#pragma once

#include <QObject>
#include <QString>

#include "model/vek_doc.h"

namespace vek {

// The one adapter between the document's plain observer interface and Qt: every view connects to
// these signals. They are emitted directly (same thread), so a recalculation triggered by a control
// has refreshed every view before the control's change handler returns.
class CDocSignals : public QObject, public IVekDocListener {
  Q_OBJECT
 public:
  explicit CDocSignals(CVekDoc& doc, QObject* parent = nullptr);
  ~CDocSignals() override;

  CVekDoc& doc() { return m_doc; }

  void OnDocumentUpdated(int hint) override;
  void OnTitleChanged(const std::string& title) override;
  void OnHistoryChanged() override { emit HistoryChanged(); }

 signals:
  void HistoryChanged();
  // hint: kHintAll, kHintTechnology, kHintReset, or the ordinal of the symbol the user just changed.
  void Updated(int hint);
  void TitleChanged(const QString& title);

 private:
  CVekDoc& m_doc;
};

}  // namespace vek
