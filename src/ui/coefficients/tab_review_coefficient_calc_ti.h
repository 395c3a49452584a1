#pragma once

#include <vector>

#include "ui/coefficients/coefficient_page.h"

namespace vek {

// What the TI range check found for the numbers handed to the IQmath words.
enum class TiRange {
  kWithinRange,
  kCoefficientsOutOfRange,  // a coefficient does not fit IQ26 (about +/-32)
  kGainOutOfRange,          // the gain K does not fit IQ23 (about +/-256)
};
// The check over a TI IQmath set (entries A1 ... B3, then K). A number that is not finite fits no
// word and counts as out of range.
TiRange CheckTiRange(const CoeffValues& values);
// The note the page shows for a result.
const char* TiRangeText(TiRange range);

// "Coeffs (TI)": the floating-point coefficients with an optional output gain, the IQmath form
// (coefficients IQ26, gain IQ23) with a check that the numbers fit it, and the choice of slope
// compensation for peak current mode.
class CTabReviewCoefficientCalcTI : public CTabReviewCoefficientCalc {
  Q_OBJECT
 public:
  CTabReviewCoefficientCalcTI(CDocSignals& signals_, QWidget* parent);

  // Set while the last refresh found the IQmath numbers out of range; the IQmath copy refuses then.
  bool rangeWarning() const { return m_rangeWarning; }
  QLabel* rangeNote() const { return m_rangeNote; }

 protected:
  void RefreshRadios() override;
  int PictureNumber(const CSymbols& s) const override;
  void RefreshChecks() override;

 private:
  void CopyIqMath();

  QButtonGroup* m_slopeButtons = nullptr;
  std::vector<QRadioButton*> m_slope;  // Use Internal Ramp Generator Block, Use External Ramp
  QLabel* m_rangeNote = nullptr;
  bool m_rangeWarning = false;
};

}  // namespace vek
