/*
 * Shows the design's circuit as three pictures stacked over each other, and picks their numbers
 * from the document's symbols on every refresh. ChooseCircuitLayers sets starting numbers, lets
 * the summary's choice overwrite them, then applies the SEPIC peak-current exception. The page
 * loads the three chosen numbers into pictures that each cover the whole widget.
 */
#include "ui/review/tab_review_circuit.h"

#include <QResizeEvent>

#include "model/enumerations.h"
#include "ui/picture/picture.h"

namespace vek {

SummaryDiagramLayers ChooseCircuitLayers(const CSymbols& s) {
  SummaryDiagramLayers layers;
  // These values must be set before ChooseSummaryDiagramLayers runs; they survive only for layers
  // that the call leaves untouched.
  layers.powerStage = 176;
  layers.modulator = 178;
  layers.compensator = 179;
  ChooseSummaryDiagramLayers(s, layers);
  const bool digitalIsolated = s.ad.enumValue == kDigital && s.isolated.enumValue == kIsolated;
  // This check runs after the summary's choice, so for this case it overrides whatever modulator
  // the summary picked.
  if (s.top.enumValue == kSepic && s.ctrl.enumValue == kPeakCurrentMode && !digitalIsolated)
    layers.modulator = kSepicPeakCurrentModulatorPicture;
  return layers;
}

CTabReviewCircuit::CTabReviewCircuit(CDocSignals& signals_, QWidget* parent) : CReviewPage(signals_, parent) {
  m_powerStage = new CPicture(this);
  m_compensator = new CPicture(this);
  m_modulator = new CPicture(this);
}

void CTabReviewCircuit::OnUpdate(int) {
  m_layers = ChooseCircuitLayers(doc().symbols());
  // The pictures reload only when their number changes, so an unchanged design costs nothing.
  m_powerStage->Load(m_layers.powerStage);
  m_compensator->Load(m_layers.compensator);
  m_modulator->Load(m_layers.modulator);
}

void CTabReviewCircuit::resizeEvent(QResizeEvent* event) {
  CReviewPage::resizeEvent(event);
  // All three pictures get the same full-page rectangle so their layers stay aligned on top of one
  // another.
  const QRect all(QPoint(0, 0), event->size());
  m_powerStage->setGeometry(all);
  m_compensator->setGeometry(all);
  m_modulator->setGeometry(all);
}

}  // namespace vek
