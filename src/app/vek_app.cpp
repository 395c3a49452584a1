#include "app/vek_app.h"

#include <cstdio>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include "ui/frame/app_settings.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/measurement_commands.h"
#include "ui/help/help_dialogs.h"
#include "ui/input/vek_view_user.h"
#include "ui/review/vek_view_review.h"

namespace vek {

namespace {

void PrintError(const QString& message) {
  std::fprintf(stderr, "vek: %s\n", message.toLocal8Bit().constData());
}

// Selects tab `index` of a tab control; false when there is no such tab or it is not shown.
bool SelectTab(QTabWidget* tabs, int index, const char* option) {
  if (index < 0) return true;
  if (index >= tabs->count() || !tabs->isTabVisible(index)) {
    PrintError(QStringLiteral("%1 %2: there is no such tab shown for this design").arg(option).arg(index));
    return false;
  }
  tabs->setCurrentIndex(index);
  return true;
}

}  // namespace

CVekApp::CVekApp() = default;
CVekApp::~CVekApp() = default;

std::optional<int> CVekApp::Start(const CommandLine& line) {
  // The toolkit provides what the start-up of a Windows build prepares by hand: the rich-text and
  // common controls, OLE, per-document taskbar tabs and DDE shell-open have nothing to set up here.
  // Settings live under QSettings(kSettingsCompany, kSettingsApplication).
  m_ltspicePath = LtspiceProgramPath();

  // The document starts as a new design (defaults, two recalculations); the frame shows it.
  m_signals = std::make_unique<CDocSignals>(m_doc);
  m_frame = std::make_unique<CMainFrame>(*m_signals);

  // The files named on the command line (or opened from the file manager): the design first, then
  // the measurement imported into it. A picture is taken only of what was asked for, so there a
  // failure ends the program; a window shows the failure as File Open and File Import would and
  // goes on with the design it has.
  QStringList failures;
  if (!line.designFile.isEmpty()) {
    QString error;
    QStringList repairs;
    if (!m_frame->OpenDesign(line.designFile, &error, &repairs))
      failures.append(error.isEmpty() ? QStringLiteral("cannot open %1").arg(line.designFile) : error);
    for (const QString& repair : repairs) PrintError(QStringLiteral("warning: ") + repair);
  }
  if (!line.measurementFile.isEmpty() && failures.isEmpty()) {
    // A picture run asks nobody: a table whose columns are not named is refused.
    if (!line.screenshotFile.isEmpty())
      m_frame->SetColumnChooser([](const QString&, const TablePreview&) { return std::nullopt; });
    QString error;
    if (!m_frame->ImportMeasurementFile(line.measurementFile, &error))
      failures.append(error.isEmpty()
                          ? QStringLiteral("%1: the header does not name the columns").arg(line.measurementFile)
                          : error);
  }
  for (const QString& failure : failures) PrintError(failure);
  if (!failures.isEmpty() && !line.screenshotFile.isEmpty()) return 1;
  if (!line.screenshotFile.isEmpty()) return TakeScreenshot(line);

  if (!SelectTab(m_frame->inputView()->tabs(), line.inputTab, "--input-tab") ||
      !SelectTab(m_frame->reviewView()->tabs(), line.reviewTab, "--review-tab"))
    return 2;
  m_frame->RestoreWindowPlacement();
  CMainFrame* frame = m_frame.get();
  // Once the event loop runs: the background services and the welcome window.
  QTimer::singleShot(0, frame, [frame, failures] {
    for (const QString& failure : failures) QMessageBox::critical(frame, QStringLiteral("Error"), failure);
    frame->StartBackgroundServices();
    ShowWelcomeWindow(frame);
  });
  return std::nullopt;
}

int CVekApp::TakeScreenshot(const CommandLine& line) {
  if (!SelectTab(m_frame->inputView()->tabs(), line.inputTab, "--input-tab") ||
      !SelectTab(m_frame->reviewView()->tabs(), line.reviewTab, "--review-tab"))
    return 2;
  // A given size, whatever placement the settings hold, so that pictures of the window compare.
  m_frame->resize(line.width, line.height);
  m_frame->show();
  QApplication::processEvents();
  QApplication::processEvents();
  const QImage image = m_frame->grab().toImage();
  if (image.isNull() || !image.save(line.screenshotFile, "PNG")) {
    PrintError(QStringLiteral("cannot write the picture %1").arg(line.screenshotFile));
    return 1;
  }
  return 0;
}

}  // namespace vek
