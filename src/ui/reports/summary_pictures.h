#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

#include "model/vek_doc.h"
#include "report/summary_report.h"

namespace vek {

// The circuit diagram: the three layers drawn over each other on white, at the power-stage layer's
// own size. A null image when no power-stage picture is chosen or it is unknown.
QImage RenderSummaryDiagram(const SummaryDiagramLayers& layers);

// The GUI's picture source for CSummaryReport: the two plots and the diagram as PNG.
class CSummaryPictureSource : public ISummaryPictureSource {
 public:
  std::vector<std::uint8_t> RenderSummaryPicture(SummaryPicture picture, const CVekDoc& doc,
                                                 const SummaryDiagramLayers& layers) override;
};

// The whole summary as an RTF document with the three pictures embedded, drawn off-screen, as the
// Summary page saves it. Needs a QGuiApplication (the offscreen platform will do).
QByteArray BuildSummaryRtfWithPictures(const CVekDoc& doc);

// PNG bytes of an image (empty for a null image).
std::vector<std::uint8_t> EncodePng(const QImage& image);

}  // namespace vek
