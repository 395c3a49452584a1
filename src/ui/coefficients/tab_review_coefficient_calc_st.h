#pragma once

#include <array>
#include <vector>

#include "ui/coefficients/coefficient_page.h"

namespace vek {

// "Coeffs (ST)": the floating-point coefficients for the main core, or the fixed-point form of the
// filter accelerator (FMAC) with the pre-shift that the ADC result's alignment needs.
class CTabReviewCoefficientCalcST : public CTabReviewCoefficientCalc {
  Q_OBJECT
 public:
  CTabReviewCoefficientCalcST(CDocSignals& signals_, QWidget* parent);

 protected:
  void RefreshRadios() override;
  int PictureNumber(const CSymbols& s) const override;
  void RefreshFixedPoint() override;
  void EnableCopyButtons() override;

 private:
  QButtonGroup* m_coreButtons = nullptr;
  std::vector<QRadioButton*> m_core;  // Main Core (Floating Point), FMAC (Fixed Point)
  QButtonGroup* m_alignmentButtons = nullptr;
  std::vector<QRadioButton*> m_alignment;  // ADC Result Left-Aligned, ADC Result Right-Aligned
  // FMAC words and the numbers handed to them: A1 ... B3.
  std::array<QLineEdit*, 7> m_hex{};
  std::array<QLineEdit*, 7> m_double{};
  QPushButton* m_copyFloat = nullptr;
  QPushButton* m_copyHex = nullptr;
  QPushButton* m_copyDouble = nullptr;
};

}  // namespace vek
