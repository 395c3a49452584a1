#pragma once

#include "ui/input/input_page.h"

namespace vek {

// "Analog (Non-Isolated)": the op-amp compensator's reference, output divider, component values and
// the poles and zeros they actually give.
class CTabUserAnalogNonisolated : public CInputPage {
  Q_OBJECT
 public:
  CTabUserAnalogNonisolated(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;
};

}  // namespace vek
