/*
 * Connects an input page's controls to handlers that read each control's flags and pass the entry
 * to CDesignEditor. A refused entry is reported in a warning box, and the control is rewritten
 * with the symbol's stored value. Direct connections run every handler inside the control's own
 * signal emission. A left-button release moves focus to the control under the pointer.
 */
#include "ui/controls/tab_property_page.h"

#include <QMouseEvent>

#include "ui/input/input_messages.h"

namespace vek {

namespace {

bool ValidOrdinal(int ordinal) {
  // This guards the index into doc().symbols() before any handler reads a symbol.
  return ordinal >= 0 && ordinal < kSymbolCount;
}

// The entry rule vek-cli's --set applies as well: a value the core refuses is not stored, the user is
// told why, and the design keeps what it had.
bool Accepted(QWidget* parent, const std::optional<std::string>& refused) {
  // An empty optional means the core accepted the entry; otherwise it holds the reason shown to
  // the user.
  if (!refused) return true;
  ShowInputMessage(parent, QMessageBox::Warning, QStringLiteral("Error"), QString::fromStdString(*refused));
  return false;
}

}  // namespace

CTabPropertyPage::CTabPropertyPage(CDocSignals& signals_, QWidget* parent) : QWidget(parent), m_signals(signals_) {}

CEditDouble* CTabPropertyPage::NewEdit() {
  auto* control = new CEditDouble(this);
  // With a direct connection, the handler runs before emit returns in the control.
  connect(control, &CEditDouble::DefaultComMsg, this, &CTabPropertyPage::OnEditDoubleMsg, Qt::DirectConnection);
  return control;
}

CComboBoxVek* CTabPropertyPage::NewCombo() {
  auto* control = new CComboBoxVek(this);
  connect(control, &CComboBoxVek::DefaultComMsg, this, &CTabPropertyPage::OnComboBoxVekMsg, Qt::DirectConnection);
  return control;
}

CComboEnum* CTabPropertyPage::NewEnum() {
  auto* control = new CComboEnum(this);
  connect(control, &CComboEnum::DefaultComMsg, this, &CTabPropertyPage::OnComboEnumMsg, Qt::DirectConnection);
  return control;
}

CEditDouble* CTabPropertyPage::NewDisplay() {
  CEditDouble* control = NewEdit();
  // A display box keeps the same connection as an edit box, so any flags it raises still reach
  // OnEditDoubleMsg.
  control->setReadOnly(true);
  return control;
}

void CTabPropertyPage::OnEditDoubleMsg(CEditDouble* control, int ordinal) {
  if (control == nullptr || !ValidOrdinal(ordinal)) return;
  // TakeFlags clears the word, so a later message does not replay this entry.
  const int flags = control->TakeFlags();
  const CSymbol& sym = doc().symbols()[ordinal];
  if (flags & CEditExArg::kFlagEntered) {
    // sym.value is read after EnterValue, so the control is rewritten with whatever the symbol
    // then holds.
    if (!Accepted(this, edit().EnterValue(ordinal, control->ReadValue()))) {
      control->SetValue(sym.value);
      // Returning here skips the refresh step, because the control was already rewritten.
      return;
    }
  }
  // After an accepted entry, this rewrites the box with the value a recalculation may have
  // changed.
  if (flags & CEditExArg::kFlagRefresh) control->SetValue(sym.value);
}

void CTabPropertyPage::OnComboBoxVekMsg(CComboBoxVek* control, int ordinal) {
  if (control == nullptr || !ValidOrdinal(ordinal)) return;
  const int flags = control->TakeFlags();
  // A combo message without the entered flag is ignored.
  if (!(flags & CEditExArg::kFlagEntered)) return;
  const CSymbol& sym = doc().symbols()[ordinal];
  // The calculated kind wins over the preferred-value bits, and no value is read from the control.
  if (flags & CEditExArg::kKindCalculated) {
    edit().UseCalculated(ordinal);
    return;
  }
  // The lower preferred value is checked before the upper one; with neither bit set, the typed
  // text is read.
  const double entered = (flags & CEditExArg::kKindLowerPreferred)   ? control->lowerPreferred()
                         : (flags & CEditExArg::kKindUpperPreferred) ? control->upperPreferred()
                                                                     : control->ReadValue();
  if (!Accepted(this, edit().EnterValue(ordinal, entered)))
    control->SetValue(sym.value, sym.userSet ? CEditExArg::kKindTyped : CEditExArg::kKindCalculated);
}

void CTabPropertyPage::OnComboEnumMsg(CComboEnum* control, int ordinal) {
  if (control == nullptr || !ValidOrdinal(ordinal)) return;
  // The flags are discarded, because a selection always counts as a choice.
  control->TakeFlags();
  Accepted(this, edit().ChooseMember(ordinal, control->selectedValue()));
}

void CTabPropertyPage::ChooseRadio(const CSymbol& symbol, int member) {
  Accepted(this, edit().ChooseMember(symbol.ordinal, member));
  // The page refreshes even after a refusal, so the radio buttons show the member actually stored.
  OnUpdate(kHintAll);
}

void CTabPropertyPage::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // The innermost child may be part of a control (a combo's edit field); take the first widget on
  // the way up that accepts the focus.
  for (QWidget* w = childAt(event->position().toPoint()); w != nullptr && w != this; w = w->parentWidget()) {
    if (w->focusPolicy() != Qt::NoFocus && w->isEnabled()) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
  }
}

}  // namespace vek
