#pragma once

#include "ui/input/input_page.h"

namespace vek {

// "Semiconductors": the primary switch's and the diode's parameters, stresses and losses.
class CTabUserPowerStage : public CInputPage {
  Q_OBJECT
 public:
  CTabUserPowerStage(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;
};

}  // namespace vek
