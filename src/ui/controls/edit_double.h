#pragma once

#include <QColor>
#include <QLineEdit>

#include "ui/controls/numeric_text.h"

namespace vek {

// An edit box holding one number of a symbol, shown as value / scale. Every change of the text that
// differs from the last committed text is an entry: the control sets flag 2 and emits DefaultComMsg
// synchronously, so the page has stored the value and recalculated before the key press is done.
// Leaving the box (when refresh-on-leave is on) sets flag 1 so the page rewrites it with the value a
// calculation stage may have changed.
class CEditDouble : public QLineEdit {
  Q_OBJECT
 public:
  explicit CEditDouble(QWidget* parent = nullptr);

  // Shows value (kept exactly for ReadValue of a "#" text). Not an entry: nothing is notified. In
  // the "n/a" state the text is kept for when the control becomes active again.
  void SetValue(double value);
  // The number in the control in base units.
  double ReadValue() const;
  // Reads and clears the notification flags.
  int TakeFlags() { return m_arg.TakeFlags(); }

  // -1: "%f" (six decimals before trimming).
  void SetDecimals(int decimals) { m_arg.SetDecimals(decimals); }
  int decimals() const { return m_arg.decimals(); }
  void SetScale(double scale) { m_arg.SetScale(scale); }
  double scale() const { return m_arg.scale(); }
  void SetOrdinal(int ordinal) { m_arg.ordinal = ordinal; }
  int ordinal() const { return m_arg.ordinal; }
  void SetBound(bool bound) { m_arg.bound = bound; }
  bool bound() const { return m_arg.bound; }
  void SetRefreshOnLeave(bool on) { m_arg.refreshOnLeave = on; }
  bool refreshOnLeave() const { return m_arg.refreshOnLeave; }

  // Recommended range in base units; checked only when min != max. Re-evaluates the colours.
  void SetRange(double min, double max, QColor violation = QColor(255, 0, 0));
  bool rangeCheck() const { return m_arg.rangeCheck(); }

  // "n/a": shows "n/a" and commits nothing; leaving it shows the committed text again.
  void SetNotApplicable(bool notApplicable);
  bool notApplicable() const { return m_arg.notApplicable; }
  // The active state of a bound symbol: enabled and showing its text, or disabled and "n/a".
  void SetActiveState(bool active);

  QString committedText() const { return QString::fromStdString(m_arg.committed()); }
  QString previousCommittedText() const { return QString::fromStdString(m_arg.previousCommitted()); }

  // Current colours (also applied to the palette).
  QColor textColour() const { return m_textColour; }
  QColor backgroundColour() const { return m_backgroundColour; }
  void UpdateColours();

 signals:
  void DefaultComMsg(vek::CEditDouble* control, int ordinal);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnTextChanged(const QString& text);
  void ShowText(const std::string& text);

  CEditExArg m_arg{-1};
  QColor m_violationColour{255, 0, 0};
  QColor m_textColour;
  QColor m_backgroundColour;
  bool m_programText = false;
  bool m_applyingColours = false;
};

}  // namespace vek
