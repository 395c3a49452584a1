// vek-cli spice-parse and spice-run as programs: exit code, stdout and stderr.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/json_reader.h"
#include "cli/program_runner.h"
#include "spice/spice_test_logs.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using cli::test::ParseJson;
using cli::test::ProgramResult;
using cli::test::RunProgram;
using cli::test::TempDir;

class SpiceCli : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, dir.path()); }

  std::string Write(const char* name, const std::string& bytes) {
    const fs::path p = dir.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  TempDir dir;
};

TEST_F(SpiceCli, ParsePrintsComparisonsAndLoopPoints) {
  // A new design: Vout 3.3 V, Io 2 A, the whole input range at 12 V.
  const std::string log = Write("run.log",
                                "vekresvout: AVG(v(vout))=3.31 FROM 0 TO 1\r\n"
                                "vekresio: AVG(I(Rload))=1.5 FROM 0 TO 1\r\n" +
                                    test::FrequencyResponseLog({{100.0, 20.0, -90.0}, {1000.0, 0.0, 190.0}}));
  const ProgramResult r = Run({"spice-parse", log, "--range", "min", "--set", "Vout=3.2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> expected = {
      "<b>vout</b>         \t Vek: 3.2000 \t LT: 3.3100 \t <b><ok>MATCH</ok><b/>",
      "<b>io</b>         \t\t Vek: 2.0000 \t LT: 1.5000 \t <b><err>ERROR</err><b/>",
      "Freq [Hz]\tGain [dB]\tPhase [deg]",
  };
  std::string head;
  for (const std::string& l : expected) head += l + "\n";
  ASSERT_EQ(r.out.substr(0, head.size()), head);
  // Two points follow, one a line: frequency, gain, phase.
  const std::string points = r.out.substr(head.size());
  ASSERT_EQ(std::count(points.begin(), points.end(), '\n'), 2) << points;
  EXPECT_EQ(points.substr(0, 4), "100\t");

  const ProgramResult j = Run({"spice-parse", log, "--range=min", "--json"});
  ASSERT_EQ(j.exitCode, 0) << j.err;
  std::string error;
  const auto doc = ParseJson(j.out, &error);
  ASSERT_TRUE(doc) << error;
  const auto* lines = doc->Find("lines");
  ASSERT_TRUE(lines && lines->IsArray());
  ASSERT_EQ(lines->items.size(), 2u);
  EXPECT_EQ(lines->items[1].text, expected[1]);
  const auto* loop = doc->Find("loop");
  ASSERT_TRUE(loop && loop->IsObject());
  const auto* freq = loop->Find("Freq");
  const auto* gain = loop->Find("Gain");
  const auto* phase = loop->Find("Phase");
  ASSERT_TRUE(freq && gain && phase);
  ASSERT_EQ(freq->items.size(), 2u);
  ASSERT_EQ(gain->items.size(), 2u);
  ASSERT_EQ(phase->items.size(), 2u);
  EXPECT_EQ(freq->items[1].number, 1000.0);
  EXPECT_NEAR(gain->items[0].number, 20.0, 0.005);
  EXPECT_NEAR(phase->items[0].number, -270.0, 1e-9);
  EXPECT_NEAR(phase->items[1].number, -350.0, 1e-9);
}

TEST_F(SpiceCli, ParseWithoutStepsHasAnEmptyLoop) {
  const std::string log = Write("run.log", "vekresvout: AVG(v(vout))=3.3 FROM 0 TO 1\n");
  const ProgramResult j = Run({"spice-parse", log, "--range", "nom", "--json"});
  ASSERT_EQ(j.exitCode, 0) << j.err;
  const auto doc = ParseJson(j.out);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->Find("loop")->Find("Freq")->items.empty());
  const ProgramResult t = Run({"spice-parse", log, "--range", "nom"});
  EXPECT_EQ(t.out, "<b>vout</b>         \t Vek: 3.3000 \t LT: 3.3000 \t <b><ok>MATCH</ok><b/>\n");
}

TEST_F(SpiceCli, UsageAndFileErrors) {
  const std::string log = Write("run.log", "\n");
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } rows[] = {
      {{"spice-parse", "--range", "min"}, 1, "needs the LTspice log"},
      {{"spice-parse", log}, 1, "needs --range"},
      {{"spice-parse", log, "--range", "full"}, 1, "'full'"},
      {{"spice-parse", log, "--range", "min", "--range", "max"}, 1, "given twice"},
      {{"spice-parse", log, "--range", "min", "--kind", "open"}, 1, "unknown option '--kind'"},
      {{"spice-parse", "a.vek", "b.log", "c.log", "--range", "min"}, 1, "unexpected argument"},
      {{"spice-parse", (dir.path() / "missing.log").string(), "--range", "min"}, 2, "missing.log"},
      {{"spice-run", "--range", "min"}, 1, "needs --kind"},
      {{"spice-run", "--kind", "open"}, 1, "needs --range"},
      {{"spice-run", "--kind", "sideways", "--range", "min"}, 1, "'sideways'"},
      {{"spice-run", "--kind", "open", "--range", "min", "--ltspice"}, 1, "--ltspice needs"},
      // A --set of the range is the page's choice, which --range then overrides (only a pin in an
      // older design file conflicts with it): the run goes on to the simulator.
      {{"spice-run", "--kind", "open", "--range", "min", "--set", "simRange=2", "--ltspice",
        (dir.path() / "none.exe").string()},
       2,
       "Cannot start LTspice"},
      {{"spice-run", "--kind", "open", "--range", "min", "--simulator", "pspice"}, 1, "'pspice'"},
      {{"spice-run", "--kind", "open", "--range", "min", "--simulator", "ngspice", "--ltspice", "x"},
       1,
       "--ltspice needs --simulator ltspice"},
      {{"spice-run", "--kind", "open", "--range", "min", "--simulator", "ngspice", "--wine", "w"},
       1,
       "--wine needs --simulator ltspice"},
      {{"spice-run", "--kind", "open", "--range", "min", "--ngspice", "x"}, 1, "--ngspice needs --simulator ngspice"},
      {{"spice-run", "--kind", "open", "--range", "min", "--simulator", "ngspice", "--simulator", "ngspice"},
       1,
       "given twice"},
      {{"spice-parse", "x.log", "--range", "min", "--simulator", "ngspice"}, 1, "unknown option '--simulator'"},
      {{"spice-run", "--kind", "open", "--range", "min", "--simulator", "ngspice", "--ngspice",
        (dir.path() / "none").string()},
       2,
       "Cannot start ngspice"},
  };
  for (const auto& row : rows) {
    const ProgramResult r = Run(row.args);
    EXPECT_EQ(r.exitCode, row.code) << row.args[1] << " " << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // The progress of ngspice runs comes first, a line each; the error is one line.
    std::string error = r.err;
    while (error.rfind("vek-cli: VIN_MIN: ngspice run ", 0) == 0) error.erase(0, error.find('\n') + 1);
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << r.err;
  }
  // A run ngspice cannot start is reported as it ends, with the range it was for.
  const ProgramResult r = Run({"spice-run", "--kind", "open", "--range", "min", "--simulator", "ngspice", "--ngspice",
                               (dir.path() / "none").string()});
  EXPECT_EQ(r.err.rfind("vek-cli: VIN_MIN: ngspice run 1 of 1 started, ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\nvek-cli: VIN_MIN: ngspice run 1 of 1 failed, "), std::string::npos) << r.err;
}

// A whole run through the CLI with the stand-in LTspice: the heading of the range, the comparison,
// exit 0; without a program, the reason and exit 2.
TEST_F(SpiceCli, RunWithTheStandIn) {
  const std::string prepared = Write("prepared.log", "vekresvout: AVG(v(vout))=3.35 FROM 0 TO 1\n");
  ::setenv("VEK_FAKE_LTSPICE_LOG", prepared.c_str(), 1);
  const ProgramResult r =
      Run({"spice-run", "--kind", "closed", "--range", "max", "--batch", "--ltspice", VEK_FAKE_LTSPICE});
  ::unsetenv("VEK_FAKE_LTSPICE_LOG");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "<h1>VIN_MAX:</h1>\n<b>vout</b>         \t Vek: 3.3000 \t LT: 3.3500 \t <b><ok>MATCH</ok><b/>\n");

  const ProgramResult full =
      Run({"spice-run", "--kind", "open", "--range", "full", "--ltspice", (dir.path() / "none").string()});
  EXPECT_EQ(full.exitCode, 2);
  // The maximum, nominal and minimum input voltage, each with its supply voltage and duty, and a
  // blank paragraph after each run.
  const std::vector<std::string> prefixes = {"<h1>VIN_MAX: 12.0   Dswitch: 0.", " ",
                                             "<h1>VIN_NOM: 12.0   Dswitch: 0.", " ",
                                             "<h1>VIN_MIN: 12.0   Dswitch: 0.", " "};
  std::vector<std::string> lines;
  for (std::size_t from = 0, to; (to = full.out.find('\n', from)) != std::string::npos; from = to + 1)
    lines.push_back(full.out.substr(from, to - from));
  ASSERT_EQ(lines.size(), prefixes.size()) << full.out;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
  EXPECT_NE(full.err.find("does not exist"), std::string::npos) << full.err;
}

// Ctrl-C or SIGTERM during a run left the run's working folder (up to half a gigabyte for a long
// import) in the temporary folder. vek-cli removes its temporaries before it ends with the signal's
// exit status.
TEST_F(SpiceCli, DebrisAfterInterruptionIsRemovedOnSignals) {
  const fs::path tmp = dir.path() / "tmp";
  const fs::path release = dir.path() / "release";
  const std::string prepared = Write("prepared.log", "vekresvout: AVG(v(vout))=3.35 FROM 0 TO 1\n");
  for (int sig : {SIGINT, SIGTERM}) {
    fs::create_directory(tmp);
    fs::remove(release);
    fs::remove(release.string() + ".started");
    const std::string tmpdir = "TMPDIR=" + tmp.string();
    const std::string hold = "VEK_FAKE_LTSPICE_HOLD=" + release.string();
    const std::string log = "VEK_FAKE_LTSPICE_LOG=" + prepared;
    std::vector<std::string> env = {tmpdir, hold, log, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {VEK_CLI_PATH, "spice-run", "--kind",    "closed",        "--range",
                                     "max",        "--batch",   "--ltspice", VEK_FAKE_LTSPICE};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The stand-in has started: the run's working folder is there.
    for (int i = 0; i < 6000 && !fs::exists(release.string() + ".started"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(release.string() + ".started"));
    EXPECT_FALSE(fs::is_empty(tmp));
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::ofstream(release) << "";  // lets the orphaned stand-in end
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_TRUE(fs::is_empty(tmp)) << sig << ": " << fs::directory_iterator(tmp)->path();
    fs::remove_all(tmp);
  }
}

// spice-parse blocked forever on a FIFO, read a 500 MB file halfway before refusing it, and an empty
// or binary log passed without a word. Each is refused with the path and the cause.
TEST_F(SpiceCli, SpiceParseOnFifosAndOversizedOrEmptyLogsIsRefused) {
  const std::string fifo = (dir.path() / "pipe.log").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (dir.path() / "big.log").string();
  { std::ofstream(big) << "x"; }
  fs::resize_file(big, (std::uintmax_t{300} << 20));  // sparse: nothing of it is stored
  const std::string empty = Write("empty.log", "");
  const std::string binary = Write("binary.log", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const struct {
    std::string path;
    const char* cause;
  } rows[] = {{fifo, "it is not a regular file"},
              {big, "the file is larger than 256 MB"},
              {empty, "the file is empty"},
              {binary, "it is not a text file"}};
  for (const auto& row : rows) {
    const ProgramResult r = Run({"spice-parse", row.path, "--range", "nom"});
    EXPECT_EQ(r.exitCode, 2) << row.path;
    EXPECT_EQ(r.err, "vek-cli: Cannot read the LTspice log \"" + row.path + "\": " + row.cause + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// --ltspice naming a folder said it "does not exist".
TEST_F(SpiceCli, LtspiceFolderIsNamedAsAFolder) {
  const ProgramResult r = Run({"spice-run", "--kind", "open", "--range", "nom", "--ltspice", dir.path().string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Cannot start LTspice \"" + dir.path().string() + "\": it is a folder, not the program"),
            std::string::npos)
      << r.err;
}

// spice-export exited 0 when a support file (ZOH.asy, TL431.asy) could not be written.
TEST_F(SpiceCli, FailureReportedAsSuccessNoMoreForSupportFiles) {
  const fs::path support = dir.path() / "TL431.asy";
  std::ofstream(support) << "kept";
  fs::permissions(support, fs::perms::owner_read);
  const std::string out = (dir.path() / "x.asc").string();
  const ProgramResult r = Run({"spice-export", "--kind", "closed", "--range", "nom", "-o", out, "--set", "top=1",
                               "--set", "isolated=0", "--set", "erroramptype=1"});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.err, "vek-cli: Cannot write \"" + support.string() +
                       "\": the file is read-only; save under another "
                       "name, or make it writable first\n");
  EXPECT_TRUE(fs::exists(out));  // everything that could be written was
  EXPECT_TRUE(fs::exists(dir.path() / "isolated.lib"));
}

}  // namespace
}  // namespace vek
