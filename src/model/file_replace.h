#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace vek {

// Why a file is not replaced although the folder would allow it.
enum class ReplaceRefusal {
  kNotRegularFile = 1,  // a device node, a FIFO or a socket
  kReadOnly,            // the file grants no writing
};
const std::error_category& ReplaceRefusalCategory();
inline std::error_code make_error_code(ReplaceRefusal r) {
  return {static_cast<int>(r), ReplaceRefusalCategory()};
}

// Replaces a file by a complete new one so that no reader ever sees a half-written file and the
// previous file survives any failure: the new content goes into a temporary file with an
// unpredictable name in the same folder, which is flushed to disk and then renamed over the target.
// Replacing through a symbolic link replaces the file it points to and keeps the link; the new file
// keeps the permissions of the one it replaces (a new file gets the usual ones). On failure the
// temporary is removed again. Only a regular file the user may write is replaced: a device node, a
// FIFO or a read-only file is refused (ReplaceRefusal). The temporary is hidden, names its target,
// and is listed with the process's temporaries (removed when the run is interrupted); a save also
// removes the day-old temporaries an earlier, killed save of the same target left behind.
//
// For content written by another library that insists on a path of its own: Create() the temporary,
// let the other writer fill (or rewrite) temporaryPath(), then Commit(). A replacement that is not
// committed removes its temporary when destroyed.
class CFileReplacement {
 public:
  CFileReplacement() = default;
  ~CFileReplacement();
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // Creates the empty temporary beside the file path names (or, for a link, the file it points to).
  // Fails for an empty path, a path naming a folder, a missing or unwritable folder.
  std::error_code Create(const std::string& path);

  // The temporary, open for writing; -1 before Create() and after Commit().
  int fd() const { return m_fd; }
  const std::string& temporaryPath() const { return m_temporary; }

  // Flushes whatever file is now at temporaryPath() to disk, gives it the kept permissions and
  // renames it over the target. On failure the temporary is removed and the target is untouched.
  std::error_code Commit();

 private:
  std::string m_target;
  std::string m_folder;
  std::string m_temporary;
  int m_fd = -1;
  unsigned m_mode = 0;  // given to the new file when m_keepMode
  bool m_keepMode = false;
  bool m_committed = false;
};

// True when path names a file that a replacement refuses as read-only (ReplaceRefusal::kReadOnly), so
// that the window can offer to save under another name.
bool IsReadOnlyFile(const std::string& path);

// Replaces the file at path by one holding exactly bytes, as described above. Returns the cause
// (an errno value of the generic category) when the file cannot be written: the folder is missing
// or not writable, the disk is full, the path is a folder or empty.
std::error_code ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace vek

template <>
struct std::is_error_code_enum<vek::ReplaceRefusal> : std::true_type {};
