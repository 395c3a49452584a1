#include "ui/controls/edit_double.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPalette>

namespace vek {

CEditDouble::CEditDouble(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &CEditDouble::OnTextChanged);
  UpdateColours();
}

void CEditDouble::ShowText(const std::string& text) {
  m_programText = true;
  setText(QString::fromStdString(text));
  m_programText = false;
}

void CEditDouble::SetValue(double value) {
  const std::string text = m_arg.FormatAndRemember(value);
  // The program's text is not an entry: it becomes the committed text before the widget sees it.
  m_arg.SetCommitted(text);
  if (!m_arg.notApplicable) ShowText(text);
  UpdateColours();
}

double CEditDouble::ReadValue() const {
  // In the "n/a" state the number is the one the control shows again when it becomes active.
  if (m_arg.notApplicable) return m_arg.ReadEditText(m_arg.committed());
  return m_arg.ReadEditText(text().toStdString());
}

void CEditDouble::SetRange(double min, double max, QColor violation) {
  m_arg.SetRange(min, max);
  m_violationColour = violation;
  UpdateColours();
}

void CEditDouble::SetNotApplicable(bool notApplicable) {
  if (notApplicable == m_arg.notApplicable) {
    if (notApplicable && text() != QLatin1String(CEditExArg::kNotApplicableText.data())) {
      ShowText(std::string(CEditExArg::kNotApplicableText));
    }
    return;
  }
  m_arg.notApplicable = notApplicable;
  ShowText(notApplicable ? std::string(CEditExArg::kNotApplicableText) : m_arg.committed());
  UpdateColours();
}

void CEditDouble::SetActiveState(bool active) {
  SetNotApplicable(!active);
  setEnabled(active);
}

void CEditDouble::OnTextChanged(const QString& text) {
  if (m_programText) return;
  if (m_arg.CommitTyped(text.toStdString()) && m_arg.bound) {
    m_arg.AddFlags(CEditExArg::kFlagEntered);
    emit DefaultComMsg(this, m_arg.ordinal);
  }
  UpdateColours();
}

void CEditDouble::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A popup (context menu) taking the focus is not leaving the field.
  if (event->reason() == Qt::PopupFocusReason) return;
  if (m_arg.refreshOnLeave && m_arg.bound && !m_arg.notApplicable) {
    m_arg.AddFlags(CEditExArg::kFlagRefresh);
    emit DefaultComMsg(this, m_arg.ordinal);
  }
}

void CEditDouble::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::ReadOnlyChange) UpdateColours();
}

void CEditDouble::UpdateColours() {
  if (m_applyingColours) return;
  const QPalette system = QApplication::palette(this);
  const bool violation = !m_arg.notApplicable && m_arg.OutOfRange(ReadValue());
  m_textColour = violation ? m_violationColour : system.color(QPalette::Active, QPalette::Text);
  // Read-only fields take the dialog's background so they do not look like inputs; the colour does
  // not depend on the range.
  m_backgroundColour = isReadOnly() ? system.color(QPalette::Inactive, QPalette::Window)
                                    : system.color(QPalette::Active, QPalette::Base);
  QPalette p = palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Text, m_textColour);
    p.setColor(group, QPalette::Base, m_backgroundColour);
  }
  m_applyingColours = true;
  setPalette(p);
  m_applyingColours = false;
}

}  // namespace vek
