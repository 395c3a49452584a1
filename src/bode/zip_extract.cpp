#include "bode/zip_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "model/errors.h"
#include "model/number_text.h"
#include "model/shown_text.h"

namespace vek {

namespace {

// One archive opened read-only; closed without writing anything back.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

class FdCloser {
 public:
  explicit FdCloser(int fd) : m_fd(fd) {}
  ~FdCloser() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int get() const { return m_fd; }
  // Closes now; the errno of a failed close, 0 otherwise.
  int Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

std::string ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// Unpacking one archive: every failure becomes a FileError naming the archive.
class Extractor {
 public:
  Extractor(const std::string& zipPath, const std::string& folder, const ZipLimits& limits)
      : m_zipPath(zipPath), m_folder(folder), m_limits(limits) {
    if (m_folder.empty() || m_folder.back() != '/') m_folder += '/';
  }

  std::vector<std::string> Run() {
    Open();
    const std::vector<Entry> entries = CheckEntries();
    std::vector<std::string> files;
    for (const Entry& e : entries) {
      if (e.isFolder) {
        MakeFolders(e.path, true);
      } else {
        MakeFolders(e.path, false);
        WriteEntry(e);
        files.push_back(e.path);
      }
    }
    return files;
  }

 private:
  struct Entry {
    zip_uint64_t index;
    std::string name;  // as stored, for messages
    std::string path;  // normalised
    bool isFolder;
  };

  [[noreturn]] void Fail(const std::string& reason) const {
    throw FileError(m_zipPath, "Cannot unpack " + ShownPath(m_zipPath) + ": " + reason);
  }

  void Open() {
    // Non-blocking, so that a FIFO or device named by mistake cannot hang the program.
    FdCloser fd(::open(m_zipPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
      const int err = errno;
      throw FileError(m_zipPath, "Cannot open " + ShownPath(m_zipPath) + ": " + std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
      const int err = errno;
      throw FileError(m_zipPath, "Cannot read " + ShownPath(m_zipPath) + ": " + std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) throw FileError(m_zipPath, "Cannot open " + ShownPath(m_zipPath) + ": not a file");
    int code = 0;
    zip_t* z = zip_fdopen(fd.get(), 0, &code);
    if (!z) {
      if (code == ZIP_ER_NOZIP) Fail("it is not a zip archive");
      Fail(ZipErrorText(code));
    }
    fd.Release();  // the archive owns it now
    m_zip.reset(z);
  }

  std::vector<Entry> CheckEntries() {
    const zip_int64_t count = zip_get_num_entries(m_zip.get(), 0);
    if (count < 0) Fail(zip_strerror(m_zip.get()));
    if (static_cast<zip_uint64_t>(count) > m_limits.maxEntries) {
      Fail(CFormat("it holds %lld entries, more than the %llu accepted", static_cast<long long>(count),
                   static_cast<unsigned long long>(m_limits.maxEntries)));
    }
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::unordered_set<std::string> seen;
    zip_uint64_t declared = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(m_zip.get(), i, 0, &st) != 0) Fail(zip_strerror(m_zip.get()));
      if (!(st.valid & ZIP_STAT_NAME) || !st.name) Fail(CFormat("entry %llu has no name", (unsigned long long)i));
      Entry e{i, st.name, {}, false};
      const std::optional<std::string> path = NormalisedEntryPath(e.name);
      if (!path) Fail("the entry " + ShownText(e.name) + " would be written outside its folder");
      e.path = *path;
      // The analyser nests a few folders; thousands of levels only serve to exhaust the file
      // descriptors and path lengths of whoever unpacks or removes them.
      if (const auto depth = static_cast<std::size_t>(std::count(e.path.begin(), e.path.end(), '/')) + 1;
          depth > m_limits.maxFolderDepth) {
        Fail(CFormat("the entry %s is nested %zu folders deep, more than the %zu accepted", ShownText(e.name).c_str(),
                     depth, m_limits.maxFolderDepth));
      }
      e.isFolder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
      if (e.isFolder) {
        if (!e.path.empty()) entries.push_back(std::move(e));
        continue;
      }
      if (e.path.empty()) Fail("the entry " + ShownText(e.name) + " has no file name");
      if (!seen.insert(e.path).second) Fail("it holds the entry " + ShownText(e.name) + " twice");
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        Fail("the entry " + ShownText(e.name) + " is encrypted");
      if (st.valid & ZIP_STAT_SIZE) {
        // declared never exceeds the limit, so the sum cannot wrap.
        if (st.size > m_limits.maxUnpackedBytes || declared + st.size > m_limits.maxUnpackedBytes) TooLarge();
        declared += st.size;
      }
      entries.push_back(std::move(e));
    }
    return entries;
  }

  [[noreturn]] void TooLarge() const {
    Fail(CFormat("it unpacks to more than %llu bytes", static_cast<unsigned long long>(m_limits.maxUnpackedBytes)));
  }

  // Creates the folders of path below the root (all of them when the path is a folder itself).
  void MakeFolders(const std::string& path, bool includingLast) {
    std::size_t pos = 0;
    for (;;) {
      const std::size_t slash = path.find('/', pos);
      if (slash == std::string::npos && !includingLast) return;
      const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
      const std::string full = m_folder + part;
      if (::mkdir(full.c_str(), 0700) != 0) {
        const int err = errno;
        struct stat st {};
        if (err != EEXIST || ::lstat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
          Fail("cannot create the folder " + ShownText(part) + ": " + std::strerror(err == EEXIST ? ENOTDIR : err));
      }
      if (slash == std::string::npos) return;
      pos = slash + 1;
    }
  }

  void WriteEntry(const Entry& e) {
    const std::string full = m_folder + e.path;
    ZipFileHandle in(zip_fopen_index(m_zip.get(), e.index, 0));
    if (!in) Fail("cannot read the entry " + ShownText(e.name) + ": " + zip_strerror(m_zip.get()));
    FdCloser out(::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
      const int err = errno;
      Fail("cannot write " + ShownText(e.path) + ": " + std::strerror(err));
    }
    char buffer[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
      if (n < 0) Fail("the entry " + ShownText(e.name) + " is damaged: " + zip_file_strerror(in.get()));
      if (n == 0) break;
      m_unpacked += static_cast<zip_uint64_t>(n);
      if (m_unpacked > m_limits.maxUnpackedBytes) TooLarge();
      const char* p = buffer;
      auto left = static_cast<std::size_t>(n);
      while (left > 0) {
        const ssize_t w = ::write(out.get(), p, left);
        if (w < 0) {
          if (errno == EINTR) continue;
          const int err = errno;
          Fail("cannot write " + ShownText(e.path) + ": " + std::strerror(err));
        }
        p += w;
        left -= static_cast<std::size_t>(w);
      }
    }
    // Closing the entry is where a checksum mismatch of the last block shows.
    const int code = zip_fclose(in.release());
    if (code != 0) Fail("the entry " + ShownText(e.name) + " is damaged: " + ZipErrorText(code));
    if (const int err = out.Close(); err != 0) Fail("cannot write " + ShownText(e.path) + ": " + std::strerror(err));
  }

  const std::string& m_zipPath;
  std::string m_folder;
  ZipLimits m_limits;
  ZipHandle m_zip;
  zip_uint64_t m_unpacked = 0;
};

}  // namespace

std::optional<std::string> NormalisedEntryPath(std::string_view name) {
  // A drive letter ("C:" or "C:\x") makes a name absolute on the system that may have written it.
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return std::nullopt;
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= name.size()) {
    std::size_t end = name.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(pos, end - pos);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string path;
  for (const std::string_view part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

std::vector<std::string> ExtractZip(const std::string& zipPath, const std::string& folder, const ZipLimits& limits) {
  return Extractor(zipPath, folder, limits).Run();
}

}  // namespace vek
