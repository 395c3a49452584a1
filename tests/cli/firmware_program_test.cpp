// vek-cli firmware run as a program, the way a firmware build would run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_runner.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;

const std::string kExample = VEK_EXAMPLES_DIR "/buck-12v-3v3-digital.vek";

class FirmwareProgram : public ::testing::Test {
 protected:
  TempDir dir;
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, dir.path()); }
};

TEST_F(FirmwareProgram, ReportsTheLimitCycleAndWritesBothFiles) {
  const fs::path out = dir.path() / "fw";
  fs::create_directory(out);
  const ProgramResult r = Run({"firmware", kExample, "--format", "ti-iq", "-o", out.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* part : {"Limit cycle", "90 mV to 110 mV", "quantised controller: crossover",
                           "sampled-data loop (hold and delay)", "wrote vek_controller.h and vek_controller.c"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_TRUE(fs::is_regular_file(out / "vek_controller.h"));
  EXPECT_TRUE(fs::is_regular_file(out / "vek_controller.c"));

  // A fine enough high-resolution step settles it.
  const ProgramResult hr = Run({"firmware", kExample, "--format", "float", "--hr-step", "100"});
  ASSERT_EQ(hr.exitCode, 0) << hr.err;
  EXPECT_EQ(hr.out.find("Limit cycle"), std::string::npos) << hr.out;
  EXPECT_NE(hr.out.find("high-resolution PWM step moves the output"), std::string::npos) << hr.out;
}

TEST_F(FirmwareProgram, BadRequestsFailWithOneLineAndNoFiles) {
  const fs::path existing = dir.path() / "keep";
  fs::create_directory(existing);
  std::ofstream(existing / "vek_controller.h") << "old";
  fs::create_directory(existing / "vek_controller.c");  // cannot be replaced by a file
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } rows[] = {
      {{"firmware", kExample}, 1, "firmware needs --format KIND"},
      {{"firmware", kExample, "--format", "q31"}, 1, "unknown format 'q31'"},
      {{"firmware", kExample, "--format", "float", "--hr-step", "-5"}, 1, "--hr-step needs"},
      {{"firmware", kExample, "--format", "ti-iq", "--set", "B0=40"}, 1, "B0 = 40 does not fit"},
      {{"firmware", kExample, "--format", "float", "--set", "ad=0"}, 1, "analog"},
      {{"firmware", kExample, "--format", "float", "-o", (dir.path() / "missing").string()}, 2, "does not exist"},
      {{"firmware", kExample, "--format", "float", "-o", existing.string()}, 2, "cannot write"},
  };
  for (const auto& row : rows) {
    const ProgramResult r = Run(row.args);
    EXPECT_EQ(r.exitCode, row.exitCode) << row.message << "\n" << r.err;
    EXPECT_EQ(r.out, "") << row.message;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  std::ifstream kept(existing / "vek_controller.h");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "old");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace vek::cli::test
