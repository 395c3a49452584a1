#include "cli/offscreen_pictures.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "ui/reports/summary_pictures.h"

namespace vek::cli {

namespace {

void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "vek-cli: %s\n", qPrintable(message));
    std::abort();
  }
}

// The offscreen platform needs no display server; the arguments must outlive the application.
int g_argc = 3;
char g_name[] = "vek-cli";
char g_platformOption[] = "-platform";
char g_platform[] = "offscreen";
char* g_argv[] = {g_name, g_platformOption, g_platform, nullptr};

}  // namespace

COffscreenPictureSource::COffscreenPictureSource() = default;

COffscreenPictureSource::~COffscreenPictureSource() = default;

std::vector<std::uint8_t> COffscreenPictureSource::RenderSummaryPicture(SummaryPicture picture, const CVekDoc& doc,
                                                                        const SummaryDiagramLayers& layers) {
  if (!m_app && QGuiApplication::instance() == nullptr) {
    qInstallMessageHandler(DropQtDiagnostics);
    m_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
  }
  CSummaryPictureSource source;
  return source.RenderSummaryPicture(picture, doc, layers);
}

}  // namespace vek::cli
