#pragma once

#include <QByteArray>
#include <QTextBrowser>

#include "ui/doc/doc_signals.h"

namespace vek {

// The message pane below the review view: after every refresh it lists the active symbols outside
// their recommended range and every symbol's message. While there is nothing to list it shows the
// downloaded information document instead, when there is one. Web addresses in the text are links
// that open in the default program.
class CVekViewLog : public QTextBrowser {
  Q_OBJECT
 public:
  explicit CVekViewLog(CDocSignals& signals_, QWidget* parent = nullptr);

  // The information document (RTF); an empty one is never shown.
  void SetInformationDocument(const QByteArray& rtf);
  const QByteArray& informationDocument() const { return m_information; }
  bool informationShown() const { return m_informationShown; }

  // Rebuilds the text (every refresh of all views, whatever the hint).
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void MarkLinks();

  CDocSignals& m_signals;
  QByteArray m_information;
  bool m_informationShown = false;
  bool m_shownOnce = false;
};

}  // namespace vek
