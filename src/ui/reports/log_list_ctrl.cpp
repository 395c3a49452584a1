/*
 * Shows the lines of an ILogListSource in a read-only text widget, one block per parsed log line,
 * with each styled run written in its own character format. Refresh appends only the lines the
 * source gained since the last read. It starts over when the wipe count changes or the source
 * shrinks, and it keeps the view at the end if it was there. A timer calls Refresh only while
 * auto-refresh is on and the list is shown. Ctrl+F opens a dialog, created once, whose searches
 * wrap around through FindText. CLoggingCtrl connects this to the document's action log.
 */
#include "ui/reports/log_list_ctrl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/reports/log_find_dialog.h"
#include "ui/richtext/rtf_export.h"

namespace vek {

namespace {

// How often an auto-refreshing list looks for new lines while it is shown.
constexpr int kRefreshIntervalMs = 250;

// Only red, green and blue are carried across, so the alpha is dropped.
RgbColour ToRgb(const QColor& c) {
  return Rgb(c.red(), c.green(), c.blue());
}

QColor ToColor(RgbColour c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QTextCharFormat RunFormat(const LogStyle& style, const LogStyle& defaults) {
  QTextCharFormat format;
  format.setFontFamilies(
      QStringList{QString::fromLatin1(kLogFontFace.data(), static_cast<qsizetype>(kLogFontFace.size())),
                  QStringLiteral("Courier"), QStringLiteral("monospace")});
  format.setFontStyleHint(QFont::Monospace);
  format.setFontFixedPitch(true);
  // The style's height is the height of a line; the characters take about four fifths of it.
  format.setProperty(QTextFormat::FontPixelSize, std::max(1, style.height * 13 / 16));
  format.setFontWeight(style.weight);
  format.setFontItalic(style.italic);
  format.setFontUnderline(style.underline);
  format.setForeground(ToColor(style.text));
  // Only a background that differs from the list's is written, so selections look as usual.
  if (style.background != defaults.background) format.setBackground(ToColor(style.background));
  return format;
}

}  // namespace

CMsgListCtrl::CMsgListCtrl(LogTagSet tags, QWidget* parent) : QPlainTextEdit(parent), m_tags(tags) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Without wrapping, each parsed log line stays on one visual line. With undo off, the appended
  // text builds no undo history.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  m_timer.setInterval(kRefreshIntervalMs);
  connect(&m_timer, &QTimer::timeout, this, &CMsgListCtrl::Refresh);
  // By default a message box reports a failed search; SetNotifier can replace it.
  m_notify = [this](const QString& message) {
    QMessageBox::information(this, QGuiApplication::applicationDisplayName(), message);
  };
}

CMsgListCtrl::~CMsgListCtrl() = default;

void CMsgListCtrl::SetSource(const ILogListSource* source) {
  m_source = source;
  Restart();
  // Recording the current wipe count stops the next Refresh from starting over again. A null
  // source leaves the list empty, and Refresh then returns at once.
  if (m_source) m_seenWipes = m_source->WipeCount();
  Refresh();
}

QString CMsgListCtrl::CannotFindMessage(const QString& text) {
  return QStringLiteral("Cannot find \"%1\"").arg(text);
}

int CMsgListCtrl::shownLineCount() const {
  // An empty document still has one block, so m_empty is needed to report 0.
  return m_empty ? 0 : document()->blockCount();
}

void CMsgListCtrl::Restart() {
  // clear() drops the selection and leaves the caret at the (empty) end.
  clear();
  m_seenCount = 0;
  m_empty = true;
}

void CMsgListCtrl::Refresh() {
  if (!m_source) return;
  const unsigned wipes = m_source->WipeCount();
  const int count = m_source->LineCount();
  // A source that shrank without saying so has been emptied all the same.
  if (wipes != m_seenWipes || count < m_seenCount) {
    m_seenWipes = wipes;
    Restart();
  }
  // When nothing new has arrived, the text and the scroll position are left alone.
  if (count == m_seenCount) return;

  QScrollBar* bar = verticalScrollBar();
  // This is checked before appending, because appending raises the maximum. Otherwise a list that
  // was at the end would appear to have scrolled up.
  const bool followEnd = bar->value() >= bar->maximum();
  AppendSourceLines(m_seenCount, count);
  m_seenCount = count;
  if (followEnd) bar->setValue(bar->maximum());
}

void CMsgListCtrl::AppendSourceLines(int from, int to) {
  // The defaults come from the palette's text and base colours, so the runs' default colours
  // follow the screen.
  const LogStyle defaults =
      DefaultLogStyle(ToRgb(palette().color(QPalette::Text)), ToRgb(palette().color(QPalette::Base)));
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  for (int i = from; i < to; ++i) {
    const std::string text = m_source->Line(i);
    // One source line can yield several log lines.
    for (const LogLine& line : ParseLogText(text, defaults, m_tags)) {
      // A new block goes before every line except the first since the restart; otherwise the list
      // would start with an empty line, because the empty document already has a block.
      if (!m_empty) cursor.insertBlock();
      m_empty = false;
      for (const LogRun& run : line) cursor.insertText(QString::fromUtf8(run.text), RunFormat(run.style, defaults));
    }
  }
  cursor.endEditBlock();
}

void CMsgListCtrl::SetAutoRefresh(bool on) {
  m_autoRefresh = on;
  UpdateTimer();
}

void CMsgListCtrl::UpdateTimer() {
  // Hiding the list stops the timer and showing it starts it again, so hidden lists do not poll.
  if (m_autoRefresh && isVisible())
    m_timer.start();
  else
    m_timer.stop();
}

void CMsgListCtrl::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  UpdateTimer();
  // An auto-refreshing list reads at once when shown, rather than waiting up to 250 ms for the
  // timer.
  if (m_autoRefresh) Refresh();
}

void CMsgListCtrl::hideEvent(QHideEvent* event) {
  QPlainTextEdit::hideEvent(event);
  UpdateTimer();
}

bool CMsgListCtrl::FindText(const QString& text, QTextDocument::FindFlags flags) {
  // An empty text is not searched, but it still goes to the notifier as "not found".
  if (!text.isEmpty()) {
    if (find(text, flags)) return true;
    // The list follows its end, where the caret usually is, so the search continues from the other
    // end of the list before it gives up.
    const QTextCursor from = textCursor();
    QTextCursor wrapped(document());
    // A forward search restarts from the start and a backward search from the end.
    wrapped.movePosition(flags.testFlag(QTextDocument::FindBackward) ? QTextCursor::End : QTextCursor::Start);
    setTextCursor(wrapped);
    if (find(text, flags)) return true;
    // The caret and selection are put back where they were, so a failed search moves nothing.
    setTextCursor(from);
  }
  if (m_notify) m_notify(CannotFindMessage(text));
  return false;
}

void CMsgListCtrl::ShowFindDialog() {
  // The dialog is made once, as a child of the list, and is reused on later calls, keeping its
  // text and options.
  if (!m_findDialog) {
    m_findDialog = new CLogFindDialog(this);
    connect(m_findDialog, &CLogFindDialog::FindNext, this,
            [this](const QString& text, QTextDocument::FindFlags flags) { FindText(text, flags); });
  }
  // A selection that crosses lines contains the paragraph separator, so it is not used to prefill
  // the dialog.
  if (textCursor().hasSelection() && !textCursor().selectedText().contains(QChar::ParagraphSeparator))
    m_findDialog->setText(textCursor().selectedText());
  m_findDialog->show();
  // Raising and activating the window brings an already open dialog to the front.
  m_findDialog->raise();
  m_findDialog->activateWindow();
}

void CMsgListCtrl::keyPressEvent(QKeyEvent* event) {
  // QKeySequence::Find is the platform's find key (Ctrl+F). Every other key goes to the text
  // widget.
  if (event->matches(QKeySequence::Find)) {
    ShowFindDialog();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

QMimeData* CMsgListCtrl::createMimeDataFromSelection() const {
  return SelectionMimeData(textCursor());
}

int CActionLogSource::LineCount() const {
  return static_cast<int>(m_doc.actionLog().size());
}

std::string CActionLogSource::Line(int index) const {
  const auto& log = m_doc.actionLog();
  // An index out of range gives an empty string instead of failing.
  if (index < 0 || static_cast<std::size_t>(index) >= log.size()) return {};
  return log[static_cast<std::size_t>(index)];
}

CLoggingCtrl::CLoggingCtrl(const CVekDoc& doc, QWidget* parent)
    : CMsgListCtrl(LogTagSet::kDebugLog, parent), m_actionLog(doc) {
  // SetSource is called in the body because m_actionLog is built only after the base class. Only
  // then does the list get a constructed source to read.
  SetSource(&m_actionLog);
  SetAutoRefresh(true);
}

}  // namespace vek
