#pragma once

#include <QDialog>
#include <QUrl>
#include <memory>

class QPushButton;
class QTextBrowser;
class QTimer;

namespace vek {

// The Help menu's dialogs.
//   About: modal; title, name and version from the program's version record, a legal line, OK.
//   Licence: modal; the licence agreement (a bundled RTF document) in a read-only text box, OK.
//   Welcome: modeless; the bundled welcome page and a Close button that becomes usable after 10 s.
void ShowAboutDialog(QWidget* parent);
void ShowLicenceDialog(QWidget* parent);
void ShowWelcomeWindow(QWidget* parent);

// The dialogs themselves, not yet shown (Show... runs or shows them).
std::unique_ptr<QDialog> CreateAboutDialog(QWidget* parent);
std::unique_ptr<QDialog> CreateLicenceDialog(QWidget* parent);

// The welcome window. The Close button is disabled when the window opens and a one-shot timer
// enables it; Enter does nothing (a stray Enter must not dismiss the window unread).
class CDiaSplash : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCloseDelayMs = 10000;

  explicit CDiaSplash(QWidget* parent, int closeDelayMs = kCloseDelayMs);

  QPushButton* closeButton() const { return m_close; }
  QTextBrowser* browser() const { return m_browser; }
  QTimer* closeTimer() const { return m_timer; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* m_browser = nullptr;
  QPushButton* m_close = nullptr;
  QTimer* m_timer = nullptr;
};

// Where a link of the welcome page leads: "vek:userguide", "vek:welcome" and "vek:contact" become
// the configured addresses; other http and https links are kept; anything else leads nowhere (an
// empty address).
QUrl ResolveWelcomeLink(const QUrl& link);

}  // namespace vek
