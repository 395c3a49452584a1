#pragma once

#include "ui/input/input_page.h"

namespace vek {

class CPicture;

// "Controller Design": compensator type and amplifier, PWM ramp, current sense and slope
// compensation, and the placement of the compensator's poles and zeros, with pictures of the chosen
// compensator.
class CTabUserControllerPoleZero : public CInputPage {
  Q_OBJECT
 public:
  CTabUserControllerPoleZero(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;

  QRadioButton* opAmpButton() const { return m_ot.first; }
  QRadioButton* transconductanceButton() const { return m_ot.second; }
  QRadioButton* automaticButton() const { return m_am.first; }
  QRadioButton* manualButton() const { return m_am.second; }
  CPicture* functionPicture() const { return m_function; }
  CPicture* sketchPicture() const { return m_sketch; }

 private:
  RadioPair m_ot;
  RadioPair m_am;
  CPicture* m_function = nullptr;
  CPicture* m_sketch = nullptr;
};

}  // namespace vek
