/*
 * Builds a find dialog that keeps its text field, its two option boxes and its Up button as
 * members, since flags() reads them. "Find Next" emits FindNext with the text and flags but does
 * not close the dialog, so the list can search again and again; Cancel rejects it. The list fills
 * the text through setText and listens to FindNext.
 */
#include "ui/reports/log_find_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vek {

// m_up and the local Down button both end up in the group box. Sharing a parent makes them
// mutually exclusive, and Down starts checked, so searches go forward by default.
CLogFindDialog::CLogFindDialog(QWidget* parent)
    : QDialog(parent),
      m_text(new QLineEdit(this)),
      m_wholeWord(new QCheckBox(tr("Match &whole word only"), this)),
      m_matchCase(new QCheckBox(tr("Match &case"), this)),
      m_up(new QRadioButton(tr("&Up"), this)) {
  setWindowTitle(tr("Find"));
  auto* down = new QRadioButton(tr("&Down"), this);
  down->setChecked(true);

  auto* direction = new QGroupBox(tr("Direction"), this);
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(m_up);
  directionLayout->addWidget(down);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* findNext = buttons->addButton(tr("&Find Next"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  findNext->setDefault(true);
  // The button starts disabled because the field is empty. Each text change enables it again as
  // long as the text is not empty.
  findNext->setEnabled(false);
  connect(m_text, &QLineEdit::textChanged, findNext,
          [findNext](const QString& t) { findNext->setEnabled(!t.isEmpty()); });
  // Find Next searches without closing; Cancel closes.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // accepted is not connected to accept(), so the dialog stays open. The empty check repeats the
    // button's rule, so an empty search is never emitted.
    if (!m_text->text().isEmpty()) emit FindNext(m_text->text(), flags());
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(tr("Fi&nd what:"), m_text);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  checks->addWidget(m_wholeWord);
  checks->addWidget(m_matchCase);
  options->addLayout(checks);
  options->addWidget(direction);
  layout->addLayout(options);
  layout->addWidget(buttons);
}

QString CLogFindDialog::text() const {
  return m_text->text();
}

void CLogFindDialog::setText(const QString& text) {
  m_text->setText(text);
  // Selecting all the text lets the user overwrite the prefilled text just by typing.
  m_text->selectAll();
}

// Each option adds one flag, and Down adds none because the search runs forward without flags. For
// example, "whole word" with Up gives FindWholeWords | FindBackward.
QTextDocument::FindFlags CLogFindDialog::flags() const {
  QTextDocument::FindFlags f;
  if (m_wholeWord->isChecked()) f |= QTextDocument::FindWholeWords;
  if (m_matchCase->isChecked()) f |= QTextDocument::FindCaseSensitively;
  if (m_up->isChecked()) f |= QTextDocument::FindBackward;
  return f;
}

}  // namespace vek
