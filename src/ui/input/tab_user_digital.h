#pragma once

#include "ui/input/input_page.h"

class QPushButton;

namespace vek {

// The digital controller's inputs: PWM clock and resolution, ADC and its input scaling, DAC, and the
// raw floating-point coefficients with a button that copies them as code text. The isolated and
// non-isolated designs use the same page; the two classes only name the two tabs.
class CTabUserDigital : public CInputPage {
  Q_OBJECT
 public:
  CTabUserDigital(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;

  QPushButton* copyButton() const { return m_copy; }
  // Puts the floating-point coefficient text on the clipboard.
  void CopyCoefficients();

 private:
  QPushButton* m_copy = nullptr;
};

class CTabUserDigitalIsolated : public CTabUserDigital {
  Q_OBJECT
 public:
  using CTabUserDigital::CTabUserDigital;
};

class CTabUserDigitalNonisolated : public CTabUserDigital {
  Q_OBJECT
 public:
  using CTabUserDigital::CTabUserDigital;
};

}  // namespace vek
