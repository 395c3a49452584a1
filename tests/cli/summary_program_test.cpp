// vek-cli summary run as a program: the markup lines on stdout, the RTF file, and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;

class SummaryProgram : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path runDir = dir.path() / "run";  // the captured output goes here
  fs::path files = dir.path() / "files";

  void SetUp() override {
    fs::create_directory(runDir);
    fs::create_directory(files);
  }

  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, runDir); }
  std::string Path(const std::string& name) const { return (files / name).string(); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "output does not end in a line break";
    return lines;
  }

  // A saved flyback design, so that the summary's heading carries a file name.
  std::string SavedFlyback() {
    const std::string path = Path("fly back.vek");
    const ProgramResult r = Run({"save", path, "--set", "top=6", "--set", "Vout=12"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return path;
  }

  void ExpectFailure(const std::vector<std::string>& args, int code, const std::string& errorPart) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("vek-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line expected: " << r.err;
    EXPECT_NE(r.err.find(errorPart), std::string::npos) << r.err;
  }
};

TEST_F(SummaryProgram, MarkupLinesOfASavedDesign) {
  const std::string design = SavedFlyback();
  const ProgramResult r = Run({"summary", design, "--markup", "--set", "Vs_min=36"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GT(lines.size(), 20u);
  // The --set marks the design changed, which the title shows.
  EXPECT_EQ(lines[0], "<h1>Vek Converter Design Summary - fly back.vek * </h1>");
  EXPECT_EQ(lines[1], "<h2>Converter Specification</h1>");
  EXPECT_EQ(lines[2], "<b>Topology:</b> Flyback (DCM)");
  EXPECT_EQ(lines[4], "<b>Input voltage (min):</b> 36.000 V");
  EXPECT_EQ(lines[8], "<b>Output voltage:</b> 12.000 V");
  EXPECT_EQ(lines[9], "<b>Percentage output voltage ripple without second stage filter (pk-pk):</b> 0.500 %%");
  EXPECT_NE(r.out.find("\n<h2>Output Filter Inductor</h2>\nNot applicable\n"), std::string::npos) << r.out;
  EXPECT_EQ(lines.back(), "<black>Black</black> = Imported Bode 100 Measurement");

  // Without an option the summary comes as markup too; an unchanged design has the plain title.
  const ProgramResult plain = Run({"summary", design});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(Lines(plain.out)[0], "<h1>Vek Converter Design Summary - fly back.vek</h1>");
  EXPECT_EQ(Run({"summary", design, "--markup"}).out, plain.out);
}

TEST_F(SummaryProgram, RtfFile) {
  const std::string design = SavedFlyback();
  const std::string out = Path("summary.rtf");
  const ProgramResult r = Run({"summary", design, "--rtf", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string rtf = Read(out);
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf.substr(0, 80);
  EXPECT_EQ(rtf.substr(rtf.size() - 3), "}\r\n");
  EXPECT_NE(rtf.find("Vek Converter Design Summary - fly back.vek"), std::string::npos);
  EXPECT_NE(rtf.find("Not applicable\\par "), std::string::npos);
  // The doubled percent sign of the markup is one percent sign in the document.
  EXPECT_NE(rtf.find("Load step from 100% to:"), std::string::npos);
  EXPECT_EQ(rtf.find("%%"), std::string::npos);
  // The program built with the desktop libraries embeds the two plots and the circuit diagram as
  // PNG pictures; without them the file holds the text alone.
  std::size_t pictures = 0;
  for (std::size_t at = rtf.find("\\pngblip"); at != std::string::npos; at = rtf.find("\\pngblip", at + 1)) ++pictures;
#ifdef VEK_CLI_WITH_PICTURES
  EXPECT_EQ(pictures, 3u);
#else
  EXPECT_EQ(pictures, 0u);
#endif

  // --rtf=FILE replaces the file.
  const ProgramResult again = Run({"summary", "--rtf=" + out, "--set", "top=0"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  const std::string buck = Read(out);
  EXPECT_EQ(buck.find("Not applicable"), std::string::npos);
  EXPECT_NE(buck.find("Topology:\\b0  Buck"), std::string::npos) << buck.substr(0, 2000);
}

TEST_F(SummaryProgram, Errors) {
  ExpectFailure({"summary", "--rtf", Path("a.rtf"), "--markup"}, 1, "either --rtf OUT.rtf or --markup");
  ExpectFailure({"summary", "--markup", "--rtf=" + Path("a.rtf")}, 1, "either --rtf OUT.rtf or --markup");
  ExpectFailure({"summary", "--rtf"}, 1, "--rtf needs the output file");
  ExpectFailure({"summary", "--rtf="}, 1, "--rtf needs the output file");
  ExpectFailure({"summary", "--rtf", Path("a.rtf"), "--rtf", Path("b.rtf")}, 1, "--rtf given twice");
  ExpectFailure({"summary", "--json"}, 1, "unknown option '--json'");
  ExpectFailure({"calc", "--markup"}, 1, "unknown option '--markup'");
  ExpectFailure({"summary", "a.vek", "b.vek"}, 1, "unexpected argument 'b.vek'");
  ExpectFailure({"summary", "--set", "nosuch=1"}, 1, "nosuch");
  ExpectFailure({"summary", Path("missing.vek")}, 2, "missing.vek");
  EXPECT_FALSE(fs::exists(Path("a.rtf")));

  // A file that cannot be written: exit 2, the previous file untouched, no temporary left behind.
  const std::string existing = Path("keep.rtf");
  std::ofstream(existing) << "previous";
  fs::permissions(files, fs::perms::owner_read | fs::perms::owner_exec);
  const bool locked = !std::ofstream(Path("probe")).good();  // the superuser ignores the permissions
  if (locked) ExpectFailure({"summary", "--rtf", existing}, 2, "keep.rtf");
  fs::permissions(files, fs::perms::owner_all);
  fs::remove(Path("probe"));
  EXPECT_EQ(Read(existing), "previous");
  ExpectFailure({"summary", "--rtf", Path("no-such-folder/s.rtf")}, 2, "no-such-folder");
  ExpectFailure({"summary", "--rtf", files.string()}, 2, files.filename().string());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(files)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"keep.rtf"});
}

}  // namespace
}  // namespace vek::cli::test
