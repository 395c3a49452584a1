/*
 * Builds the output filter page from a choke group and an output capacitor group bound to document
 * symbols, each ending in a calculation-point line. Beyond refreshing rows, OnUpdate rewrites the
 * capacitor basis line from the ur choice. It also renames the tab from the topology through
 * TabTextChanged, so one page serves several topologies.
 */
#include "ui/input/tab_user_power_stage_passive.h"

#include <QGroupBox>
#include <QLabel>

#include "model/symbols.h"
#include "ui/input/input_rules.h"

namespace vek {

CTabUserPowerStagePassive::CTabUserPowerStagePassive(CDocSignals& signals_, QWidget* parent)
    : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();
  constexpr int kDefault = kDefaultDecimals;
  constexpr int kUnset = kUnsetDecimals;

  QGroupBox* choke = NewGroup(QStringLiteral("Power Choke"));
  // "Specified Ripple (pk-pk)" appears twice: the percentage row is a kCombo, and the ampere row
  // is a kCalc with the trailing true flag.
  AddRows(choke, {
                     {"Specified Ripple (pk-pk)", s.IL0_ripple.ordinal, Kind::kCombo, "%"},
                     {"Specified Ripple (pk-pk)", s.L0Iac_spec.ordinal, Kind::kCalc, "A", kDefault, false, true},
                     {"L0 Inductance", s.L0.ordinal, Kind::kCalcCombo, "µH"},
                     {"L0 DCR", s.Rdcr.ordinal, Kind::kCombo, "mΩ"},
                     {"Actual % Ripple (pk-pk)", s.IL0_ripple_actual.ordinal, Kind::kCalc, "%", 1},
                     {"Actual Ripple (pk-pk)", s.L0Iac.ordinal, Kind::kCalc, "A"},
                     {"Peak Current", s.L0Ipk.ordinal, Kind::kCalc, "A"},
                     {"Average Current", s.L0Iavg.ordinal, Kind::kCalc, "A"},
                     {"Power Dissipation", s.L0pd.ordinal, Kind::kCalc, "W"},
                     {"DCM/CCM Boundary", s.L0Idcm.ordinal, Kind::kCalc, "A"},
                 });
  AddCalculationPointLine(choke);

  QGroupBox* cap = NewGroup(QStringLiteral("Output Filter Capacitor"));
  // AddLine runs before AddRows, so the basis line stands at the top of the capacitor group; it
  // gets no text here, and OnUpdate sets it.
  m_basis = AddLine(cap);
  // Specified overshoot and ripple are kDisplay rows that reuse the Vovershoot and Vr symbols the
  // specification page binds.
  AddRows(cap, {
                   {"C0 Capacitance", s.C0.ordinal, Kind::kCalcCombo, "µF"},
                   {"C0 ESR", s.Resr.ordinal, Kind::kCalcCombo, "mΩ"},
                   {"C0 ESR Zero", s.Fesr.ordinal, Kind::kCalc, "Hz"},
                   {"Specified Overshoot", s.Vovershoot.ordinal, Kind::kDisplay, "mV", kDefault},
                   {"Actual Overshoot", s.Vos_actual.ordinal, Kind::kCalc, "mV"},
                   {"Specified Ripple (pk-pk)", s.Vr.ordinal, Kind::kDisplay, "mV", kDefault},
                   {"Actual Ripple (pk-pk)", s.Vr_actual.ordinal, Kind::kCalc, "mV"},
                   {"RMS Current", s.C0Irms.ordinal, Kind::kCalc, "A"},
                   {"Ripple Current (pk-pk)", s.C0Iac.ordinal, Kind::kCalc, "A"},
                   {"Peak Voltage", s.C0Vpk.ordinal, Kind::kCalc, "V"},
                   {"Power Dissipation", s.C0pd.ordinal, Kind::kCalc, "mW", kUnset},
               });
  // The calculation-point line closes the capacitor group after its last row, as in the choke
  // group.
  AddCalculationPointLine(cap);
  FinishLayout();
}

void CTabUserPowerStagePassive::OnUpdate(int hint) {
  RefreshBindings(hint);
  const CSymbols& s = symbols();
  ShowCalculationPoint();
  // When CapacitorBasisText gives no text for the ur value, the line keeps whatever it showed
  // before.
  if (const auto text = CapacitorBasisText(s.ur.enumValue)) m_basis->setText(*text);
  // The title is emitted on every refresh that has one for the topology; when there is none, the
  // tab keeps its last title.
  if (const auto text = OutputFilterTabText(s.top.enumValue)) emit TabTextChanged(*text);
}

}  // namespace vek
