#pragma once

#include <string>
#include <vector>

#include "control/closed_loop.h"
#include "control/step_response.h"
#include "ui/review/review_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vek {

class CMfcCtrlGraph;

// The "Transient" page: the closed loop's response to a load or input-voltage step at the nominal
// point with the envelope of the operating sweep's corners, the settling band and the time the
// duty cycle would leave what the modulator gives, the figures of every operating point, and below
// them |Zout| and the audio susceptibility over frequency. The step (kind, start, end, rise time,
// band) is the page's own choice, as vek-cli transient takes it on its command line; both ask the
// same engine functions. Each plot and the waveforms can be exported.
class CTabReviewTransient : public CReviewPage {
  Q_OBJECT
 public:
  explicit CTabReviewTransient(CDocSignals& signals_, QWidget* parent = nullptr);

  void OnUpdate(int hint) override;
  // Recomputes the step and the impedance from the document and redraws.
  void Refresh();

  CMfcCtrlGraph* voltagePlot() const { return m_voltage; }
  CMfcCtrlGraph* currentPlot() const { return m_current; }
  CMfcCtrlGraph* impedancePlot() const { return m_impedance; }
  const TransientResult& result() const { return m_result; }
  const std::vector<ClosedLoopCurves>& curves() const { return m_curves; }
  // The reason the step entries were refused, or empty.
  const std::string& inputError() const { return m_inputError; }

  // The export actions without their file dialogs: false with the reason in error.
  bool ExportWaveforms(const std::string& path, std::string& error) const;
  bool ExportImpedance(const std::string& path, std::string& error) const;
  bool ExportPlots(const std::string& path, std::string& error);

 private:
  void BuildControls();
  void OnStepKindChanged();
  bool ReadRequest(StepRequest& request);
  void ShowFigures();
  void DrawWaveforms();
  void DrawImpedance();
  void OnExport();

  QComboBox* m_kind = nullptr;
  QLineEdit* m_from = nullptr;
  QLineEdit* m_to = nullptr;
  QLineEdit* m_rise = nullptr;
  QLineEdit* m_band = nullptr;
  QPushButton* m_export = nullptr;
  QLabel* m_fromUnit = nullptr;
  QLabel* m_toUnit = nullptr;
  QLabel* m_notes = nullptr;
  QTableWidget* m_table = nullptr;
  CMfcCtrlGraph* m_voltage = nullptr;
  CMfcCtrlGraph* m_current = nullptr;
  CMfcCtrlGraph* m_impedance = nullptr;

  TransientResult m_result;
  std::vector<ClosedLoopCurves> m_curves;
  std::string m_impedanceProblem;
  std::string m_inputError;
};

}  // namespace vek
