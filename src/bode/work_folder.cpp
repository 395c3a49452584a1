#include "bode/work_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/errors.h"
#include "model/number_text.h"
#include "model/reporter.h"
#include "model/shown_text.h"
#include "model/temporaries.h"

namespace vek {

namespace fs = std::filesystem;

namespace {

void ReportNotRemoved(IReporter* reporter, const std::string& path, const std::error_code& ec) {
  if (reporter) reporter->Report("Cannot remove " + ShownPath(path) + ": " + ec.message());
}

}  // namespace

std::string CreateWorkFolder(std::string_view prefix) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) throw FileError({}, "Cannot find the temporary folder: " + ec.message());
  std::string pattern = (temp / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp creates the folder atomically with mode 0700 and a random name; it fails rather than
  // reuse anything that is already there.
  if (!::mkdtemp(pattern.data())) {
    const int err = errno;
    throw FileError(temp.string(),
                    "Cannot create a working folder in " + ShownPath(temp.string()) + ": " + std::strerror(err));
  }
  pattern += '/';
  return pattern;
}

bool RemoveWorkFolder(const std::string& folder, IReporter* reporter) {
  // Only ever a folder this program made; an empty path or the root would be a bug.
  if (folder.empty() || folder.find_first_not_of('/') == std::string::npos) return false;
  return RemoveTree(folder, [reporter](const std::string& entry, const std::error_code& cause) {
    ReportNotRemoved(reporter, entry, cause);
  });
}

CWorkFolder::CWorkFolder(std::string_view prefix, IReporter* reporter)
    : m_path(CreateWorkFolder(prefix)), m_reporter(reporter) {
  // An interrupted import or export removes it as well.
  RegisterTemporary(m_path, true);
}

CWorkFolder::~CWorkFolder() {
  Remove();
}

bool CWorkFolder::Remove() {
  if (m_removed) return true;
  m_removed = true;
  const bool removed = RemoveWorkFolder(m_path, m_reporter);
  UnregisterTemporary(m_path);
  return removed;
}

}  // namespace vek
