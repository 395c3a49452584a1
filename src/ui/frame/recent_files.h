#pragma once

#include <QString>
#include <QStringList>

namespace vek {

// The four most recently used design files, newest first, kept in the settings section
// "Recent File List" as "File1" to "File4". Every change is written at once, so the list survives a
// program that does not end normally.
class CRecentFileList {
 public:
  static constexpr int kSize = 4;

  void Load();
  const QStringList& files() const { return m_files; }

  // Puts path first (removing an earlier entry of the same file) and drops the oldest beyond four.
  void Add(const QString& path);
  void Remove(const QString& path);

 private:
  void Save() const;

  QStringList m_files;
};

}  // namespace vek
