#pragma once

#include <QString>

#include "model/design_edits.h"
#include "model/vek_doc.h"
#include "ui/controls/combo_box_vek.h"
#include "ui/controls/combo_enum.h"
#include "ui/controls/edit_double.h"

namespace vek {

// What a page runs for each of its controls on every refresh. hint is kHintFirstRefresh the first
// time the page is shown, otherwise the hint of the refresh of all views; a control whose symbol
// has the hint's ordinal is the one the user is typing into and is not rewritten.

// Editable number of a symbol's effective value, notifying its page.
void BindEdit(CEditDouble& control, const CVekDoc& doc, int ordinal, int hint);
// Editable number with the calculated value and preferred values in its list.
void BindCombo(CComboBoxVek& control, const CVekDoc& doc, int ordinal, int hint);
// Read-only number of a symbol's calculated value.
void BindCalculated(CEditDouble& control, const CVekDoc& doc, int ordinal, int hint);
// Read-only number of a symbol's effective value.
void BindDisplay(CEditDouble& control, const CVekDoc& doc, int ordinal, int hint);
// Drop-down list of an enumeration symbol. A value with no member in the list is logged as
// "Error: <entries>" and reset to the symbol's default.
void BindEnum(CComboEnum& control, const CVekDoc& doc, CDesignEditor& edit, int ordinal, int hint);

// Tool-tip text no wider than 400 pixels: short texts stay plain, long ones are wrapped.
QString ToolTipText(const QString& plain);

}  // namespace vek
