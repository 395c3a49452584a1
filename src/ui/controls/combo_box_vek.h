#pragma once

#include <QColor>
#include <QComboBox>
#include <vector>

#include "ui/controls/numeric_text.h"

namespace vek {

// An editable combo box holding one number of a symbol. Typing commits like CEditDouble; the list,
// rebuilt whenever it opens, offers the calculated value ("(Default)") and, when enabled, the E96
// values around the current number ("(Pref)"). The kind of the value shown (typed, calculated, lower
// or upper preferred) travels with flag 2 so the page knows whether to pin the value or to give the
// symbol back to the calculation.
class CComboBoxVek : public QComboBox {
  Q_OBJECT
 public:
  static constexpr const char* kDefaultSuffix = "(Default)";
  static constexpr const char* kPreferredSuffix = "(Pref)";

  explicit CComboBoxVek(QWidget* parent = nullptr);

  // Shows value with the given kind (CEditExArg::kKind...); not an entry, nothing is notified.
  void SetValue(double value, int kind);
  // The number in the control in base units ("(Default)" and other suffixes are ignored).
  double ReadValue() const;
  int TakeFlags() { return m_arg.TakeFlags(); }

  void SetDecimals(int decimals) { m_arg.SetDecimals(decimals); }
  int decimals() const { return m_arg.decimals(); }
  void SetOfferPreferred(bool offer) { m_offerPreferred = offer; }
  bool offerPreferred() const { return m_offerPreferred; }
  void SetScale(double scale) { m_arg.SetScale(scale); }
  double scale() const { return m_arg.scale(); }
  void SetOrdinal(int ordinal) { m_arg.ordinal = ordinal; }
  int ordinal() const { return m_arg.ordinal; }
  void SetBound(bool bound) { m_arg.bound = bound; }
  bool bound() const { return m_arg.bound; }
  void SetRefreshOnLeave(bool on) { m_arg.refreshOnLeave = on; }
  void SetRange(double min, double max, QColor violation = QColor(255, 0, 0));
  bool rangeCheck() const { return m_arg.rangeCheck(); }

  // The bound symbol's calculated value, offered as the "(Default)" entry.
  void SetCalculatedValue(double value) { m_calculated = value; }
  double calculatedValue() const { return m_calculated; }
  // Preferred values found when the list last opened.
  double lowerPreferred() const { return m_lowerPreferred; }
  double upperPreferred() const { return m_upperPreferred; }
  int kind() const { return m_kind; }
  // Kind of each list entry, in list order.
  const std::vector<int>& entryKinds() const { return m_entryKinds; }

  void SetNotApplicable(bool notApplicable);
  bool notApplicable() const { return m_arg.notApplicable; }
  void SetActiveState(bool active);

  QString committedText() const { return QString::fromStdString(m_arg.committed()); }
  QString previousCommittedText() const { return QString::fromStdString(m_arg.previousCommitted()); }

  QColor textColour() const { return m_textColour; }
  QColor backgroundColour() const { return m_backgroundColour; }
  void UpdateColours();

  // Opening the list rebuilds it around the current number.
  void showPopup() override;
  // The list steps without the popup (also run by showPopup).
  void RebuildList();
  // Choosing the list entry at index, as a click in the list does.
  void ChooseEntry(int index);

 signals:
  void DefaultComMsg(vek::CComboBoxVek* control, int ordinal);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The wheel over a field that does not have the focus scrolls the page, not the value.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void OnTextEdited(const QString& text);
  std::string TextWithKind(double value, int kind) const;
  void ShowText(const std::string& text);
  void ReplaceList(const std::vector<std::pair<std::string, int>>& entries);
  void AddPlainEntryAndSelect(double value, int kind);

  CEditExArg m_arg{3};
  bool m_offerPreferred = true;
  double m_calculated = 0.0;
  double m_lowerPreferred = 0.0;
  double m_upperPreferred = 0.0;
  int m_kind = CEditExArg::kKindTyped;
  std::vector<int> m_entryKinds;
  QColor m_violationColour{255, 0, 0};
  QColor m_textColour;
  QColor m_backgroundColour;
  bool m_programText = false;
};

}  // namespace vek
