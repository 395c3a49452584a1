#pragma once

#include <QWidget>

#include "model/design_edits.h"
#include "model/symbol.h"
#include "ui/controls/combo_box_vek.h"
#include "ui/controls/combo_enum.h"
#include "ui/controls/edit_double.h"
#include "ui/doc/doc_signals.h"

namespace vek {

// An input page. Its value controls notify it through DefaultComMsg (direct connections), and the
// handlers below store the entry in the symbol table and recalculate at once, so every view shows
// the consequences before the control's own change handler returns.
class CTabPropertyPage : public QWidget {
  Q_OBJECT
 public:
  explicit CTabPropertyPage(CDocSignals& signals_, QWidget* parent = nullptr);

  // Rebinds every control with the refresh hint (kHintFirstRefresh on the first showing).
  virtual void OnUpdate(int hint) = 0;

  // Controls parented to this page and connected to its handlers.
  CEditDouble* NewEdit();
  CComboBoxVek* NewCombo();
  CComboEnum* NewEnum();
  // A read-only CEditDouble for BindCalculated or BindDisplay.
  CEditDouble* NewDisplay();

  // A radio button of an enumeration symbol was clicked: the member is chosen through the edit
  // layer (as vek-cli's --set chooses it) and the page refreshes itself.
  void ChooseRadio(const CSymbol& symbol, int member);

 public slots:
  void OnEditDoubleMsg(vek::CEditDouble* control, int ordinal);
  void OnComboBoxVekMsg(vek::CComboBoxVek* control, int ordinal);
  void OnComboEnumMsg(vek::CComboEnum* control, int ordinal);

 protected:
  // A page reads the design; it changes it only through the edit layer, so that the window and
  // vek-cli run the same rules and every change can be undone.
  const CVekDoc& doc() const { return m_signals.doc(); }
  CDesignEditor edit() { return CDesignEditor(m_signals.doc()); }
  // The document services a page uses that do not change the design.
  void UpdateAllViews(int hint) { m_signals.doc().UpdateAllViews(hint); }
  void WipeActionLog() { m_signals.doc().WipeActionLog(); }
  void AddLogLine(const std::string& line) { m_signals.doc().AddLogLine(line); }

  // A left-button release on the page moves the focus to the control under the pointer, so the
  // field being edited is left (and rewritten) as soon as the user clicks elsewhere.
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CDocSignals& m_signals;
};

}  // namespace vek
