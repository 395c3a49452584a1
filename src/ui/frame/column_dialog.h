#pragma once

#include <vector>

#include <QDialog>

#include "bode/column_roles.h"
#include "bode/text_table_reader.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vek {

// Asks which column of a measurement table holds what: the first rows of the table as read, with a
// list above each column (frequency, gain in dB or linear, phase in degrees or radians, real or
// imaginary part, not used), filled with what the header named. OK stays off until the choice makes
// at least one curve; the line below the table says why not.
class CColumnDialog : public QDialog {
  Q_OBJECT
 public:
  CColumnDialog(const QString& fileName, const TablePreview& preview, QWidget* parent = nullptr);

  std::vector<ColumnRole> roles() const;
  // The list above a column (tests choose through it).
  QComboBox* roleList(int column) const { return m_lists.at(static_cast<std::size_t>(column)); }

 private:
  void Check();

  std::vector<QComboBox*> m_lists;
  QTableWidget* m_table = nullptr;
  QLabel* m_problem = nullptr;
  QPushButton* m_ok = nullptr;
};

}  // namespace vek
