#pragma once

#include <memory>

#include "report/summary_report.h"

class QGuiApplication;

namespace vek::cli {

// Draws the summary's plots and circuit diagram exactly as the desktop program's Summary page does,
// without a display: the Qt application object it needs is created on the first picture, on the
// offscreen platform, so the other commands never pay for it. Qt's own diagnostics (a missing
// runtime folder and the like) are not the user's business on a command line and are dropped, so
// stderr keeps carrying only vek-cli's one-line messages.
class COffscreenPictureSource : public ISummaryPictureSource {
 public:
  COffscreenPictureSource();
  // Ends the Qt application while main() still runs: Qt's thread-local storage complains when it
  // outlives the program's static objects.
  ~COffscreenPictureSource() override;

  std::vector<std::uint8_t> RenderSummaryPicture(SummaryPicture picture, const CVekDoc& doc,
                                                 const SummaryDiagramLayers& layers) override;

 private:
  std::unique_ptr<QGuiApplication> m_app;
};

}  // namespace vek::cli
