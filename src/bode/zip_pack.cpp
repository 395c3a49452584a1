#include "bode/zip_pack.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "model/errors.h"
#include "model/shown_text.h"

namespace vek {

namespace fs = std::filesystem;

namespace {

struct ZipDiscarder {
  void operator()(zip_t* z) const { zip_discard(z); }
};

class Packer {
 public:
  Packer(const std::string& folder, const std::string& zipPath) : m_folder(folder), m_zipPath(zipPath) {}

  void Run() {
    int code = 0;
    zip_t* z = zip_open(m_zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
      zip_error_t e;
      zip_error_init_with_code(&e, code);
      const std::string why = zip_error_strerror(&e);
      zip_error_fini(&e);
      Fail(why);
    }
    m_zip.reset(z);
    AddFolder(m_folder, "");
    // The archive is written only here, through the zip library's own temporary file.
    if (zip_close(m_zip.get()) != 0) Fail(zip_strerror(m_zip.get()));
    static_cast<void>(m_zip.release());
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const {
    throw FileError(m_zipPath, "cannot build the archive " + ShownPath(m_zipPath) + ": " + reason);
  }

  void AddFolder(const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) Fail("cannot list " + ShownText(prefix.empty() ? "." : prefix) + ": " + ec.message());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
      const std::string name = prefix + entry.filename().string();
      const fs::file_status st = fs::symlink_status(entry, ec);
      if (ec) Fail("cannot read " + ShownText(name) + ": " + ec.message());
      if (st.type() == fs::file_type::directory) {
        if (zip_dir_add(m_zip.get(), name.c_str(), ZIP_FL_ENC_GUESS) < 0)
          Fail("cannot add the folder " + ShownText(name) + ": " + zip_strerror(m_zip.get()));
        AddFolder(entry, name + "/");
      } else if (st.type() == fs::file_type::regular) {
        zip_source_t* source = zip_source_file(m_zip.get(), entry.c_str(), 0, -1);
        if (!source) Fail("cannot add the file " + ShownText(name) + ": " + zip_strerror(m_zip.get()));
        if (zip_file_add(m_zip.get(), name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
          zip_source_free(source);
          Fail("cannot add the file " + ShownText(name) + ": " + zip_strerror(m_zip.get()));
        }
      } else {
        Fail(ShownText(name) + " is neither a file nor a folder");
      }
    }
  }

  fs::path m_folder;
  const std::string& m_zipPath;
  std::unique_ptr<zip_t, ZipDiscarder> m_zip;
};

}  // namespace

void ZipFolder(const std::string& folder, const std::string& zipPath) {
  Packer(folder, zipPath).Run();
}

}  // namespace vek
