#include "ui/frame/vek_view_log.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "ui/richtext/rtf_reader.h"

namespace vek {

namespace {

// The addresses a reader expects to be able to click, as the message pane has always detected them.
const QRegularExpression& LinkPattern() {
  static const QRegularExpression pattern(QStringLiteral(R"(\b(?:(?:https?|ftp|file|news)://|mailto:|www\.)[^\s<>"]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

QUrl LinkTarget(const QString& text) {
  if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) return QUrl(QStringLiteral("http://") + text);
  return QUrl(text);
}

}  // namespace

CVekViewLog::CVekViewLog(CDocSignals& signals_, QWidget* parent) : QTextBrowser(parent), m_signals(signals_) {
  setReadOnly(true);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
  connect(&m_signals, &CDocSignals::Updated, this, [this](int) { Refresh(); });
}

void CVekViewLog::SetInformationDocument(const QByteArray& rtf) {
  m_information = rtf;
  m_informationShown = false;
}

void CVekViewLog::showEvent(QShowEvent* event) {
  QTextBrowser::showEvent(event);
  if (m_shownOnce) return;
  m_shownOnce = true;
  m_informationShown = false;
  Refresh();
}

void CVekViewLog::Refresh() {
  const std::string collected = m_signals.doc().symbols().RangeCheckText();
  if (!collected.empty() || m_information.isEmpty()) {
    setPlainText(QString::fromStdString(collected));
    MarkLinks();
    m_informationShown = false;
    return;
  }
  if (m_informationShown) return;
  // A damaged document shows what could be read of it, as a rich-text box would.
  (void)LoadRtf(*document(), m_information);
  MarkLinks();
  m_informationShown = true;
}

void CVekViewLog::MarkLinks() {
  QTextDocument* shown = document();
  const QString text = shown->toPlainText();
  QRegularExpressionMatchIterator it = LinkPattern().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    QString link = match.captured(0);
    // A sentence's full stop or a closing bracket after an address is not part of it.
    while (!link.isEmpty() && QStringLiteral(".,;:!?)]'").contains(link.back())) link.chop(1);
    if (link.isEmpty()) continue;
    QTextCursor cursor(shown);
    cursor.setPosition(match.capturedStart(0));
    cursor.setPosition(match.capturedStart(0) + link.size(), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(LinkTarget(link).toString());
    format.setForeground(palette().link());
    format.setFontUnderline(true);
    cursor.mergeCharFormat(format);
  }
}

}  // namespace vek
