#pragma once

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "ui/controls/tab_property_page.h"

class QBoxLayout;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace vek {

class CComboBoxVek;
class CComboEnum;
class CEditDouble;
struct CSymbol;

// The common ground of the input pages: they are built from tables of rows (label, symbol, kind of
// control, unit) in titled groups, and every refresh runs the binding operation of each control. The
// groups stand in columns; each group is a grid of label (right-aligned), an optional "<" sign, the
// calculated value, the entry, the unit, and a second value with its unit for rows that continue on
// the same line. The grids of one column share their column widths, so the values line up.
class CInputPage : public CTabPropertyPage {
  Q_OBJECT
 public:
  CInputPage(CDocSignals& signals_, QWidget* parent);

  // Where a press on the page's background sends the keyboard focus (so the field being edited loses
  // it and is rewritten); none keeps the focus where it is.
  void SetFocusTargetOnPress(QWidget* target) { m_focusTarget = target; }

 signals:
  // The page's tab text follows the design (the view renames the tab).
  void TabTextChanged(const QString& text);

 protected:
  enum class Kind {
    kEdit,       // editable value (BindEdit)
    kCombo,      // editable value with the calculated value in its list (BindCombo)
    kCalcCombo,  // the calculated value beside a combo of the same symbol
    kCalc,       // read-only calculated value (BindCalculated)
    kDisplay,    // read-only effective value (BindDisplay)
    kFixedEdit,  // effective value through BindEdit, made read-only
    kList,       // enumeration list (BindEnum)
    kHeading,    // a label line only
  };
  static constexpr int kDefaultDecimals = -1;
  static constexpr int kUnsetDecimals = -100;

  struct Row {
    QString label;
    int ordinal = -1;
    Kind kind = Kind::kHeading;
    QString unit = {};
    int decimals = kUnsetDecimals;  // calc displays and fixed edits 3, the others the default format
    bool preferred = false;         // offer the nearest preferred values in the combo's list
    bool sameLine = false;          // continues the previous row to its right
    QString prefix = {};            // shown in front of the calculated value
  };

  // A group box with a grid, added below the groups of the page's column.
  QGroupBox* NewGroup(const QString& title, int column = 0);
  // Any other widget below the groups of the column.
  void AddToColumn(QWidget* widget, int column);
  void AddRows(QGroupBox* group, std::initializer_list<Row> rows);
  // A line of text across the group (notes, the calculation-point lines).
  QLabel* AddLine(QGroupBox* group, const QString& text = {});
  // A labelled row holding any widget across the value columns.
  void AddWidgetRow(QGroupBox* group, const QString& label, QWidget* widget);
  // Two radio buttons for one enumeration symbol; the page connects their clicks to ChooseRadio.
  struct RadioPair {
    QRadioButton* first = nullptr;
    QRadioButton* second = nullptr;
    QButtonGroup* group = nullptr;
  };
  RadioPair AddRadioPair(QGroupBox* group, const QString& label, const QString& first, const QString& second);
  // Checks each button whose member equals the symbol's value (neither when it matches none).
  static void CheckRadios(const RadioPair& pair, const CSymbol& symbol, int firstMember, int secondMember);
  static void EnableRadios(const RadioPair& pair, bool first, bool second);

  // Runs every control's binding with the hint; on the first refresh also sets the decimals and the
  // preferred-value offers.
  void RefreshBindings(int hint);
  // Rewrites the calculation-point lines registered with AddCalculationPointLine.
  QLabel* AddCalculationPointLine(QGroupBox* group);
  void ShowCalculationPoint();

  // The controls of a symbol on this page (nullptr when it has none of that kind).
  CEditDouble* CalcOf(int ordinal) const;
  CEditDouble* EditOf(int ordinal) const;
  CComboBoxVek* ComboOf(int ordinal) const;
  CComboEnum* ListOf(int ordinal) const;

  const CSymbols& symbols() const { return doc().symbols(); }
  // Lines up the grids of each column and keeps everything at the top left when the page is larger
  // than it needs; run once after the page is built.
  void FinishLayout();

  void mousePressEvent(QMouseEvent* event) override;

 private:
  struct Binding {
    Kind kind = Kind::kEdit;
    int ordinal = -1;
    int decimals = kDefaultDecimals;
    bool preferred = false;
    CEditDouble* edit = nullptr;  // edits, displays and calculated values
    CComboBoxVek* combo = nullptr;
    CComboEnum* list = nullptr;
  };
  QWidget* NewControl(const Row& row, std::vector<Binding>& into);

  QBoxLayout* Column(int column);

  QBoxLayout* m_columns = nullptr;
  std::vector<QBoxLayout*> m_columnLayouts;
  std::vector<std::pair<int, QGridLayout*>> m_groupGrids;  // page column, grid
  QWidget* m_focusTarget = nullptr;
  std::vector<Binding> m_bindings;
  std::vector<QLabel*> m_calculationPointLines;
  std::map<QGroupBox*, int> m_nextRow;
  std::map<QGroupBox*, int> m_lastRow;
};

}  // namespace vek
