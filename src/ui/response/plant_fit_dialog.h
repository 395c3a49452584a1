#pragma once

#include <QDialog>

#include "control/plant_fit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace vek {

class CMfcCtrlGraph;
class CVekDoc;

// The board's plant from a measurement: the memory to use, whether it is the plant or the running
// board's loop (then the plant is extracted with the design's compensator), the frequency range,
// and the fit of the design's plant model with its values beside the design's, the fitted curve over
// the measured one and the residual. "Extract to memory" stores the extracted plant in the first
// free memory and makes it the Generic design's plant.
class CPlantFitDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CPlantFitDialog(CVekDoc& doc, QWidget* parent = nullptr);

  // Runs the fit with the dialog's choices; false (the reason shown in the dialog) when it failed.
  bool Fit();
  // Extracts the plant of the chosen memory into the first free memory; false with the reason shown.
  bool ExtractToMemory();

  const PlantFitResult& result() const { return m_result; }
  QComboBox* memoryList() const { return m_memory; }
  QRadioButton* loopChoice() const { return m_isLoop; }
  QLineEdit* fromField() const { return m_from; }
  QLineEdit* toField() const { return m_to; }
  QLabel* statusLabel() const { return m_status; }
  QTableWidget* valueTable() const { return m_values; }

 private:
  bool ChosenPlant(MeasuredCurve& plant, std::string& error);
  void ShowResult(const MeasuredCurve& plant);
  void FillMemoryList();

  CVekDoc& m_doc;
  QComboBox* m_memory = nullptr;
  QRadioButton* m_isPlant = nullptr;
  QRadioButton* m_isLoop = nullptr;
  QLineEdit* m_from = nullptr;
  QLineEdit* m_to = nullptr;
  QCheckBox* m_holdGain = nullptr;
  QTableWidget* m_values = nullptr;
  QLabel* m_status = nullptr;
  CMfcCtrlGraph* m_gain = nullptr;
  CMfcCtrlGraph* m_phase = nullptr;
  CMfcCtrlGraph* m_residual = nullptr;
  PlantFitResult m_result;
};

}  // namespace vek
