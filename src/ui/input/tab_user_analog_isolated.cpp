/*
 * Builds the isolated analog feedback page as five groups of rows bound to document symbols by
 * ordinal, with a link label under the isolation list. The constructor only lays out widgets.
 * Every value shown comes from RefreshBindings when OnUpdate runs with a hint, and the page holds
 * no state of its own apart from the link label. The number after each group title is 0 for the
 * first two groups and 1 for the last three, the same kind of index AddToColumn takes on other
 * pages. FinishLayout closes the layout once every group has been added.
 */
#include "ui/input/tab_user_analog_isolated.h"

#include <QGroupBox>
#include <QLabel>

#include "model/symbols.h"
#include "update/addresses.h"

namespace vek {

CTabUserAnalogIsolated::CTabUserAnalogIsolated(CDocSignals& signals_, QWidget* parent) : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();
  // kUnset is passed as the decimals of each resistor and capacitor row that also sets the
  // trailing true flag; the other rows leave decimals to the row default.
  constexpr int kUnset = kUnsetDecimals;

  QGroupBox* opto = NewGroup(QStringLiteral("Optocoupler"), 0);
  AddRows(opto, {{"Isolation Configuration", s.isotype.ordinal, Kind::kList}});
  // The address is fully percent-encoded and then HTML-escaped, so a quote or ampersand in it
  // cannot end the href attribute or break the rich text the label parses.
  m_link = new QLabel(QStringLiteral("<a href=\"%1\">Have your optocoupler characterised</a>")
                          .arg(OptocouplerUrl().toString(QUrl::FullyEncoded).toHtmlEscaped()),
                      opto);
  m_link->setObjectName(QStringLiteral("optocouplerLink"));
  // Because the label opens external links itself, a click goes to the system's handler for the
  // URL; no slot on this page is connected to it.
  m_link->setOpenExternalLinks(true);
  // TextBrowserInteraction lets the link be reached and activated by keyboard as well as by mouse.
  m_link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // The empty label string gives the link a row of its own, between the isolation list and the CTR
  // rows.
  AddWidgetRow(opto, {}, m_link);
  AddRows(opto, {
                    {"Max. CTR", s.CTRmax.ordinal, Kind::kCombo, "%"},
                    {"Typ. CTR", s.CTR.ordinal, Kind::kCombo, "%"},
                    {"Min. CTR", s.CTRmin.ordinal, Kind::kCombo, "%"},
                    {"Vpullup (Primary)", s.Vpullup.ordinal, Kind::kCombo, "V"},
                    {"Vce(sat) (Primary)", s.Vce_sat.ordinal, Kind::kCombo, "V"},
                    {"Copto (Primary)", s.Copto.ordinal, Kind::kCombo, "nF"},
                    {"Desired Ic Max. (Primary)", s.Ic.ordinal, Kind::kCombo, "mA"},
                    {"Rpullup (Primary)", s.Rpullup.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                    {"Actual Ic Max. (Primary)", s.Ic_actual.ordinal, Kind::kCalc, "mA"},
                    {"Calculated If (Secondary)", s.If_max.ordinal, Kind::kCalc, "mA"},
                    {"Vf (Secondary)", s.Vf.ordinal, Kind::kCombo, "V"},
                });

  // The group title keeps its trailing blank.
  QGroupBox* divider = NewGroup(QStringLiteral("Divider and Error Amplifier "), 0);
  AddRows(divider, {
                       {"Error Amp Configuration", s.erroramptype.ordinal, Kind::kList},
                       {"Vref - Min. Programmable Ref Voltage", s.Vref.ordinal, Kind::kCombo, "V"},
                       {"Desired Ibias - Min. Cathode Current", s.Ibias.ordinal, Kind::kCombo, "mA"},
                       {"Rbias", s.Rbias.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                       {"Actual Ibias ", s.Ibias_actual.ordinal, Kind::kCalc, "mA"},
                       {"Max. Cathode Current", s.Ika.ordinal, Kind::kCalc, "mA"},
                       {"Desired Ipd - Current through divider", s.Ipd.ordinal, Kind::kCombo, "mA"},
                       {"R1", s.R1.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                       {"Actual Ipd", s.Ipd_actual.ordinal, Kind::kCalc, "mA"},
                       {"R1 Power Dissipation", s.R1pd.ordinal, Kind::kCalc, "mW"},
                       {"Rb", s.Rb.ordinal, Kind::kCalc, "kΩ"},
                       {"Rb Power Dissipation", s.Rbpd.ordinal, Kind::kCalc, "mW"},
                   });

  QGroupBox* zener = NewGroup(QStringLiteral("Zener Reference"), 1);
  AddRows(zener, {
                     {"Vz <=", s.Vz.ordinal, Kind::kCombo, "V"},
                     {"Desired Iz", s.Iz.ordinal, Kind::kCombo, "mA"},
                     {"Rz <=", s.Rz.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                     {"Actual Iz", s.Iz_actual.ordinal, Kind::kCalc, "mA"},
                 });

  QGroupBox* values = NewGroup(QStringLiteral("Controller Component Values"), 1);
  AddRows(values, {
                      {"Rled (max)", s.Rled_max.ordinal, Kind::kCalc, "kΩ"},
                      {"Rled (recommended)", s.Rled.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                      {"R2", s.R2.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                      {"R3", s.R3.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                      {"C1", s.C1.ordinal, Kind::kCalcCombo, "nF", kUnset, true},
                      {"C2", s.C2.ordinal, Kind::kCalcCombo, "nF", kUnset, true},
                      {"C3", s.C3.ordinal, Kind::kCalcCombo, "nF", kUnset, true},
                  });

  QGroupBox* actual = NewGroup(QStringLiteral("Actual Controller Poles and Zeros"), 1);
  // The achieved pole and zero frequencies are kFixedEdit rows here, while the non-isolated page
  // shows the same symbols as kCalc rows.
  AddRows(actual, {
                      {"Pole at the origin", s.Fcp0actual.ordinal, Kind::kFixedEdit, "Hz"},
                      {"First Pole", s.Fcp1actual.ordinal, Kind::kFixedEdit, "Hz"},
                      {"Second Pole", s.Fcp2actual.ordinal, Kind::kFixedEdit, "Hz"},
                      {"First Zero", s.Fcz1actual.ordinal, Kind::kFixedEdit, "Hz"},
                      {"Second Zero", s.Fcz2actual.ordinal, Kind::kFixedEdit, "Hz"},
                  });
  FinishLayout();
}

// A refresh only re-reads the bound rows for the hint; nothing else on this page depends on the
// topology or on other choices.
void CTabUserAnalogIsolated::OnUpdate(int hint) {
  RefreshBindings(hint);
}

}  // namespace vek
