#include "ui/picture/picture.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>

// The pictures are compiled into the static library; register them explicitly, since the linker
// would otherwise drop the resource object that nothing refers to. Q_INIT_RESOURCE declares a global
// function, so it cannot be used inside the namespace.
static void InitDiagramResources() {
  Q_INIT_RESOURCE(diagrams);
}

namespace vek {

namespace {

void EnsureResources() {
  static const bool once = [] {
    InitDiagramResources();
    return true;
  }();
  (void)once;
}

}  // namespace

QString CPicture::ResourcePath(int number) {
  return QStringLiteral(":/diagrams/%1.svg").arg(number);
}

bool CPicture::Exists(int number) {
  EnsureResources();
  return number > 0 && QFile::exists(ResourcePath(number));
}

CPicture::CPicture(QWidget* parent) : QWidget(parent) {
  EnsureResources();
  // Layers stack: nothing of this widget may hide what lies below it, and clicks belong to the page.
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool CPicture::Load(int number) {
  if (number == m_number && m_renderer.isValid()) return true;
  if (!Exists(number)) return false;
  // Parse into a separate renderer first so that a broken file leaves the shown picture intact.
  QSvgRenderer candidate(ResourcePath(number));
  if (!candidate.isValid()) return false;
  m_renderer.load(ResourcePath(number));
  m_number = number;
  ++m_loadCount;
  updateGeometry();
  update();
  emit PictureChanged(number);
  return true;
}

QSize CPicture::sizeHint() const {
  if (!m_renderer.isValid()) return QSize(400, 250);
  return m_renderer.defaultSize().scaled(QSize(400, 250), Qt::KeepAspectRatio);
}

QSize CPicture::minimumSizeHint() const {
  return QSize(80, 50);
}

void CPicture::paintEvent(QPaintEvent*) {
  if (!m_renderer.isValid()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  m_renderer.render(&painter, FitKeepingAspect(m_renderer.viewBoxF().size(), QRectF(rect()), false));
}

QRectF FitKeepingAspect(QSizeF natural, QRectF target, bool enlarge) {
  if (natural.isEmpty() || target.isEmpty()) return target;
  QSizeF fitted = natural.scaled(target.size(), Qt::KeepAspectRatio);
  if (!enlarge && fitted.width() > natural.width()) fitted = natural;
  QPointF topLeft(target.left() + (target.width() - fitted.width()) / 2,
                  target.top() + (target.height() - fitted.height()) / 2);
  return QRectF(topLeft, fitted);
}

QSize PictureSize(int number) {
  if (!CPicture::Exists(number)) return QSize();
  QSvgRenderer renderer(CPicture::ResourcePath(number));
  return renderer.isValid() ? renderer.viewBoxF().size().toSize() : QSize();
}

bool PaintPicture(QPainter& painter, int number, const QRectF& target) {
  if (!CPicture::Exists(number)) return false;
  QSvgRenderer renderer(CPicture::ResourcePath(number));
  if (!renderer.isValid()) return false;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  renderer.render(&painter, FitKeepingAspect(renderer.viewBoxF().size(), target));
  painter.restore();
  return true;
}

QImage RenderPicture(int number, QSize size, QColor background) {
  if (size.isEmpty() || !CPicture::Exists(number)) return QImage();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  const bool painted = PaintPicture(painter, number, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  return painted ? image : QImage();
}

}  // namespace vek
