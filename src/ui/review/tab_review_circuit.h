#pragma once

#include "report/summary_diagram.h"
#include "ui/review/review_page.h"

namespace vek {

class CPicture;

// The circuit diagram's picture numbers on the Circuit page. They follow the summary's choice with
// two differences: a layer the design names no picture for shows the page's starting picture (176
// power stage, 178 modulator, 179 compensator) rather than the last one, and a SEPIC in peak current
// mode has its own modulator (1389) unless it is digital and isolated.
SummaryDiagramLayers ChooseCircuitLayers(const CSymbols& s);

inline constexpr int kSepicPeakCurrentModulatorPicture = 1389;

// The "Circuit" page: three transparent pictures over each other (power stage, compensator,
// modulator), each filling the page.
class CTabReviewCircuit : public CReviewPage {
  Q_OBJECT
 public:
  explicit CTabReviewCircuit(CDocSignals& signals_, QWidget* parent = nullptr);

  void OnUpdate(int hint) override;

  // The numbers chosen at the last refresh (a picture missing from the resources keeps showing the
  // previous one).
  const SummaryDiagramLayers& layers() const { return m_layers; }
  CPicture* powerStageLayer() const { return m_powerStage; }
  CPicture* compensatorLayer() const { return m_compensator; }
  CPicture* modulatorLayer() const { return m_modulator; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CPicture* m_powerStage = nullptr;
  CPicture* m_compensator = nullptr;
  CPicture* m_modulator = nullptr;
  SummaryDiagramLayers m_layers;
};

}  // namespace vek
