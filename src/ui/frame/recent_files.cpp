/*
 * Keeps the recent-file list in memory and mirrors it to the settings. Load reads the four slots;
 * Add and Remove change the list and then call Save straight away.
 */
#include "ui/frame/recent_files.h"

#include <QFileInfo>
#include <QSettings>

#include "ui/frame/app_settings.h"

namespace vek {

namespace {

QString EntryName(int number) {
  return QStringLiteral("File%1").arg(number);
}

bool SameFile(const QString& a, const QString& b) {
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

void CRecentFileList::Load() {
  QSettings settings(kSettingsCompany, kSettingsApplication);
  settings.beginGroup(kRecentFileSection);
  m_files.clear();
  // Empty slots are skipped, so with File2 missing, File3 becomes the second entry.
  for (int i = 1; i <= kSize; ++i) {
    const QString path = settings.value(EntryName(i)).toString();
    if (!path.isEmpty()) m_files.append(path);
  }
}

void CRecentFileList::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Paths are compared after making them absolute, so a relative and an absolute spelling of one
  // file count as one entry.
  m_files.removeIf([&](const QString& f) { return SameFile(f, absolute); });
  m_files.prepend(absolute);
  while (m_files.size() > kSize) m_files.removeLast();
  Save();
}

void CRecentFileList::Remove(const QString& path) {
  m_files.removeIf([&](const QString& f) { return SameFile(f, path); });
  Save();
}

void CRecentFileList::Save() const {
  QSettings settings(kSettingsCompany, kSettingsApplication);
  settings.beginGroup(kRecentFileSection);
  for (int i = 1; i <= kSize; ++i) {
    // Slots beyond the list are removed; otherwise a shorter list would get old entries back on
    // the next Load.
    if (i <= m_files.size())
      settings.setValue(EntryName(i), m_files[i - 1]);
    else
      settings.remove(EntryName(i));
  }
}

}  // namespace vek
