/*
 * A non-editable drop-down of one enumeration's members that reports only the user's choices.
 * Program changes to the list (filling it in SetTable, selecting in SelectValue) raise
 * m_programSelection, so OnIndexChanged ignores the index changes they cause. A user's change is
 * mapped back to a member value and stored in m_selected; when the list is bound, it also sets
 * flag 2 and emits DefaultComMsg.
 */
#include "ui/controls/combo_enum.h"

#include <QWheelEvent>

namespace vek {

CComboEnum::CComboEnum(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &CComboEnum::OnIndexChanged);
}

void CComboEnum::SetTable(const CEnumEx* table) {
  m_table = table;
  // clear() itself moves the index to -1, and the guard keeps that from counting as a user choice.
  m_programSelection = true;
  clear();
  if (table != nullptr) {
    for (const CEnumMember& m : table->members)
      addItem(QString::fromUtf8(m.text.data(), static_cast<qsizetype>(m.text.size())));
  }
  m_programSelection = false;
  // An empty or missing table leaves the value at 0 with nothing selected.
  m_selected = (table != nullptr && !table->members.empty()) ? table->members.front().value : 0;
  if (count() > 0) SelectValue(m_selected);
}

bool CComboEnum::SelectValue(int value) {
  if (m_table == nullptr) return false;
  // When values repeat, the first member with the value wins.
  for (std::size_t i = 0; i < m_table->members.size(); ++i) {
    if (m_table->members[i].value != value) continue;
    m_programSelection = true;
    setCurrentIndex(static_cast<int>(i));
    m_programSelection = false;
    m_selected = value;
    return true;
  }
  return false;
}

void CComboEnum::OnIndexChanged(int index) {
  if (m_programSelection || m_table == nullptr || index < 0) return;
  // The entry is found by its text, as the list shows it, not by its position.
  const QString text = itemText(index);
  for (const CEnumMember& m : m_table->members) {
    if (QString::fromUtf8(m.text.data(), static_cast<qsizetype>(m.text.size())) != text) continue;
    m_selected = m.value;
    if (m_bound) {
      // Flags are OR-ed and stay set until the page takes them.
      m_flags |= 2;
      emit DefaultComMsg(this, m_ordinal);
    }
    return;
  }
}

void CComboEnum::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    // The event is ignored so it goes on to the parent, which scrolls.
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

}  // namespace vek
