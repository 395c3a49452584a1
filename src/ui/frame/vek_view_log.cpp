#include "ui/frame/vek_view_log.h"

#include <cctype>

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#if __has_include("ui/richtext/rtf_reader.h")
#include "ui/richtext/rtf_reader.h"
#define VEK_HAVE_RTF_READER 1
#else
#define VEK_HAVE_RTF_READER 0
#endif

namespace vek {

namespace {

#if !VEK_HAVE_RTF_READER
// Until the rich-text reader is part of the program the information document is shown as its plain
// text: control words are dropped, paragraphs and tabs kept, the font, colour, style and picture
// tables skipped.
bool LoadRtf(QTextDocument& into, const QByteArray& rtf) {
  if (!rtf.startsWith("{\\rtf")) return false;
  QString text;
  int depth = 0;
  int skipDepth = 0;  // depth at which a skipped destination started; 0 when none
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      continue;
    }
    if (c == '}') {
      if (skipDepth == depth) skipDepth = 0;
      --depth;
      continue;
    }
    if (c == '\\' && i + 1 < rtf.size()) {
      const char n = rtf[i + 1];
      if (n == '\\' || n == '{' || n == '}') {
        if (!skipDepth) text += QChar(n);
        ++i;
        continue;
      }
      if (n == '\'' && i + 3 < rtf.size()) {
        const QByteArray byte = QByteArray::fromHex(rtf.mid(i + 2, 2));
        if (!skipDepth && !byte.isEmpty()) text += QChar(static_cast<unsigned char>(byte.at(0)));
        i += 3;
        continue;
      }
      if (n == '*') {
        if (!skipDepth) skipDepth = depth;
        ++i;
        continue;
      }
      qsizetype j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
      const QByteArray word = rtf.mid(i + 1, j - i - 1);
      while (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) ++j;
      if (j < rtf.size() && rtf[j] == ' ') ++j;
      i = j - 1;
      if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict") {
        if (!skipDepth) skipDepth = depth;
      } else if (!skipDepth && (word == "par" || word == "line")) {
        text += QChar('\n');
      } else if (!skipDepth && word == "tab") {
        text += QChar('\t');
      }
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (!skipDepth && depth > 0) text += QChar(c);
  }
  into.setPlainText(text);
  return true;
}
#endif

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
  QTextDocument* shown = document();
  shown->clear();
  if (!LoadRtf(*shown, m_information)) {
    // An information document that cannot be read is not shown; the pane stays empty.
    shown->clear();
    return;
  }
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
