#pragma once

#include "ui/input/input_page.h"

class QLabel;

namespace vek {

// "Output Filter" (or "Output Capacitor", "Input Inductor" with the topology): the power choke and the
// output capacitor.
class CTabUserPowerStagePassive : public CInputPage {
  Q_OBJECT
 public:
  CTabUserPowerStagePassive(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;

  QLabel* capacitorBasisLine() const { return m_basis; }

 private:
  QLabel* m_basis = nullptr;
};

}  // namespace vek
