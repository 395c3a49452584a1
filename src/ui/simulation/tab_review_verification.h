#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

#include "ui/review/review_page.h"
#include "ui/simulation/simulation_run.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vek {

class CRichEditCtrlEx;

// Whether an LTspice program is at path, so LTspice is the simulator to offer first.
bool LtspiceFound(const QString& path);

// "Spice Simulation": the kind of simulation and the input voltage, the simulator and the LTspice
// program, and a run on a background thread whose comparison of simulated and calculated values
// appears in the page's result text. One run at a time: from the click that starts it until its
// end has been handled here.
class CTabReviewVerification : public CReviewPage {
  Q_OBJECT
 public:
  // Shows a message box; tests replace it to see the message without a modal dialog.
  using MessageBoxHook =
      std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)>;

  CTabReviewVerification(CDocSignals& signals_, QWidget* parent);
  ~CTabReviewVerification() override;

  // Nothing on the page follows the design: the range buttons keep the user's last choice.
  void OnUpdate(int hint) override;

  void SetMessageBoxHook(MessageBoxHook hook) { m_messageBox = std::move(hook); }
  // The ngspice program, when not the one in PATH.
  void SetNgspiceProgram(const QString& program) { m_ngspiceProgram = program; }

  // "Run LTspice Simulation".
  void RunSimulation();
  // A run is going on (its end not yet handled).
  bool busy() const { return m_run != nullptr; }
  QThread* worker() const { return m_run; }
  // The LTspice program runs use; empty until a path naming an existing file has been accepted.
  const QString& acceptedProgram() const { return m_accepted; }
  SpiceSimulator simulator() const;

  CRichEditCtrlEx* resultText() const { return m_result; }
  QLineEdit* pathEdit() const { return m_path; }
  QPushButton* runButton() const { return m_runButton; }

 private:
  void ChooseRange(int range);
  void OnSimComplete();
  void ShowIntroduction();

  QButtonGroup* m_kindButtons = nullptr;
  QRadioButton* m_openLoop = nullptr;
  QRadioButton* m_closedLoop = nullptr;
  QRadioButton* m_frequencyResponse = nullptr;
  QButtonGroup* m_rangeButtons = nullptr;
  QButtonGroup* m_simulatorButtons = nullptr;
  QRadioButton* m_ltspice = nullptr;
  QRadioButton* m_ngspice = nullptr;
  QLineEdit* m_path = nullptr;
  QPushButton* m_runButton = nullptr;
  CRichEditCtrlEx* m_result = nullptr;

  CSimulationRun* m_run = nullptr;
  QString m_accepted;
  QString m_ngspiceProgram;
  MessageBoxHook m_messageBox;
};

}  // namespace vek
