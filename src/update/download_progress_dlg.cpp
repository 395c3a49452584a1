/*
 * Runs the installer download in a modal dialog. The constructor builds the widgets and fills a
 * DownloadJob capped at kMaxInstallerBytes. exec creates the worker thread, connects its Progress
 * and Finished signals and posts the job, then runs the event loop. Progress reports redraw the
 * bar while m_running holds, and the Finished report ends the dialog in OnDone. A reject during a
 * transfer only asks the worker to abort.
 */
#include "update/download_progress_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

#include "model/number_text.h"

namespace vek {

CDownloadProgressDlg::CDownloadProgressDlg(const QUrl& url, const QString& targetFile, const QByteArray& sha256,
                                           QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Update"));
  setModal(true);
  m_text = new QLabel(QStringLiteral("Connecting...."), this);
  m_bar = new QProgressBar(this);
  m_bar->setRange(0, 100);
  m_bar->setValue(0);
  m_bar->setTextVisible(false);
  auto* buttons = new QDialogButtonBox(this);
  m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDownloadProgressDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text);
  layout->addWidget(m_bar);
  layout->addWidget(buttons);
  setMinimumWidth(360);

  m_job.url = url;
  m_job.targetFile = targetFile;
  m_job.expectedSha256 = sha256;
  m_job.maxBytes = kMaxInstallerBytes;
}

CDownloadProgressDlg::~CDownloadProgressDlg() = default;

int CDownloadProgressDlg::exec() {
  // The thread is made only on the first exec; a later exec runs the dialog again without posting
  // another job.
  if (!m_thread) {
    m_thread = std::make_unique<CDownloadThread>();
    // The worker lives on another thread, so these lambdas are queued and run on the dialog's
    // thread.
    connect(m_thread->worker(), &CDownloadWorker::Progress, this, [this](qint64 received, qint64 expected) {
      OnProgress(CDownloadProgressDlgInd{received, expected});
    });
    connect(m_thread->worker(), &CDownloadWorker::Finished, this, [this](const DownloadOutcome& outcome) {
      CDownloadProgressDlgDone done;
      done.status = outcome.status;
      // A job with an empty target yields no file, so it never counts as obtained.
      done.obtained = outcome.status == DownloadStatus::kOk && !outcome.file.isEmpty();
      done.file = outcome.file;
      OnDone(done);
    });
    // Set before posting, so a Cancel while still "Connecting...." aborts the transfer instead of
    // closing the dialog.
    m_running = true;
    m_thread->Post(m_job);
  }
  return QDialog::exec();
}

void CDownloadProgressDlg::OnProgress(const CDownloadProgressDlgInd& ind) {
  if (!m_running) return;
  // The bar counts in ints; very large files are counted in KiB.
  const int shift = ind.expected > INT_MAX ? 10 : 0;
  m_bar->setRange(0, static_cast<int>(ind.expected >> shift));
  // Received is clamped to expected so the bar never passes its maximum.
  m_bar->setValue(static_cast<int>(std::min(ind.received, ind.expected) >> shift));
  m_text->setText(
      QString::fromStdString(CFormat("Downloading (%1.0fkB/%1.0fkB)", static_cast<double>(ind.received) / 1024.0,
                                     static_cast<double>(ind.expected) / 1024.0)));
}

void CDownloadProgressDlg::OnDone(const CDownloadProgressDlgDone& done) {
  // Cleared first, so any reject after this point closes the dialog directly.
  m_running = false;
  m_outcome = done;
  // For example Cancel pressed just as the last data arrived: the worker reports kOk with a file,
  // and this turns it into kCancelled.
  if (m_cancelled && m_outcome.obtained) {
    // The transfer ended before the cancel reached it: the user still said no.
    m_outcome.obtained = false;
    m_outcome.status = DownloadStatus::kCancelled;
  }
  if (m_outcome.obtained) {
    accept();
  } else {
    // The base class's reject, which ends the dialog with Rejected.
    QDialog::reject();
  }
}
void CDownloadProgressDlg::reject() {
  // Before exec or after the report, there is no transfer to stop, so the dialog closes at once.
  if (!m_running) {
    QDialog::reject();
    return;
  }
  // The worker removes the partial file and then reports; the dialog ends on that report.
  m_cancelled = true;
  // Disabled so that further presses, Escape or closing the window only repeat the abort request.
  m_cancel->setEnabled(false);
  m_thread->Abort();
}

}  // namespace vek
