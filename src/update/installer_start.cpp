/*
 * Decides which downloaded installers may run and starts them. The extension comes from the file
 * name's last dot, lower-cased, and only ".appimage" and ".deb" pass. StartInstaller gives an
 * AppImage owner read and execute rights and launches it detached in its own folder, while a
 * package goes to the desktop's default handler for its file URL.
 */
#include "update/installer_start.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vek {

bool IsInstallerExtension(const QString& lowerCaseExtension) {
  return lowerCaseExtension == QLatin1String(".appimage") || lowerCaseExtension == QLatin1String(".deb");
}

QString InstallerExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // Only the last dot counts, so "vek-1.0.AppImage" gives ".appimage"; a name without a dot gives
  // the empty text, which IsInstallerExtension rejects.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString InstallerFileName(const QString& urlFileName) {
  QString name = urlFileName;
  for (QChar& c : name) {
    const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                      c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-');
    if (!keep) c = QLatin1Char('_');
  }
  // A name of dots only ("." or "..") would name the folder or its parent, so it becomes
  // "installer"; the empty name also counts here.
  bool onlyDots = true;
  for (QChar c : name) onlyDots = onlyDots && c == QLatin1Char('.');
  return onlyDots ? QStringLiteral("installer") : name;
}

bool StartInstaller(const QString& path) {
  const QString extension = InstallerExtension(path);
  if (extension == QLatin1String(".appimage")) {
    QFile file(path);
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner)) return false;
    // An argument vector, never a shell command line.
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
  }
  if (extension == QLatin1String(".deb")) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  return false;
}

}  // namespace vek
