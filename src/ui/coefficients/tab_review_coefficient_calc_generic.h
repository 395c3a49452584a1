#pragma once

#include <array>

#include "ui/coefficients/coefficient_page.h"

namespace vek {

// "Coeffs (Normalised)": the controller coefficients normalised for a fixed-point controller of any
// word length, with the error gain, the left bit-shift that undoes the normalisation and the word
// format, and the coefficients as fixed-point words.
class CTabReviewCoefficientCalcGeneric : public CTabReviewCoefficientCalc {
  Q_OBJECT
 public:
  CTabReviewCoefficientCalcGeneric(CDocSignals& signals_, QWidget* parent);

 protected:
  int PictureNumber(const CSymbols& s) const override;
  void RefreshFixedPoint() override;

 private:
  // The fixed-point words, in the order of the coefficient set (A1 ... B3).
  std::array<QLineEdit*, 7> m_hex{};
};

}  // namespace vek
