#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QToolButton;

namespace vek {

// Help Topics (F1): opens the user guide that is compiled into the program, in a window of its own
// beside the main window (not modal). A second call brings the open window to the front instead of
// opening another one.
void ShowUserGuide(QWidget* parent);

// The address of the compiled-in guide.
QUrl UserGuideSource();

// The browser of the guide: Markdown with its pictures from the program's resources, headings that
// links can jump to, pictures scaled down to the width of the window; addresses of other sites open
// in the desktop's web browser.
class CGuideBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit CGuideBrowser(QWidget* parent);

  // The anchor names of the headings of the current document, in order.
  const QStringList& headingAnchors() const { return m_anchors; }

  // Pictures wider than this (in pixels) are shown scaled down to it; the width follows the window.
  int pictureWidthLimit() const;

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitPictures();

  QStringList m_anchors;
  int m_fittedWidth = -1;
};

class CUserGuideWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CUserGuideWindow(QWidget* parent);

  CGuideBrowser* browser() const { return m_browser; }

 private:
  CGuideBrowser* m_browser = nullptr;
  QToolButton* m_back = nullptr;
  QToolButton* m_forward = nullptr;
  QToolButton* m_home = nullptr;
};

// ShowUserGuide's work: the open guide window (created when there is none), shown and raised.
CUserGuideWindow* OpenUserGuide(QWidget* parent);

}  // namespace vek
