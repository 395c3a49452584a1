// The tolerance set in the design file: written beside the symbols, read back exactly, absent in
// older files (which load with the defaults), and a damaged one refused like any unreadable value.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/vek_doc.h"
#include "tolerance/tolerance_set.h"
#include "tolerance_fixture.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch folder under the system temporary directory and deletes it
// afterwards, so the design files the tests save never meet those of another test or of another
// run of the suite.
class ToleranceArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the current test's name, so two tests in one run,
    // or two runs at once, get different folders.
    m_dir = fs::temp_directory_path() / ("vek-tol-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  // remove_all deletes the folder together with every file the test wrote into it.
  void TearDown() override { fs::remove_all(m_dir); }
  std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
  // Binary mode keeps the saved bytes exactly as written, so the text edits below change precisely
  // what OpenDocument will read back.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The temporary ofstream is closed at the end of this statement, so the file is complete on disk
  // before the test opens it again.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  fs::path m_dir;
};

TEST_F(ToleranceArchive, RoundTripKeepsEveryItemExactly) {
  CVekDoc doc;
  test::LoadExample(doc, "buck-12v-3v3.vek");
  ToleranceSet set = DefaultToleranceSet();
  // The values are chosen so that a lossy writer would fail: 33.3333333333333 has many significant
  // digits, and 0.1 + 0.2 is not exactly 0.3, so the exact comparison after loading only holds if
  // every double is written at full precision.
  set[ToleranceItem::kL0] = Tolerance{12.5, 33.3333333333333, Distribution::kNormal, false};
  set[ToleranceItem::kResr] = Tolerance{0, 100, Distribution::kUniform, false};
  set[ToleranceItem::kCTR] = Tolerance{40, 60, Distribution::kNormal, false};
  set.c0Derating = 0.1 + 0.2;  // not a short decimal
  ASSERT_TRUE(doc.SetTolerances(set));
  // Taking a new tolerance set counts as an edit of the design, so the document must be marked
  // modified.
  EXPECT_TRUE(doc.modified());
  const std::string path = PathOf("t.vek");
  std::string error;
  ASSERT_TRUE(doc.SaveDocument(path, &error)) << error;
  EXPECT_NE(Read(path).find("<Tolerances>"), std::string::npos);

  CVekDoc loaded;
  ASSERT_TRUE(loaded.OpenDocument(path, &error)) << error;
  // The comparison covers the whole set (each item's sides, distribution and design-limit flag,
  // and the derating), all compared exactly.
  EXPECT_EQ(loaded.tolerances(), set);
  // The design itself is unchanged by the extra section.
  EXPECT_EQ(loaded.symbols().PmMin, doc.symbols().PmMin);
  // A new design starts from the defaults again.
  loaded.NewDocument();
  EXPECT_EQ(loaded.tolerances(), DefaultToleranceSet());
}

TEST_F(ToleranceArchive, FileWithoutTheSectionLoadsWithTheDefaults) {
  CVekDoc doc;
  // A non-default set is installed first, so loading the older file has to reset it; without this
  // step the check would also pass if the load left the set untouched.
  ASSERT_TRUE(doc.SetTolerances(test::ZeroToleranceSet()));
  test::LoadExample(doc, "flyback-48v-12v.vek");  // written before tolerances existed
  EXPECT_EQ(doc.tolerances(), DefaultToleranceSet());
}

// Items this program does not know (a later program's) are passed over, as is an unknown section;
// items the file does not name keep their defaults.
TEST_F(ToleranceArchive, UnknownItemsAndSectionsArePassedOver) {
  CVekDoc doc;
  test::LoadExample(doc, "buck-12v-3v3.vek");
  const std::string path = PathOf("t.vek");
  ASSERT_TRUE(doc.SaveDocument(path));
  std::string text = Read(path);
  const std::size_t end = text.find("</VekArchive>");
  ASSERT_NE(end, std::string::npos);
  std::string replaced = text;
  const std::size_t start = replaced.find("<Tolerances>");
  // stop is the index just past the closing tag, so the replace swaps the whole section, tags
  // included, for the edited one followed by the unknown section.
  const std::size_t stop = replaced.find("</Tolerances>") + std::string("</Tolerances>").size();
  replaced.replace(
      start, stop - start,
      "<Tolerances><Tolerance name=\"Fs\" minus=\"2\" plus=\"3\" distribution=\"normal\"/>"
      "<Tolerance name=\"Quartz\" minus=\"1\" plus=\"1\"/></Tolerances><FutureSection><X/></FutureSection>");
  Write(path, replaced);
  std::string error;
  CVekDoc loaded;
  ASSERT_TRUE(loaded.OpenDocument(path, &error)) << error;
  ToleranceSet expected = DefaultToleranceSet();
  // Only Fs differs from the defaults: the Quartz entry and FutureSection must leave no trace in
  // the loaded set.
  expected[ToleranceItem::kFs] = Tolerance{2, 3, Distribution::kNormal, false};
  EXPECT_EQ(loaded.tolerances(), expected);
}

// One damaged element and a phrase that the load's error message must contain.
struct DamagedCase {
  const char* element;
  const char* reason;
};

TEST_F(ToleranceArchive, DamagedToleranceFailsTheLoadWithItsReason) {
  // The cases are a side beyond 100 %, a non-numeric side, an unknown distribution name and a
  // derating above one.
  const DamagedCase cases[] = {
      {"<Tolerance name=\"L0\" minus=\"120\" plus=\"20\"/>", "from 0 to 100"},
      {"<Tolerance name=\"L0\" minus=\"x\" plus=\"20\"/>", "not a number"},
      {"<Tolerance name=\"L0\" minus=\"5\" plus=\"5\" distribution=\"gauss\"/>", "unknown distribution"},
      {"<C0Derating>1.5</C0Derating>", "derating"},
  };
  CVekDoc doc;
  const std::string path = PathOf("t.vek");
  // The test relies on a new document's saved text containing a Tolerances section that it can
  // damage.
  ASSERT_TRUE(doc.SaveDocument(path));
  const std::string text = Read(path);
  for (const DamagedCase& c : cases) {
    std::string damaged = text;
    const std::size_t start = damaged.find("<Tolerances>");
    const std::size_t stop = damaged.find("</Tolerances>");
    // The closing tag is kept: everything from the opening tag up to "</Tolerances>" becomes the
    // opening tag followed by the one damaged element.
    damaged.replace(start, stop - start, std::string("<Tolerances>") + c.element);
    Write(path, damaged);
    std::string error;
    CVekDoc loaded;
    EXPECT_FALSE(loaded.OpenDocument(path, &error)) << c.element;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refused file leaves the document with the defaults, never with a partly read set.
    EXPECT_EQ(loaded.tolerances(), DefaultToleranceSet());
  }
}

TEST(ToleranceSetEdit, RefusedSetIsNotTaken) {
  CVekDoc doc;
  ToleranceSet bad = DefaultToleranceSet();
  // A single side of 101 % is enough for the whole set to be refused, with no change to the
  // document and no modified flag.
  bad[ToleranceItem::kL0].minusPercent = 101;
  EXPECT_FALSE(doc.SetTolerances(bad));
  EXPECT_EQ(doc.tolerances(), DefaultToleranceSet());
  EXPECT_FALSE(doc.modified());
}

}  // namespace
}  // namespace vek
