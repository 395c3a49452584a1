/*
 * Builds one read-only number display per entry of kRows, grouped into titled boxes in table
 * order, and keeps each display's symbol ordinal beside it. OnUpdate then binds every display to
 * the calculated value of its ordinal through BindCalculated. Index i of m_displays, m_ordinals
 * and kRows always refer to the same row, so display(i) and ordinalOf(i) follow the table's order.
 */
#include "ui/reports/tab_review_plb.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <iterator>

#include "ui/controls/binding.h"
#include "ui/controls/edit_double.h"

namespace vek {

namespace {

// One line of the page: its group box title, its label, the CSymbols member it shows and the unit
// text after it. The member pointer is read only once, in the constructor, to get the symbol's
// ordinal.
struct Row {
  const char* group;
  const char* label;
  CSymbol CSymbols::*symbol;
  const char* unit;
};

constexpr const char* kDiodes = "Rectifying Diodes/Switches (per diode)";
constexpr const char* kSwitches = "MOSFET/Primary Side Switches (per switch)";
constexpr const char* kFilter = "Output Filter";
constexpr const char* kTransformer = "Transformer";
constexpr const char* kSnubber = "Snubber Losses (Flyback Only)";

// A new box opens only when a row's group differs from the row before it, so rows of one group
// must stay next to each other; a group repeated after another would get a second box with the
// same title.
const Row kRows[CTabReviewPLB::kDisplayCount] = {
    {kDiodes, "Number of Diodes 'on'", &CSymbols::numDiodesOn, ""},
    {kDiodes, "Conduction Losses", &CSymbols::DiodeLoss, "W"},
    {kSwitches, "Number of Switches 'on'", &CSymbols::numSwitchesOn, ""},
    {kSwitches, "Conduction Losses", &CSymbols::SwitchLoss, "W"},
    {kSwitches, "Switching Losses", &CSymbols::SwitchSwLoss, "W"},
    {kFilter, "Inductor Losses", &CSymbols::L0pd, "W"},
    {kFilter, "Capacitor Losses", &CSymbols::C0pd, "mW"},
    {kTransformer, "Copper Losses", &CSymbols::XfrmrLoss_Cu, "W"},
    {kTransformer, "PLB Remaining (for core losses)", &CSymbols::XfrmrLoss, "W"},
    {kSnubber, "Estimated Snubber Losses", &CSymbols::Psnb, "W"},
};

}  // namespace

CTabReviewPLB::CTabReviewPLB(CDocSignals& signals_, QWidget* parent) : CReviewPage(signals_, parent) {
  const CSymbols& s = doc().symbols();
  auto* layout = new QVBoxLayout(this);
  QGridLayout* grid = nullptr;
  QGroupBox* box = nullptr;
  int row = 0;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    // True for the first row and for each row whose group title differs from the current box's.
    if (!box || box->title() != QLatin1String(r.group)) {
      box = new QGroupBox(QString::fromLatin1(r.group), this);
      grid = new QGridLayout(box);
      grid->setColumnStretch(0, 1);
      // The unit column keeps a width even for rows with an empty unit, such as the two counts.
      grid->setColumnMinimumWidth(2, 30);
      layout->addWidget(box);
      row = 0;
    }
    auto* display = new CEditDouble(box);
    display->setReadOnly(true);
    display->setMaximumWidth(120);
    grid->addWidget(new QLabel(QString::fromLatin1(r.label), box), row, 0);
    grid->addWidget(display, row, 1);
    grid->addWidget(new QLabel(QString::fromLatin1(r.unit), box), row, 2);
    m_displays[i] = display;
    // Only the ordinal is kept; the value itself is fetched on every update through the binding.
    m_ordinals[i] = (s.*(r.symbol)).ordinal;
    ++row;
  }
  layout->addStretch(1);
}

void CTabReviewPLB::OnUpdate(int /*hint*/) {
  // Every display shows a calculated value, so none is ever the one being typed into: the user's
  // hint must not keep a display from being rewritten.
  const int bindHint = m_firstRefresh ? kHintFirstRefresh : kHintAll;
  m_firstRefresh = false;
  for (std::size_t i = 0; i < m_displays.size(); ++i) BindCalculated(*m_displays[i], doc(), m_ordinals[i], bindHint);
}

}  // namespace vek
