// vek-cli run as a program: exit codes, stdout and stderr, as a script would see them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "json_reader.h"
#include "model/symbols.h"
#include "program_runner.h"

namespace vek::cli::test {
namespace {

namespace fs = std::filesystem;

class CliProgram : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path runDir = dir.path() / "run";

  void SetUp() override { fs::create_directory(runDir); }

  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, runDir); }

  // Standard error of a successful command holds nothing but the warnings about an invalid or
  // unstable loop, one line each.
  static void ExpectOnlyWarnings(const std::string& err) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("vek-cli: warning: ", 0), 0u) << line;
  }

  // Runs a command that must succeed and print one JSON document.
  JsonValue RunJson(const std::vector<std::string>& args) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ExpectOnlyWarnings(r.err);
    std::string error;
    auto doc = ParseJson(r.out, &error);
    EXPECT_TRUE(doc.has_value()) << error;
    return doc ? *doc : JsonValue{};
  }

  // A failing command: the expected code, nothing on stdout, exactly one line on stderr.
  void ExpectFailure(const std::vector<std::string>& args, int code, const std::string& errorPart) {
    const ProgramResult r = Run(args);
    std::string cmd;
    for (const auto& a : args) cmd += a + " ";
    EXPECT_EQ(r.exitCode, code) << cmd << "\n" << r.err;
    EXPECT_EQ(r.out, "") << cmd;
    ASSERT_FALSE(r.err.empty()) << cmd;
    EXPECT_EQ(r.err.rfind("vek-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line expected: " << r.err;
    EXPECT_NE(r.err.find(errorPart), std::string::npos) << cmd << "\n" << r.err;
  }

  std::string Path(const char* name) const { return (dir.path() / name).string(); }
};

const JsonValue& Member(const JsonValue& object, std::string_view key) {
  static const JsonValue kMissing;
  const JsonValue* v = object.Find(key);
  EXPECT_NE(v, nullptr) << "missing key " << key;
  return v ? *v : kMissing;
}

double NumberOf(const JsonValue& object, std::string_view key) {
  const auto n = NumberOrNonFinite(Member(object, key));
  EXPECT_TRUE(n.has_value()) << key << " is not a number";
  return n.value_or(std::nan(""));
}

const JsonValue& SymbolOf(const JsonValue& doc, std::string_view name) {
  return Member(Member(doc, "symbols"), name);
}

TEST_F(CliProgram, HelpAndNoArgumentsPrintUsage) {
  for (const auto& args : {std::vector<std::string>{}, {"--help"}, {"-h"}, {"calc", "--help"}}) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage:\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("vek-cli calc"), std::string::npos);
    EXPECT_NE(r.out.find("vek-cli save"), std::string::npos);
  }
}

TEST_F(CliProgram, NewDesignJsonHasTheWholeSchema) {
  const JsonValue doc = RunJson({"calc", "--json"});
  ASSERT_TRUE(doc.IsObject());
  // A new design recalculates twice: once before and once after "InitDocument".
  EXPECT_EQ(NumberOf(doc, "counter"), 2.0);

  const JsonValue& symbols = Member(doc, "symbols");
  ASSERT_EQ(symbols.members.size(), 324u);
  const CSymbols table;
  for (int i = 0; i < 324; ++i) {
    const auto& [name, sym] = symbols.members[static_cast<std::size_t>(i)];
    EXPECT_EQ(name, table[i].name) << "symbols must come in ordinal order";
    EXPECT_EQ(NumberOf(sym, "ordinal"), i);
    NumberOf(sym, "value");
    NumberOf(sym, "calculated");
    NumberOf(sym, "recMin");
    NumberOf(sym, "recMax");
    EXPECT_TRUE(Member(sym, "active").IsBool()) << name;
    EXPECT_TRUE(Member(sym, "message").IsString()) << name;
    ASSERT_TRUE(Member(sym, "userSet").IsBool()) << name;
    EXPECT_FALSE(Member(sym, "userSet").boolean) << name;
    EXPECT_EQ(sym.members.size(), 8u) << name;
  }
  // 17 digits: the defaults come back exactly, not as 3.2999999999999998 or 3.3000000000000003.
  EXPECT_EQ(NumberOf(SymbolOf(doc, "Vout"), "value"), 3.3);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "Fs"), "value"), 200e3);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "Fs"), "recMin"), 10e3);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "Fs"), "recMax"), 1e6);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "top"), "value"), 0.0);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "type"), "value"), 3.0);

  const JsonValue& nominal = Member(doc, "nominal");
  ASSERT_EQ(nominal.members.size(), 8u);
  const char* responseKeys[] = {"Freq",     "Omega",     "PlantGain", "PlantPhase",
                                "CompGain", "CompPhase", "LoopGain",  "LoopPhase"};
  const std::size_t points = Member(nominal, "Freq").items.size();
  for (const char* key : responseKeys) {
    const JsonValue& a = Member(nominal, key);
    ASSERT_TRUE(a.IsArray()) << key;
    EXPECT_EQ(a.items.size(), points) << key << ": the eight arrays run in parallel";
    for (const JsonValue& item : a.items) EXPECT_TRUE(NumberOrNonFinite(item).has_value()) << key;
  }

  const JsonValue& axes = Member(doc, "axes");
  EXPECT_EQ(axes.members.size(), 4u);
  for (const char* key : {"GainAxisMin", "GainAxisMax", "PhaseAxisMin", "PhaseAxisMax"}) NumberOf(axes, key);

  const JsonValue& stability = Member(doc, "stability");
  EXPECT_EQ(stability.members.size(), 11u);
  for (const char* key : {"CrossoverIndex", "PhaseCrossoverIndex", "PoleLagAtCrossover", "FxMax", "FxMin", "SlopeMax",
                          "SlopeMin", "PmMax", "PmMin", "GmMax", "GmMin"})
    NumberOf(stability, key);
  EXPECT_TRUE(Member(stability, "CrossoverIndex").IsNumber());

  const JsonValue& sets = Member(doc, "sets");
  EXPECT_EQ(sets.members.size(), 9u);
  for (const char* key : {"tiIqText", "ifxIqText", "mchpIqText", "normHexText"}) {
    const JsonValue& a = Member(sets, key);
    ASSERT_TRUE(a.IsArray()) << key;
    EXPECT_EQ(a.items.size(), 8u) << key;
    for (const JsonValue& item : a.items) EXPECT_TRUE(item.IsString()) << key;
  }
  for (const char* key : {"tiIqValue", "ifxIqValue", "mchpIqValue"}) {
    const JsonValue& a = Member(sets, key);
    ASSERT_TRUE(a.IsArray()) << key;
    EXPECT_EQ(a.items.size(), 8u) << key;
    for (const JsonValue& item : a.items) EXPECT_TRUE(NumberOrNonFinite(item).has_value()) << key;
  }
  EXPECT_TRUE(Member(sets, "ifxIqErrText").IsString());
  EXPECT_TRUE(Member(sets, "mchpIqErrText").IsString());

  EXPECT_TRUE(Member(doc, "coeffText").IsObject());

  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.members) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"counter", "symbols", "nominal", "axes", "stability", "sets", "coeffText"}));
}

TEST_F(CliProgram, SetStoresTheUsersValueAndRecalculates) {
  struct Row {
    std::vector<std::string> args;
    const char* symbol;
    double expected;
  };
  const Row rows[] = {
      {{"--set", "Vout=5"}, "Vout", 5.0},
      {{"--set", "vout=4.7u"}, "Vout", 4.7e-6},
      {{"--set=VOUT=12"}, "Vout", 12.0},
      {{"--set", "Fs=250k"}, "Fs", 250e3},
      {{"--set", "L0=10\xC2\xB5"}, "L0", 10e-6},
      {{"--set", "Rdcr=20m"}, "Rdcr", 0.02},
      {{"--set", "SwitchCoss=220p"}, "SwitchCoss", 220e-12},
      {{"--set", "Copto=3.3n"}, "Copto", 3.3e-9},
      {{"--set", "Fclk=80M"}, "Fclk", 80e6},
      {{"--set", "type=2"}, "type", 2.0},
      // Non-finite numbers are refused: NonFiniteInputIsRefused.
  };
  for (const Row& r : rows) {
    std::vector<std::string> args{"calc", "--json"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const JsonValue doc = RunJson(args);
    const JsonValue& sym = SymbolOf(doc, r.symbol);
    EXPECT_DOUBLE_EQ(NumberOf(sym, "value"), r.expected) << r.args.back();
    EXPECT_TRUE(Member(sym, "userSet").boolean) << r.args.back();
    EXPECT_EQ(NumberOf(doc, "counter"), 3.0) << "one recalculation per --set";
  }
}

TEST_F(CliProgram, SetsApplyInOrderEachWithItsRecalculation) {
  const JsonValue doc = RunJson({"calc", "--set", "Vout=5", "--json", "--set", "Fs=300k", "--set", "vout=6"});
  EXPECT_EQ(NumberOf(doc, "counter"), 5.0);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "Vout"), "value"), 6.0);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "Fs"), "value"), 300e3);
  EXPECT_FALSE(Member(SymbolOf(doc, "Vs"), "userSet").boolean);
}

TEST_F(CliProgram, TableShowsDisplayUnitsAndFlags) {
  const ProgramResult r = Run({"calc", "--set", "Vout=5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("Calculation counter: 3\n", 0), 0u) << r.out.substr(0, 80);
  // The row of a symbol, split into blank-separated words.
  const auto row = [&](const std::string& name) {
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.size() >= 2 && w[1] == name) return w;
    }
    ADD_FAILURE() << "no row for " << name;
    return std::vector<std::string>{};
  };
  // ordinal, name, value, unit, calculated, flags
  const auto vout = row("Vout");
  ASSERT_GE(vout.size(), 6u);
  EXPECT_EQ(vout[0], "23");
  EXPECT_EQ(vout[2], "5");
  EXPECT_EQ(vout[3], "V");
  EXPECT_EQ(vout[5], "AU");
  const auto fs = row("Fs");  // 200000 Hz shown in kHz
  ASSERT_GE(fs.size(), 6u);
  EXPECT_EQ(fs[2], "200");
  EXPECT_EQ(fs[3], "kHz");
  EXPECT_EQ(fs[5][1], '-');
  const auto cc = row("Cc");  // 1e-7 F shown in µF
  ASSERT_GE(cc.size(), 4u);
  EXPECT_EQ(cc[2], "0.1");
  EXPECT_EQ(cc[3],
            "\xC2\xB5"
            "F");
  const auto im = row("Im_per");  // a fraction shown in percent, "%%" shown as "%"
  ASSERT_GE(im.size(), 4u);
  EXPECT_EQ(im[2], "10");
  EXPECT_EQ(im[3], "%");
  EXPECT_EQ(r.out.find("%%"), std::string::npos);
}

TEST_F(CliProgram, UsageErrorsExitWithOne) {
  ExpectFailure({"frobnicate"}, 1, "unknown command 'frobnicate'");
  ExpectFailure({"calc", "--frobnicate"}, 1, "unknown option '--frobnicate'");
  ExpectFailure({"calc", "--set", "Voutt=5"}, 1, "unknown symbol 'Voutt'; did you mean Vout");
  ExpectFailure({"calc", "--set", "Vout=five"}, 1, "invalid value 'five' for Vout");
  ExpectFailure({"calc", "--set", "Vout=5V"}, 1, "invalid value '5V' for Vout");
  ExpectFailure({"calc", "--set", "Vout="}, 1, "invalid value '' for Vout");
  ExpectFailure({"calc", "--set", "top=1.5"}, 1, "invalid value '1.5' for top");
  ExpectFailure({"calc", "--set", "top=13"}, 1, "not a member");
  ExpectFailure({"calc", "--set", "Vout"}, 1, "NAME=VALUE");
  ExpectFailure({"calc", "--set"}, 1, "--set needs");
  ExpectFailure({"save"}, 1, "save needs the output file");
  ExpectFailure({"calc", "a.vek", "b.vek"}, 1, "unexpected argument 'b.vek'");
  // A bad --set is reported before any file is looked at: the code says which kind of mistake it is.
  ExpectFailure({"calc", Path("missing.vek"), "--set", "Voutt=5"}, 1, "unknown symbol");
}

TEST_F(CliProgram, InvalidLoopIsReportedAndStrictRefusesIt) {
  // A sound design: nothing on stderr, with or without --strict.
  const ProgramResult sound = Run({"calc", "--strict"});
  EXPECT_EQ(sound.exitCode, 0) << sound.err;
  EXPECT_EQ(sound.err, "");

  // A digital buck forced to cross at 45 kHz with 89 degrees of margin: the sampling and computation
  // delays leave it unstable. The output is what it always was; stderr says why and lists every
  // active warning.
  const std::vector<std::string> bad = {"--set", "ad=1", "--set", "Fx=45k", "--set", "Omd=89"};
  std::vector<std::string> calc = {"calc"};
  calc.insert(calc.end(), bad.begin(), bad.end());
  const ProgramResult plain = Run(calc);
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.err.rfind("vek-cli: warning: the designed loop is unstable:\n", 0), 0u) << plain.err;
  EXPECT_NE(plain.err.find("the phase margin is -"), std::string::npos) << plain.err;
  EXPECT_NE(plain.err.find("vek-cli: warning: Omd_calc: The specified phase margin cannot be achieved"),
            std::string::npos)
      << plain.err;
  ExpectOnlyWarnings(plain.err);

  calc.push_back("--strict");
  const ProgramResult strict = Run(calc);
  EXPECT_EQ(strict.exitCode, 4);
  EXPECT_EQ(strict.out, plain.out);
  EXPECT_EQ(strict.err, plain.err);

  std::vector<std::string> coeffs = {"coeffs", "--kind", "NormalisedFloat", "--strict"};
  coeffs.insert(coeffs.end(), bad.begin(), bad.end());
  EXPECT_EQ(Run(coeffs).exitCode, 4);
  ExpectFailure({"response", "--strict"}, 1, "--strict");
}

TEST_F(CliProgram, OddInputNeverCrashes) {
  ExpectFailure({"calc", "--set", std::string(100000, 'x') + "=1"}, 1, "unknown symbol 'xxxx");
  ExpectFailure({"calc", "--set", "Vout=\x01\xff\n"}, 1, "invalid value '");
  // Finite numbers a stage cannot use are still values: the recalculation carries them and the JSON
  // stays valid (the loop they give is reported on standard error).
  const ProgramResult r = Run({"calc", "--json", "--set", "Fs=0", "--set", "Vs=-1e308"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string error;
  const auto doc = ParseJson(r.out, &error);
  ASSERT_TRUE(doc.has_value()) << error;
  EXPECT_EQ(NumberOf(SymbolOf(*doc, "Fs"), "value"), 0.0);
  EXPECT_EQ(NumberOf(SymbolOf(*doc, "Vs"), "value"), -1e308);
}

// --set Vout=nan (or inf, -inf, or a number that overflows to infinity) used to exit 0 with 67
// symbols NaN. Refused with the words the window uses, before any file is touched.
TEST_F(CliProgram, NonFiniteInputIsRefused) {
  ExpectFailure({"calc", "--set", "Vout=nan"}, 1, "invalid value nan for Vout: expected a finite number");
  ExpectFailure({"calc", "--set", "Vout=inf"}, 1, "invalid value inf for Vout: expected a finite number");
  ExpectFailure({"calc", "--set", "Fs=-inf"}, 1, "invalid value -inf for Fs: expected a finite number");
  ExpectFailure({"calc", "--set", "Io=1e999999"}, 1, "invalid value inf for Io: expected a finite number");
  ExpectFailure({"save", Path("out.vek"), "--set", "Vout=nan"}, 1, "expected a finite number");
  EXPECT_FALSE(fs::exists(Path("out.vek")));
}

// A design file holding top = 99 loaded without a word and was saved back with 99. It opens with the
// default member, a warning naming the symbol and its members, and what is saved is a member.
TEST_F(CliProgram, EnumerationOutOfRangeInAFileIsRepairedWithAWarning) {
  const std::string fixture = VEK_TEST_DATA_DIR "/model/enumeration_out_of_range.vek";
  const ProgramResult r = Run({"save", Path("repaired.vek"), fixture});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("vek-cli: warning: \"" + fixture +
                       "\": top held 99, which is not one of its members (0 to 12); it was reset to 0\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("ot held nan"), std::string::npos) << r.err;
  const JsonValue doc = RunJson({"calc", Path("repaired.vek"), "--json"});
  EXPECT_EQ(NumberOf(SymbolOf(doc, "top"), "value"), 0.0);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "type"), "value"), 3.0);
  EXPECT_EQ(NumberOf(SymbolOf(doc, "ot"), "value"), 0.0);
}

// save, summary --rtf and spice-export onto a FIFO or a character device used to put an ordinary
// file in its place. Every writer refuses, names the path and says why; the node stays.
TEST_F(CliProgram, SavingReplacesDeviceNodesAndFifosNoMore) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string message = "\"" + fifo + "\": it is not a regular file";
  ExpectFailure({"save", fifo}, 2, message);
  ExpectFailure({"summary", "--rtf", fifo}, 2, message);
  ExpectFailure({"spice-export", "--kind", "open", "--range", "nom", "-o", fifo}, 2, message);
  // The system's null device is refused the same way; tried only once the FIFO has shown that a
  // node is not replaced, so that a broken build cannot replace the machine's /dev/null.
  ASSERT_TRUE(fs::is_fifo(fifo));
  ASSERT_EQ(Run({"save", fifo}).exitCode, 2);
  ExpectFailure({"save", "/dev/null"}, 2, "\"/dev/null\": it is not a regular file");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// save over a read-only design used to succeed. Refused with a clear message; the file stays.
TEST_F(CliProgram, ReadOnlyDesignIsNotReplaced) {
  const std::string released = Path("released.vek");
  ASSERT_EQ(Run({"save", released, "--set", "Vout=5"}).exitCode, 0);
  std::string before;
  {
    std::ifstream in(released, std::ios::binary);
    before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::permissions(released, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectFailure({"save", released, released, "--set", "Vout=12"}, 2,
                "Cannot save \"" + released + "\": the file is read-only");
  std::ifstream in(released, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
}

TEST_F(CliProgram, UnreadableFilesExitWithTwo) {
  ExpectFailure({"calc", Path("missing.vek")}, 2, "missing.vek");
  ExpectFailure({"calc", dir.path().string()}, 2, dir.path().string());
  ExpectFailure({"calc", ""}, 2, "");
  { std::ofstream(Path("garbage.vek")) << "this is not a design\x01\xff"; }
  ExpectFailure({"calc", Path("garbage.vek"), "--json"}, 2, "garbage.vek");
  ExpectFailure({"save", Path("out.vek"), Path("garbage.vek")}, 2, "garbage.vek");
  EXPECT_FALSE(fs::exists(Path("out.vek"))) << "a failed open must not produce a file";
  ExpectFailure({"save", Path("no-such-dir/out.vek")}, 2, "no-such-dir/out.vek");
}

// The CSV is for plotting elsewhere: one row per grid point, loop = plant + compensator, and the
// loop crosses 0 dB at the design's crossover frequency (the default buck places it exactly).
TEST_F(CliProgram, ResponseCsvListsTheNominalResponse) {
  const ProgramResult r = Run({"response", "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string header;
  std::getline(lines, header);
  EXPECT_EQ(header, "freq_hz,plant_gain_db,plant_phase_deg,comp_gain_db,comp_phase_deg,loop_gain_db,loop_phase_deg");
  int rows = 0;
  bool sawCrossover = false;
  for (std::string line; std::getline(lines, line); ++rows) {
    std::vector<double> v;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
    ASSERT_EQ(v.size(), 7u) << line;
    EXPECT_NEAR(v[5], v[1] + v[3], 1e-9) << line;
    EXPECT_NEAR(v[6], v[2] + v[4], 1e-9) << line;
    if (v[0] == 20000.0) {
      sawCrossover = true;
      EXPECT_NEAR(v[5], 0.0, 1e-9);
      EXPECT_NEAR(v[6], -180.0 + 60.0, 1e-6);  // the default phase margin
    }
  }
  EXPECT_EQ(rows, 1000);
  EXPECT_TRUE(sawCrossover);

  const ProgramResult table = Run({"response", "--set", "Fx=10k"});
  ASSERT_EQ(table.exitCode, 0) << table.err;
  EXPECT_EQ(table.out.rfind("     Freq (Hz)", 0), 0u) << table.out.substr(0, 100);
  ExpectFailure({"response", "--json"}, 1, "--json");
}

TEST_F(CliProgram, SaveThenCalcRoundTrips) {
  const std::string first = Path("first.vek");
  const ProgramResult saved = Run({"save", first, "--set", "Vout=5", "--set", "Fs=250k", "--set", "type=2"});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(saved.err, "");
  ASSERT_TRUE(fs::exists(first));

  const JsonValue loaded = RunJson({"calc", first, "--json"});
  for (const auto& [name, expected] : {std::pair{"Vout", 5.0}, {"Fs", 250e3}, {"type", 2.0}}) {
    EXPECT_EQ(NumberOf(SymbolOf(loaded, name), "value"), expected) << name;
    EXPECT_TRUE(Member(SymbolOf(loaded, name), "userSet").boolean) << name;
  }
  EXPECT_FALSE(Member(SymbolOf(loaded, "Vs"), "userSet").boolean);

  // Saving the loaded design again and loading that gives the same design, symbol for symbol.
  const std::string second = Path("second.vek");
  const ProgramResult resaved = Run({"save", second, first});
  ASSERT_EQ(resaved.exitCode, 0) << resaved.err;
  const JsonValue reloaded = RunJson({"calc", second, "--json"});
  const JsonValue& a = Member(loaded, "symbols");
  const JsonValue& b = Member(reloaded, "symbols");
  ASSERT_EQ(a.members.size(), b.members.size());
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    const auto& [name, sa] = a.members[i];
    const auto& sb = b.members[i].second;
    for (const char* key : {"value", "calculated"}) {
      const double va = NumberOf(sa, key), vb = NumberOf(sb, key);
      EXPECT_TRUE(va == vb || (std::isnan(va) && std::isnan(vb))) << name << "." << key << ": " << va << " vs " << vb;
    }
    EXPECT_EQ(Member(sa, "userSet").boolean, Member(sb, "userSet").boolean) << name;
  }

  // A design file can be changed in place; the --set lands on top of the loaded values.
  const ProgramResult inPlace = Run({"save", first, first, "--set", "Io=3"});
  ASSERT_EQ(inPlace.exitCode, 0) << inPlace.err;
  const JsonValue changed = RunJson({"calc", first, "--json"});
  EXPECT_EQ(NumberOf(SymbolOf(changed, "Io"), "value"), 3.0);
  EXPECT_EQ(NumberOf(SymbolOf(changed, "Vout"), "value"), 5.0);
}

}  // namespace
}  // namespace vek::cli::test
