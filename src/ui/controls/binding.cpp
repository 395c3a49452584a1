/*
 * Pushes a symbol's state from the document into a page's controls on every refresh. Each Bind
 * function looks the symbol up by ordinal and returns without touching the control when the
 * ordinal is outside the symbol table. It leaves the value alone when the hint names this ordinal,
 * and sets tool tips and read-only only on the first refresh. Active state is applied last, so an
 * inactive number field ends up showing "n/a" whatever was written before. ToolTipText keeps wide
 * tool tips to a fixed width.
 */
#include "ui/controls/binding.h"

#include <QFontMetrics>
#include <QToolTip>

#include "model/number_text.h"

namespace vek {

namespace {

constexpr int kToolTipMaxWidth = 400;

bool ValidOrdinal(int ordinal) {
  return ordinal >= 0 && ordinal < kSymbolCount;
}

QString Qs(const std::string& s) {
  return QString::fromStdString(s);
}

void SetToolTip(QWidget& control, const CSymbol& sym, const char* separator) {
  control.setToolTip(ToolTipText(Qs(sym.name) + QLatin1String(separator) + Qs(sym.description)));
}

}  // namespace

QString ToolTipText(const QString& plain) {
  // Width is measured in pixels with the tool-tip font; text at most 400 pixels wide is returned
  // unchanged and is not escaped.
  if (QFontMetrics(QToolTip::font()).horizontalAdvance(plain) <= kToolTipMaxWidth) return plain;
  // Rich text wraps at word boundaries inside a cell of the given width.
  return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
      .arg(kToolTipMaxWidth)
      .arg(plain.toHtmlEscaped());
}

void BindEdit(CEditDouble& control, const CVekDoc& doc, int ordinal, int hint) {
  if (!ValidOrdinal(ordinal)) return;
  const CSymbol& sym = doc.symbols()[ordinal];
  control.SetOrdinal(ordinal);
  // The scale is set before the value because SetValue formats through the same argument object
  // that the scale goes into.
  control.SetScale(sym.scale);
  if (hint != ordinal) control.SetValue(sym.value);
  // The range is set after the value, so the out-of-range colour is judged on the new number.
  control.SetRange(sym.recommendedMin, sym.recommendedMax, QColor(255, 0, 0));
  control.SetBound(true);
  control.SetRefreshOnLeave(true);
  if (hint == kHintFirstRefresh) SetToolTip(control, sym, " (User Value) - ");
  control.SetActiveState(sym.active);
}

void BindCombo(CComboBoxVek& control, const CVekDoc& doc, int ordinal, int hint) {
  if (!ValidOrdinal(ordinal)) return;
  const CSymbol& sym = doc.symbols()[ordinal];
  control.SetOrdinal(ordinal);
  control.SetScale(sym.scale);
  // The calculated value is refreshed even for the control being typed into, so the list's
  // "(Default)" entry stays current.
  control.SetCalculatedValue(sym.calculated);
  if (hint != ordinal) {
    // A value the user set shows as typed; any other value is marked calculated and gets the
    // calculated background.
    control.SetValue(sym.value, sym.userSet ? CEditExArg::kKindTyped : CEditExArg::kKindCalculated);
  }
  control.SetRange(sym.recommendedMin, sym.recommendedMax, QColor(255, 0, 0));
  control.SetBound(true);
  control.SetRefreshOnLeave(true);
  if (hint == kHintFirstRefresh) SetToolTip(control, sym, " (User Value) - ");
  control.SetActiveState(sym.active);
}

void BindCalculated(CEditDouble& control, const CVekDoc& doc, int ordinal, int hint) {
  if (!ValidOrdinal(ordinal)) return;
  const CSymbol& sym = doc.symbols()[ordinal];
  // Neither the ordinal, the range nor the binding is set here; the field only shows
  // sym.calculated.
  control.SetScale(sym.scale);
  if (hint != ordinal) control.SetValue(sym.calculated);
  if (hint == kHintFirstRefresh) {
    SetToolTip(control, sym, " (Calculated Value) - ");
    // The field is made read-only once, on the first refresh.
    control.setReadOnly(true);
  }
  control.SetActiveState(sym.active);
}

void BindDisplay(CEditDouble& control, const CVekDoc& doc, int ordinal, int hint) {
  if (!ValidOrdinal(ordinal)) return;
  const CSymbol& sym = doc.symbols()[ordinal];
  control.SetScale(sym.scale);
  if (hint != ordinal) control.SetValue(sym.value);
  if (hint == kHintFirstRefresh) {
    SetToolTip(control, sym, " - ");
    control.setReadOnly(true);
  }
  control.SetActiveState(sym.active);
}

void BindEnum(CComboEnum& control, const CVekDoc& doc, CDesignEditor& edit, int ordinal, int hint) {
  if (!ValidOrdinal(ordinal)) return;
  const CSymbol& sym = doc.symbols()[ordinal];
  control.SetOrdinal(ordinal);
  // The table is replaced only when it differs, because SetTable clears the list and reselects its
  // first member.
  if (const CEnumEx* table = EnumTableOf(ordinal); table != control.table()) control.SetTable(table);
  if (hint == kHintFirstRefresh) SetToolTip(control, sym, " - ");
  if (hint != ordinal && control.table() != nullptr) {
    const int member = EnumMemberFromValue(sym.value);
    // Only a whole number naming a member of the list selects it; anything else (a damaged or
    // foreign design) would leave the list showing a member the calculation does not use.
    const bool known = static_cast<double>(member) == sym.value && control.SelectValue(member);
    if (!known) {
      // The repair is logged with the list's entry count, and then the symbol's enumValue is
      // selected; if that value is not in the table either, the selection stays as it was.
      edit.RepairEnumeration(ordinal, CFormat("Error: %d", control.count()));
      control.SelectValue(sym.enumValue);
    }
  }
  control.SetBound(true);
  // Enabled state is set directly, because this list has no "n/a" text.
  control.setEnabled(sym.active);
}

}  // namespace vek
