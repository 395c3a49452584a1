/*
 * Builds input pages from row tables and keeps a Binding for every value control it creates, which
 * RefreshBindings replays on each refresh. Page columns are vertical boxes stacked in one outer
 * vertical layout. Each group box holds a QGridLayout whose rows come from a per-group counter in
 * m_nextRow, and m_lastRow records the row that a sameLine entry continues. A group must come from
 * NewGroup before AddRows, AddLine or AddWidgetRow is used on it, because they cast its layout to
 * a grid and index the counters by group.
 */
#include "ui/input/input_page.h"

#include <algorithm>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "model/symbols.h"
#include "ui/controls/binding.h"
#include "ui/controls/combo_box_vek.h"
#include "ui/controls/combo_enum.h"
#include "ui/controls/edit_double.h"
#include "ui/input/input_rules.h"

namespace vek {

namespace {

// Grid columns inside a group.
enum Column : int {
  // kColumnCount is also the index of an empty stretch column to the right of the last real one,
  // and the span that runs a line across every column.
  kLabelColumn = 0,
  kPrefixColumn = 1,
  kCalcColumn = 2,
  kEntryColumn = 3,
  kUnitColumn = 4,
  kSecondValueColumn = 5,
  kSecondUnitColumn = 6,
  kColumnCount = 7,
};

QLabel* NewRightLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Value fields share one width per group of decimals, so the numbers line up in columns.
void SizeValueField(QWidget* field, int decimals) {
  // Example: 8 decimals give 14 digit widths, while 3 decimals or the default -1 give 10; 12
  // pixels are then added.
  const int chars = decimals > 6 ? decimals + 6 : 10;
  field->setFixedWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
}

// A value combo holds a number with three decimals and its "(Default)" or "(Pref)" mark.
void SizeComboField(QWidget* field) {
  // The width comes from a fixed sample string, not from the content, so every combo has the same
  // width whatever value it shows.
  field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000.000(Default)")) + 30);
}

}  // namespace

CInputPage::CInputPage(CDocSignals& signals_, QWidget* parent) : CTabPropertyPage(signals_, parent) {
  // The groups of a page's columns are stacked: the input column of the window is narrow and
  // scrolls down, and a page laid out side by side would be cut off at the right.
  m_columns = new QVBoxLayout(this);
  m_columns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QBoxLayout* CInputPage::Column(int column) {
  // Missing columns are created up to the requested index: asking for column 2 on an empty page
  // adds columns 0, 1 and 2, each below the previous one in m_columns.
  while (static_cast<int>(m_columnLayouts.size()) <= column) {
    auto* layout = new QVBoxLayout;
    m_columns->addLayout(layout);
    m_columnLayouts.push_back(layout);
  }
  return m_columnLayouts[static_cast<std::size_t>(column)];
}

void CInputPage::AddToColumn(QWidget* widget, int column) {
  Column(column)->addWidget(widget);
}

void CInputPage::FinishLayout() {
  // The widest item of each grid column over all groups of the page becomes that grid column's
  // width in every group, so labels, values and units line up down the whole page.
  std::map<std::pair<int, int>, int> widths;  // (0, grid column) -> width
  for (const auto& [pageColumn, grid] : m_groupGrids) {
    const int column = 0 * pageColumn;
    for (int i = 0; i < grid->count(); ++i) {
      int row = 0, col = 0, rowSpan = 0, colSpan = 0;
      grid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
      // Items spanning several grid columns (headings, text lines, lists, widget rows) are
      // skipped, since their width belongs to no single column.
      if (colSpan != 1) continue;
      int& w = widths[{column, col}];
      w = std::max(w, grid->itemAt(i)->sizeHint().width());
    }
  }
  for (const auto& [pageColumn, grid] : m_groupGrids) {
    const int column = 0 * pageColumn;
    // A grid leaves out the spacing beside a column without items, which would shift the columns
    // after it; an empty spacer in a last row of zero height keeps every column occupied.
    const int spacerRow = grid->rowCount();
    for (int col = 0; col < kColumnCount; ++col) {
      if (const auto it = widths.find({column, col}); it != widths.end()) {
        grid->setColumnMinimumWidth(col, it->second);
        grid->addItem(new QSpacerItem(0, 0), spacerRow, col);
      }
    }
  }
  for (QBoxLayout* layout : m_columnLayouts) layout->addStretch(1);
  m_columns->addStretch(1);
}

QGroupBox* CInputPage::NewGroup(const QString& title, int column) {
  auto* group = new QGroupBox(title, this);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  // The stretch goes to column kColumnCount, one past the real columns, so spare width gathers at
  // the right while the fields keep their fixed widths.
  grid->setColumnStretch(kColumnCount, 1);
  Column(column)->addWidget(group);
  m_groupGrids.emplace_back(column, grid);
  m_nextRow[group] = 0;
  // -1 means the group has no value row yet for a sameLine row to continue.
  m_lastRow[group] = -1;
  return group;
}

QWidget* CInputPage::NewControl(const Row& row, std::vector<Binding>& into) {
  Binding b;
  b.kind = row.kind;
  b.ordinal = row.ordinal;
  b.preferred = row.preferred;
  const bool threeByDefault = row.kind == Kind::kCalc || row.kind == Kind::kCalcCombo || row.kind == Kind::kFixedEdit;
  // Example: a kCalc row with unset decimals gets 3, and a kEdit row gets kDefaultDecimals (-1),
  // which SizeValueField treats like any count up to 6, giving 10 digit widths.
  b.decimals = row.decimals != kUnsetDecimals ? row.decimals : (threeByDefault ? 3 : kDefaultDecimals);
  const QString name = QString::fromStdString(symbols()[row.ordinal].name);
  switch (row.kind) {
    case Kind::kEdit:
    case Kind::kFixedEdit:
      b.edit = NewEdit();
      b.edit->setObjectName(name);
      if (row.kind == Kind::kFixedEdit) b.edit->setReadOnly(true);
      SizeValueField(b.edit, b.decimals);
      into.push_back(b);
      return b.edit;
    case Kind::kDisplay:
      b.edit = NewDisplay();
      b.edit->setObjectName(name);
      SizeValueField(b.edit, b.decimals);
      into.push_back(b);
      return b.edit;
    case Kind::kCalc:
      b.edit = NewDisplay();
      // The suffix keeps this field's name apart from the combo that a calc-combo row creates for
      // the same symbol.
      b.edit->setObjectName(name + QStringLiteral("_calc"));
      SizeValueField(b.edit, b.decimals);
      into.push_back(b);
      return b.edit;
    case Kind::kCombo:
      b.combo = NewCombo();
      b.combo->setObjectName(name);
      SizeComboField(b.combo);
      into.push_back(b);
      return b.combo;
    case Kind::kList:
      b.list = NewEnum();
      b.list->setObjectName(name);
      into.push_back(b);
      return b.list;
    // These two kinds store no binding and return nullptr. AddRows turns calc-combo rows into
    // kCalc and kCombo calls before reaching here.
    case Kind::kCalcCombo:
    case Kind::kHeading:
      break;
  }
  return nullptr;
}

void CInputPage::AddRows(QGroupBox* group, std::initializer_list<Row> rows) {
  // The cast relies on the group coming from NewGroup. next is a reference into m_nextRow, so its
  // increments persist across calls.
  auto* grid = static_cast<QGridLayout*>(group->layout());
  int& next = m_nextRow[group];
  for (const Row& row : rows) {
    if (row.kind == Kind::kHeading) {
      auto* heading = new QLabel(row.label, group);
      // A heading takes a row but leaves m_lastRow alone, so a sameLine row after a heading
      // continues the value row above it.
      grid->addWidget(heading, next++, kLabelColumn, 1, kColumnCount, Qt::AlignLeft);
      continue;
    }
    const int line = row.sameLine ? m_lastRow[group] : next++;
    m_lastRow[group] = line;
    QWidget* buddy = nullptr;
    if (row.sameLine) {
      Row calcRow = row;
      // On a continued line a calc-combo shows only its calculated value, placed in the second
      // value column.
      if (row.kind == Kind::kCalcCombo) calcRow.kind = Kind::kCalc;
      QWidget* value = NewControl(calcRow, m_bindings);
      grid->addWidget(value, line, kSecondValueColumn);
      if (!row.unit.isEmpty()) grid->addWidget(new QLabel(row.unit, group), line, kSecondUnitColumn);
      continue;
    }
    grid->addWidget(NewRightLabel(row.label, group), line, kLabelColumn);
    if (!row.prefix.isEmpty()) grid->addWidget(new QLabel(row.prefix, group), line, kPrefixColumn, Qt::AlignRight);
    switch (row.kind) {
      // Example: a calc-combo row for one symbol yields two bindings on the same line, a kCalc in
      // the calc column and a kCombo in the entry column.
      case Kind::kCalcCombo: {
        Row calcRow = row;
        calcRow.kind = Kind::kCalc;
        grid->addWidget(NewControl(calcRow, m_bindings), line, kCalcColumn);
        Row comboRow = row;
        comboRow.kind = Kind::kCombo;
        buddy = NewControl(comboRow, m_bindings);
        grid->addWidget(buddy, line, kEntryColumn);
        break;
      }
      case Kind::kCalc:
        buddy = NewControl(row, m_bindings);
        grid->addWidget(buddy, line, kCalcColumn);
        break;
      case Kind::kList:
        buddy = NewControl(row, m_bindings);
        // A list spans the calc, entry and unit columns (2 to 4).
        grid->addWidget(buddy, line, kCalcColumn, 1, kUnitColumn - kCalcColumn + 1);
        break;
      default:
        buddy = NewControl(row, m_bindings);
        grid->addWidget(buddy, line, kEntryColumn);
        break;
    }
    if (!row.unit.isEmpty()) grid->addWidget(new QLabel(row.unit, group), line, kUnitColumn);
  }
}

QLabel* CInputPage::AddLine(QGroupBox* group, const QString& text) {
  auto* grid = static_cast<QGridLayout*>(group->layout());
  auto* label = new QLabel(text, group);
  label->setWordWrap(true);
  // A text line takes a new row but does not update m_lastRow.
  grid->addWidget(label, m_nextRow[group]++, kLabelColumn, 1, kColumnCount);
  return label;
}

void CInputPage::AddWidgetRow(QGroupBox* group, const QString& label, QWidget* widget) {
  auto* grid = static_cast<QGridLayout*>(group->layout());
  const int line = m_nextRow[group]++;
  // Unlike AddLine, this makes the row the one a following sameLine row continues.
  m_lastRow[group] = line;
  if (!label.isEmpty()) grid->addWidget(NewRightLabel(label, group), line, kLabelColumn);
  grid->addWidget(widget, line, kCalcColumn, 1, kColumnCount - kCalcColumn);
}

CInputPage::RadioPair CInputPage::AddRadioPair(QGroupBox* group, const QString& label, const QString& first,
                                               const QString& second) {
  RadioPair pair;
  auto* holder = new QWidget(group);
  auto* box = new QHBoxLayout(holder);
  box->setContentsMargins(0, 0, 0, 0);
  pair.first = new QRadioButton(first, holder);
  pair.second = new QRadioButton(second, holder);
  box->addWidget(pair.first);
  box->addWidget(pair.second);
  box->addStretch(1);
  pair.group = new QButtonGroup(holder);
  pair.group->addButton(pair.first);
  pair.group->addButton(pair.second);
  AddWidgetRow(group, label, holder);
  return pair;
}

void CInputPage::CheckRadios(const RadioPair& pair, const CSymbol& symbol, int firstMember, int secondMember) {
  // An exclusive group cannot show "neither", which a value outside both members must.
  pair.group->setExclusive(false);
  pair.first->setChecked(symbol.value == firstMember);
  pair.second->setChecked(symbol.value == secondMember);
  pair.group->setExclusive(true);
}

void CInputPage::EnableRadios(const RadioPair& pair, bool first, bool second) {
  pair.first->setEnabled(first);
  pair.second->setEnabled(second);
}

void CInputPage::RefreshBindings(int hint) {
  const CVekDoc& d = doc();
  CDesignEditor editor = edit();
  for (const Binding& b : m_bindings) {
    switch (b.kind) {
      case Kind::kEdit:
      case Kind::kFixedEdit:
        // Decimals and preferred-value offers are applied only with kHintFirstRefresh; later
        // refreshes keep what that first refresh set.
        if (hint == kHintFirstRefresh) b.edit->SetDecimals(b.decimals);
        BindEdit(*b.edit, d, b.ordinal, hint);
        if (b.kind == Kind::kFixedEdit) b.edit->setReadOnly(true);
        break;
      case Kind::kCalc:
        if (hint == kHintFirstRefresh) b.edit->SetDecimals(b.decimals);
        BindCalculated(*b.edit, d, b.ordinal, hint);
        break;
      case Kind::kDisplay:
        if (hint == kHintFirstRefresh) b.edit->SetDecimals(b.decimals);
        BindDisplay(*b.edit, d, b.ordinal, hint);
        break;
      case Kind::kCombo:
        if (hint == kHintFirstRefresh) b.combo->SetOfferPreferred(b.preferred);
        BindCombo(*b.combo, d, b.ordinal, hint);
        break;
      case Kind::kList:
        BindEnum(*b.list, d, editor, b.ordinal, hint);
        break;
      case Kind::kCalcCombo:
      case Kind::kHeading:
        break;
    }
  }
}

QLabel* CInputPage::AddCalculationPointLine(QGroupBox* group) {
  QLabel* line = AddLine(group);
  line->setAlignment(Qt::AlignCenter);
  m_calculationPointLines.push_back(line);
  return line;
}

void CInputPage::ShowCalculationPoint() {
  // For a calc value outside 0..3 no label is changed, and each keeps its previous text.
  if (const auto text = CalculationPointText(symbols().calc.enumValue))
    for (QLabel* line : m_calculationPointLines) line->setText(*text);
}

CEditDouble* CInputPage::CalcOf(int ordinal) const {
  // This is a linear search that returns the first match. A calc-combo row stores a kCalc and a
  // kCombo binding for one ordinal, so CalcOf and ComboOf return different widgets for it.
  for (const Binding& b : m_bindings)
    if (b.ordinal == ordinal && b.kind == Kind::kCalc) return b.edit;
  return nullptr;
}

CEditDouble* CInputPage::EditOf(int ordinal) const {
  for (const Binding& b : m_bindings)
    if (b.ordinal == ordinal && (b.kind == Kind::kEdit || b.kind == Kind::kFixedEdit || b.kind == Kind::kDisplay))
      return b.edit;
  return nullptr;
}

CComboBoxVek* CInputPage::ComboOf(int ordinal) const {
  for (const Binding& b : m_bindings)
    if (b.ordinal == ordinal && b.kind == Kind::kCombo) return b.combo;
  return nullptr;
}

CComboEnum* CInputPage::ListOf(int ordinal) const {
  for (const Binding& b : m_bindings)
    if (b.ordinal == ordinal && b.kind == Kind::kList) return b.list;
  return nullptr;
}

void CInputPage::mousePressEvent(QMouseEvent* event) {
  // Only a left press moves the focus, and only when a target is set; the event still goes to the
  // base class in every case.
  if (event->button() == Qt::LeftButton && m_focusTarget) m_focusTarget->setFocus(Qt::MouseFocusReason);
  CTabPropertyPage::mousePressEvent(event);
}

}  // namespace vek
