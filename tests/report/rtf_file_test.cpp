#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/markup_document.h"
#include "report/rtf_picture.h"
#include "rtf_test_reader.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using test::ReadRtfStrictly;
using test::RtfDocument;

// A complete PNG of 2 x 1 pixels (one red, one blue).
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff,
    0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class RtfFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "markup-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A summary as the page builds it: lines, then below them a blank paragraph and a plot.
  static CMarkupDocument Summary() {
    CMarkupDocument doc;
    doc.AppendMarkup("<h1>Vek Converter Design Summary - buck{1}.vek</h1>");
    doc.AppendMarkup("<b>Output voltage:</b> 3.300 V");
    doc.AppendMarkup("<b>Phase Margin:</b> 60 \xC2\xB0");
    doc.ShowText();
    doc.InsertText("\r \n");
    EXPECT_TRUE(doc.InsertPng(kPng));
    return doc;
  }

  fs::path m_dir;
};

TEST_F(RtfFileTest, SavedSummaryOpensWithItsTextAndPicture) {
  const CMarkupDocument doc = Summary();
  const std::string path = PathOf("summary.rtf");
  std::string error;
  ASSERT_TRUE(doc.SaveAsRtf(path, &error)) << error;
  const std::string saved = Read(path);
  EXPECT_EQ(saved, doc.Rtf());

  const RtfDocument rtf = ReadRtfStrictly(saved);
  EXPECT_EQ(rtf.Text(),
            "Vek Converter Design Summary - buck{1}.vek\nOutput voltage: 3.300 V\nPhase Margin: 60 \xC2\xB0\n"
            "\n \n\xEF\xBF\xBC\n");
  ASSERT_EQ(rtf.pictures.size(), 1u);
  const auto& picture = rtf.pictures[0];
  EXPECT_EQ(picture.kind, "pngblip");
  EXPECT_EQ(picture.picw, 2);
  EXPECT_EQ(picture.pich, 1);
  EXPECT_EQ(picture.picwgoal, 30);  // 15 twips a pixel at 96 pixels an inch
  EXPECT_EQ(picture.pichgoal, 15);
  EXPECT_EQ(picture.data, kPng);
  EXPECT_EQ(Listing(), std::vector<std::string>{"summary.rtf"});
}

TEST_F(RtfFileTest, PictureThatIsNoCompletePngIsRefused) {
  std::vector<std::uint8_t> cut(kPng.begin(), kPng.end() - 1);
  std::vector<std::uint8_t> wrongSignature = kPng;
  wrongSignature[1] = 'Q';
  std::vector<std::uint8_t> zeroWidth = kPng;
  zeroWidth[19] = 0;
  std::vector<std::uint8_t> huge = kPng;
  huge[17] = 0x80;  // more than 32767 pixels wide
  for (const auto& bad : {cut, wrongSignature, zeroWidth, huge, std::vector<std::uint8_t>{}}) {
    CMarkupDocument doc;
    doc.AppendMarkup("text");
    doc.ShowText();
    const std::string before = doc.Rtf();
    std::string error;
    EXPECT_FALSE(doc.InsertPng(bad, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(doc.Rtf(), before);
  }
  EXPECT_EQ(ReadPngSize(kPng)->width, 2u);
  EXPECT_EQ(ReadPngSize(kPng)->height, 1u);
}

TEST_F(RtfFileTest, FailedSaveReportsAndLeavesTheExistingFile) {
  const CMarkupDocument doc = Summary();
  // A folder that does not exist, a target that is a folder, no path at all.
  fs::create_directory(m_dir / "folder.rtf");
  for (const std::string& bad : {PathOf("missing/summary.rtf"), PathOf("folder.rtf"), std::string()}) {
    std::string error;
    EXPECT_FALSE(doc.SaveAsRtf(bad, &error)) << bad;
    EXPECT_NE(error.find("Cannot save \"" + bad + "\": "), std::string::npos) << error;  // path quoted as everywhere
  }
  EXPECT_FALSE(fs::exists(m_dir / "missing"));
  EXPECT_TRUE(fs::is_empty(m_dir / "folder.rtf"));

  // A write that fails half-way (the file size limit stops it) keeps the previous file and leaves no
  // temporary behind.
  const std::string path = PathOf("summary.rtf");
  { std::ofstream(path) << "previous summary"; }
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool saved = doc.SaveAsRtf(path, &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(saved);
  EXPECT_NE(error.find("summary.rtf"), std::string::npos) << error;
  EXPECT_EQ(Read(path), "previous summary");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"folder.rtf", "summary.rtf"}));

  // With room, the same save replaces the file, keeping its permissions.
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(doc.SaveAsRtf(path, &error)) << error;
  EXPECT_EQ(Read(path), doc.Rtf());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"folder.rtf", "summary.rtf"}));
}

}  // namespace
}  // namespace vek
