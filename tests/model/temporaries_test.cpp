// The process's list of temporaries and the removal of a folder tree.
#include "model/temporaries.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vek {
namespace {

namespace fs = std::filesystem;

class TemporariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vek-temporaries-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  fs::path m_dir;
};

// A .bode3 with 3,000 nested folders in an entry name used to leave 2,029 of them behind: the removal
// opened one folder per level and ran out of file descriptors. The tree is removed whatever its depth
// with only a handful of descriptors to spare, and links inside are removed, never followed.
TEST_F(TemporariesTest, DeepNestedFoldersAreRemovedWithFewDescriptors) {
  const fs::path root = m_dir / "work";
  fs::path deepest = root;
  for (int i = 0; i < 400; ++i) deepest /= "d";
  fs::create_directories(deepest);
  std::ofstream(deepest / "trace.MemoryTrace") << "x";
  std::ofstream(root / "d" / "file") << "y";
  const fs::path outside = m_dir / "outside";
  fs::create_directory(outside);
  std::ofstream(outside / "keep") << "z";
  fs::create_directory_symlink(outside, root / "d" / "link");

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit few = old;
  few.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  std::vector<std::string> failures;
  const bool removed = RemoveTree(root.string() + "/", [&](const std::string& entry, const std::error_code& cause) {
    failures.push_back(entry + ": " + cause.message());
  });
  ::setrlimit(RLIMIT_NOFILE, &old);

  EXPECT_TRUE(removed);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(outside / "keep"));
  EXPECT_TRUE(RemoveTree((m_dir / "never-there").string()));
}

// What an interrupted run removes: everything still listed, folders with their content; what was
// taken off the list stays.
TEST_F(TemporariesTest, DebrisAfterInterruptionListedTemporariesAreRemoved) {
  const fs::path folder = m_dir / "VekBodexABCDEF";
  fs::create_directories(folder / "Measurement" / "Traces");
  std::ofstream(folder / "Measurement" / "Traces" / "0.MemoryTrace") << "x";
  const fs::path file = m_dir / ".vek-save-0123456789abcdef-design.vek";
  std::ofstream(file) << "half";
  const fs::path kept = m_dir / "kept";
  std::ofstream(kept) << "k";
  RegisterTemporary(folder.string() + "/", true);
  RegisterTemporary(file.string(), false);
  RegisterTemporary(kept.string(), false);
  UnregisterTemporary(kept.string());
  RemoveRegisteredTemporaries();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(kept));
  RemoveRegisteredTemporaries();  // an empty list: nothing happens
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
}  // namespace vek
