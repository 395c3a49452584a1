#pragma once

#include <memory>

#include <QString>

#include "app/command_line.h"
#include "model/vek_doc.h"
#include "ui/doc/doc_signals.h"

namespace vek {

class CMainFrame;

// The application: the one design document, its signal adapter and the main window, for the whole
// run. New, Open and Reset reuse the document.
class CVekApp {
 public:
  CVekApp();
  ~CVekApp();

  // Start-up up to the shown main window. Returns the exit code when the program is to end at once
  // (a finished screenshot, or a file of the command line that cannot be read when a screenshot is
  // asked for), nothing when the event loop is to run.
  std::optional<int> Start(const CommandLine& line);

  const QString& ltspicePath() const { return m_ltspicePath; }
  CMainFrame* frame() const { return m_frame.get(); }

 private:
  int TakeScreenshot(const CommandLine& line);

  CVekDoc m_doc;
  std::unique_ptr<CDocSignals> m_signals;
  std::unique_ptr<CMainFrame> m_frame;
  QString m_ltspicePath;
};

}  // namespace vek
