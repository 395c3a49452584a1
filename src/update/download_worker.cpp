/*
 * Downloads one job at a time from a queue on the thread owned by CDownloadThread. StartNext
 * checks the address, opens targetFile + ".part" when a target is given and issues a GET whose
 * reply signals drive the OnRedirected, OnMetaDataChanged, OnReadyRead and OnFinished handlers.
 * Incoming data is size-checked and either hashed and written to the part file or kept in memory.
 * Stop keeps the first reason and aborts. OnFinished folds that reason, the network error, the
 * HTTP status and the last data into one DownloadOutcome, emits Finished, then queues the next
 * job. CDownloadThread posts each call to the worker as a queued or blocking invocation on the
 * worker's thread.
 */
#include "update/download_worker.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include "update/addresses.h"
#include "update/version_record.h"

namespace vek {

// The download trace is off unless QT_LOGGING_RULES="vek.update.download.debug=true".
Q_LOGGING_CATEGORY(lcDownload, "vek.update.download", QtWarningMsg)

namespace {

// A download of unknown size is reported each time this much more has arrived.
constexpr qint64 kUnknownSizeReportStep = 64 * 1024;

}  // namespace

CDownloadWorker::CDownloadWorker() = default;

CDownloadWorker::~CDownloadWorker() = default;

void CDownloadWorker::Enqueue(const DownloadJob& job) {
  // Jobs posted after Shutdown are dropped.
  if (m_shutDown) return;
  m_queue.push_back(job);
  // While a reply is in flight the job waits for the StartNext that OnFinished queues.
  if (m_reply == nullptr) StartNext();
}

void CDownloadWorker::AbortCurrent() {
  // Idle means nothing to stop: a cancel arriving after the transfer ended changes nothing, and
  // the dialog's m_cancelled check covers that case.
  if (m_reply != nullptr) Stop(DownloadStatus::kCancelled);
}

void CDownloadWorker::Shutdown() {
  m_shutDown = true;
  m_queue.clear();
  if (m_reply != nullptr) {
    // m_reply is cleared and the reply disconnected before abort, so the abort's finished signal
    // never reaches OnFinished and no Finished is emitted.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    // Deleted at once instead of with deleteLater, since the destructor quits the thread's loop
    // right after this returns.
    delete reply;
  }
  if (m_part) {
    m_part->close();
    m_part->remove();
    m_part.reset();
  }
  delete m_manager;
  m_manager = nullptr;
}

void CDownloadWorker::StartNext() {
  // A refused or unopenable job reports Finished and the loop moves on, so several failing jobs
  // drain in one call; the loop stops once a reply is in flight.
  while (!m_shutDown && m_reply == nullptr && !m_queue.empty()) {
    m_job = m_queue.front();
    m_queue.pop_front();
    m_stopReason = DownloadStatus::kOk;
    m_body.clear();
    m_hash.reset();
    m_received = 0;
    // -1 means no size known yet; the -1 in both report marks makes the first Report emit.
    m_expected = -1;
    m_lastPercent = -1;
    m_lastUnknownReport = -1;

    if (!IsAllowedDownloadUrl(m_job.url)) {
      qCDebug(lcDownload) << "refused address" << m_job.url.toDisplayString();
      DownloadOutcome refused;
      refused.status = DownloadStatus::kRefused;
      emit Finished(refused);
      continue;
    }
    if (!m_job.targetFile.isEmpty()) {
      m_part = std::make_unique<QFile>(m_job.targetFile + QStringLiteral(".part"));
      // NewOnly makes an existing ".part" file a failure (kFailed) rather than overwriting it.
      // With an empty target the body is kept in memory.
      if (!m_part->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCDebug(lcDownload) << "cannot create" << m_part->fileName() << m_part->errorString();
        m_part.reset();
        DownloadOutcome failed;
        failed.status = DownloadStatus::kFailed;
        emit Finished(failed);
        continue;
      }
    }
    if (m_manager == nullptr) {
      // Made on first use, inside the worker's thread, as the worker's child. With the cache
      // removed and the two cache attributes set, every request goes to the network and nothing is
      // stored.
      m_manager = new QNetworkAccessManager(this);
      m_manager->setCache(nullptr);
    }
    QNetworkRequest request(m_job.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Each redirect waits until redirectAllowed is emitted, which OnRedirected does only for an
    // allowed target; at most 5 are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vek/") + ProgramVersion().fileVersion);
    qCDebug(lcDownload) << "begin" << m_job.url.toDisplayString();

    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    // Each handler checks that its reply is still the current one, so a late signal from a reply
    // already cleared, finished or awaiting deletion does nothing.
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
      if (reply == m_reply) OnRedirected(target);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
      if (reply == m_reply) OnMetaDataChanged();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
      if (reply == m_reply) OnReadyRead();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
      if (reply == m_reply) OnFinished();
    });
  }
}

void CDownloadWorker::OnRedirected(const QUrl& target) {
  // A redirect must meet the same rule as the address itself: no way from https down to http.
  if (IsAllowedDownloadUrl(target)) {
    qCDebug(lcDownload) << "redirect" << target.toDisplayString();
    // Emitting this on the reply lets it follow the redirect it is waiting on.
    emit m_reply->redirectAllowed();
  } else {
    qCDebug(lcDownload) << "refused redirect" << target.toDisplayString();
    Stop(DownloadStatus::kRefused);
  }
}

void CDownloadWorker::OnMetaDataChanged() {
  const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
  // A missing Content-Length leaves -1, which Report treats as an unknown size, as it does a
  // length of 0.
  m_expected = length.isValid() ? length.toLongLong() : -1;
  // A declared size above the cap stops the job before any data is counted.
  if (m_expected > m_job.maxBytes) {
    Stop(DownloadStatus::kTooLarge);
    return;
  }
  Report();  // the download begins
}

void CDownloadWorker::OnReadyRead() {
  Consume(m_reply->readAll());
}

bool CDownloadWorker::Consume(const QByteArray& data) {
  if (data.isEmpty()) return true;
  // Checked before counting: with a cap of 2^30 and 2^30 - 10 received, a 20-byte chunk stops the
  // job and is neither hashed nor written.
  if (m_received + data.size() > m_job.maxBytes) {
    Stop(DownloadStatus::kTooLarge);
    return false;
  }
  m_received += data.size();
  if (m_part) {
    m_hash.addData(data);
    if (m_part->write(data) != data.size()) {
      qCDebug(lcDownload) << "cannot write" << m_part->fileName() << m_part->errorString();
      Stop(DownloadStatus::kFailed);
      return false;
    }
  } else {
    m_body.append(data);
  }
  Report();
  return true;
}

// Counted here from the data itself: the network layer's own progress signal is throttled in time
// and would not report the last data before a stall.
void CDownloadWorker::Report() {
  // With a known size only a rise in whole percent emits: for 1000 bytes, 0 bytes gives 0%, then
  // 10 bytes gives 1%, and 15 bytes emits nothing. With no size the first call always emits, then
  // once each 64 KiB more, with 0 sent as expected.
  if (m_expected > 0) {
    const qint64 percent = m_received * 100 / m_expected;
    if (percent <= m_lastPercent) return;
    m_lastPercent = percent;
    emit Progress(m_received, m_expected);
  } else {
    if (m_lastUnknownReport >= 0 && m_received < m_lastUnknownReport + kUnknownSizeReportStep) return;
    m_lastUnknownReport = m_received;
    emit Progress(m_received, 0);
  }
}

void CDownloadWorker::Stop(DownloadStatus why) {
  // Once OnFinished has cleared m_reply, Stop does nothing, so Consume's final call cannot change
  // the reason.
  if (m_reply == nullptr) return;
  // The first reason wins: a size stop followed by a cancel still reports kTooLarge.
  if (m_stopReason == DownloadStatus::kOk) m_stopReason = why;
  // abort() may report the end at once (OnFinished); nothing may touch the reply after this.
  m_reply->abort();
}

// The outcome is chosen in order: a stop reason, then a network error, then the HTTP status, then
// the size including the last data. For example a 404 reply reads as kFailed. A reply without a
// status code, such as a non-HTTP one, is taken as 200.
void CDownloadWorker::OnFinished() {
  QNetworkReply* reply = m_reply;
  DownloadOutcome outcome;
  if (m_stopReason != DownloadStatus::kOk) {
    outcome.status = m_stopReason;
  } else if (reply->error() != QNetworkReply::NoError) {
    qCDebug(lcDownload) << "failed" << reply->errorString();
    outcome.status = DownloadStatus::kFailed;
  } else {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 200;
    const QByteArray rest = reply->readAll();
    if (code < 200 || code > 299) {
      qCDebug(lcDownload) << "HTTP status" << code;
      outcome.status = DownloadStatus::kFailed;
    } else if (m_received + rest.size() > m_job.maxBytes) {
      outcome.status = DownloadStatus::kTooLarge;
    } else {
      m_reply = nullptr;  // Consume must not abort a finished reply
      // Only a write error can fail here (the size was checked); it reads as a failed download.
      outcome = Consume(rest) ? Complete() : DownloadOutcome{};
    }
  }
  // After a successful Complete the part file is already released, so this removes it only for the
  // failed cases.
  if (m_part) {
    m_part->close();
    m_part->remove();
    m_part.reset();
  }
  qCDebug(lcDownload) << "end" << m_job.url.toDisplayString() << static_cast<int>(outcome.status) << m_received;
  // Cleared before Finished is emitted, so the worker counts as idle to anything reacting to it.
  m_reply = nullptr;
  reply->deleteLater();
  emit Finished(outcome);
  // Queued, so the next job starts from the event loop after this handler has returned.
  QMetaObject::invokeMethod(this, &CDownloadWorker::StartNext, Qt::QueuedConnection);
}

DownloadOutcome CDownloadWorker::Complete() {
  DownloadOutcome outcome;
  // No part file means an in-memory download, whose body is the result.
  if (!m_part) {
    outcome.status = DownloadStatus::kOk;
    outcome.body = m_body;
    return outcome;
  }
  const bool flushed = m_part->flush();
  m_part->close();
  if (!flushed || m_part->error() != QFileDevice::NoError) {
    outcome.status = DownloadStatus::kFailed;
    return outcome;
  }
  // An empty expected digest skips the check.
  if (!m_job.expectedSha256.isEmpty() && m_hash.result() != m_job.expectedSha256) {
    qCDebug(lcDownload) << "digest mismatch" << m_hash.result().toHex();
    outcome.status = DownloadStatus::kDigestMismatch;
    return outcome;
  }
  // QFile::rename refuses an existing target, so such a case also ends as kFailed, with the part
  // file removed by OnFinished.
  if (!m_part->rename(m_job.targetFile)) {
    qCDebug(lcDownload) << "cannot rename to" << m_job.targetFile << m_part->errorString();
    outcome.status = DownloadStatus::kFailed;
    return outcome;
  }
  m_part.reset();  // renamed: the caller owns the file now
  outcome.status = DownloadStatus::kOk;
  outcome.file = m_job.targetFile;
  return outcome;
}

// The worker gets no parent, which moveToThread needs; both objects are deleted by hand in the
// destructor.
CDownloadThread::CDownloadThread() : m_thread(new QThread), m_worker(new CDownloadWorker) {
  m_thread->setObjectName(QStringLiteral("vek-download"));
  m_worker->moveToThread(m_thread);
}

CDownloadThread::~CDownloadThread() {
  // Shutdown runs on the worker's thread while this call blocks until it returns. That blocking
  // call requires that the object is not destroyed from the worker's own thread. A thread that
  // never started needs only the deletes.
  if (m_thread->isRunning()) {
    CDownloadWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker] { worker->Shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
  }
  // The worker is deleted only after its thread has stopped.
  delete m_worker;
  delete m_thread;
}

void CDownloadThread::Post(const DownloadJob& job) {
  // The thread starts on the first Post, at low priority; later posts only queue.
  if (!m_thread->isRunning()) m_thread->start(QThread::LowPriority);
  CDownloadWorker* worker = m_worker;
  QMetaObject::invokeMethod(
      m_worker, [worker, job] { worker->Enqueue(job); }, Qt::QueuedConnection);
}

void CDownloadThread::Abort() {
  CDownloadWorker* worker = m_worker;
  // Queued behind any earlier Post, so it cancels whichever job is in flight when it arrives;
  // queued jobs still run.
  QMetaObject::invokeMethod(
      m_worker, [worker] { worker->AbortCurrent(); }, Qt::QueuedConnection);
}

}  // namespace vek
