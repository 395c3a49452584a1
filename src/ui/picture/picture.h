#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSvgRenderer>
#include <QWidget>

class QPainter;

namespace vek {

// One numbered circuit diagram, drawn from the vector resource ":/diagrams/<number>.svg". It is
// centred in the widget and scaled down to fit, keeping its aspect ratio; it is never enlarged beyond
// its natural size. The background stays transparent, so several pictures placed over each other in
// one rectangle (the circuit diagram's power stage, modulator and compensator layers) show as one
// schematic: the layers share one canvas and each draws only in its own region.
class CPicture : public QWidget {
  Q_OBJECT
 public:
  explicit CPicture(QWidget* parent = nullptr);

  // Shows picture `number`. Loading the number already shown does nothing, because the pages call
  // this on every refresh. An unknown number returns false and keeps the previous picture.
  bool Load(int number);
  // The picture shown; 0 before the first successful Load.
  int number() const { return m_number; }
  // How many times a picture has actually been read from the resources.
  int loadCount() const { return m_loadCount; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The resource path of a picture and whether the program carries it.
  static QString ResourcePath(int number);
  static bool Exists(int number);

 signals:
  // Emitted after a different picture has been loaded.
  void PictureChanged(int number);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSvgRenderer m_renderer;
  int m_number = 0;
  int m_loadCount = 0;
};

// The natural size of picture `number` (its canvas); an invalid size when the number is unknown.
// All three layers of the circuit diagram have the same natural size.
QSize PictureSize(int number);

// Draws picture `number` into `target`, centred and scaled to fit it keeping the aspect ratio (also
// enlarged, since the caller chooses the size). Returns false for an unknown number.
bool PaintPicture(QPainter& painter, int number, const QRectF& target);

// Picture `number` drawn into an image of `size` over `background` (use Qt::transparent for a layer
// to be composed with others), scaled to fit keeping the aspect ratio and centred. A null image when
// the number is unknown or the size is empty. The reports use it.
QImage RenderPicture(int number, QSize size, QColor background);

// The rectangle inside `target` that content of `natural` size fills when scaled to fit it keeping
// its aspect ratio, centred. With `enlarge` false the content keeps its natural size when it fits.
QRectF FitKeepingAspect(QSizeF natural, QRectF target, bool enlarge = true);

}  // namespace vek
