#pragma once

#include <array>
#include <optional>

#include "control/digital_loop.h"
#include "ui/review/review_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vek {

class CMfcCtrlGraph;

// The "Frequency Response" page: the Bode plot of the design (gain above phase) with the plant,
// compensator and loop of NominalResponse, a measured memory and the simulated loop, each
// switchable; the stability figures of the nominal design, of the measurement and of the
// operating-point sweep; read-outs of every curve at the frequency under the mouse. For the Generic
// topology it also chooses the measured memory that is the plant.
//
// Everything shown comes from the engine's results; the page computes no design quantity.
class CTabTabReviewGraph : public CReviewPage {
  Q_OBJECT
 public:
  explicit CTabTabReviewGraph(CDocSignals& signals_, QWidget* parent = nullptr);

  void OnUpdate(int hint) override;
  // Rereads everything with the refresh hint of the document (or of the page's own handlers).
  void Refresh(int hint);
  // Rebuilds every series of both plots from the engine's results and redraws them.
  void UpdateGraph();

  CMfcCtrlGraph* gainPlot() const { return m_gain; }
  CMfcCtrlGraph* phasePlot() const { return m_phase; }

  // The plots' mouse notifications: read-outs and the cursor line at the frequency under the mouse.
  void OnGraphMouseMove(CMfcCtrlGraph* graph);
  void OnGraphMouseLeave(CMfcCtrlGraph* graph);

 private:
  // The five curve boxes, in the order of their display states and series ids 0 to 4.
  enum Curve { kPlant, kComp, kLoop, kMeasured, kSpice, kCurveCount };
  // The columns of the stability rows.
  enum Figure { kFx, kPm, kGm, kSlope, kRhpz, kFigureCount };

  void BuildControls();
  void InitialisePlot(CMfcCtrlGraph& plot, const char* yTitle, double yMin, double yMax, double yStep);
  void OnCurveBox(int curve);
  void OnMeasured180();
  void OnPlant180();
  void OnMeasurementChosen(int index);
  void OnPlantMemoryChosen(int index);
  // The quantised and sampled-data loops of a digital design in the chosen firmware format, when
  // the quantised curve is on; empty otherwise (or with the reason the format refuses).
  void EvaluateDigitalLoop();
  void ShowDigitalFigures();
  // After the Generic plant's memory or phase shift changed (the edit has recalculated).
  void ShowPlantChoice();

  void FillMemoryLists(int hint);
  void ShowFigures();
  void SetHorizontalRange();
  void AlignPlots();
  // A dashed marker at frequency f from the bottom to the top of both plots.
  void AddVerticalLine(int id, double f);
  // The measured memory on show, or -1 when the symbol holds no valid memory number.
  int MeasuredMemory();
  bool MeasurementLoaded();
  void SetText(QLineEdit* field, const std::string& text);

  std::array<QCheckBox*, kCurveCount> m_curveBox{};
  std::array<QLineEdit*, kCurveCount> m_cursor{};
  QCheckBox* m_measured180 = nullptr;
  QCheckBox* m_plant180 = nullptr;
  QComboBox* m_measurementList = nullptr;
  QComboBox* m_plantList = nullptr;
  QGroupBox* m_bodeGroup = nullptr;
  std::array<QLineEdit*, kFigureCount> m_nominal{};
  std::array<QLineEdit*, kFigureCount> m_measured{};
  std::array<QLineEdit*, kFigureCount> m_sweep{};
  QCheckBox* m_quantisedBox = nullptr;
  QComboBox* m_quantisedFormat = nullptr;
  QComboBox* m_modulator = nullptr;         // the modulator delay of the sampled-data loop
  std::array<QLineEdit*, 3> m_quantised{};  // Fx, P.m., G.m. of the quantised loop
  std::array<QLineEdit*, 3> m_sampled{};    // the same of the sampled-data loop
  QLabel* m_quantisedWarning = nullptr;
  std::optional<DigitalLoopReport> m_digital;
  std::string m_digitalError;
  CMfcCtrlGraph* m_gain = nullptr;
  CMfcCtrlGraph* m_phase = nullptr;
};

}  // namespace vek
