#include "ui/guide/user_guide.h"

#include <algorithm>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/guide/guide_anchors.h"

// The guide lives in a static library: nothing else refers to its resource data, so the linker
// would drop it unless it is registered explicitly (the macro must stand outside any namespace).
static void InitUserGuideResources() {
  Q_INIT_RESOURCE(user_guide);
}

namespace vek {

namespace {

void RegisterResources() {
  static const bool registered = (InitUserGuideResources(), true);
  (void)registered;
}

// The file behind a resource address ("qrc:/guide/x.png" is ":/guide/x.png"); empty for others.
QString ResourceFile(const QUrl& url) {
  return url.scheme() == QLatin1String("qrc") ? u':' + url.path() : QString();
}

// Space kept free beside a scaled picture for the document margins and the vertical scroll bar.
constexpr int kPictureSideRoom = 40;
// Never scale a picture down to less than this, however narrow the window.
constexpr int kSmallestPictureWidth = 300;

}  // namespace

QUrl UserGuideSource() {
  return QUrl(QStringLiteral("qrc:/guide/user-guide.md"));
}

CGuideBrowser::CGuideBrowser(QWidget* parent) : QTextBrowser(parent) {
  RegisterResources();
  setObjectName(QStringLiteral("UserGuideBrowser"));
  // Links to other sites go to the desktop's web browser; the guide's own links stay here.
  setOpenExternalLinks(true);
  setOpenLinks(true);
}

int CGuideBrowser::pictureWidthLimit() const {
  return std::max(kSmallestPictureWidth, viewport()->width() - kPictureSideRoom);
}

void CGuideBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  const QUrl before = source();
  const QUrl target = before.resolved(name);
  if (type == QTextDocument::UnknownResource && target.path().endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
    type = QTextDocument::MarkdownResource;
  QTextBrowser::doSetSource(name, type);
  // A link within the same document only scrolls; anything else loaded a new document, whose
  // headings need their anchors and whose pictures need fitting before the jump to the fragment.
  if (before.adjusted(QUrl::RemoveFragment) == target.adjusted(QUrl::RemoveFragment) && !m_anchors.isEmpty()) return;
  {
    // The browser takes any change of its document after loading for an edit by the user and then
    // reloads the document on the next link, even one within it; these changes are part of the
    // loading, so the document keeps them to itself.
    const QSignalBlocker quiet(document());
    m_anchors = AddHeadingAnchors(*document());
    m_fittedWidth = -1;
    FitPictures();
  }
  if (target.hasFragment()) scrollToAnchor(target.fragment());
}

void CGuideBrowser::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  const QSignalBlocker quiet(document());  // not an edit: see doSetSource
  FitPictures();
}

void CGuideBrowser::FitPictures() {
  const int limit = pictureWidthLimit();
  if (limit == m_fittedWidth) return;
  m_fittedWidth = limit;
  QTextDocument& doc = *document();
  const QUrl base = source();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QSize natural = QImageReader(ResourceFile(base.resolved(QUrl(image.name())))).size();
      if (!natural.isValid() || natural.width() <= 0) continue;
      const int width = std::min(natural.width(), limit);
      image.setWidth(width);
      image.setHeight(static_cast<double>(natural.height()) * width / natural.width());
      QTextCursor cursor(&doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(image);
    }
  }
}

CUserGuideWindow::CUserGuideWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("UserGuideWindow"));
  setWindowTitle(QStringLiteral("Vek User Guide"));
  setAttribute(Qt::WA_DeleteOnClose);

  m_browser = new CGuideBrowser(this);
  auto button = [this](const QString& text, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
  };
  m_back = button(QStringLiteral("< Back"), QStringLiteral("Back (Alt+Left)"));
  m_forward = button(QStringLiteral("Forward >"), QStringLiteral("Forward (Alt+Right)"));
  m_home = button(QStringLiteral("Contents"), QStringLiteral("Back to the beginning of the guide"));
  m_back->setShortcut(QKeySequence::Back);
  m_forward->setShortcut(QKeySequence::Forward);
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
  connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_home, &QToolButton::clicked, m_browser, [this] {
    m_browser->setSource(UserGuideSource(), QTextDocument::MarkdownResource);
    m_browser->verticalScrollBar()->setValue(0);
  });
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_back);
  buttons->addWidget(m_forward);
  buttons->addWidget(m_home);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(buttons);
  layout->addWidget(m_browser, 1);
  resize(1000, 760);

  m_browser->setSource(UserGuideSource(), QTextDocument::MarkdownResource);
}

CUserGuideWindow* OpenUserGuide(QWidget* parent) {
  // One guide window at a time; it closes (and is deleted) on its own or with its parent.
  static QPointer<CUserGuideWindow> window;
  if (!window) window = new CUserGuideWindow(parent);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void ShowUserGuide(QWidget* parent) {
  OpenUserGuide(parent);
}

}  // namespace vek
