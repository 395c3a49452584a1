#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

namespace vek {

enum class DownloadStatus {
  kOk,
  kFailed,          // no connection, a transfer error, an HTTP error status, a file that could not be written
  kCancelled,       // the owner asked to stop
  kRefused,         // the address (or a redirect) is not one the program may fetch from
  kTooLarge,        // more than the job allows
  kDigestMismatch,  // a file whose SHA-256 digest is not the expected one (it has been deleted)
};

struct DownloadJob {
  QUrl url;
  qint64 maxBytes = 0;
  // Empty: the body is kept in memory. Otherwise the body is written to targetFile + ".part" and
  // renamed to targetFile only once it is complete and its digest matches, so that no half-written
  // or unverified file ever carries the target's name.
  QString targetFile;
  QByteArray expectedSha256;  // raw digest bytes; empty: no check (memory jobs only)
};

struct DownloadOutcome {
  DownloadStatus status = DownloadStatus::kFailed;
  QByteArray body;  // memory jobs, kOk only
  QString file;     // file jobs, kOk only
};

// The worker side of a download: lives on its own thread and fetches its jobs one at a time in the
// order they were posted. Transfers are never read from or written to a cache, so the server is
// asked every time. Progress (received, expected) is reported when the download begins and then
// whenever the percentage has grown; without an announced length, expected is 0 and each further
// 64 KiB is reported.
class CDownloadWorker : public QObject {
  Q_OBJECT
 public:
  // Without any byte for this long a transfer is given up (a stalled server must not keep a
  // download, or the program's exit, waiting forever).
  static constexpr int kTransferTimeoutMs = 30000;

  CDownloadWorker();
  ~CDownloadWorker() override;

  // Called on the worker thread (queued).
  void Enqueue(const vek::DownloadJob& job);
  void AbortCurrent();
  void Shutdown();

 signals:
  void Progress(qint64 received, qint64 expected);
  void Finished(const vek::DownloadOutcome& outcome);

 private:
  void StartNext();
  void OnRedirected(const QUrl& target);
  void OnMetaDataChanged();
  void OnReadyRead();
  void Report();
  void OnFinished();
  void Stop(DownloadStatus why);
  bool Consume(const QByteArray& data);
  DownloadOutcome Complete();

  QNetworkAccessManager* m_manager = nullptr;
  std::deque<DownloadJob> m_queue;
  DownloadJob m_job;
  QNetworkReply* m_reply = nullptr;
  DownloadStatus m_stopReason = DownloadStatus::kOk;
  QByteArray m_body;
  std::unique_ptr<QFile> m_part;
  QCryptographicHash m_hash{QCryptographicHash::Sha256};
  qint64 m_received = 0;
  qint64 m_expected = -1;  // the announced length; -1 while unknown
  qint64 m_lastPercent = -1;
  qint64 m_lastUnknownReport = -1;
  bool m_shutDown = false;
};

// One worker thread with its worker, owned by the user-interface side. The thread starts with the
// first job; the destructor aborts what is running and stops the thread before it returns.
class CDownloadThread {
 public:
  CDownloadThread();
  ~CDownloadThread();
  CDownloadThread(const CDownloadThread&) = delete;
  CDownloadThread& operator=(const CDownloadThread&) = delete;

  // Connect to its signals with a receiver on the user-interface thread: they arrive queued.
  CDownloadWorker* worker() const { return m_worker; }
  void Post(const DownloadJob& job);
  void Abort();

 private:
  QThread* m_thread = nullptr;
  CDownloadWorker* m_worker = nullptr;
};

}  // namespace vek

Q_DECLARE_METATYPE(vek::DownloadJob)
Q_DECLARE_METATYPE(vek::DownloadOutcome)
