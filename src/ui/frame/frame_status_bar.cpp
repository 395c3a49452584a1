#include "ui/frame/frame_status_bar.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace vek {

CFrameStatusBar::CFrameStatusBar(QWidget* parent) : QStatusBar(parent) {
  // The lock-key panes keep their places; the toolkit offers no portable way to read the lock
  // states, so they stay blank.
  m_caps = AddPane(QString());
  m_num = AddPane(QString());
  m_scroll = AddPane(QString());
  m_spacer = new QWidget(this);
  addPermanentWidget(m_spacer);
  m_loopState = AddPane(QString());
  m_loopState->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  m_lossText = AddPane(QString::fromLatin1(kPlbInitialText));

  m_gaugePane = new QWidget(this);
  auto* layout = new QHBoxLayout(m_gaugePane);
  layout->setContentsMargins(0, 0, 0, 0);
  m_gauge = new QProgressBar(m_gaugePane);
  m_gauge->setRange(0, 100);
  m_gauge->setValue(1);
  m_gauge->setTextVisible(false);
  m_gaugeText = new QLabel(m_gaugePane);
  m_gaugeText->hide();
  layout->addWidget(m_gauge);
  layout->addWidget(m_gaugeText);
  addPermanentWidget(m_gaugePane);

  // The prompt area falls back to the idle text whenever no prompt is shown.
  connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
    if (message.isEmpty()) showMessage(QString::fromLatin1(kIdleStatusText));
  });
  showMessage(QString::fromLatin1(kIdleStatusText));
}

QLabel* CFrameStatusBar::AddPane(const QString& text) {
  auto* label = new QLabel(text, this);
  addPermanentWidget(label);
  return label;
}

void CFrameStatusBar::ShowLossBudget(const PlbStatus& status) {
  m_gauge->setValue(status.gaugePosition);
  m_gauge->setVisible(status.gaugeShown);
  m_gaugeText->setText(QString::fromStdString(status.gaugeText));
  // Above the budget the warning replaces the gauge in red; close to it the gauge turns amber.
  m_gaugeText->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  m_gauge->setStyleSheet(status.nearLimit ? QStringLiteral("QProgressBar::chunk { background-color: #e08000; }")
                                          : QString());
  m_gaugeText->setVisible(!status.gaugeShown);
  m_lossText->setText(QString::fromStdString(status.lossText));
  // The text pane's width depends on its text.
  if (m_windowWidth > 0) LayoutPanes(m_windowWidth);
}

void CFrameStatusBar::ShowLoopState(const QString& state, const QString& reasons) {
  m_loopState->setText(state);
  m_loopState->setToolTip(reasons);
  if (m_windowWidth > 0) LayoutPanes(m_windowWidth);
}

void CFrameStatusBar::LayoutPanes(int windowWidth) {
  m_windowWidth = windowWidth;
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(m_lossText->text()) + 2 * metrics.horizontalAdvance(QChar(' '));
  const int fivePercent = windowWidth * 5 / 100;
  m_caps->setFixedWidth(fivePercent);
  m_num->setFixedWidth(fivePercent);
  m_scroll->setFixedWidth(fivePercent);
  const int stateWidth =
      m_loopState->text().isEmpty() ? 0 : metrics.horizontalAdvance(m_loopState->text() + QStringLiteral("   "));
  m_loopState->setFixedWidth(stateWidth);
  m_spacer->setFixedWidth(std::max(0, windowWidth * 30 / 100 - textWidth - stateWidth));
  // The budget line names the efficiency too; it may take the room the message pane does not need
  // (that pane shows a short prompt), and shows its whole text as a tip when a narrow window cuts it.
  m_lossText->setFixedWidth(std::min(windowWidth * 42 / 100, textWidth));
  m_lossText->setToolTip(m_lossText->text());
  m_gaugePane->setFixedWidth(windowWidth * 20 / 100);
}

}  // namespace vek
