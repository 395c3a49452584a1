#pragma once

#include <QDialog>
#include <QTextDocument>

class QLineEdit;
class QCheckBox;
class QRadioButton;

namespace vek {

// The find dialog of the log lists: the text, "Match whole word only", "Match case" and the
// direction. "Find Next" asks the list to search; the dialog stays open for the next search.
class CLogFindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CLogFindDialog(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QTextDocument::FindFlags flags() const;

 signals:
  void FindNext(const QString& text, QTextDocument::FindFlags flags);

 private:
  QLineEdit* m_text;
  QCheckBox* m_wholeWord;
  QCheckBox* m_matchCase;
  QRadioButton* m_up;
};

}  // namespace vek
