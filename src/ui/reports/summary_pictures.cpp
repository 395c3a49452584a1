/*
 * Draws the summary report's pictures off-screen and hands them to CSummaryReport as PNG bytes.
 * The circuit diagram stacks the power-stage, modulator and compensator layers on white, at the
 * power-stage picture's size. The two plots come from RenderSummaryPlot.
 * BuildSummaryRtfWithPictures connects this picture source to the report and returns the RTF as
 * bytes.
 */
#include "ui/reports/summary_pictures.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>

#include "report/markup_document.h"
#include "ui/picture/picture.h"
#include "ui/reports/summary_plots.h"

namespace vek {

QImage RenderSummaryDiagram(const SummaryDiagramLayers& layers) {
  // Exists is false for numbers of 0 or less, so a diagram with no power stage chosen gives a null
  // image.
  if (!CPicture::Exists(layers.powerStage)) return QImage();
  const QSize size = QSvgRenderer(CPicture::ResourcePath(layers.powerStage)).defaultSize();
  if (size.isEmpty()) return QImage();
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Each layer is drawn transparently at the same size and painted over the others. An unknown
  // modulator or compensator gives a null image, which is skipped, so the other layers still show.
  for (const int layer : {layers.powerStage, layers.modulator, layers.compensator}) {
    const QImage picture = RenderPicture(layer, size, Qt::transparent);
    if (!picture.isNull()) painter.drawImage(0, 0, picture);
  }
  painter.end();
  return image;
}

std::vector<std::uint8_t> EncodePng(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // A failed encode gives empty bytes, the same as a null image.
  if (!image.save(&buffer, "PNG")) return {};
  return std::vector<std::uint8_t>(png.begin(), png.end());
}

std::vector<std::uint8_t> CSummaryPictureSource::RenderSummaryPicture(SummaryPicture picture, const CVekDoc& doc,
                                                                      const SummaryDiagramLayers& layers) {
  if (picture == SummaryPicture::kCircuitDiagram) return EncodePng(RenderSummaryDiagram(layers));
  return EncodePng(RenderSummaryPlot(doc, picture));
}

QByteArray BuildSummaryRtfWithPictures(const CVekDoc& doc) {
  CMarkupDocument box;
  CSummaryPictureSource pictures;
  CSummaryReport report(&pictures);
  report.Build(doc, box);
  const std::string& rtf = box.Rtf();
  // The RTF is copied into the byte array before the local markup document that holds it is
  // destroyed.
  return QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size()));
}

}  // namespace vek
