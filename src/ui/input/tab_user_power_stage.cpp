/*
 * Builds the semiconductor page from a primary switch group and a diode group of rows bound to
 * document symbols, each closed by a calculation-point line, with a note placed below them in
 * column 0. OnUpdate first refreshes the bound rows and then the calculation-point lines, so both
 * follow the same refresh.
 */
#include "ui/input/tab_user_power_stage.h"

#include <QGroupBox>
#include <QLabel>

#include "model/symbols.h"

namespace vek {

CTabUserPowerStage::CTabUserPowerStage(CDocSignals& signals_, QWidget* parent) : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();
  constexpr int kUnset = kUnsetDecimals;
  // The part chosen must stay below these calculated values, hence the "<" in front of them.
  const QString below = QStringLiteral("<");

  QGroupBox* sw = NewGroup(QStringLiteral("Primary Switch"));
  // Only the four part parameters pass the "<" prefix, as the last field of the row; the stresses
  // and losses below them have none.
  AddRows(sw, {
                  {"\"On\" Resistance", s.Rswitch.ordinal, Kind::kCalcCombo, "mΩ", kUnset, false, false, below},
                  {"Rise Time", s.SwitchTr.ordinal, Kind::kCalcCombo, "ns", kUnset, false, false, below},
                  {"Fall Time", s.SwitchTf.ordinal, Kind::kCalcCombo, "ns", kUnset, false, false, below},
                  {"Parasitic Cap (Coss)", s.SwitchCoss.ordinal, Kind::kCalcCombo, "pF", kUnset, false, false, below},
                  {"Peak Switch Voltage", s.SwitchVpk.ordinal, Kind::kCalc, "V"},
                  {"Average Switch Current", s.SwitchIavg.ordinal, Kind::kCalc, "A"},
                  {"RMS Switch Current", s.SwitchIrms.ordinal, Kind::kCalc, "A"},
                  {"Peak Switch Current", s.SwitchIpk.ordinal, Kind::kCalc, "A"},
                  {"Conduction Losses", s.SwitchLoss.ordinal, Kind::kCalc, "W"},
                  {"Switching Losses", s.SwitchSwLoss.ordinal, Kind::kCalc, "W"},
              });
  // Added after the rows, the calculation-point line closes the group; ShowCalculationPoint fills
  // it on each refresh.
  AddCalculationPointLine(sw);

  QGroupBox* diode = NewGroup(QStringLiteral("Diode/Switch"));
  AddRows(diode, {
                     {"Forward Voltage Drop", s.Vdiode.ordinal, Kind::kCalcCombo, "V"},
                     {"Peak Voltage Stress", s.DiodeVpk.ordinal, Kind::kCalc, "V"},
                     {"Average Current", s.DiodeIavg.ordinal, Kind::kCalc, "A"},
                     {"RMS Current", s.DiodeIrms.ordinal, Kind::kCalc, "A"},
                     {"Peak Current", s.DiodeIpk.ordinal, Kind::kCalc, "A"},
                     {"Conduction Losses", s.DiodeLoss.ordinal, Kind::kCalc, "W"},
                 });
  AddCalculationPointLine(diode);

  auto* note = new QLabel(QStringLiteral("Note: Values exclude the effects of parasitics not listed"), this);
  // The note is added to column 0 as a single widget after the groups, so it sits below them.
  AddToColumn(note, 0);
  FinishLayout();
}

void CTabUserPowerStage::OnUpdate(int hint) {
  RefreshBindings(hint);
  // Runs after RefreshBindings on every hint, so the calculation-point lines are redrawn even when
  // the hint touched none of the rows.
  ShowCalculationPoint();
}

}  // namespace vek
