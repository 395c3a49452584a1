#pragma once

#include "ui/input/input_page.h"

class QLabel;

namespace vek {

// "Analog (Isolated)": the optocoupler, the shunt reference with its divider, the optional Zener
// supply, the compensator's component values and the poles and zeros they actually give.
class CTabUserAnalogIsolated : public CInputPage {
  Q_OBJECT
 public:
  CTabUserAnalogIsolated(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;

  // Where the optocoupler characterisation link leads.

 private:
  QLabel* m_link = nullptr;
};

}  // namespace vek
