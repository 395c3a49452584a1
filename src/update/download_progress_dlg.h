#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QUrl>
#include <memory>

#include "update/download_worker.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vek {

// What the installer download's worker tells its dialog, by value through queued signals.
struct CDownloadProgressDlgInd {
  qint64 received = 0;
  qint64 expected = 0;
};

struct CDownloadProgressDlgDone {
  bool obtained = false;  // a complete file whose digest matched is at `file`
  DownloadStatus status = DownloadStatus::kFailed;
  QString file;
};

// The modal "Update" dialog of the installer download: a text line ("Connecting....", then
// "Downloading (%1.0fkB/%1.0fkB)"), a progress bar and Cancel. Its own worker thread downloads the
// address into `targetFile` (written as targetFile + ".part", checked against `sha256`, then
// renamed), and the dialog ends with Accepted when the file was obtained and Rejected otherwise.
// Cancel (or Escape, or closing the window) stops the transfer at once; the dialog then ends as
// soon as the worker confirms, so no file is left behind. A cancel that comes too late to stop the
// transfer still ends the dialog with Rejected.
class CDownloadProgressDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxInstallerBytes = qint64{1} << 30;

  CDownloadProgressDlg(const QUrl& url, const QString& targetFile, const QByteArray& sha256, QWidget* parent);
  ~CDownloadProgressDlg() override;

  // Starts the download and runs the dialog until it ends.
  int exec() override;
  const CDownloadProgressDlgDone& outcome() const { return m_outcome; }

  QLabel* textLine() const { return m_text; }
  QPushButton* cancelButton() const { return m_cancel; }
  QProgressBar* progressBar() const { return m_bar; }

 public slots:
  void reject() override;

 private:
  void OnProgress(const CDownloadProgressDlgInd& ind);
  void OnDone(const CDownloadProgressDlgDone& done);

  DownloadJob m_job;
  std::unique_ptr<CDownloadThread> m_thread;
  CDownloadProgressDlgDone m_outcome;
  bool m_running = false;
  bool m_cancelled = false;
  QLabel* m_text = nullptr;
  QProgressBar* m_bar = nullptr;
  QPushButton* m_cancel = nullptr;
};

}  // namespace vek
