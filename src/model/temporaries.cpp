#include "model/temporaries.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace vek {

namespace fs = std::filesystem;

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<std::string, bool>> entries;
};

Registry& TheRegistry() {
  // Never destroyed: a signal's clean-up may run while static objects are being torn down.
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void RegisterTemporary(const std::string& path, bool folder) {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  r.entries.emplace_back(path, folder);
}

void UnregisterTemporary(const std::string& path) {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  const auto it = std::find_if(r.entries.rbegin(), r.entries.rend(), [&](const auto& e) { return e.first == path; });
  if (it != r.entries.rend()) r.entries.erase(std::next(it).base());
}

void RemoveRegisteredTemporaries() {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  for (const auto& [path, folder] : r.entries) {
    std::error_code ec;
    if (folder)
      RemoveTree(path);
    else
      fs::remove(path, ec);
  }
  r.entries.clear();
}

bool RemoveTree(const std::string& path,
                const std::function<void(const std::string& entry, const std::error_code& cause)>& failed) {
  const auto report = [&](const fs::path& entry, const std::error_code& cause) {
    if (failed) failed(entry.string(), cause);
  };
  fs::path root(path);
  if (!root.has_filename()) root = root.parent_path();
  std::error_code ec;
  const fs::file_status rootStatus = fs::symlink_status(root, ec);
  if (rootStatus.type() == fs::file_type::not_found) return true;
  if (rootStatus.type() != fs::file_type::directory) {
    if (!fs::remove(root, ec) && ec) report(root, ec);
    return !fs::exists(fs::symlink_status(root, ec));
  }

  // Depth first without recursion: a folder is listed once (its listing closed before any entry is
  // handled), its files removed and its subfolders put on the stack; it is removed itself when it
  // comes up again, after everything above it on the stack.
  std::vector<std::pair<fs::path, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto& [folder, listed] = stack.back();
    if (listed) {
      const fs::path done = folder;
      stack.pop_back();
      if (!fs::remove(done, ec) && ec) report(done, ec);
      continue;
    }
    listed = true;
    std::vector<fs::path> subfolders;
    std::vector<fs::path> others;
    {
      fs::directory_iterator it(folder, ec);
      if (ec) {
        report(folder, ec);
      } else {
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
          std::error_code typeError;
          const bool isFolder = fs::symlink_status(it->path(), typeError).type() == fs::file_type::directory;
          (isFolder ? subfolders : others).push_back(it->path());
        }
        if (ec) report(folder, ec);
      }
    }
    for (const fs::path& entry : others)
      if (!fs::remove(entry, ec) && ec) report(entry, ec);
    // folder and listed refer into the stack; they are not used after it grows.
    for (fs::path& sub : subfolders) stack.emplace_back(std::move(sub), false);
  }
  return fs::symlink_status(root, ec).type() == fs::file_type::not_found;
}

}  // namespace vek
