#pragma once

#include <QComboBox>

#include "model/enumerations.h"

namespace vek {

// A drop-down list of the members of one enumeration. A selection by the user looks its text up in
// the member table and, when bound, emits DefaultComMsg synchronously.
class CComboEnum : public QComboBox {
  Q_OBJECT
 public:
  explicit CComboEnum(QWidget* parent = nullptr);

  // Fills the list with the members' display texts, in table order. nullptr empties it.
  void SetTable(const CEnumEx* table);
  const CEnumEx* table() const { return m_table; }

  // Selects the member with this value without notifying; false (selection unchanged) when the
  // table has no such member.
  bool SelectValue(int value);
  // Value of the selected member.
  int selectedValue() const { return m_selected; }

  // Flag 2 after a selection by the user; read and cleared by the page.
  int TakeFlags() {
    const int f = m_flags;
    m_flags = 0;
    return f;
  }

  void SetOrdinal(int ordinal) { m_ordinal = ordinal; }
  int ordinal() const { return m_ordinal; }
  void SetBound(bool bound) { m_bound = bound; }
  bool bound() const { return m_bound; }

 signals:
  void DefaultComMsg(vek::CComboEnum* control, int ordinal);

 protected:
  // The wheel over a list that does not have the focus scrolls the page, not the choice.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void OnIndexChanged(int index);

  const CEnumEx* m_table = nullptr;
  int m_selected = 0;
  int m_ordinal = -1;
  bool m_bound = false;
  int m_flags = 0;
  bool m_programSelection = false;
};

}  // namespace vek
