#pragma once

#include <QStatusBar>

#include "ui/frame/plb_status.h"

class QLabel;
class QProgressBar;

namespace vek {

inline constexpr char kIdleStatusText[] = "For Help, press F1";

// The main window's status bar: the prompt area, the three lock-key panes, a spacer, the loss-budget
// text and the loss-budget gauge (a progress bar, or the overspend warning in its place). The pane
// widths are fractions of the main window's width and follow every resize.
class CFrameStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit CFrameStatusBar(QWidget* parent = nullptr);

  void ShowLossBudget(const PlbStatus& status);
  // A short red state ("Loop unstable", "Loop invalid") with the reasons as tool tip; empty when the
  // loop is sound.
  void ShowLoopState(const QString& state, const QString& reasons);
  // Sets the pane widths for a main window of this width.
  void LayoutPanes(int windowWidth);

  QProgressBar* gauge() const { return m_gauge; }
  QLabel* gaugeLabel() const { return m_gaugeText; }
  QLabel* lossLabel() const { return m_lossText; }
  QLabel* loopStateLabel() const { return m_loopState; }
  QWidget* spacer() const { return m_spacer; }

 private:
  QLabel* AddPane(const QString& text);

  QLabel* m_caps = nullptr;
  QLabel* m_num = nullptr;
  QLabel* m_scroll = nullptr;
  QWidget* m_spacer = nullptr;
  QLabel* m_loopState = nullptr;
  QLabel* m_lossText = nullptr;
  QWidget* m_gaugePane = nullptr;
  QProgressBar* m_gauge = nullptr;
  QLabel* m_gaugeText = nullptr;
  int m_windowWidth = 0;
};

}  // namespace vek
