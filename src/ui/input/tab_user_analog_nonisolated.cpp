/*
 * Builds the non-isolated analog feedback page from four groups of rows bound to document symbols
 * by ordinal: reference, divider, component values and the resulting poles and zeros. The
 * constructor only lays out rows, and all values arrive through RefreshBindings when OnUpdate
 * runs. The page holds no state of its own. NewGroup is called here without the number that the
 * isolated page passes after each title.
 */
#include "ui/input/tab_user_analog_nonisolated.h"

#include <QGroupBox>

#include "model/symbols.h"

namespace vek {

CTabUserAnalogNonisolated::CTabUserAnalogNonisolated(CDocSignals& signals_, QWidget* parent)
    : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();
  // kUnset goes only to the resistor and capacitor rows that also set the trailing true flag.
  constexpr int kUnset = kUnsetDecimals;

  QGroupBox* amp = NewGroup(QStringLiteral("Error Amplifier"));
  AddRows(amp, {{"Reference Voltage", s.Vref.ordinal, Kind::kCombo, "V"}});

  QGroupBox* divider = NewGroup(QStringLiteral("Sampling Divider"));
  AddRows(divider, {
                       {"Desired current through divider", s.Ipd.ordinal, Kind::kCombo, "mA"},
                       {"R1", s.R1.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                       {"Rb", s.Rb.ordinal, Kind::kCalc, "kΩ"},
                       {"Actual current through pd", s.Ipd_actual.ordinal, Kind::kCalc, "mA"},
                   });

  QGroupBox* values = NewGroup(QStringLiteral("Controller Component Values"));
  AddRows(values, {
                      {"R2", s.R2.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                      {"R3", s.R3.ordinal, Kind::kCalcCombo, "kΩ", kUnset, true},
                      {"C1", s.C1.ordinal, Kind::kCalcCombo, "nF", kUnset, true},
                      {"C2", s.C2.ordinal, Kind::kCalcCombo, "nF", kUnset, true},
                      {"C3", s.C3.ordinal, Kind::kCalcCombo, "nF", kUnset, true},
                  });

  QGroupBox* actual = NewGroup(QStringLiteral("Actual Controller Poles and Zeros"));
  AddRows(actual, {
                      {"Pole at the origin", s.Fcp0actual.ordinal, Kind::kCalc, "Hz"},
                      {"First Pole", s.Fcp1actual.ordinal, Kind::kCalc, "Hz"},
                      {"Second Pole", s.Fcp2actual.ordinal, Kind::kCalc, "Hz"},
                      {"First Zero", s.Fcz1actual.ordinal, Kind::kCalc, "Hz"},
                      {"Second Zero", s.Fcz2actual.ordinal, Kind::kCalc, "Hz"},
                  });
  FinishLayout();
}

// A refresh re-reads the bound rows for the hint and does nothing else.
void CTabUserAnalogNonisolated::OnUpdate(int hint) {
  RefreshBindings(hint);
}

}  // namespace vek
