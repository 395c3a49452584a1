// The circuit diagrams: every picture the program can ask for must exist and draw something, the
// widget must keep its picture on a bad number and not reload an unchanged one, and the three layers
// of the circuit diagram must stay in their own regions and meet at the shared connection points.
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <set>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "report/summary_diagram.h"
#include "ui/picture/picture.h"

using namespace vek;

namespace {

int InkCount(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 40) ++count;
  return count;
}

// The smallest rectangle holding every drawn (non-transparent) pixel.
QRect InkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 40) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// Whether something is drawn within `radius` pixels of p.
bool InkNear(const QImage& image, QPoint p, int radius = 2) {
  for (int y = p.y() - radius; y <= p.y() + radius; ++y)
    for (int x = p.x() - radius; x <= p.x() + radius; ++x)
      if (image.valid(x, y) && qAlpha(image.pixel(x, y)) > 40) return true;
  return false;
}

// Every picture number the summary's layer choice can produce, over all enumeration values it reads
// (including values outside the enumerations, which keep the previous picture).
std::set<int> SummaryLayerNumbers() {
  std::set<int> numbers;
  CSymbols s;
  for (int top = 0; top <= 13; ++top)
    for (int rt = 0; rt <= 3; ++rt)
      for (int ctrl = 0; ctrl <= 2; ++ctrl)
        for (int ad = 0; ad <= 2; ++ad)
          for (int isolated = 0; isolated <= 2; ++isolated)
            for (int type = 1; type <= 4; ++type) {
              s.top.enumValue = top;
              s.rt.enumValue = rt;
              s.ctrl.enumValue = ctrl;
              s.ad.enumValue = ad;
              s.isolated.enumValue = isolated;
              s.type.enumValue = type;
              SummaryDiagramLayers layers;
              ChooseSummaryDiagramLayers(s, layers);
              for (int n : {layers.powerStage, layers.modulator, layers.compensator})
                if (n != 0) numbers.insert(n);
            }
  return numbers;
}

const std::set<int> kPowerStages = {176, 187, 188, 189, 190, 191, 192, 193, 197, 198, 199, 200, 278, 318};
const std::set<int> kModulators = {178, 180, 275, 276, 1389};
const std::set<int> kCompensators = {177, 179, 181, 182, 183, 184, 185, 186};
// The Controller Design page and the coefficient pages.
const std::set<int> kPagePictures = {141, 142, 167, 168, 201, 202, 297, 298, 299, 300, 314, 315, 316, 317};

// Connection points of the layers on their shared 800 x 500 canvas.
const QPoint kOut(780, 240);
const QPoint kGate(50, 240);
const QPoint kSense(230, 240);
const QPoint kCtrl(300, 345);
const QSize kCanvas(800, 500);

}  // namespace

class PictureTest : public QObject {
  Q_OBJECT
 private slots:
  void EveryNamedPictureLoadsAndDraws() {
    std::set<int> numbers = SummaryLayerNumbers();
    // The Circuit page's starting pictures and its SEPIC peak-current modulator.
    numbers.insert({176, 178, 179, 1389});
    numbers.insert(kPowerStages.begin(), kPowerStages.end());
    numbers.insert(kModulators.begin(), kModulators.end());
    numbers.insert(kCompensators.begin(), kCompensators.end());
    numbers.insert(kPagePictures.begin(), kPagePictures.end());
    // The layer choice must name exactly the layer pictures and nothing else.
    std::set<int> layers = kPowerStages;
    layers.insert({178, 180, 275, 276});
    layers.insert(kCompensators.begin(), kCompensators.end());
    QCOMPARE(SummaryLayerNumbers(), layers);

    for (int n : numbers) {
      CPicture picture;
      QVERIFY2(picture.Load(n), qPrintable(QString("picture %1 does not load").arg(n)));
      QCOMPARE(picture.number(), n);
      QImage image = RenderPicture(n, QSize(400, 250), Qt::transparent);
      QVERIFY2(!image.isNull(), qPrintable(QString("picture %1 does not render").arg(n)));
      QVERIFY2(InkCount(image) > 400, qPrintable(QString("picture %1 is nearly empty").arg(n)));
    }
  }

  void UnknownNumberKeepsThePreviousPicture() {
    CPicture picture;
    QVERIFY(!picture.Load(99999));
    QCOMPARE(picture.number(), 0);
    QVERIFY(picture.Load(187));
    for (int bad : {0, -1, 99999, 12345}) {
      QVERIFY(!picture.Load(bad));
      QCOMPARE(picture.number(), 187);
    }
    QCOMPARE(picture.loadCount(), 1);
    QVERIFY(RenderPicture(99999, QSize(400, 250), Qt::white).isNull());
    QVERIFY(RenderPicture(187, QSize(0, 250), Qt::white).isNull());
    QVERIFY(!PictureSize(99999).isValid());
  }

  void SameNumberIsNotReloaded() {
    CPicture picture;
    QSignalSpy changed(&picture, &CPicture::PictureChanged);
    QVERIFY(picture.Load(181));
    QVERIFY(picture.Load(181));
    QCOMPARE(picture.loadCount(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(picture.Load(182));
    QVERIFY(picture.Load(181));
    QCOMPARE(picture.loadCount(), 3);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(0).toInt(), 181);
  }

  // The widget centres the picture, shrinks it to fit and never enlarges it; the background stays
  // transparent so that layers stack.
  void WidgetFitsWithoutEnlarging() {
    CPicture picture;
    QVERIFY(picture.Load(187));
    QCOMPARE(PictureSize(187), kCanvas);

    picture.resize(1600, 1000);
    QImage large(picture.size(), QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::transparent);
    picture.render(&large, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect ink = InkBounds(large);
    QVERIFY(ink.width() <= kCanvas.width() && ink.height() <= kCanvas.height());
    QVERIFY(ink.left() >= 400 - 2 && ink.right() <= 1200 + 2);
    QCOMPARE(qAlpha(large.pixel(5, 5)), 0);

    picture.resize(400, 300);
    QImage small(picture.size(), QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    picture.render(&small, QPoint(), QRegion(), QWidget::DrawChildren);
    ink = InkBounds(small);
    // 800 x 500 fitted into 400 x 300 is 400 x 250, centred vertically (25 above and below).
    QVERIFY(ink.top() >= 25 - 1 && ink.bottom() <= 275 + 1);
    QVERIFY(ink.width() > 350);
  }

  void RenderedPictureHasTheBackground() {
    QImage image = RenderPicture(181, QSize(400, 250), Qt::white);
    QCOMPARE(image.size(), QSize(400, 250));
    QCOMPARE(image.pixel(1, 1), QColor(Qt::white).rgb());
    QVERIFY(InkCount(image) == image.width() * image.height());  // opaque everywhere
  }

  // Each layer draws only in its own region of the shared canvas and reaches the connection points
  // it serves, so any power stage, modulator and compensator combine into one schematic.
  void LayersKeepToTheirRegionsAndMeet() {
    for (int n : kPowerStages) {
      QCOMPARE(PictureSize(n), kCanvas);
      QImage image = RenderPicture(n, kCanvas, Qt::transparent);
      QRect ink = InkBounds(image);
      QVERIFY2(ink.bottom() <= kOut.y() + 1, qPrintable(QString("power stage %1 leaves its region").arg(n)));
      QVERIFY2(InkNear(image, kOut - QPoint(0, 3)), qPrintable(QString("power stage %1 misses OUT").arg(n)));
      QVERIFY2(InkNear(image, kGate - QPoint(0, 3)), qPrintable(QString("power stage %1 misses G").arg(n)));
      // the half bridge is voltage mode only and has no current-sense wire
      if (n != 189 && n != 197)
        QVERIFY2(InkNear(image, kSense - QPoint(0, 3)), qPrintable(QString("power stage %1 misses CS").arg(n)));
    }
    for (int n : kModulators) {
      QCOMPARE(PictureSize(n), kCanvas);
      QImage image = RenderPicture(n, kCanvas, Qt::transparent);
      QRect ink = InkBounds(image);
      QVERIFY2(ink.top() >= kGate.y() - 1 && ink.right() <= kCtrl.x() + 1,
               qPrintable(QString("modulator %1 leaves its region").arg(n)));
      QVERIFY2(InkNear(image, kGate + QPoint(0, 3)), qPrintable(QString("modulator %1 misses G").arg(n)));
      QVERIFY2(InkNear(image, kCtrl - QPoint(3, 0)), qPrintable(QString("modulator %1 misses CTRL").arg(n)));
      const bool peakCurrent = n != 180 && n != 275;
      QCOMPARE(InkNear(image, kSense + QPoint(0, 3)), peakCurrent);
    }
    for (int n : kCompensators) {
      QCOMPARE(PictureSize(n), kCanvas);
      QImage image = RenderPicture(n, kCanvas, Qt::transparent);
      QRect ink = InkBounds(image);
      QVERIFY2(ink.top() >= kOut.y() - 1 && ink.left() >= kCtrl.x() - 1,
               qPrintable(QString("compensator %1 leaves its region").arg(n)));
      QVERIFY2(InkNear(image, kOut + QPoint(0, 3)), qPrintable(QString("compensator %1 misses OUT").arg(n)));
      QVERIFY2(InkNear(image, kCtrl + QPoint(3, 0)), qPrintable(QString("compensator %1 misses CTRL").arg(n)));
    }
  }

  // A buck in analog voltage mode: the three layers drawn over each other share hardly a pixel
  // (only where their wires meet).
  void BuckVoltageModeLayersDoNotCoverEachOther() {
    CSymbols s;
    s.top.enumValue = kBuck;
    s.rt.enumValue = 0;
    s.ctrl.enumValue = kVoltageMode;
    s.ad.enumValue = kAnalog;
    s.isolated.enumValue = kNonIsolated;
    s.type.enumValue = kTypeIII;
    SummaryDiagramLayers layers;
    ChooseSummaryDiagramLayers(s, layers);
    QCOMPARE(layers, (SummaryDiagramLayers{187, 180, 182}));

    QImage images[3] = {RenderPicture(layers.powerStage, QSize(400, 250), Qt::transparent),
                        RenderPicture(layers.modulator, QSize(400, 250), Qt::transparent),
                        RenderPicture(layers.compensator, QSize(400, 250), Qt::transparent)};
    for (int a = 0; a < 3; ++a) {
      QVERIFY(InkCount(images[a]) > 400);
      for (int b = a + 1; b < 3; ++b) {
        int shared = 0;
        for (int y = 0; y < 250; ++y)
          for (int x = 0; x < 400; ++x)
            if (qAlpha(images[a].pixel(x, y)) > 40 && qAlpha(images[b].pixel(x, y)) > 40) ++shared;
        QVERIFY2(shared <= 12, qPrintable(QString("layers %1 and %2 share %3 pixels").arg(a).arg(b).arg(shared)));
        QRect overlap = InkBounds(images[a]) & InkBounds(images[b]);
        QVERIFY(overlap.isEmpty() || overlap.width() <= 3 || overlap.height() <= 3);
      }
    }
  }
};

QTEST_MAIN(PictureTest)
#include "picture_test.moc"
