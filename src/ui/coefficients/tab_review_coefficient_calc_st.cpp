/*
 * Builds the ST coefficient page. One radio pair chooses the main core (floating point) or FMAC
 * (fixed point); another chooses the ADC alignment, which sets the pre-shift. A floating-point
 * group shows the seven coefficients and K, and an FMAC group shows their fixed-point words and
 * numbers. Clicks go through ChooseOption; the FMAC choice applies the kStFmac family rules. On
 * refresh the base class calls RefreshRadios, RefreshFixedPoint and EnableCopyButtons, so the
 * alignment radios, the FMAC fields and the copy buttons follow coeff.
 */
#include "ui/coefficients/tab_review_coefficient_calc_st.h"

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

// Members of coeff as this page uses them.
constexpr int kMainCore = 0;
constexpr int kFmac = 1;
// Members of error_shift.
constexpr int kLeftAligned = 0;
constexpr int kRightAligned = 1;

}  // namespace

CTabReviewCoefficientCalcST::CTabReviewCoefficientCalcST(CDocSignals& signals_, QWidget* parent)
    : CTabReviewCoefficientCalc(signals_, parent) {
  const CSymbols& s = symbols();

  QGroupBox* options = NewGroup(QStringLiteral("Coefficient Format"), 0);
  m_coreButtons = new QButtonGroup(options);
  m_core = {AddRadio(options, m_coreButtons, QStringLiteral("Main Core (Floating Point)"), QStringLiteral("mainCore")),
            AddRadio(options, m_coreButtons, QStringLiteral("FMAC (Fixed Point)"), QStringLiteral("fmac"))};
  m_alignmentButtons = new QButtonGroup(options);
  m_alignment = AddRadioRow(options, m_alignmentButtons,
                            {QStringLiteral("ADC Result Left-Aligned"), QStringLiteral("ADC Result Right-Aligned")},
                            {QStringLiteral("leftAligned"), QStringLiteral("rightAligned")});
  // The pre-shift is display-only here, because the alignment radios set it through error_shift
  // and it cannot be typed in.
  AddValue(options, QStringLiteral("Pre Left Shift"), s.Error_bs, Field::kDisplay);
  // The post-shift, unlike the pre-shift, has an editable combo beside its calculated value.
  AddValue(options, QStringLiteral("Post Left Shift"), s.Kunity_bs, Field::kCalcCombo);

  QGroupBox* floating = NewGroup(QStringLiteral("Controller Coefficients (floating point)"), 0);
  const CSymbol* const values[] = {&s.A1, &s.A2, &s.A3, &s.B0, &s.B1, &s.B2, &s.B3};
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    AddValue(floating, QLatin1String(kCoefficientLabels[i]), *values[i], Field::kCalc, kCoefficientDecimals);
  // This group shows K and has no G row, unlike the other vendor pages.
  AddValue(floating, QStringLiteral("K"), s.K, Field::kCalc);
  m_copyFloat = AddCopyButton(floating, QStringLiteral("Copy to Clipboard"), CoeffTextKind::kStFloat,
                              QStringLiteral("copyStFloat"));
  AddSaveCodeButton(floating, FirmwareFormat::kFloat, QStringLiteral("saveStFloatCode"), true);

  QGroupBox* fmac = NewGroup(QStringLiteral("Controller Coefficients (FMAC - Fixed Point Format)"), 1);
  // There are only seven pairs, one per coefficient, with no gain slot. RefreshFixedPoint
  // therefore loops over kCoefficientCount.
  for (std::size_t i = 0; i < kCoefficientCount; ++i) {
    const QString label = QLatin1String(kCoefficientLabels[i]);
    AddTextPair(fmac, label + QStringLiteral(" (hex)"), m_hex[i], label + QStringLiteral(" (double)"), m_double[i],
                label);
  }
  m_copyHex = AddCopyButton(fmac, QStringLiteral("Copy Hex to Clipboard"), CoeffTextKind::kStFmacHex,
                            QStringLiteral("copyStFmacHex"));
  m_copyDouble = AddCopyButton(fmac, QStringLiteral("Copy Double to Clipboard"), CoeffTextKind::kStFmacDouble,
                               QStringLiteral("copyStFmacDouble"), true);
  // The FMAC words are saved in the FirmwareFormat::kMicrochipBitShift form, which matches the
  // bit-shift normalisation that the FMAC choice selects.
  AddSaveCodeButton(fmac, FirmwareFormat::kMicrochipBitShift, QStringLiteral("saveStFmacCode"));

  AddPicture(1);
  FinishLayout();

  connect(m_core[kMainCore], &QRadioButton::clicked, this, [this] {
    // The main core computes in floating point and needs no output gain.
    ChooseOption(symbols().coeff, kMainCore);
  });
  connect(m_core[kFmac], &QRadioButton::clicked, this, [this] {
    // The FMAC works on signed words: its form is the bit-shift normalisation.
    ChooseOption(symbols().coeff, kFmac, CoefficientFamily::kStFmac);
  });
  // The alignment decides the pre-shift outright: both are imposed, replacing any value the user
  // typed for the shift.
  connect(m_alignment[kLeftAligned], &QRadioButton::clicked, this,
          [this] { ChooseOption(symbols().error_shift, kLeftAligned); });
  connect(m_alignment[kRightAligned], &QRadioButton::clicked, this,
          [this] { ChooseOption(symbols().error_shift, kRightAligned); });
}

void CTabReviewCoefficientCalcST::RefreshRadios() {
  const CSymbols& s = symbols();
  CheckRadios(m_coreButtons, m_core, s.coeff);
  CheckRadios(m_alignmentButtons, m_alignment, s.error_shift);
  // Alignment affects only the fixed-point path, so its radios are enabled only when coeff is FMAC
  // (1).
  const bool fmac = s.coeff.enumValue == kFmac;
  for (QRadioButton* radio : m_alignment) radio->setEnabled(fmac);
}

int CTabReviewCoefficientCalcST::PictureNumber(const CSymbols& s) const {
  if (s.type.enumValue == kTypeII) return 316;
  if (s.type.enumValue == kTypeIII) return 317;
  return 0;
}

void CTabReviewCoefficientCalcST::RefreshFixedPoint() {
  const CSymbols& s = symbols();
  // The FMAC fields read the mchpIq entries of the symbol set. Example: with coeff 0 (main core),
  // all seven pairs show n/a and are disabled.
  const bool used = s.coeff.enumValue == kFmac;
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    ShowFixedPointEntry(m_hex[i], m_double[i], used, s.mchpIqText[i], s.mchpIqValue[i]);
}

void CTabReviewCoefficientCalcST::EnableCopyButtons() {
  // coeff 2 is the Microchip IQ format, which this page has no button for; its words still go out
  // through the fixed-point buttons.
  const int coeff = symbols().coeff.enumValue;
  // Example: coeff 2 enables the hex and double buttons but not the float button, and coeff 0
  // enables only the float button.
  m_copyFloat->setEnabled(coeff == kMainCore);
  m_copyHex->setEnabled(coeff == 1 || coeff == 2);
  m_copyDouble->setEnabled(coeff == 1 || coeff == 2);
}

}  // namespace vek
