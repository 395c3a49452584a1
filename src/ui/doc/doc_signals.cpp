#include "ui/doc/doc_signals.h"

namespace vek {

// Registers as the document's listener on construction and unregisters in the destructor, so
// callbacks become Qt signals only while this object lives.
CDocSignals::CDocSignals(CVekDoc& doc, QObject* parent) : QObject(parent), m_doc(doc) {
  m_doc.AddListener(this);
}

CDocSignals::~CDocSignals() { m_doc.RemoveListener(this); }

void CDocSignals::OnDocumentUpdated(int hint) { emit Updated(hint); }

void CDocSignals::OnTitleChanged(const std::string& title) {
  emit TitleChanged(QString::fromStdString(title));
}

}  // namespace vek
