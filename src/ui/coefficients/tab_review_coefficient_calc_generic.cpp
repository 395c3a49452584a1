/*
 * Builds the page of normalised coefficients. Column 0 holds the seven normalised coefficients as
 * calculated fields and the same coefficients as fixed-point hex words. Column 1 holds the error
 * gain, the shift and word-format settings, and then the circuit picture. The base class binds and
 * refreshes the value fields itself; this page supplies only two refresh steps, the picture choice
 * and the hex words. The hex fields are plain text, not bound fields, so RefreshFixedPoint must
 * fill them on every refresh.
 */
#include "ui/coefficients/tab_review_coefficient_calc_generic.h"

#include <QGroupBox>
#include <QLineEdit>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "ui/coefficients/coefficient_labels.h"

namespace vek {

CTabReviewCoefficientCalcGeneric::CTabReviewCoefficientCalcGeneric(CDocSignals& signals_, QWidget* parent)
    : CTabReviewCoefficientCalc(signals_, parent) {
  const CSymbols& s = symbols();

  QGroupBox* coeffs = NewGroup(QStringLiteral("Normalised Controller Coefficients"), 0);
  // Index i pairs this symbol with kCoefficientLabels[i] and with m_hex[i], so this list and the
  // labels must stay in the same order or fields get the wrong names.
  const CSymbol* const values[] = {&s.A1_norm, &s.A2_norm, &s.A3_norm, &s.B0_norm, &s.B1_norm, &s.B2_norm, &s.B3_norm};
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    AddValue(coeffs, QLatin1String(kCoefficientLabels[i]), *values[i], Field::kCalc, kCoefficientDecimals);
  AddCopyButton(coeffs, QStringLiteral("Copy to Clipboard"), CoeffTextKind::kNormalisedFloat,
                QStringLiteral("copyNormalisedFloat"));

  QGroupBox* hex = NewGroup(QStringLiteral("Normalised Controller Coefficients (Hex)"), 0);
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    m_hex[i] = AddText(hex, QLatin1String(kCoefficientLabels[i]),
                       QStringLiteral("%1_hex").arg(QLatin1String(kCoefficientLabels[i])));
  AddCopyButton(hex, QStringLiteral("Copy to Clipboard"), CoeffTextKind::kNormalisedHex,
                QStringLiteral("copyNormalisedHex"));
  // With sameRow set to true, the save button sits on the row of the hex copy button added just
  // before it.
  AddSaveCodeButton(hex, FirmwareFormat::kGenericNormalised, QStringLiteral("saveGenericCode"), true);

  QGroupBox* format = NewGroup(QStringLiteral("Controller Gain and Word Format"), 1);
  AddValue(format, QStringLiteral("Kerr - Controller error gain"), s.KERR_norm, Field::kCalcCombo);
  // The shift is shown with 8 decimals on the first refresh. The error gain and quotient-bit rows
  // keep the base default precision, and each combo keeps its own three decimals.
  AddValue(format, QStringLiteral("Controller left bit-shift"), s.KCshift_norm, Field::kCalcCombo, 8);
  AddValue(format, QStringLiteral("Number of Quotient (fractional) Bits"), s.QuotientBits_norm, Field::kCalcCombo);
  // Integer and sign bits are the only editable entries in this group. The total word length and
  // the two gains below are calculated.
  AddValue(format, QStringLiteral("Number of Integer Bits"), s.IntBits_norm, Field::kEdit);
  AddValue(format, QStringLiteral("Number of Sign Bits"), s.SignBits_norm, Field::kEdit);
  AddValue(format, QStringLiteral("Total number of bits (MCU word length)"), s.TotalBits_norm, Field::kCalc);
  AddValue(format, QStringLiteral("Kpwm (voltage mode only)"), s.KPWM_norm, Field::kCalc);
  AddValue(format, QStringLiteral("Kdac (peak current mode only)"), s.KDAC_norm, Field::kCalc);

  AddPicture(1);
  FinishLayout();
}

int CTabReviewCoefficientCalcGeneric::PictureNumber(const CSymbols& s) const {
  // Example: a Type II design in peak current mode gives picture 300, and any other control mode
  // gives 298. A type that is neither II nor III returns 0, which keeps the picture already shown.
  const bool peak = s.ctrl.enumValue == kPeakCurrentMode;
  if (s.type.enumValue == kTypeII) return peak ? 300 : 298;
  if (s.type.enumValue == kTypeIII) return peak ? 299 : 297;
  return 0;
}

void CTabReviewCoefficientCalcGeneric::RefreshFixedPoint() {
  // The words are always shown: the normalised set is computed for every digital design.
  const CSymbols& s = doc().symbols();
  for (std::size_t i = 0; i < kCoefficientCount; ++i) m_hex[i]->setText(QString::fromStdString(s.normHexText[i]));
}

}  // namespace vek
