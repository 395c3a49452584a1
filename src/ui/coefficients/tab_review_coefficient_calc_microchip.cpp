/*
 * Builds the Microchip coefficient page. Three radios choose the coefficient form and a
 * signed/unsigned row applies to IQ format; the shifts and output gain follow. Three groups show
 * the same controller as floating point, as bit-shift normalised values and as IQ words. Each
 * radio click goes through ChooseOption, which stores the choice and refreshes the page. The base
 * refresh then calls RefreshRadios, RefreshFixedPoint and EnableCopyButtons, so the checked radio,
 * the filled IQ fields and the enabled copy buttons all follow symbols().coeff. The circuit
 * picture sits in column 0, beneath the options and floating-point groups.
 */
#include "ui/coefficients/tab_review_coefficient_calc_microchip.h"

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

// Members of coeff. They also index m_coeff, since button i stands for member i.
constexpr int kFloatingPoint = 0;
constexpr int kBitShift = 1;
constexpr int kIqFormat = 2;

}  // namespace

CTabReviewCoefficientCalcMicrochip::CTabReviewCoefficientCalcMicrochip(CDocSignals& signals_, QWidget* parent)
    : CTabReviewCoefficientCalc(signals_, parent) {
  const CSymbols& s = symbols();

  QGroupBox* options = NewGroup(QStringLiteral("Coefficient Format"), 0);
  m_coeffButtons = new QButtonGroup(options);
  m_coeff = {
      AddRadio(options, m_coeffButtons, QStringLiteral("Floating Point"), QStringLiteral("coeffFloat")),
      AddRadio(options, m_coeffButtons, QStringLiteral("Normalized (bit shift)"), QStringLiteral("coeffBitShift")),
      AddRadio(options, m_coeffButtons, QStringLiteral("Normalized (IQ Format)"), QStringLiteral("coeffIq"))};
  // Each option symbol has its own exclusive button group, so checking a signed radio never
  // unchecks a format radio in the same box.
  m_signedButtons = new QButtonGroup(options);
  // Signed and Unsigned become buttons 0 and 1, which are members 0 and 1 of coeffSigned.
  m_signed = AddRadioRow(options, m_signedButtons, {QStringLiteral("Signed"), QStringLiteral("Unsigned")},
                         {QStringLiteral("coeffSigned"), QStringLiteral("coeffUnsigned")});
  // The shifts are whole counts and get 0 decimals; the gain gets 8.
  AddValue(options, QStringLiteral("Pre Left Shift"), s.Error_bs, Field::kCalcCombo, 0);
  AddValue(options, QStringLiteral("Post Left Shift"), s.Kunity_bs, Field::kCalcCombo, 0);
  AddValue(options, QStringLiteral("Output Gain (G)"), s.Kuser, Field::kCalcCombo, 8);

  QGroupBox* floating = NewGroup(QStringLiteral("Controller Coefficients (floating point)"), 0);
  // Index i pairs each symbol with kScaledCoefficientLabels[i]; the order of this list and of the
  // labels must match.
  const CSymbol* const scaled[] = {&s.A1scaled, &s.A2scaled, &s.A3scaled, &s.B0scaled,
                                   &s.B1scaled, &s.B2scaled, &s.B3scaled};
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    AddValue(floating, QLatin1String(kScaledCoefficientLabels[i]), *scaled[i], Field::kCalc, kCoefficientDecimals);
  AddValue(floating, QStringLiteral("G"), s.GuserScaled, Field::kCalc);
  m_copyFloat = AddCopyButton(floating, QStringLiteral("Copy to Clipboard"), CoeffTextKind::kMicrochipFloat,
                              QStringLiteral("copyMicrochipFloat"));
  AddSaveCodeButton(floating, FirmwareFormat::kFloat, QStringLiteral("saveMicrochipFloatCode"), true);

  QGroupBox* bitShift =
      NewGroup(QStringLiteral("Controller Coefficients (normalized to less than +/- 1 using bitshift)"), 1);
  const CSymbol* const unity[] = {&s.A1unity, &s.A2unity, &s.A3unity, &s.B0unity, &s.B1unity, &s.B2unity, &s.B3unity};
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    AddValue(bitShift, QLatin1String(kScaledCoefficientLabels[i]), *unity[i], Field::kCalc, kCoefficientDecimals);
  AddValue(bitShift, QStringLiteral("G"), s.GuserUnity, Field::kCalc);
  m_copyBitShift = AddCopyButton(bitShift, QStringLiteral("Copy to Clipboard"), CoeffTextKind::kMicrochipBitShift,
                                 QStringLiteral("copyMicrochipBitShift"));
  // This button copies the same kMicrochipHex block as the IQ group's hex button. The two are told
  // apart only by their names and by the option that enables them.
  m_copyBitShiftHex = AddCopyButton(bitShift, QStringLiteral("Copy Hex to Clipboard"), CoeffTextKind::kMicrochipHex,
                                    QStringLiteral("copyMicrochipBitShiftHex"), true);
  // This button goes on its own row, below the two copy buttons.
  AddSaveCodeButton(bitShift, FirmwareFormat::kMicrochipBitShift, QStringLiteral("saveMicrochipBitShiftCode"));

  QGroupBox* iq = NewGroup(QStringLiteral("Controller Coefficients (IQ Format)"), 1);
  AddValue(iq, QStringLiteral("Integer Length"), s.IqI, Field::kCalcCombo, 0);
  AddValue(iq, QStringLiteral("Fraction Length"), s.IqQ, Field::kCalcCombo, 0);
  AddValue(iq, QStringLiteral("Sign Bit Length"), s.IqS, Field::kDisplay, 0);
  AddValue(iq, QStringLiteral("Total IQ Word Length"), s.IqLen, Field::kDisplay, 0);
  m_error = AddText(iq, QStringLiteral("Largest IQ Error"), QStringLiteral("mchpIqErr"));
  for (std::size_t i = 0; i < kCoefficientCount; ++i) {
    const QString label = QLatin1String(kScaledCoefficientLabels[i]);
    // The visible labels come from kScaledCoefficientLabels, but the field names for tests come
    // from kCoefficientLabels.
    AddTextPair(iq, label + QStringLiteral(" (hex)"), m_hex[i], label + QStringLiteral(" (double)"), m_double[i],
                QLatin1String(kCoefficientLabels[i]));
  }
  // The gain takes the slot after the seven coefficients, filling the eighth entry of m_hex and
  // m_double.
  AddTextPair(iq, QStringLiteral("G (hex)"), m_hex[kGainEntry], QStringLiteral("G (double)"), m_double[kGainEntry],
              QStringLiteral("G"));
  m_copyIqHex = AddCopyButton(iq, QStringLiteral("Copy Hex to Clipboard"), CoeffTextKind::kMicrochipHex,
                              QStringLiteral("copyMicrochipIqHex"));
  m_copyDouble = AddCopyButton(iq, QStringLiteral("Copy Double to Clipboard"), CoeffTextKind::kMicrochipDouble,
                               QStringLiteral("copyMicrochipDouble"), true);
  AddSaveCodeButton(iq, FirmwareFormat::kMicrochipIq, QStringLiteral("saveMicrochipIqCode"));

  AddPicture(0);
  FinishLayout();

  // The lambda captures only this and looks the symbol up at click time, so it always uses the
  // current symbol set.
  connect(m_coeff[kFloatingPoint], &QRadioButton::clicked, this, [this] {
    // Floating point applies no output gain of its own (the edit layer's rule for the format).
    ChooseOption(symbols().coeff, kFloatingPoint);
  });
  connect(m_coeff[kBitShift], &QRadioButton::clicked, this, [this] { ChooseOption(symbols().coeff, kBitShift); });
  connect(m_coeff[kIqFormat], &QRadioButton::clicked, this, [this] { ChooseOption(symbols().coeff, kIqFormat); });
  // One connection is made for each of the two signed members; member is captured by value so each
  // lambda keeps its own.
  for (int member = 0; member < 2; ++member) {
    connect(m_signed[static_cast<std::size_t>(member)], &QRadioButton::clicked, this,
            [this, member] { ChooseOption(symbols().coeffSigned, member); });
  }
}

void CTabReviewCoefficientCalcMicrochip::RefreshRadios() {
  const CSymbols& s = symbols();
  CheckRadios(m_coeffButtons, m_coeff, s.coeff);
  CheckRadios(m_signedButtons, m_signed, s.coeffSigned);
  // The signed choice matters only in IQ format. In the other forms its radios are disabled but
  // still show the stored member.
  const bool iqFormat = s.coeff.enumValue == kIqFormat;
  for (QRadioButton* radio : m_signed) radio->setEnabled(iqFormat);
}

int CTabReviewCoefficientCalcMicrochip::PictureNumber(const CSymbols& s) const {
  if (s.type.enumValue == kTypeII) return 201;
  if (s.type.enumValue == kTypeIII) return 202;
  return 0;
}

void CTabReviewCoefficientCalcMicrochip::RefreshFixedPoint() {
  const CSymbols& s = symbols();
  // Example: with coeff set to 1 (bit shift), used is false, so all eight IQ pairs and the error
  // field show n/a and are disabled.
  const bool used = s.coeff.enumValue == kIqFormat;
  for (std::size_t i = 0; i < m_hex.size(); ++i)
    ShowFixedPointEntry(m_hex[i], m_double[i], used, s.mchpIqText[i], s.mchpIqValue[i]);
  ShowNotApplicable(m_error, used, QString::fromStdString(s.mchpIqErrText));
}

void CTabReviewCoefficientCalcMicrochip::EnableCopyButtons() {
  // Each member enables only the copy buttons of its own group: 0 enables one, 1 and 2 enable two
  // each. Any other value disables all five.
  const int coeff = symbols().coeff.enumValue;
  m_copyFloat->setEnabled(coeff == kFloatingPoint);
  m_copyBitShift->setEnabled(coeff == kBitShift);
  m_copyBitShiftHex->setEnabled(coeff == kBitShift);
  m_copyIqHex->setEnabled(coeff == kIqFormat);
  m_copyDouble->setEnabled(coeff == kIqFormat);
}

}  // namespace vek
