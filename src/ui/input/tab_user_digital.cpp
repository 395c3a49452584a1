/*
 * Builds the digital controller page from four groups of rows bound to document symbols, and adds
 * a button that copies the coefficient set as text. Values reach the rows only through
 * RefreshBindings in OnUpdate. The button reads the symbols afresh at each click.
 */
#include "ui/input/tab_user_digital.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>

#include "coefficients/coefficient_text.h"
#include "model/symbols.h"

namespace vek {

CTabUserDigital::CTabUserDigital(CDocSignals& signals_, QWidget* parent) : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();
  constexpr int kDefault = kDefaultDecimals;

  QGroupBox* pwm = NewGroup(QStringLiteral("PWM Parameters"));
  AddRows(pwm, {
                   {"PWM Master Clock Frequency", s.Fclk.ordinal, Kind::kEdit, "MHz"},
                   {"Max PWM Period Count", s.PWMticks.ordinal, Kind::kCalcCombo, "", kDefault},
                   {"MIN", s.MIN.ordinal, Kind::kCalc, "", kDefault},
                   {"MAX", s.MAX.ordinal, Kind::kCalc, "", kDefault},
               });

  QGroupBox* adc = NewGroup(QStringLiteral("Sampling Divider and ADC"));
  // "Voltage on ADC Pin" is bound to the Vref symbol, the same symbol the analog pages label as
  // the reference voltage.
  AddRows(adc, {
                   {"ADC Bits", s.nADC.ordinal, Kind::kEdit, "bits"},
                   {"ADC Range", s.vADC.ordinal, Kind::kEdit, "V"},
                   {"Pre-ADC Input Scaling", s.Kpd.ordinal, Kind::kCalcCombo},
                   {"Voltage on ADC Pin", s.Vref.ordinal, Kind::kCalc, "V"},
                   {"REF", s.REF.ordinal, Kind::kCalc, "", kDefault},
               });

  QGroupBox* dac = NewGroup(QStringLiteral("DAC (if available)"));
  AddRows(dac, {
                   {"DAC Bits", s.nDAC.ordinal, Kind::kEdit, "bits"},
                   {"DAC Range", s.vDAC.ordinal, Kind::kEdit, "V"},
               });

  QGroupBox* coeffs = NewGroup(QStringLiteral("Raw Floating Point Controller Coefficients from BZT"), 1);
  // The A and B coefficients get 12 decimals and K gets 8, so small raw floating-point values keep
  // their significant digits; the tick counts use kDefault.
  AddRows(coeffs, {
                      {"A1", s.A1.ordinal, Kind::kCalc, "", 12},
                      {"A2", s.A2.ordinal, Kind::kCalc, "", 12},
                      {"A3", s.A3.ordinal, Kind::kCalc, "", 12},
                      {"K", s.K.ordinal, Kind::kCalc, "", 8},
                      {"B0", s.B0.ordinal, Kind::kCalc, "", 12},
                      {"B1", s.B1.ordinal, Kind::kCalc, "", 12},
                      {"B2", s.B2.ordinal, Kind::kCalc, "", 12},
                      {"B3", s.B3.ordinal, Kind::kCalc, "", 12},
                  });
  m_copy = new QPushButton(QStringLiteral("Copy to Clipboard"), coeffs);
  // The empty label string puts the button on a row of its own below the coefficients.
  AddWidgetRow(coeffs, {}, m_copy);
  FinishLayout();

  connect(m_copy, &QPushButton::clicked, this, &CTabUserDigital::CopyCoefficients);
}

void CTabUserDigital::CopyCoefficients() {
  // CoefficientText formats the coefficients from the symbols as they stand at the moment of the
  // click, in the kStFloat style.
  const std::string text = CoefficientText(symbols(), CoeffTextKind::kStFloat);
  // If no clipboard is returned, the click does nothing.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

// A refresh only re-reads the bound rows; the button needs no update.
void CTabUserDigital::OnUpdate(int hint) {
  RefreshBindings(hint);
}

}  // namespace vek
