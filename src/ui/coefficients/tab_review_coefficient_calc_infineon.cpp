/*
 * Builds the Infineon coefficient page: the shifts and output gain, the floating-point
 * coefficients B0 to A3 with K and G, and a fixed-point IQ group. The format radios and the
 * fixed-point group are created and wired but then hidden, so the user cannot switch format here.
 * The refresh steps still follow ifx_coeff, which decides whether the IQ words are filled and
 * which copy buttons are enabled. The base refresh calls RefreshRadios, PictureNumber,
 * RefreshFixedPoint and EnableCopyButtons in that order.
 */
#include "ui/coefficients/tab_review_coefficient_calc_infineon.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "ui/coefficients/coefficient_labels.h"

namespace vek {

namespace {

// Members of ifx_coeff. They also index m_format, because button i stands for member i in
// CheckRadios.
constexpr int kFloatingPoint = 0;
constexpr int kFixedPoint = 1;

}  // namespace

CTabReviewCoefficientCalcInfineon::CTabReviewCoefficientCalcInfineon(CDocSignals& signals_, QWidget* parent)
    : CTabReviewCoefficientCalc(signals_, parent) {
  const CSymbols& s = symbols();

  QGroupBox* gain = NewGroup(QString(), 0);
  // Shift counts are whole numbers and get 0 decimals; the output gain below gets 8.
  AddValue(gain, QStringLiteral("Pre Left Shift"), s.ifx_Error_bs, Field::kCalcCombo, 0);
  AddValue(gain, QStringLiteral("Post Left Shift"), s.ifx_Kunity_bs, Field::kCalcCombo, 0);
  AddValue(gain, QStringLiteral("Output Gain (G)"), s.ifx_Kuser, Field::kCalcCombo, 8);

  QGroupBox* floating = NewGroup(QStringLiteral("Floating Point Controller Coefficients"), 0);
  // The B coefficients first, as the controller's difference equation reads.
  const CSymbol* const values[] = {&s.ifx_B0, &s.ifx_B1, &s.ifx_B2, &s.ifx_B3, &s.ifx_A1, &s.ifx_A2, &s.ifx_A3};
  const char* const labels[] = {"B0", "B1", "B2", "B3", "A1", "A2", "A3"};
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    AddValue(floating, QLatin1String(labels[i]), *values[i], Field::kCalc, kCoefficientDecimals);
  AddValue(floating, QStringLiteral("K"), s.ifx_K, Field::kCalc);
  AddValue(floating, QStringLiteral("G"), s.ifx_GuserScaled, Field::kCalc);
  m_copyFloat = AddCopyButton(floating, QStringLiteral("Copy to Clipboard"), CoeffTextKind::kInfineonFloat,
                              QStringLiteral("copyInfineonFloat"));
  AddSaveCodeButton(floating, FirmwareFormat::kFloat, QStringLiteral("saveInfineonFloatCode"), true);

  QGroupBox* format = NewGroup(QString(), 1);
  // The group is parented to the group box, so Qt deletes it with the box. Its exclusivity makes
  // the two radios a single choice.
  m_formatButtons = new QButtonGroup(format);
  m_format = {AddRadio(format, m_formatButtons, QStringLiteral("Floating Point"), QStringLiteral("ifxFloat")),
              AddRadio(format, m_formatButtons, QStringLiteral("Fixed Point"), QStringLiteral("ifxFixed"))};
  // The group is hidden only after its buttons exist. RefreshRadios can still check them, but
  // nothing on screen lets the user click them.
  format->hide();

  QGroupBox* fixed = NewGroup(QStringLiteral("Fixed Point Controller"), 1);
  AddValue(fixed, QStringLiteral("Integer Length"), s.ifx_IqI, Field::kCalcCombo, 0);
  AddValue(fixed, QStringLiteral("Fraction Length"), s.ifx_IqQ, Field::kCalcCombo, 0);
  AddValue(fixed, QStringLiteral("Sign Bit Length"), s.ifx_IqS, Field::kDisplay, 0);
  AddValue(fixed, QStringLiteral("Total IQ Word Length"), s.ifx_IqLen, Field::kDisplay, 0);
  m_error = AddText(fixed, QStringLiteral("Largest IQ Error"), QStringLiteral("ifxIqErr"));
  for (std::size_t i = 0; i < kCoefficientCount; ++i) {
    const QString label = QLatin1String(kCoefficientLabels[i]);
    AddTextPair(fixed, label + QStringLiteral(" (hex)"), m_hex[i], label + QStringLiteral(" (double)"), m_double[i],
                label);
  }
  // The gain takes slot kGainEntry after the seven coefficients, which is why m_hex and m_double
  // hold eight entries.
  AddTextPair(fixed, QStringLiteral("G (hex)"), m_hex[kGainEntry], QStringLiteral("G (double)"), m_double[kGainEntry],
              QStringLiteral("G"));
  m_copyHex = AddCopyButton(fixed, QStringLiteral("Copy Hex to Clipboard"), CoeffTextKind::kInfineonHex,
                            QStringLiteral("copyInfineonHex"));
  m_copyDouble = AddCopyButton(fixed, QStringLiteral("Copy Double to Clipboard"), CoeffTextKind::kInfineonDouble,
                               QStringLiteral("copyInfineonDouble"), true);
  // With no sameRow argument, the save button goes on a new row below the two copy buttons.
  AddSaveCodeButton(fixed, FirmwareFormat::kInfineonIq, QStringLiteral("saveInfineonIqCode"));
  fixed->hide();

  AddPicture(1);
  FinishLayout();

  // member is captured by value, so each lambda keeps its own member after the loop ends.
  for (int member = kFloatingPoint; member <= kFixedPoint; ++member) {
    connect(m_format[static_cast<std::size_t>(member)], &QRadioButton::clicked, this,
            [this, member] { ChooseOption(symbols().ifx_coeff, member); });
  }
}

void CTabReviewCoefficientCalcInfineon::RefreshRadios() {
  CheckRadios(m_formatButtons, m_format, symbols().ifx_coeff);
}

int CTabReviewCoefficientCalcInfineon::PictureNumber(const CSymbols& s) const {
  if (s.type.enumValue == kTypeII) return 314;
  if (s.type.enumValue == kTypeIII) return 315;
  return 0;
}

void CTabReviewCoefficientCalcInfineon::RefreshFixedPoint() {
  const CSymbols& s = symbols();
  // Example: if ifx_coeff is 0 (floating point), used is false, and every word and number field,
  // plus the error field, shows n/a and is disabled.
  const bool used = s.ifx_coeff.enumValue == kFixedPoint;
  // The loop runs over all eight slots, so the gain word is filled together with the coefficients.
  for (std::size_t i = 0; i < m_hex.size(); ++i)
    ShowFixedPointEntry(m_hex[i], m_double[i], used, s.ifxIqText[i], s.ifxIqValue[i]);
  ShowNotApplicable(m_error, used, QString::fromStdString(s.ifxIqErrText));
}

void CTabReviewCoefficientCalcInfineon::EnableCopyButtons() {
  const int format = symbols().ifx_coeff.enumValue;
  // For member 0 or 1 exactly one set of copy buttons is enabled. Any other value of ifx_coeff
  // leaves all three buttons disabled.
  m_copyFloat->setEnabled(format == kFloatingPoint);
  m_copyHex->setEnabled(format == kFixedPoint);
  m_copyDouble->setEnabled(format == kFixedPoint);
}

}  // namespace vek
