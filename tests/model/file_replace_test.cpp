#include "model/file_replace.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/temporaries.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vek-replace-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
  std::string Write(const std::string& name, const std::string& text, mode_t mode) const {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static unsigned ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // Names in the test folder, to see that no temporary is left behind.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_dir;
};

TEST_F(FileReplaceTest, ReplacesContentKeepingPermissionsAndLinks) {
  // More than one write's worth, with bytes a text stream would alter.
  std::string bytes(300000, 'x');
  bytes[0] = '\0';
  bytes[1] = '\r';
  bytes[2] = '\n';
  const std::string path = Write("target.dat", "old", 0640);
  ASSERT_FALSE(ReplaceFileContents(path, bytes));
  EXPECT_EQ(Read(path), bytes);
  EXPECT_EQ(ModeOf(path), 0640u);

  // Through a link: the file it names gets the content and keeps its 0604, the link stays a link.
  ::chmod(path.c_str(), 0604);
  const std::string link = PathOf("link.dat");
  fs::create_symlink(path, link);
  ASSERT_FALSE(ReplaceFileContents(link, "through the link"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(path), "through the link");
  EXPECT_EQ(ModeOf(path), 0604u);

  // An empty content empties the file; a new file is made with the usual permissions.
  ASSERT_FALSE(ReplaceFileContents(path, ""));
  EXPECT_EQ(fs::file_size(path), 0u);
  const mode_t oldMask = ::umask(027);
  const std::error_code created = ReplaceFileContents(PathOf("new.dat"), "new");
  ::umask(oldMask);
  ASSERT_FALSE(created) << created.message();
  EXPECT_EQ(Read(PathOf("new.dat")), "new");
  EXPECT_EQ(ModeOf(PathOf("new.dat")), 0640u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"link.dat", "new.dat", "target.dat"}));
}

TEST_F(FileReplaceTest, FailureKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string path = Write("target.dat", "previous content", 0600);
  fs::create_directory(m_dir / "folder.dat");

  struct Case {
    std::string path;
    int cause;
  };
  for (const Case& c :
       {Case{PathOf("folder.dat"), EISDIR}, Case{PathOf("missing/target.dat"), ENOENT}, Case{std::string(), ENOENT}}) {
    const std::error_code ec = ReplaceFileContents(c.path, "content");
    EXPECT_EQ(ec, std::error_code(c.cause, std::generic_category())) << c.path << ": " << ec.message();
  }
  EXPECT_TRUE(fs::is_empty(m_dir / "folder.dat"));
  EXPECT_FALSE(fs::exists(m_dir / "missing"));

  // A write that fails half-way (the file size limit stops it).
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::error_code ec = ReplaceFileContents(path, std::string(5000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(ec, std::error_code(EFBIG, std::generic_category())) << ec.message();

  // A replacement abandoned before its commit, and one whose temporary vanished before it.
  {
    CFileReplacement abandoned;
    ASSERT_FALSE(abandoned.Create(path));
    ASSERT_EQ(::write(abandoned.fd(), "half", 4), 4);
    EXPECT_TRUE(fs::exists(abandoned.temporaryPath()));
  }
  {
    CFileReplacement vanished;
    ASSERT_FALSE(vanished.Create(path));
    ASSERT_EQ(::unlink(vanished.temporaryPath().c_str()), 0);
    EXPECT_EQ(vanished.Commit(), std::error_code(ENOENT, std::generic_category()));
  }
  EXPECT_EQ(Read(path), "previous content");
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"folder.dat", "target.dat"}));
}

// A writer that builds its own file and renames it over the temporary, as the zip library does: the
// committed file is that one, with the permissions of the file it replaces.
TEST_F(FileReplaceTest, FilePutInPlaceOfTheTemporaryIsCommitted) {
  const std::string path = Write("target.dat", "old", 0640);
  const std::string link = PathOf("link.dat");
  fs::create_symlink(path, link);
  CFileReplacement replacement;
  ASSERT_FALSE(replacement.Create(link));
  EXPECT_EQ(fs::path(replacement.temporaryPath()).parent_path(), m_dir);
  const std::string own = Write("own.dat", "written elsewhere", 0600);
  ASSERT_EQ(::rename(own.c_str(), replacement.temporaryPath().c_str()), 0);
  ASSERT_FALSE(replacement.Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(path), "written elsewhere");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"link.dat", "target.dat"}));
}

// Saving onto a FIFO or a device node used to rename an ordinary file over it (as root, a save to
// /dev/null would have replaced the system's /dev/null). Neither is replaced, directly or through a
// link, and nothing is left beside them.
TEST_F(FileReplaceTest, DeviceNodesAndFifosAreNotReplaced) {
  const std::string fifo = PathOf("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = PathOf("link-to-pipe");
  fs::create_symlink(fifo, link);
  std::vector<std::string> targets = {fifo, link};
  // A character device of our own where the system allows making one (the null device's numbers).
  const std::string device = PathOf("null");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back(device);
  for (const std::string& target : targets) {
    const std::error_code ec = ReplaceFileContents(target, "content");
    EXPECT_EQ(ec, ReplaceRefusal::kNotRegularFile) << target << ": " << ec.message();
    EXPECT_NE(ec.message().find("not a regular file"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(link));
  if (targets.size() == 3) {
    EXPECT_TRUE(fs::is_character_file(device));
  }
  std::vector<std::string> expected = {"link-to-pipe", "pipe"};
  if (targets.size() == 3) expected.insert(expected.begin() + 1, "null");
  EXPECT_EQ(Listing(), expected);
}

// A read-only file is how a released design is protected: it is refused, even for root (whom the
// permission would not stop), and stays as it was.
TEST_F(FileReplaceTest, ReadOnlyDesignIsNotReplaced) {
  const std::string path = Write("released.vek", "released", 0444);
  const std::error_code ec = ReplaceFileContents(path, "changed");
  EXPECT_EQ(ec, ReplaceRefusal::kReadOnly) << ec.message();
  EXPECT_NE(ec.message().find("read-only"), std::string::npos);
  EXPECT_TRUE(IsReadOnlyFile(path));
  EXPECT_EQ(Read(path), "released");
  EXPECT_EQ(ModeOf(path), 0444u);
  EXPECT_EQ(Listing(), std::vector<std::string>{"released.vek"});
  // Writable again, it is replaced as usual.
  ::chmod(path.c_str(), 0644);
  EXPECT_FALSE(IsReadOnlyFile(path));
  EXPECT_FALSE(ReplaceFileContents(path, "changed"));
  EXPECT_EQ(Read(path), "changed");
}

// A save killed with -9 leaves its hidden temporary beside the design. The next save of the same
// design removes those older than a day; younger ones (a save running now) and those of other files
// stay.
TEST_F(FileReplaceTest, DebrisAfterInterruptionIsRemovedAtTheNextSave) {
  const std::string path = Write("design.vek", "old", 0644);
  const auto debris = [&](const std::string& random, const std::string& target, int ageHours) {
    const std::string name = ".vek-save-" + random + "-" + target;
    Write(name, "half", 0644);
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(ageHours);
    fs::last_write_time(m_dir / name, when);
    return name;
  };
  debris("0123456789abcdef", "design.vek", 49);
  debris("fedcba9876543210", "design.vek", 25);
  const std::string young = debris("00000000000000aa", "design.vek", 1);
  const std::string other = debris("00000000000000bb", "other.vek", 49);
  const std::string longer = debris("00000000000000cc", "design.vek.bak", 49);
  ASSERT_FALSE(ReplaceFileContents(path, "new"));
  EXPECT_EQ(Read(path), "new");
  std::vector<std::string> expected = {young, other, longer, "design.vek"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(), expected);
}

// While a replacement is in progress its temporary is listed with the process's temporaries, which an
// interrupted run removes.
TEST_F(FileReplaceTest, DebrisAfterInterruptionTemporaryIsListedUntilCommitted) {
  const std::string path = Write("design.vek", "old", 0644);
  CFileReplacement replacement;
  ASSERT_FALSE(replacement.Create(path));
  const std::string temporary = replacement.temporaryPath();
  EXPECT_EQ(fs::path(temporary).filename().string().rfind(".vek-save-", 0), 0u);
  RemoveRegisteredTemporaries();  // what an interrupt does
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"design.vek"});
}

}  // namespace
}  // namespace vek
