#pragma once

#include <array>
#include <vector>

#include "ui/coefficients/coefficient_page.h"

namespace vek {

// "Coeffs (Infineon)": the floating-point coefficients with the shifts and the output gain. The
// fixed-point form (a chosen IQ format) is built as on the Microchip page but kept hidden: it is
// filled and enabled by ifx_coeff, which only a loaded design can change.
class CTabReviewCoefficientCalcInfineon : public CTabReviewCoefficientCalc {
  Q_OBJECT
 public:
  CTabReviewCoefficientCalcInfineon(CDocSignals& signals_, QWidget* parent);

 protected:
  void RefreshRadios() override;
  int PictureNumber(const CSymbols& s) const override;
  void RefreshFixedPoint() override;
  void EnableCopyButtons() override;

 private:
  QButtonGroup* m_formatButtons = nullptr;
  std::vector<QRadioButton*> m_format;  // Floating Point, Fixed Point (hidden)
  // Fixed-point words and the numbers handed to them: A1 ... B3, then G (hidden).
  std::array<QLineEdit*, 8> m_hex{};
  std::array<QLineEdit*, 8> m_double{};
  QLineEdit* m_error = nullptr;
  QPushButton* m_copyFloat = nullptr;
  QPushButton* m_copyHex = nullptr;
  QPushButton* m_copyDouble = nullptr;
};

}  // namespace vek
