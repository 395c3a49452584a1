#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tolerance/built_design.h"
#include "tolerance/monte_carlo.h"
#include "tolerance/worst_case.h"
#include "ui/review/review_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vek {

class CHistogramView;

// The "Tolerances" page: the design's tolerance set (each item's lower and upper limit in percent
// and its distribution, and C0's derating), saved with the design; which symbols a built board holds
// and which it varies; a run of the worst case and the Monte Carlo yield on a worker thread with a
// progress bar and Cancel; the histograms of the lowest phase and gain margin; and the efficiency
// against load. Every rule (what a tolerance may be, what is held) is the engine's, as for vek-cli.
class CTabReviewTolerance : public CReviewPage {
  Q_OBJECT
 public:
  explicit CTabReviewTolerance(CDocSignals& signals_, QWidget* parent = nullptr);
  ~CTabReviewTolerance() override;

  void OnUpdate(int hint) override;

 protected:
  void showEvent(QShowEvent* event) override;

 public:
  // Starts the analyses (as the Run button does); false with the reason when the entries are refused.
  bool StartRun(std::string& error);
  // Waits for a running analysis to end and shows its results (for tests and screenshots).
  void WaitForRun();
  bool running() const { return m_worker.joinable(); }
  const std::string& reportText() const { return m_report; }
  // Applies one table edit as the user's change: false (and the table shows the set again) when refused.
  bool EditTolerance(int row, const QString& minus, const QString& plus, int distribution, std::string& error);

 signals:
  void RunFinished();

 private:
  void BuildControls();
  void ShowSet();
  void ShowHeld();
  void ShowEfficiency();
  void OnCellChanged(int row, int column);
  void OnDistributionChanged(int row);
  void OnDeratingEdited();
  void OnRun();
  void OnCancel();
  void OnProgress(qulonglong done, qulonglong total);
  void OnFinished();

  QTableWidget* m_table = nullptr;
  QLineEdit* m_derating = nullptr;
  QLineEdit* m_samples = nullptr;
  QLineEdit* m_seed = nullptr;
  QPushButton* m_run = nullptr;
  QPushButton* m_cancel = nullptr;
  QProgressBar* m_progress = nullptr;
  QLabel* m_message = nullptr;
  QLabel* m_held = nullptr;
  QPlainTextEdit* m_results = nullptr;
  QPlainTextEdit* m_efficiency = nullptr;
  CHistogramView* m_pmHistogram = nullptr;
  CHistogramView* m_gmHistogram = nullptr;
  bool m_filling = false;

  // The run: the design as built when Run was pressed, and what the worker hands back.
  std::unique_ptr<CBuiltDesign> m_design;
  MonteCarloOptions m_options;
  WorstCaseResult m_worstCase;
  MonteCarloResult m_monteCarlo;
  std::atomic<bool> m_cancelFlag{false};
  std::thread m_worker;
  bool m_pending = false;  // a run whose results are not shown yet
  std::string m_report;
};

}  // namespace vek
