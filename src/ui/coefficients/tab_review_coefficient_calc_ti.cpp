/*
 * Builds the TI coefficient review page and checks that the numbers for the IQmath words fit their
 * formats. CheckTiRange scans the coefficients and then the gain, and TiRangeText turns its result
 * into the page's note. On each refresh RefreshChecks runs that check on the document's IQmath
 * values, adds a warning when the designed loop is judged invalid or unstable, and stores the
 * range result in m_rangeWarning. CopyIqMath reads that flag to refuse the IQmath copy. The slope
 * radios pass their index to ChooseOption for ti_slope_comp and are enabled only in peak current
 * mode.
 */
#include "ui/coefficients/tab_review_coefficient_calc_ti.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "control/loop_verdict.h"
#include "model/enumerations.h"
#include "model/symbols.h"
#include "ui/coefficients/coefficient_labels.h"

namespace vek {

namespace {

// The IQ26 and IQ23 ranges, with the margins the check has always used.
constexpr double kCoefficientMax = 31.999;
constexpr double kCoefficientMin = -32.0;
constexpr double kGainMax = 255.99999999;
constexpr double kGainMin = -256.0;

}  // namespace

TiRange CheckTiRange(const CoeffValues& values) {
  // Both extremes start at zero, so the checked span always includes zero; a set of all-positive
  // numbers leaves lo at 0.
  double hi = 0.0;
  double lo = 0.0;
  for (std::size_t i = 0; i < kCoefficientCount; ++i) {
    const double v = values[i];
    // A NaN or infinite coefficient fails at once, and the gain is not looked at.
    if (!std::isfinite(v)) return TiRange::kCoefficientsOutOfRange;
    hi = std::max(hi, v);
    lo = std::min(lo, v);
  }
  // Coefficients are judged before the gain, so a set where both fail reports the coefficients.
  // For example, a largest coefficient of 32.0 exceeds 31.999 and fails, while -32.0 itself still
  // passes.
  if (hi > kCoefficientMax || lo < kCoefficientMin) return TiRange::kCoefficientsOutOfRange;
  const double k = values[kGainEntry];
  if (!std::isfinite(k)) return TiRange::kGainOutOfRange;
  // The gain is folded into the coefficients' extremes, which already passed the narrower bounds,
  // so only K can push past these. For example, K = 300 gives hi = 300 > 255.99999999, which
  // returns kGainOutOfRange.
  hi = std::max(hi, k);
  lo = std::min(lo, k);
  if (hi > kGainMax || lo < kGainMin) return TiRange::kGainOutOfRange;
  return TiRange::kWithinRange;
}

const char* TiRangeText(TiRange range) {
  switch (range) {
    case TiRange::kCoefficientsOutOfRange:
      return "WARNING: Coefficients are out of range. Please adjust the optional output gain (G).";
    case TiRange::kGainOutOfRange:
      return "WARNING: Gain K is out of range. Please adjust the optional output gain (G).";
    // The within-range result falls through to the text after the switch.
    case TiRange::kWithinRange:
      break;
  }
  return "Coefficients are within range.";
}

CTabReviewCoefficientCalcTI::CTabReviewCoefficientCalcTI(CDocSignals& signals_, QWidget* parent)
    : CTabReviewCoefficientCalc(signals_, parent) {
  const CSymbols& s = symbols();

  QGroupBox* gain = NewGroup(QString(), 0);
  AddValue(gain, QStringLiteral("Optional Additional Output Gain (G)"), s.Kuser_TI, Field::kCalcCombo);

  QGroupBox* floating = NewGroup(QStringLiteral("Controller Coefficients (floating point)"), 0);
  const CSymbol* const values[] = {&s.A1float, &s.A2float, &s.A3float, &s.B0float, &s.B1float, &s.B2float, &s.B3float};
  for (std::size_t i = 0; i < kCoefficientCount; ++i)
    AddValue(floating, QLatin1String(kCoefficientLabels[i]), *values[i], Field::kCalc, kCoefficientDecimals);
  AddValue(floating, QStringLiteral("G"), s.Guser_TI, Field::kCalc);
  AddCopyButton(floating, QStringLiteral("Copy to Clipboard"), CoeffTextKind::kTiFloat, QStringLiteral("copyTiFloat"));
  AddSaveCodeButton(floating, FirmwareFormat::kFloat, QStringLiteral("saveTiFloatCode"), true);

  QGroupBox* iq = NewGroup(QStringLiteral("Controller Coefficients (IQ math format)"), 1);
  m_rangeNote = AddLine(iq, QStringLiteral("Note: Coefficients are within range."));
  m_rangeNote->setObjectName(QStringLiteral("rangeNote"));
  // The IQmath copy is guarded by the range check, so it does not go through the plain copy.
  QPushButton* copyIq = AddButton(iq, QStringLiteral("Copy to Clipboard"), QStringLiteral("copyTiIq"));
  connect(copyIq, &QPushButton::clicked, this, &CTabReviewCoefficientCalcTI::CopyIqMath);
  AddSaveCodeButton(iq, FirmwareFormat::kTiIqmath, QStringLiteral("saveTiIqCode"), true);

  QGroupBox* slope = NewGroup(QStringLiteral("Slope Compensation"), 1);
  m_slopeButtons = new QButtonGroup(slope);
  m_slope = {AddRadio(slope, m_slopeButtons, QStringLiteral("Use Internal Ramp Generator Block"),
                      QStringLiteral("internalRamp")),
             AddRadio(slope, m_slopeButtons, QStringLiteral("Use External Ramp"), QStringLiteral("externalRamp"))};
  AddValue(slope, QStringLiteral("Decrement"), s.RampDelta, Field::kDisplay);
  AddValue(slope, QStringLiteral("Ramp Register Bits"), s.nRamp, Field::kEdit);

  AddPicture(1);
  FinishLayout();

  // member is the radio's index in m_slope (0 for the internal ramp, 1 for the external ramp) and
  // is what the click passes to ChooseOption with ti_slope_comp.
  for (int member = 0; member < 2; ++member) {
    connect(m_slope[static_cast<std::size_t>(member)], &QRadioButton::clicked, this,
            [this, member] { ChooseOption(symbols().ti_slope_comp, member); });
  }
}

void CTabReviewCoefficientCalcTI::RefreshRadios() {
  const CSymbols& s = symbols();
  // The checked radio follows the symbol even while the radios are disabled outside peak current
  // mode.
  CheckRadios(m_slopeButtons, m_slope, s.ti_slope_comp);
  const bool peak = s.ctrl.enumValue == kPeakCurrentMode;
  for (QRadioButton* radio : m_slope) radio->setEnabled(peak);
}

int CTabReviewCoefficientCalcTI::PictureNumber(const CSymbols& s) const {
  if (s.type.enumValue == kTypeII) return 201;
  if (s.type.enumValue == kTypeIII) return 202;
  // Any other controller type gets picture 0.
  return 0;
}

void CTabReviewCoefficientCalcTI::RefreshChecks() {
  const TiRange range = CheckTiRange(symbols().tiIqValue);
  QString note = QString::fromLatin1(TiRangeText(range));
  // Coefficients in range are no comfort when the loop they close is invalid or unstable.
  const LoopVerdict verdict = JudgeLoop(symbols());
  // Only the first reason of a failed verdict is shown in the note.
  if (!verdict.ok())
    note += QStringLiteral("\nWARNING: the designed loop is %1: %2")
                .arg(verdict.invalid ? QStringLiteral("invalid") : QStringLiteral("unstable"),
                     QString::fromStdString(verdict.reasons.front()));
  m_rangeNote->setText(note);
  // The note turns red when either the range check or the loop verdict fails.
  m_rangeNote->setStyleSheet(range != TiRange::kWithinRange || !verdict.ok() ? QStringLiteral("color: #c00000;")
                                                                             : QString());
  // Only the range result is kept, so a failed loop verdict colours the note but does not block
  // the IQmath copy.
  m_rangeWarning = range != TiRange::kWithinRange;
}

void CTabReviewCoefficientCalcTI::CopyIqMath() {
  // This reads the result of the last RefreshChecks rather than checking again; the flag starts
  // false, so before any refresh the copy is allowed.
  if (m_rangeWarning) {
    ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"),
                QStringLiteral("Coefficients are out of range. Please adjust the optional output gain (G)."));
    return;
  }
  CopyToClipboard(CoeffTextKind::kTiIq);
}

}  // namespace vek
