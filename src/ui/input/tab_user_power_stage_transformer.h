#pragma once

#include "ui/input/input_page.h"

namespace vek {

// "Transformer" (or "Inductor", "Coupled Inductor/Cap" with the topology): turns ratio, magnetising and
// leakage inductance, coupling capacitor, winding currents and losses.
class CTabUserPowerStageTransformer : public CInputPage {
  Q_OBJECT
 public:
  CTabUserPowerStageTransformer(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;

  QRadioButton* centreTappedButton() const { return m_rt.first; }
  QRadioButton* fullWaveButton() const { return m_rt.second; }

 private:
  RadioPair m_rt;
};

}  // namespace vek
