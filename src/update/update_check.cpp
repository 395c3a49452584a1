/*
 * Runs the upgrade dialogue that follows a version query. Start sends the query through the string
 * downloader, and OnDownloadDone hands the reply text to HandleVersionReply and then emits
 * Finished whatever happened. An accepted newer offer goes to DownloadAndRunInstaller. That step
 * turns away addresses that are not allowed and offers without a digest. Otherwise it downloads
 * into a fresh temporary folder under a modal progress dialog that checks the digest, checks the
 * extension, and starts the installer through the replaceable starter. Each refusal shows one
 * prompt, and the folder is kept only when the starter reports success.
 */
#include "update/update_check.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "update/addresses.h"
#include "update/download_progress_dlg.h"
#include "update/installer_start.h"
#include "update/update_prompts.h"
#include "update/url_download_string.h"
#include "update/version_compare.h"
#include "update/version_record.h"

namespace vek {

CUpdateCheck::CUpdateCheck(IUpdatePrompts& prompts, QWidget* dialogParent, QObject* parent)
    : QObject(parent),
      m_prompts(prompts),
      m_dialogParent(dialogParent),
      m_runningVersion(ProgramVersion().fileVersion),
      m_fileDescription(ProgramVersion().fileDescription),
      m_starter(&StartInstaller),
      m_versionDownloader(new CUrlDownloadString(this)) {
  connect(m_versionDownloader, &CUrlDownloadString::DownloadDone, this, &CUpdateCheck::OnDownloadDone);
}

CUpdateCheck::~CUpdateCheck() = default;

void CUpdateCheck::Start() {
  QUrl url = VersionCheckUrl();
  QUrlQuery query(url);
  // Existing "type" and "current" items are removed first, so the query carries each exactly once,
  // with this program's values.
  query.removeAllQueryItems(QStringLiteral("type"));
  query.removeAllQueryItems(QStringLiteral("current"));
  query.addQueryItem(QStringLiteral("type"), QStringLiteral("vek"));
  query.addQueryItem(QStringLiteral("current"), m_runningVersion);
  url.setQuery(query);
  m_versionDownloader->SetUrl(url);
  m_versionDownloader->Fetch();
}

void CUpdateCheck::OnDownloadDone(const CSigDownloadDone& done) {
  // A failed download leaves the text empty, which yields no "vek" element and so ends the check
  // without a message.
  HandleVersionReply(done.text);
  emit Finished();
}

void CUpdateCheck::HandleVersionReply(const QByteArray& reply) {
  const std::optional<VersionOffer> offer = ParseVersionReply(std::string_view(reply.constData(), reply.size()));
  // For example, offer "3.5.10" against running "3.5.2" decides on 10 > 2 and goes on; an
  // unparsable version on either side makes IsNewerVersion false.
  if (!offer || !IsNewerVersion(offer->ver, m_runningVersion.toStdString())) return;
  const QString question = QStringLiteral("A newer version of ") + m_fileDescription +
                           QStringLiteral(" is available (Version ") + QString::fromStdString(offer->ver) +
                           QStringLiteral(", released on ") + QString::fromStdString(offer->date) +
                           QStringLiteral("). Would you like to upgrade?");
  if (!m_prompts.AskYesNo(QStringLiteral("New Version"), question)) return;
  DownloadAndRunInstaller(*offer);
}

void CUpdateCheck::DownloadAndRunInstaller(const VersionOffer& offer) {
  const QString path = QString::fromStdString(offer.path);
  const QUrl url(path, QUrl::StrictMode);
  const QString failed = QStringLiteral("Failed to download new ") + m_fileDescription + QStringLiteral(" installer");
  if (!IsAllowedDownloadUrl(url)) {
    m_prompts.ShowWarning(QStringLiteral("Warning"),
                          QStringLiteral("The installer is not offered at a secure (https) address, so it was not "
                                         "downloaded:\n") +
                              path);
    return;
  }
  if (offer.sha256.empty()) {
    // Without a digest nothing proves that the file is the maker's installer; the user may still
    // fetch and check it by hand.
    m_prompts.ShowInformation(QStringLiteral("New Version"),
                              QStringLiteral("The new installer cannot be verified (the update server gave no "
                                             "SHA-256 digest for it), so it is not installed automatically. You can "
                                             "download it from:\n") +
                                  path);
    return;
  }

  // A private folder (only this user may enter it); removed again unless an installer was started
  // from it.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vek-update-XXXXXX"));
  if (!folder.isValid()) {
    m_prompts.ShowWarning(QStringLiteral("Warning"), failed);
    return;
  }
  // Only letters, digits and ". _ + -" survive InstallerFileName, so no path separator can place
  // the file outside the folder.
  const QString target = folder.filePath(InstallerFileName(url.fileName()));
  CDownloadProgressDlgDone outcome;
  int result = QDialog::Rejected;
  {
    // fromHex turns the reply's 64 hexadecimal digits into the 32 raw digest bytes that the
    // download is compared with.
    CDownloadProgressDlg dialog(url, target, QByteArray::fromHex(QByteArray::fromStdString(offer.sha256)),
                                m_dialogParent);
    result = dialog.exec();
    outcome = dialog.outcome();
  }
  // This is tested before the general failure so that a mismatch gets its own warning; the file is
  // already deleted by then.
  if (outcome.status == DownloadStatus::kDigestMismatch) {
    m_prompts.ShowWarning(QStringLiteral("Warning"),
                          QStringLiteral("The downloaded ") + m_fileDescription +
                              QStringLiteral(" installer does not match the SHA-256 digest published for it. It may "
                                             "have been damaged or tampered with; it has been deleted and was not "
                                             "run."));
    return;
  }
  if (!outcome.obtained || result != QDialog::Accepted) {
    m_prompts.ShowWarning(QStringLiteral("Warning"), failed);
    return;
  }
  // The extension is taken from the file actually obtained, not from the address.
  const QString extension = InstallerExtension(outcome.file);
  if (!IsInstallerExtension(extension)) {
    m_prompts.ShowWarning(QStringLiteral("Warning"), QStringLiteral("Invalid ext downloaded ") + extension);
    return;
  }
  if (!m_starter(outcome.file)) {
    m_prompts.ShowWarning(QStringLiteral("Can not run new installer"), outcome.file);
    return;
  }
  // Every earlier return lets QTemporaryDir delete the folder together with the download; only a
  // started installer keeps it.
  folder.setAutoRemove(false);
  emit InstallerStarted();
}

}  // namespace vek
