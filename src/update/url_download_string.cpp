/*
 * Turns worker downloads into text results on the user-interface thread. Fetch creates the worker
 * thread on first use, queues the address in m_pending and posts a size-limited memory job. Each
 * worker Finished is paired with the oldest pending address, and a successful body is normalised
 * by TextLines.
 */
#include "update/url_download_string.h"

namespace vek {

QByteArray TextLines(const QByteArray& raw) {
  QByteArray text;
  text.reserve(raw.size() + 1);
  qsizetype start = 0;
  while (start < raw.size()) {
    qsizetype end = raw.indexOf('\n', start);
    const qsizetype next = end < 0 ? raw.size() : end + 1;
    if (end < 0) end = raw.size();
    qsizetype lineEnd = end;
    // For example, "a\r\nb" yields "a\nb\n", and an empty input gives empty text.
    if (lineEnd > start && raw[lineEnd - 1] == '\r') --lineEnd;
    text.append(raw.constData() + start, lineEnd - start);
    text.append('\n');
    start = next;
  }
  return text;
}

CUrlDownloadString::CUrlDownloadString(QObject* parent) : QObject(parent) {}

CUrlDownloadString::~CUrlDownloadString() = default;

void CUrlDownloadString::Fetch() {
  if (!m_thread) {
    m_thread = std::make_unique<CDownloadThread>();
    connect(m_thread->worker(), &CDownloadWorker::Finished, this, [this](const DownloadOutcome& outcome) {
      CSigDownloadDone done;
      done.downloader = this;
      if (!m_pending.empty()) {
        done.url = m_pending.front();
        m_pending.pop_front();
      }
      if (outcome.status == DownloadStatus::kOk) done.text = TextLines(outcome.body);
      emit DownloadDone(done);
    });
    connect(m_thread->worker(), &CDownloadWorker::Progress, this, [this](qint64 received, qint64 expected) {
      emit DownLoadProgress(CSigDownLoadProgress{this, received, expected});
    });
  }
  // The pairing in the Finished handler relies on the worker answering in posting order.
  m_pending.push_back(m_url);
  DownloadJob job;
  job.url = m_url;
  job.maxBytes = kMaxTextBytes;
  m_thread->Post(job);
}

}  // namespace vek
