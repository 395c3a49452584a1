/*
 * Starts one download of the information document and passes its body to `arrived`. The downloader
 * is a child of `context`, and the downloader is also the connection's receiver, so destroying
 * `context` removes the pending callback along with it.
 */
#include "ui/help/information_document.h"

#include "update/addresses.h"
#include "update/url_download_string.h"

namespace vek {

void FetchInformationDocument(QObject* context, std::function<void(const QByteArray& rtf)> arrived) {
  auto* downloader = new CUrlDownloadString(context);
  downloader->SetUrl(InformationUrl());
  QObject::connect(downloader, &CUrlDownloadString::DownloadDone, downloader,
                   [downloader, arrived = std::move(arrived)](const CSigDownloadDone& done) {
                     const bool isRtf = done.text.startsWith("{\\rtf");
                     arrived(isRtf ? done.text : QByteArray());
                     // The downloader is deleted only after `arrived` returns, because its signal
                     // handler is still running.
                     downloader->deleteLater();
                   });
  downloader->Fetch();
}

}  // namespace vek
