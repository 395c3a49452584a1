// vek-cli's analyser-file commands run as a program: bode-import and calc --bode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bode_fixture.h"
#include "cli/json_reader.h"
#include "cli/program_runner.h"
#include "model/number_text.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;
using vek::test::MemoryTraceText;
using vek::test::ScratchFolder;
using vek::test::TracePoint;

// Each test gets a fresh scratch folder and a "run" folder inside it, which is passed to
// RunProgram; tests that unpack check afterwards that scratch.TempEntries() is empty.
class BodeCli : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  // Initialised from scratch, so scratch must stay declared first: members are constructed in
  // declaration order.
  fs::path runDir = scratch.path() / "run";

  // The initialiser only forms the path; the folder is made here, before each test.
  void SetUp() override { fs::create_directory(runDir); }

  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, runDir); }

  // Passes only if the program exits with 0, every stderr line starts with the warning prefix and
  // stdout parses as JSON; on a parse failure an empty JsonValue is returned after the failure is
  // recorded.
  JsonValue RunJson(const std::vector<std::string>& args) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Nothing but warnings about the designed loop (a Generic design's placement may leave one).
    std::istringstream lines(r.err);
    // rfind(prefix, 0) can only match at position 0, so comparing it with 0 is a starts-with test.
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("vek-cli: warning: ", 0), 0u) << line;
    std::string error;
    auto doc = ParseJson(r.out, &error);
    EXPECT_TRUE(doc.has_value()) << error;
    return doc ? *doc : JsonValue{};
  }

  // A failure must give the expected exit code, print nothing to stdout and write exactly one
  // stderr line that starts with "vek-cli: " and contains errorPart.
  void ExpectFailure(const std::vector<std::string>& args, int code, const std::string& errorPart) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("vek-cli: ", 0), 0u) << r.err;
    // The first newline must be the last character. With an empty err both sides equal npos, so
    // this check alone passes; the prefix check above catches that case.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line expected: " << r.err;
    EXPECT_NE(r.err.find(errorPart), std::string::npos) << r.err;
  }

  std::string File(const char* name) const { return (scratch.path() / name).string(); }
};

// A missing key or a value that is not a number records a failure and returns -1e300, so the
// caller's comparison fails as well.
double Number(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.Find(key);
  EXPECT_NE(v, nullptr) << key;
  const auto n = v ? NumberOrNonFinite(*v) : std::nullopt;
  EXPECT_TRUE(n.has_value()) << key;
  return n.value_or(-1e300);
}

// A missing key gives ""; a key that is present but not a string still returns its text, with the
// failure recorded.
std::string Text(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.Find(key);
  EXPECT_TRUE(v && v->IsString()) << key;
  return v ? v->text : "";
}

const std::string kSample = std::string(VEK_SAMPLES_DIR) + "/bode100/STM32CubeG4_Buck_CurrentMode_SW.bode3";

// Skipped when the sample is absent, like the import tests that read the same file.
TEST_F(BodeCli, ImportPrintsTheTenMemoriesAsJson) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "sample files not found";
  const JsonValue doc = RunJson({"bode-import", kSample, "--json"});
  const JsonValue* memories = doc.Find("memories");
  ASSERT_TRUE(memories && memories->IsArray());
  ASSERT_EQ(memories->items.size(), 10u);
  const JsonValue& first = memories->items[0];
  EXPECT_EQ(Number(first, "index"), 0);
  EXPECT_EQ(Text(first, "name"), "0");
  EXPECT_EQ(Text(first, "traceName"), "Loop");
  EXPECT_EQ(Number(first, "points"), 201);
  EXPECT_EQ(Number(first, "measuredFx"), 3560.279536);
  EXPECT_NEAR(Number(first, "measuredPm"), 48.72463104205448, 1e-9);
  EXPECT_NEAR(Number(first, "measuredGm"), 14.197722225179348, 1e-9);
  EXPECT_NEAR(Number(first, "measuredSlope"), -24.756064782771144, 1e-9);
  // Memories 1 to 9 carry the " *Empty*" suffix, no trace name and zero points.
  for (std::size_t m = 1; m < 10; ++m) {
    const JsonValue& e = memories->items[m];
    EXPECT_EQ(Number(e, "index"), static_cast<double>(m));
    EXPECT_EQ(Text(e, "name"), std::to_string(m) + " *Empty*");
    EXPECT_EQ(Text(e, "traceName"), "");
    EXPECT_EQ(Number(e, "points"), 0);
  }
}

TEST_F(BodeCli, ImportPrintsATable) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "sample files not found";
  const ProgramResult r = Run({"bode-import", kSample});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The column spacing is part of the match: index, name, trace name, point count, Fx and the
  // rounded phase margin.
  EXPECT_NE(r.out.find("\n0       0             Loop                     201         3560.28     48.7246"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n9       9 *Empty*"), std::string::npos) << r.out;
}

// Exit code 2 marks a file that cannot be read; UsageErrors expects 1 for bad arguments.
TEST_F(BodeCli, FileThatCannotBeImportedExitsWithTwo) {
  std::ofstream(File("x.bode3")) << "plain text";
  // What failed, the path and the cause in words: no misspelt preamble naming another kind of file.
  ExpectFailure({"bode-import", File("x.bode3")}, 2,
                "vek-cli: Cannot unpack \"" + File("x.bode3") + "\": it is not a zip archive");
  // calc --bode stops at the same unpack failure; only the start of the message is matched here.
  ExpectFailure({"calc", "--bode", File("x.bode3"), "--set", "top=12"}, 2,
                "vek-cli: Cannot unpack \"" + File("x.bode3") + "\"");
  EXPECT_TRUE(scratch.TempEntries().empty());
}

TEST_F(BodeCli, UsageErrors) {
  // a.bode3 is never created in runDir, so each of these errors comes from the arguments alone.
  ExpectFailure({"bode-import"}, 1, "needs the analyser file");
  ExpectFailure({"bode-import", "a.bode3", "b.bode3"}, 1, "unexpected argument");
  ExpectFailure({"bode-import", "a.bode3", "--set", "Vout=5"}, 1, "unknown option");
  // 10 is one past the ten memories.
  ExpectFailure({"calc", "--bode", "a.bode3", "--plant-memory", "10"}, 1, "0 to 9");
  ExpectFailure({"calc", "--plant-memory", "1"}, 1, "--plant-memory needs --bode");
  ExpectFailure({"calc", "--bode"}, 1, "--bode needs");
}

TEST_F(BodeCli, GenericDesignFromAMeasuredPlant) {
  // Two memories of different gain; --plant-memory picks the second as the plant.
  const auto trace = [](const char* name, double scale) {
    std::vector<TracePoint> points;
    for (int i = 0; i < 20; ++i) {
      const double f = 100.0 * std::pow(10.0, i / 10.0);
      points.push_back({FormatExact(f), "0", FormatExact(-scale * 1000 / f)});
    }
    // Both traces take position 1, so memory order comes from the archive order: A fills memory 0
    // and B memory 1.
    return MemoryTraceText(name, 1, points);
  };
  vek::test::WriteBode3(File("two.bode3"), {trace("A", 1), trace("B", 10)});
  const JsonValue doc =
      RunJson({"calc", "--bode", File("two.bode3"), "--plant-memory", "1", "--set", "top=12", "--json"});
  const JsonValue* nominal = doc.Find("nominal");
  ASSERT_NE(nominal, nullptr);
  const JsonValue* plantGain = nominal->Find("PlantGain");
  const JsonValue* loopGain = nominal->Find("LoopGain");
  ASSERT_TRUE(plantGain && loopGain);
  ASSERT_EQ(plantGain->items.size(), 20u);
  EXPECT_EQ(loopGain->items.size(), 20u);
  // Memory 1: 10 x 1000 / f, so 60 dB at 10 Hz... at 100 Hz it is 100, 40 dB.
  EXPECT_NEAR(*NumberOrNonFinite(plantGain->items[0]), 40, 1e-9);
  const JsonValue* symbols = doc.Find("symbols");
  ASSERT_NE(symbols, nullptr);
  // The value 1 shows the requested memory was used rather than the fallback to memory 0.
  EXPECT_EQ(Number(*symbols->Find("plant_measurement_disp"), "value"), 1);
  EXPECT_EQ(Number(*symbols->Find("top"), "value"), 12);
  EXPECT_TRUE(scratch.TempEntries().empty());
}

}  // namespace
}  // namespace vek::cli::test
