#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "update/version_reply.h"

class QWidget;

namespace vek {

class CUrlDownloadString;
class IUpdatePrompts;
struct CSigDownloadDone;

// The version check of every start: asks the version endpoint (Urls/VersionCheck, with the query
// parameters "type" = "vek" and "current" = the running file version) in the background and, when
// the reply names a newer version, offers the upgrade. On acceptance it downloads the installer
// with the "Update" progress dialog, verifies it against the reply's SHA-256 digest, starts it and
// emits InstallerStarted(): the main frame then clears the design's modified flag and closes, so
// that the program exits while the installer runs.
//
// No network, an unreachable server, a refused address or a reply that is not understood end the
// check without any message.
class CUpdateCheck : public QObject {
  Q_OBJECT
 public:
  // `prompts` must outlive this object; `dialogParent` is the progress dialog's parent.
  CUpdateCheck(IUpdatePrompts& prompts, QWidget* dialogParent, QObject* parent = nullptr);
  ~CUpdateCheck() override;

  // The running version and description default to the program's version record.
  void SetRunningVersion(const QString& fileVersion) { m_runningVersion = fileVersion; }
  void SetFileDescription(const QString& description) { m_fileDescription = description; }
  // Starts the installer; StartInstaller() by default.
  void SetInstallerStarter(std::function<bool(const QString& path)> starter) { m_starter = std::move(starter); }

  // Sends the version query.
  void Start();

  // Runs the reply handler on a reply text (what Start() does when the reply arrives).
  void HandleVersionReply(const QByteArray& reply);

 signals:
  // An installer has been started: clear the modified flag and close the main window.
  void InstallerStarted();
  // The check is over: the reply was handled and any upgrade dialogue has ended.
  void Finished();

 private:
  void OnDownloadDone(const CSigDownloadDone& done);
  void DownloadAndRunInstaller(const VersionOffer& offer);

  IUpdatePrompts& m_prompts;
  QWidget* m_dialogParent;
  QString m_runningVersion;
  QString m_fileDescription;
  std::function<bool(const QString&)> m_starter;
  CUrlDownloadString* m_versionDownloader;
};

}  // namespace vek
