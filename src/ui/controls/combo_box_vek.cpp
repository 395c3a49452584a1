#include "ui/controls/combo_box_vek.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWheelEvent>

#include "ui/controls/preferred_values.h"

namespace vek {

namespace {

// Background of the edit field while it shows the calculated value.
const QColor kCalculatedBackground(200, 200, 255);

}  // namespace

CComboBoxVek::CComboBoxVek(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // The list is ours: Return must neither insert the typed text nor pick the entry matching it
  // (which would pin a calculated value the user only looked at), and inline completion from the
  // list would change the text under the user's fingers (and commit numbers they never typed).
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  connect(lineEdit(), &QLineEdit::textEdited, this, &CComboBoxVek::OnTextEdited);
  connect(this, qOverload<int>(&QComboBox::activated), this, &CComboBoxVek::ChooseEntry);
  UpdateColours();
}

std::string CComboBoxVek::TextWithKind(double value, int kind) const {
  std::string text = m_arg.Format(value);
  if (kind == CEditExArg::kKindCalculated) {
    text += kDefaultSuffix;
  } else if (kind == CEditExArg::kKindLowerPreferred || kind == CEditExArg::kKindUpperPreferred) {
    text += kPreferredSuffix;
  }
  return text;
}

void CComboBoxVek::ShowText(const std::string& text) {
  m_programText = true;
  setEditText(QString::fromStdString(text));
  m_programText = false;
}

void CComboBoxVek::SetValue(double value, int kind) {
  m_kind = kind;
  m_arg.FormatAndRemember(value);
  const std::string text = TextWithKind(value, kind);
  m_arg.SetCommitted(text);
  if (!m_arg.notApplicable) ShowText(text);
  UpdateColours();
}

double CComboBoxVek::ReadValue() const {
  if (m_arg.notApplicable) return m_arg.ReadComboText(m_arg.committed());
  return m_arg.ReadComboText(currentText().toStdString());
}

void CComboBoxVek::SetRange(double min, double max, QColor violation) {
  m_arg.SetRange(min, max);
  m_violationColour = violation;
  UpdateColours();
}

void CComboBoxVek::SetNotApplicable(bool notApplicable) {
  if (notApplicable == m_arg.notApplicable) {
    if (notApplicable && currentText() != QLatin1String(CEditExArg::kNotApplicableText.data())) {
      ShowText(std::string(CEditExArg::kNotApplicableText));
    }
    return;
  }
  m_arg.notApplicable = notApplicable;
  ShowText(notApplicable ? std::string(CEditExArg::kNotApplicableText) : m_arg.committed());
  UpdateColours();
}

void CComboBoxVek::SetActiveState(bool active) {
  SetNotApplicable(!active);
  setEnabled(active);
}

void CComboBoxVek::OnTextEdited(const QString& text) {
  if (m_programText) return;
  m_kind = CEditExArg::kKindTyped;
  if (m_arg.CommitTyped(text.toStdString()) && m_arg.bound) {
    m_arg.AddFlags(CEditExArg::kFlagEntered);
    emit DefaultComMsg(this, m_arg.ordinal);
  }
  UpdateColours();
}

void CComboBoxVek::ReplaceList(const std::vector<std::pair<std::string, int>>& entries) {
  m_programText = true;
  clear();
  m_entryKinds.clear();
  for (const auto& [text, kind] : entries) {
    addItem(QString::fromStdString(text));
    m_entryKinds.push_back(kind);
  }
  m_programText = false;
}

void CComboBoxVek::AddPlainEntryAndSelect(double value, int kind) {
  const std::string plain = m_arg.Format(value);
  m_programText = true;
  addItem(QString::fromStdString(plain));
  m_entryKinds.push_back(kind);
  setCurrentIndex(count() - 1);
  setEditText(QString::fromStdString(plain));
  m_programText = false;
}

void CComboBoxVek::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  // Coming back from the list is not a new visit of the field.
  if (event->reason() == Qt::PopupFocusReason || m_arg.notApplicable) return;
  // While the field is edited it holds the bare number, so typing starts from digits only.
  const double current = ReadValue();
  ReplaceList({});
  AddPlainEntryAndSelect(current, CEditExArg::kKindTyped);
  UpdateColours();
}

void CComboBoxVek::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || m_arg.notApplicable) return;
  // Show the number again in its kind, so a calculated value regains its "(Default)".
  SetValue(ReadValue(), m_kind);
}

void CComboBoxVek::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

void CComboBoxVek::RebuildList() {
  if (m_arg.notApplicable) return;
  const double current = ReadValue();
  const PreferredValues preferred = NearestE96(current);
  m_lowerPreferred = preferred.lower;
  m_upperPreferred = preferred.upper;

  std::vector<std::pair<std::string, int>> entries;
  if (preferred.valid && m_offerPreferred && m_lowerPreferred < m_calculated) {
    entries.emplace_back(TextWithKind(m_lowerPreferred, CEditExArg::kKindLowerPreferred),
                         CEditExArg::kKindLowerPreferred);
  }
  // The calculated value is always offered, even when the current number has no preferred
  // neighbours (infinity, NaN): it is the way back to the calculation.
  entries.emplace_back(TextWithKind(m_calculated, CEditExArg::kKindCalculated), CEditExArg::kKindCalculated);
  if (preferred.valid && m_offerPreferred && m_upperPreferred > m_calculated) {
    entries.emplace_back(TextWithKind(m_upperPreferred, CEditExArg::kKindUpperPreferred),
                         CEditExArg::kKindUpperPreferred);
  }
  ReplaceList(entries);
  SetValue(current, m_kind);
}

void CComboBoxVek::showPopup() {
  RebuildList();
  QComboBox::showPopup();
}

void CComboBoxVek::ChooseEntry(int index) {
  if (index < 0 || index >= static_cast<int>(m_entryKinds.size()) || m_arg.notApplicable) return;
  const int kind = m_entryKinds[static_cast<std::size_t>(index)];
  double value = 0.0;
  switch (kind) {
    case CEditExArg::kKindCalculated:
      value = m_calculated;
      break;
    case CEditExArg::kKindLowerPreferred:
      value = m_lowerPreferred;
      break;
    case CEditExArg::kKindUpperPreferred:
      value = m_upperPreferred;
      break;
    default:
      value = m_arg.ReadComboText(itemText(index).toStdString());
      break;
  }
  AddPlainEntryAndSelect(value, CEditExArg::kKindTyped);
  m_kind = kind;
  m_arg.FormatAndRemember(value);
  m_arg.SetCommitted(m_arg.Format(value));
  if (m_arg.bound) {
    m_arg.AddFlags(CEditExArg::kFlagEntered | kind);
    emit DefaultComMsg(this, m_arg.ordinal);
  }
  UpdateColours();
}

void CComboBoxVek::UpdateColours() {
  const QPalette system = QApplication::palette(this);
  const bool violation = !m_arg.notApplicable && m_arg.OutOfRange(ReadValue());
  m_textColour = violation ? m_violationColour : system.color(QPalette::Active, QPalette::Text);
  m_backgroundColour =
      m_kind == CEditExArg::kKindCalculated ? kCalculatedBackground : system.color(QPalette::Active, QPalette::Base);
  // The style paints the field's background from the combo's palette and the text from the edit's;
  // both get the colours (the drop-down list is a window of its own and keeps the system ones).
  QPalette p = palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Text, m_textColour);
    p.setColor(group, QPalette::Base, m_backgroundColour);
  }
  setPalette(p);
  if (QLineEdit* edit = lineEdit()) edit->setPalette(p);
}

}  // namespace vek
