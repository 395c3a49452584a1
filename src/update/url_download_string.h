#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <memory>

#include "update/download_worker.h"

namespace vek {

class CUrlDownloadString;

// What a downloader tells the user-interface thread. Both travel by value through queued signals,
// so each receiver owns its copy.
struct CSigDownloadDone {
  const CUrlDownloadString* downloader = nullptr;
  QUrl url;
  QByteArray text;  // empty when the download failed or was refused
};

struct CSigDownLoadProgress {
  const CUrlDownloadString* downloader = nullptr;
  qint64 received = 0;
  qint64 expected = 0;  // 0 when the server did not say
};

// Fetches an address as text on its own worker thread. Each Fetch() gives exactly one
// DownloadDone, delivered on the thread that owns this object (the user-interface thread), in the
// order the fetches were asked. The text has each of its lines followed by "\n" (CR LF line ends
// become LF). Only addresses IsAllowedDownloadUrl() admits are fetched; anything else, no network,
// an HTTP error or a body larger than kMaxTextBytes gives the empty text.
class CUrlDownloadString : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

  explicit CUrlDownloadString(QObject* parent = nullptr);
  // Aborts a running download and stops the worker thread.
  ~CUrlDownloadString() override;

  void SetUrl(const QUrl& url) { m_url = url; }
  const QUrl& url() const { return m_url; }
  void Fetch();

 signals:
  void DownloadDone(const vek::CSigDownloadDone& done);
  void DownLoadProgress(const vek::CSigDownLoadProgress& progress);

 private:
  QUrl m_url;
  std::deque<QUrl> m_pending;  // addresses of the fetches not yet answered, oldest first
  std::unique_ptr<CDownloadThread> m_thread;
};

// Each line of `raw` followed by "\n"; a CR before a line break is dropped.
QByteArray TextLines(const QByteArray& raw);

}  // namespace vek

Q_DECLARE_METATYPE(vek::CSigDownloadDone)
Q_DECLARE_METATYPE(vek::CSigDownLoadProgress)
