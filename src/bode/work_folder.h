#pragma once

#include <string>
#include <string_view>

namespace vek {

class IReporter;

// Creates a new folder in the system's temporary folder (TMPDIR or the like, else /tmp) whose name is prefix
// followed by six random characters, readable and writable by the user alone. The name cannot be
// guessed beforehand and two calls never get the same folder, even within the same second or from
// two processes. Returns its path ending with '/'. Throws FileError when no folder can be made.
std::string CreateWorkFolder(std::string_view prefix);

// Deletes folder with everything in it (RemoveTree: links removed, never followed; no recursion and
// no open folder per level, so any depth goes). An entry that cannot be removed is reported as
// "Cannot remove "PATH": CAUSE" in words and the rest is still deleted; the operation never stops on
// it. Returns true when the folder is gone afterwards.
bool RemoveWorkFolder(const std::string& folder, IReporter* reporter);

// A working folder for one operation, removed again when the object goes, and by
// RemoveRegisteredTemporaries when the run is interrupted before.
class CWorkFolder {
 public:
  // Throws FileError like CreateWorkFolder.
  CWorkFolder(std::string_view prefix, IReporter* reporter);
  ~CWorkFolder();
  CWorkFolder(const CWorkFolder&) = delete;
  CWorkFolder& operator=(const CWorkFolder&) = delete;

  // The folder's path, ending with '/'.
  const std::string& path() const { return m_path; }
  // Deletes the folder now (see RemoveWorkFolder); later calls and the destructor do nothing.
  bool Remove();

 private:
  std::string m_path;
  IReporter* m_reporter;
  bool m_removed = false;
};

}  // namespace vek
