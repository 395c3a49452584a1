#pragma once

#include "ui/input/input_page.h"

class QComboBox;

namespace vek {

// "Specification": topology, isolation, input and output ratings, control parameters and the duty
// limits. Every refresh after the first asks all views to choose their technology and coefficient
// pages again, since topology, isolation and technology are all chosen here.
class CTabUserSpecification : public CInputPage {
  Q_OBJECT
 public:
  CTabUserSpecification(CDocSignals& signals_, QWidget* parent);

  void OnUpdate(int hint) override;

  QComboBox* topologyList() const { return m_topology; }
  QRadioButton* analogButton() const { return m_ad.first; }
  QRadioButton* digitalButton() const { return m_ad.second; }

  // The user's choice from the topology list (the list's position).
  void OnTopologyChosen(int position);

 private:
  void FillTopologyList();

  QComboBox* m_topology = nullptr;
  RadioPair m_ad;
};

}  // namespace vek
