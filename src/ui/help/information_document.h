#pragma once

#include <QByteArray>
#include <functional>

class QObject;

namespace vek {

// Starts the background download of the information document ("info.rtf", address Urls/Information)
// that the message pane shows. `arrived` runs once, on the user-interface thread, with the RTF
// text, or with an empty text when the document could not be fetched or is not an RTF document
// (an error page from a proxy, say). The download belongs to `context`: destroying it stops the
// download, and `arrived` is then not called.
void FetchInformationDocument(QObject* context, std::function<void(const QByteArray& rtf)> arrived);

}  // namespace vek
