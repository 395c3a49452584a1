#pragma once

#include <array>
#include <vector>

#include "ui/coefficients/coefficient_page.h"

namespace vek {

// "Coeffs (Microchip)": the coefficients in floating point, normalised by a bit shift, or
// normalised in a chosen IQ format (signed or unsigned), with the shifts and the output gain that
// undo the normalisation.
class CTabReviewCoefficientCalcMicrochip : public CTabReviewCoefficientCalc {
  Q_OBJECT
 public:
  CTabReviewCoefficientCalcMicrochip(CDocSignals& signals_, QWidget* parent);

 protected:
  void RefreshRadios() override;
  int PictureNumber(const CSymbols& s) const override;
  void RefreshFixedPoint() override;
  void EnableCopyButtons() override;

 private:
  QButtonGroup* m_coeffButtons = nullptr;
  std::vector<QRadioButton*> m_coeff;  // Floating Point, Normalized (bit shift), Normalized (IQ Format)
  QButtonGroup* m_signedButtons = nullptr;
  std::vector<QRadioButton*> m_signed;  // Signed, Unsigned
  // Fixed-point words and the numbers handed to them: A1 ... B3, then G.
  std::array<QLineEdit*, 8> m_hex{};
  std::array<QLineEdit*, 8> m_double{};
  QLineEdit* m_error = nullptr;
  QPushButton* m_copyFloat = nullptr;
  QPushButton* m_copyBitShift = nullptr;
  QPushButton* m_copyBitShiftHex = nullptr;
  QPushButton* m_copyIqHex = nullptr;
  QPushButton* m_copyDouble = nullptr;
};

}  // namespace vek
