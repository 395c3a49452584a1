#include "model/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "model/number_text.h"
#include "model/temporaries.h"

namespace vek {

namespace {

std::error_code Errno(int err) {
  return {err, std::generic_category()};
}

class RefusalCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "vek.replace"; }
  std::string message(int value) const override {
    switch (static_cast<ReplaceRefusal>(value)) {
      case ReplaceRefusal::kNotRegularFile:
        return "it is not a regular file (a device, a pipe or a socket is never replaced)";
      case ReplaceRefusal::kReadOnly:
        return "the file is read-only; save under another name, or make it writable first";
    }
    return "refused";
  }
};

// The hidden temporaries of a save name their target, so that a later save of the same file can
// recognise what an interrupted one (kill -9, a power cut) left behind.
constexpr std::string_view kTemporaryPrefix = ".vek-save-";
constexpr std::size_t kRandomLength = 16;
constexpr std::size_t kNameLengthInTemporary = 100;
constexpr long kStaleSeconds = 24 * 60 * 60;

std::string TemporaryName(std::string_view targetName, std::string_view random) {
  return std::string(kTemporaryPrefix) + std::string(random) + "-" +
         std::string(targetName.substr(0, kNameLengthInTemporary));
}

// Removes this user's temporaries of the same target that are older than a day: no save runs that
// long, so they are debris of one that was killed. Younger ones may belong to a save running now.
void RemoveStaleTemporaries(const std::string& folder, std::string_view targetName) {
  const std::string suffix = "-" + std::string(targetName.substr(0, kNameLengthInTemporary));
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryPrefix.size() + kRandomLength + suffix.size() ||
        name.substr(kTemporaryPrefix.size() + kRandomLength) != suffix)
      continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime > kStaleSeconds) stale.emplace_back(name);
  }
  for (const std::string& name : stale) (void)::unlinkat(::dirfd(dir), name.c_str(), 0);
  ::closedir(dir);
}

std::string RandomSuffix() {
  std::random_device rd;
  const std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  return CFormat("%016llx", static_cast<unsigned long long>(v));
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

CFileReplacement::~CFileReplacement() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_committed && !m_temporary.empty()) ::unlink(m_temporary.c_str());
  if (!m_temporary.empty()) UnregisterTemporary(m_temporary);
}

const std::error_category& ReplaceRefusalCategory() {
  static const RefusalCategory category;
  return category;
}

std::error_code CFileReplacement::Create(const std::string& path) {
  if (!m_temporary.empty()) return Errno(EINVAL);
  if (path.empty()) return Errno(ENOENT);

  // Through a symbolic link the file it points to is replaced, so that the link stays. A dangling
  // link cannot be resolved and is replaced itself.
  m_target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      m_target = resolved;
      std::free(resolved);
    }
  }
  const auto slash = m_target.find_last_of('/');
  m_folder = slash == std::string::npos ? "." : slash == 0 ? "/" : m_target.substr(0, slash);
  // The rename would refuse a folder anyway; refusing it now spares writing the whole file first.
  const bool exists = ::stat(m_target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Errno(EISDIR);
  // A device node or a FIFO is not a file to replace: renaming over /dev/null would put an ordinary
  // file in its place.
  if (exists && !S_ISREG(st.st_mode)) return ReplaceRefusal::kNotRegularFile;
  // A read-only file is how a user protects a released design. The rename would succeed in a
  // writable folder (and always for root), so the permission is checked here.
  if (exists && IsReadOnlyFile(m_target)) return ReplaceRefusal::kReadOnly;

  const std::string targetName = m_target.substr(slash == std::string::npos ? 0 : slash + 1);
  RemoveStaleTemporaries(m_folder, targetName);

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = m_folder + (m_folder.back() == '/' ? "" : "/") + TemporaryName(targetName, RandomSuffix());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return Errno(errno);
  }
  if (fd < 0) return Errno(EEXIST);
  m_fd = fd;
  m_temporary = temporary;
  RegisterTemporary(m_temporary, false);

  // The new file keeps the permissions of the one it replaces, set before any content is written
  // so that a private file's content is never readable by others on the way. A new file keeps the
  // permissions it was created with, even when another writer recreates the temporary.
  if (exists && S_ISREG(st.st_mode)) {
    m_mode = st.st_mode & 07777;
    m_keepMode = true;
    (void)::fchmod(m_fd, m_mode);
  } else if (::fstat(m_fd, &st) == 0) {
    m_mode = st.st_mode & 07777;
    m_keepMode = true;
  }
  return {};
}

std::error_code CFileReplacement::Commit() {
  if (m_temporary.empty() || m_committed) return Errno(EINVAL);
  int err = 0;
  if (m_fd >= 0) {
    if (::fsync(m_fd) != 0) err = errno;
    if (::close(m_fd) != 0 && err == 0) err = errno;
    m_fd = -1;
  }
  // Another writer may have put a new file at the temporary's name: that one is flushed and given
  // the permissions.
  if (err == 0) {
    const int fd = ::open(m_temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      err = errno;
    } else {
      if (m_keepMode) (void)::fchmod(fd, m_mode);
      if (::fsync(fd) != 0) err = errno;
      ::close(fd);
    }
  }
  if (err == 0 && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(m_temporary.c_str());
    UnregisterTemporary(m_temporary);
    m_temporary.clear();
    return Errno(err);
  }
  m_committed = true;
  UnregisterTemporary(m_temporary);
  // Make the rename itself durable; the file is complete either way, so a failure here is no failure.
  const int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::error_code ReplaceFileContents(const std::string& path, std::string_view bytes) {
  CFileReplacement replacement;
  if (const std::error_code ec = replacement.Create(path)) return ec;
  if (!WriteAll(replacement.fd(), bytes)) return Errno(errno);
  return replacement.Commit();
}

}  // namespace vek
