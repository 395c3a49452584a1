#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <string>

#include "model/vek_doc.h"
#include "report/log_markup.h"

namespace vek {

class CLogFindDialog;

// What a log list shows: a growing list of text lines that can be wiped.
class ILogListSource {
 public:
  virtual ~ILogListSource() = default;
  virtual int LineCount() const = 0;
  virtual std::string Line(int index) const = 0;
  // Changes whenever the lines are emptied.
  virtual unsigned WipeCount() const = 0;
};

// A read-only list of colour-tagged text lines (see ParseLogText) that follows its source: on every
// refresh new lines are appended, and when the source was wiped the list starts over. When the end
// of the list was in view it stays in view. Selection, Ctrl+A and Ctrl+C (rich and plain text) are
// the text widget's; Ctrl+F opens a find dialog.
class CMsgListCtrl : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CMsgListCtrl(LogTagSet tags, QWidget* parent = nullptr);
  ~CMsgListCtrl() override;

  void SetSource(const ILogListSource* source);

  // Re-reads the source.
  void Refresh();
  // With auto-refresh on, a timer re-reads the source while the list is shown.
  void SetAutoRefresh(bool on);
  bool autoRefresh() const { return m_autoRefresh; }

  // Searches from the caret, continuing from the other end of the list; selects and shows the match. When nothing is
  // found the notifier gets "Cannot find \"<text>\"" (a message box unless replaced) and false comes back.
  bool FindText(const QString& text, QTextDocument::FindFlags flags = {});
  void ShowFindDialog();

  using Notifier = std::function<void(const QString& message)>;
  void SetNotifier(Notifier notifier) { m_notify = std::move(notifier); }

  // Lines shown (each source line can hold several).
  int shownLineCount() const;

  static QString CannotFindMessage(const QString& text);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void AppendSourceLines(int from, int to);
  void Restart();
  void UpdateTimer();

  LogTagSet m_tags;
  const ILogListSource* m_source = nullptr;
  int m_seenCount = 0;
  unsigned m_seenWipes = 0;
  bool m_autoRefresh = false;
  bool m_empty = true;  // nothing appended yet since the last restart
  QTimer m_timer;
  Notifier m_notify;
  CLogFindDialog* m_findDialog = nullptr;
};

// The document's action log as a list source.
class CActionLogSource final : public ILogListSource {
 public:
  explicit CActionLogSource(const CVekDoc& doc) : m_doc(doc) {}
  int LineCount() const override;
  std::string Line(int index) const override;
  unsigned WipeCount() const override { return m_doc.actionLogWipes(); }

 private:
  const CVekDoc& m_doc;
};

// The debug log's list: the document's action log, refreshed automatically, with the "index" tag.
class CLoggingCtrl : public CMsgListCtrl {
  Q_OBJECT
 public:
  explicit CLoggingCtrl(const CVekDoc& doc, QWidget* parent = nullptr);

 private:
  CActionLogSource m_actionLog;
};

}  // namespace vek
