// The schematic export: which fragments a design gets, how the directive block's parameter lines carry
// the design's values, and the files written (the schematic whole or not at all, the support files
// beside it). The vek-cli spice-export command is tested as a program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/program_runner.h"
#include "model/symbols.h"
#include "spice/fragment_library.h"
#include "spice/spice_export.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using cli::test::ProgramResult;
using cli::test::RunProgram;
using cli::test::TempDir;

enum Kind { kOpen, kClosed, kFreq };

struct Design {
  int top = 0, rt = 1, ctrl = 0, type = 3, isolated = 1, ad = 0, ot = 0, amp = 2, isotype = 4;
  double vz = 0.0, rz = 0.0;
};

// Builds a CSymbols from a Design. Each of the nine selection symbols is forced to its field, and
// Vz and Rz are set directly. Every other symbol keeps the value that default construction gives
// it.
CSymbols SymbolsOf(const Design& d) {
  CSymbols s;
  // Pairing each symbol's address with its field lets one loop force all nine. The erroramptype
  // symbol takes the Design's amp field, so the names differ here.
  const std::pair<CSymbol*, int> members[] = {
      {&s.top, d.top}, {&s.rt, d.rt}, {&s.ctrl, d.ctrl},        {&s.type, d.type},      {&s.isolated, d.isolated},
      {&s.ad, d.ad},   {&s.ot, d.ot}, {&s.erroramptype, d.amp}, {&s.isotype, d.isotype}};
  for (const auto& [symbol, member] : members) symbol->Force(member, false);
  s.Vz.value = d.vz;
  s.Rz.value = d.rz;
  return s;
}

// One expected choice for one design. It holds a fragment number for each piece, with -1 where the
// design gets none, the support-file numbers in the order they are written, and the two part names
// the schematic must carry. Rows that name no parts take the defaults TL431 and CNY17-3.
struct ChoiceRow {
  const char* what;
  Design design;
  Kind kind;
  int powerStage, controller, modulator, directives;
  std::vector<int> support;
  const char* errorAmplifier = "TL431";
  const char* optocoupler = "CNY17-3";
};

// gtest prints a test parameter through this overload, so a failing row is reported by its
// description instead of a byte dump of the struct.
void PrintTo(const ChoiceRow& r, std::ostream* os) {
  *os << r.what;
}

class SpiceFragmentChoiceTable : public ::testing::TestWithParam<ChoiceRow> {};

// Every field of the choice is compared. supportFiles is compared as a vector, so both order and
// count matter: the isolated digital row must give exactly {290, 291, 273}.
TEST_P(SpiceFragmentChoiceTable, PicksThePiecesOfTheDesign) {
  const ChoiceRow& r = GetParam();
  // The kind is passed as two flags, closed loop and frequency response. kOpen sets neither, and
  // kClosed and kFreq each set exactly one.
  const SpiceFragmentChoice c = ChooseSpiceFragments(r.kind == kClosed, r.kind == kFreq, SymbolsOf(r.design));
  EXPECT_EQ(c.powerStage, r.powerStage);
  EXPECT_EQ(c.controller, r.controller);
  EXPECT_EQ(c.modulator, r.modulator);
  EXPECT_EQ(c.directives, r.directives);
  EXPECT_EQ(c.supportFiles, r.support);
  EXPECT_EQ(c.errorAmplifier, r.errorAmplifier);
  EXPECT_EQ(c.optocoupler, r.optocoupler);
}

// Builds a Design from name/value pairs, starting from the struct's defaults. A name it does not
// know is ignored without error, and a name given twice keeps its last value.
Design D(std::initializer_list<std::pair<const char*, double>> fields) {
  Design d;
  for (const auto& [name, v] : fields) {
    const std::string n = name;
    // Integer fields take the value truncated toward zero, so 9.0 becomes 9 and 2.7 would become
    // 2. Only Vz and Rz keep the full double.
    const int i = static_cast<int>(v);
    if (n == "top") d.top = i;
    if (n == "rt") d.rt = i;
    if (n == "ctrl") d.ctrl = i;
    if (n == "type") d.type = i;
    if (n == "isolated") d.isolated = i;
    if (n == "ad") d.ad = i;
    if (n == "ot") d.ot = i;
    if (n == "amp") d.amp = i;
    if (n == "isotype") d.isotype = i;
    if (n == "Vz") d.vz = v;
    if (n == "Rz") d.rz = v;
  }
  return d;
}

// Each row gives the description, design, kind, then the power stage, controller, modulator and
// directive fragments, the support files, and optionally the two part names. The rows with unknown
// selections (ctrl 2, type 4, ot 2, isolated 2) expect -1 for the piece that selection decides.
// The type 4 row, although isolated, also expects no support files.
const ChoiceRow kChoiceRows[] = {
    {"open-loop non-isolated buck", D({}), kOpen, 234, 288, 286, 285, {}},
    {"open loop ignores the compensator", D({{"top", 6}, {"isolated", 0}, {"amp", 0}}), kOpen, 243, 288, 286, 283, {}},
    {"open-loop push-pull drives two switches", D({{"top", 5}, {"rt", 2}}), kOpen, 242, 288, 287, 281, {}},
    {"isolated TLV431, Type III, forward",
     D({{"top", 1}, {"isolated", 0}, {"amp", 0}}),
     kClosed,
     235,
     301,
     263,
     279,
     {270, 271},
     "TLV431"},
    {"isolated TL431 with zener, Type II, flyback CCM in current mode",
     D({{"top", 7}, {"ctrl", 1}, {"type", 2}, {"isolated", 0}, {"amp", 1}, {"Vz", 9.0}}),
     kClosed,
     243,
     261,
     269,
     283,
     {252, 253},
     "TL431"},
    {"isolated LMV431, zener resistor only, loop gain of a half bridge",
     D({{"top", 3}, {"rt", 2}, {"isolated", 0}, {"amp", 2}, {"Rz", 1000.0}}),
     kFreq,
     238,
     267,
     262,
     264,
     {272, 273},
     "LMV431"},
    {"isolated without zener, Type II, loop gain",
     D({{"top", 0}, {"type", 2}, {"isolated", 0}, {"amp", 0}}),
     kFreq,
     234,
     304,
     263,
     264,
     {270, 271},
     "TLV431"},
    {"user-defined reference keeps its name and writes no model",
     D({{"isolated", 0}, {"amp", 3}}),
     kClosed,
     234,
     301,
     263,
     285,
     {}},
    {"user-defined optocoupler",
     D({{"isolated", 0}, {"amp", 1}, {"isotype", 6}}),
     kClosed,
     234,
     301,
     263,
     285,
     {252, 253},
     "TL431",
     "USER-DEFINED-OPTO"},
    {"op-amp Type II, full bridge in current mode",
     D({{"top", 4}, {"rt", 1}, {"ctrl", 1}, {"type", 2}}),
     kClosed,
     239,
     260,
     257,
     282,
     {}},
    {"op-amp Type III loop gain of a boost", D({{"top", 8}}), kFreq, 1382, 265, 263, 264, {}},
    {"op-amp Type II loop gain", D({{"type", 2}}), kFreq, 234, 266, 263, 264, {}},
    {"transconductance Type III, boost DCM",
     D({{"top", 9}, {"ctrl", 1}, {"ot", 1}}),
     kClosed,
     1382,
     1392,
     269,
     1381,
     {}},
    {"transconductance Type II", D({{"ot", 1}, {"type", 2}}), kClosed, 234, 1391, 263, 285, {}},
    {"transconductance loop gain", D({{"ot", 1}, {"type", 3}}), kFreq, 234, 1394, 263, 264, {}},
    {"transconductance Type II loop gain", D({{"ot", 1}, {"type", 2}}), kFreq, 234, 1393, 263, 264, {}},
    {"digital Type III, push-pull", D({{"top", 5}, {"rt", 2}, {"ad", 1}}), kClosed, 242, 289, 262, 281, {290, 291}},
    {"digital Type II", D({{"ad", 1}, {"type", 2}}), kClosed, 234, 294, 263, 285, {290, 291}},
    {"digital loop gain", D({{"ad", 1}}), kFreq, 234, 292, 263, 264, {290, 291}},
    {"digital Type II loop gain", D({{"ad", 1}, {"type", 2}}), kFreq, 234, 293, 263, 264, {290, 291}},
    {"isolated digital also writes the model library",
     D({{"ad", 1}, {"isolated", 0}, {"top", 10}, {"ctrl", 1}}),
     kClosed,
     1383,
     289,
     269,
     1384,
     {290, 291, 273}},
    {"SEPIC", D({{"top", 11}, {"ctrl", 1}}), kClosed, 1385, 259, 269, 1386, {}},
    {"two-switch forward", D({{"top", 2}}), kClosed, 236, 259, 263, 284, {}},
    {"flyback DCM", D({{"top", 6}}), kClosed, 243, 259, 263, 283, {}},
    {"half bridge, centre-tapped", D({{"top", 3}, {"rt", 1}}), kClosed, 237, 259, 262, 280, {}},
    {"full bridge, full-wave", D({{"top", 4}, {"rt", 2}}), kClosed, 240, 259, 262, 282, {}},
    {"push-pull, centre-tapped", D({{"top", 5}, {"rt", 1}}), kClosed, 241, 259, 262, 281, {}},
    {"a half bridge without a rectifier type has no power stage",
     D({{"top", 3}, {"rt", 0}}),
     kClosed,
     -1,
     259,
     262,
     280,
     {}},
    {"the generic topology has no power stage and no modulator", D({{"top", 12}}), kClosed, -1, 259, -1, 258, {}},
    {"the generic topology's loop gain", D({{"top", 12}}), kFreq, -1, 265, -1, 264, {}},
    {"an unknown control mode has no closed-loop modulator", D({{"ctrl", 2}}), kClosed, 234, 259, -1, 285, {}},
    {"an unknown control mode still runs open loop", D({{"ctrl", 2}}), kOpen, 234, 288, 286, 285, {}},
    {"an unknown compensator type has no controller and no support files",
     D({{"ad", 1}, {"isolated", 0}, {"type", 4}}),
     kClosed,
     234,
     -1,
     263,
     285,
     {}},
    {"an unknown amplifier kind has no controller", D({{"ot", 2}}), kClosed, 234, -1, 263, 285, {}},
    {"an unknown isolation has no controller", D({{"isolated", 2}}), kClosed, 234, -1, 263, 285, {}},
};

// Each row becomes one test instance, and PrintTo names it in the output.
INSTANTIATE_TEST_SUITE_P(Designs, SpiceFragmentChoiceTable, ::testing::ValuesIn(kChoiceRows));

// ---------------------------------------------------------------------------------------------
// Parameter lines.

struct ParameterRow {
  const char* what;
  // The quantity's name as it follows "Vekarg"; the test builds both the input line and the
  // expected line from it.
  const char* name;
  // Passed unchanged to RewriteSpiceParameterLine. The duty is a fraction and comes back in
  // percent, so 0.35 is written as 35.
  double supply, duty;
  // Optional. Rows that need only the switching frequency set by the test leave it nullptr, and
  // the test skips the call.
  std::function<void(CSymbols&)> setup;
  const char* value;  // what follows "=" in the rewritten line
  // Only the open-loop IL0start row sets this; every other row rewrites as for a closed loop.
  bool openLoop = false;
};

void PrintTo(const ParameterRow& r, std::ostream* os) {
  *os << r.what;
}

class SpiceParameterLines : public ::testing::TestWithParam<ParameterRow> {};

// The input line carries the placeholder 1.216154u and a trailing CR. The expected line keeps the
// prefix and the CR and replaces only the text after "=".
TEST_P(SpiceParameterLines, CarryTheDesignValueInDisplayUnits) {
  const ParameterRow& r = GetParam();
  CSymbols s;
  // Fs is set for every row because the timing rows depend on it. At 200 kHz a period is 5 us, so
  // 1000 periods give 5 ms, 2000 give 10 ms, and 5000 steps a period give 1 ns.
  s.Fs.value = 200000.0;
  if (r.setup) r.setup(s);
  const std::string line = std::string("TEXT 432 4312 Left 2 !.Param Vekarg") + r.name + "=1.216154u\r";
  EXPECT_EQ(RewriteSpiceParameterLine(line, s, r.supply, r.duty, r.openLoop),
            std::string("TEXT 432 4312 Left 2 !.Param Vekarg") + r.name + "=" + r.value + "\r");
}

const ParameterRow kParameterRows[] = {
    {"switching frequency in kHz", "Fs", 12, 0.3, nullptr, "200.0000000000000000k"},
    {"the duty cycle argument in percent", "Dswitch", 12, 0.35, nullptr, "35.0000000000000000"},
    {"the supply argument", "Vs", 48, 0.3, nullptr, "48.0000000000000000"},
    {"load resistance Vout/Io", "R0", 12, 0.3,
     [](CSymbols& s) {
       // R0 is Vout/Io, here 5 / 2 = 2.5.
       s.Vout.value = 5.0;
       s.Io.value = 2.0;
     },
     "2.5000000000000000"},
    {"a closed loop: 1000 periods for a buck", "Tsim", 12, 0.3, [](CSymbols& s) { s.top.Force(0, false); },
     "5.0000000000000000m"},
    {"2000 periods for a flyback", "Tsim", 12, 0.3, [](CSymbols& s) { s.top.Force(6, false); }, "10.0000000000000000m"},
    {"2000 periods for a SEPIC", "Tsim", 12, 0.3, [](CSymbols& s) { s.top.Force(11, false); }, "10.0000000000000000m"},
    {"2000 periods for an inverting buck-boost", "Tsim", 12, 0.3, [](CSymbols& s) { s.top.Force(10, false); },
     "10.0000000000000000m"},
    {"1000 periods for a boost", "Tsim", 12, 0.3, [](CSymbols& s) { s.top.Force(8, false); }, "5.0000000000000000m"},
    {"the last ten periods of a closed loop", "Tstart", 12, 0.3, [](CSymbols& s) { s.top.Force(0, false); },
     "4.9500000000000002m"},
    {"5000 steps a period", "Tstep", 12, 0.3, nullptr, "1.0000000000000000n"},
    // 4 V across 10 uH (Vout, the diode's 0.6 V, 0.1 V on the winding) for 70 % of 5 us ramps down
    // 1.4 A: the period starts at 2 A less half of that.
    {"an open-loop buck starts its inductor at the valley", "IL0start", 12, 0.3,
     [](CSymbols& s) {
       s.top.Force(0, false);
       s.L0.value = 10e-6;
       s.Rdcr.value = 0.05;
     },
     "1.3000000000000003", true},
    {"a closed-loop buck starts it at the output current", "IL0start", 12, 0.3,
     [](CSymbols& s) {
       s.top.Force(0, false);
       s.L0.value = 10e-6;
     },
     "2.0000000000000000"},
    {"percent quantities as percent numbers", "CTR", 12, 0.3, [](CSymbols& s) { s.CTR.value = 1.23; },
     "123.0000000000000000"},
    {"nanofarads", "C1", 12, 0.3, [](CSymbols& s) { s.C1.value = 4.7e-9; }, "4.6999999999999993n"},
    {"microhenries", "L0", 12, 0.3, [](CSymbols& s) { s.L0.value = 2.7e-6; }, "2.7000000000000002u"},
    {"kilohms", "Rpullup", 12, 0.3, [](CSymbols& s) { s.Rpullup.value = 2200.0; }, "2.2000000000000002k"},
    {"milliohms", "Resr", 12, 0.3, [](CSymbols& s) { s.Resr.value = 0.0325; }, "32.5000000000000000m"},
    {"microsiemens", "gm", 12, 0.3, [](CSymbols& s) { s.gm.value = 1e-4; }, "100.0000000000000142u"},
    {"the name is found whatever its letter case", "vout", 12, 0.3, [](CSymbols& s) { s.Vout.value = 3.3; },
     "3.2999999999999998"},
    {"vin at the minimum input voltage", "vin", 12, 0.3,
     [](CSymbols& s) {
       s.Vin_min.value = 9.0;
       // simRange 0 takes vin from Vin_min, 2 takes it from Vin_max, and 3 takes the nominal Vin.
       s.simRange.Force(0, false);
     },
     "9.0000000000000000"},
    {"vin at the maximum input voltage", "vin", 12, 0.3,
     [](CSymbols& s) {
       s.Vin_max.value = 15.0;
       s.simRange.Force(2, false);
     },
     "15.0000000000000000"},
    {"vin of a full-range run is the nominal Vin", "vin", 12, 0.3,
     [](CSymbols& s) {
       s.Vin.value = 12.5;
       s.simRange.Force(3, false);
     },
     "12.5000000000000000"},
    {"dswitch at the minimum input voltage is the largest duty", "dswitch", 12, 0.3,
     [](CSymbols& s) {
       // The duty goes the opposite way to vin. With simRange 0 (minimum input) dswitch is taken
       // from Dswitch_max, 0.45 written as 45. With simRange 2 it is taken from Dswitch_min.
       s.Dswitch_max.value = 0.45;
       s.simRange.Force(0, false);
     },
     "45.0000000000000000"},
    {"dswitch at the maximum input voltage is the smallest duty", "dswitch", 12, 0.3,
     [](CSymbols& s) {
       s.Dswitch_min.value = 0.25;
       s.simRange.Force(2, false);
     },
     "25.0000000000000000"},
    {"a load without current", "R0", 12, 0.3,
     [](CSymbols& s) {
       s.Vout.value = 5.0;
       // A zero Io makes Vout/Io infinite, which the next expected value shows as "inf".
       s.Io.value = 0.0;
     },
     "inf"},
};

INSTANTIATE_TEST_SUITE_P(Names, SpiceParameterLines, ::testing::ValuesIn(kParameterRows));

// Each of these lines must come back byte for byte: an unknown name, the lower-case directive, a
// name without "=", a different directive that only references parameters, a wire line, and the
// empty string.
TEST(SpiceParameterLine, OtherLinesPassUnchanged) {
  const CSymbols s;
  for (const char* line : {
           "TEXT 432 4312 Left 2 !.Param VekargNoSuchQuantity=1\r",  // no symbol of that name
           "TEXT 432 4312 Left 2 !.param VekargL0=1u\r",             // the lower-case directive is not rewritten
           "TEXT 432 4312 Left 2 !.Param VekargL0 1u\r",             // no "=" after the name
           "TEXT 0 0 Left 2 !.tran 0 {VekargTsim} {VekargTstart} uic\r",
           "WIRE 0 0 32 0\r",
           "",
       }) {
    EXPECT_EQ(RewriteSpiceParameterLine(line, s, 12, 0.3, true), line);
  }
  // Negative coordinates are kept as they are; a line without carriage return gets none.
  CSymbols t;
  // A separate CSymbols is used because s is a default-constructed const. Only Vout is given a
  // value here.
  t.Vout.value = 12.0;
  // A line with no trailing CR gets none added, and the negative coordinates pass through
  // unchanged.
  EXPECT_EQ(RewriteSpiceParameterLine("TEXT -40 -8 Left 2 !.Param VekargVout=5", t, 12, 0.3, false),
            "TEXT -40 -8 Left 2 !.Param VekargVout=12.0000000000000000");
}

// ---------------------------------------------------------------------------------------------
// Writing.

std::string ReadFile(const fs::path& p) {
  // Binary mode reads CR LF pairs exactly as written, which the byte-level checks below depend on.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names are sorted so the comparisons do not depend on the order directory_iterator yields
// entries.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a fresh TempDir. Export passes that same folder both as the schematic's folder
// and as the support-file folder, so every written file shows up in FilesIn(dir.path()).
class SpiceExportFiles : public ::testing::Test {
 protected:
  std::string Schematic() const { return (dir.path() / "tmp_sim.asc").string(); }
  // Defaults to a supply of 12 and a duty of 0.3, the same operating point the parameter rows use.
  bool Export(const Design& d, Kind kind, double supply = 12.0, double duty = 0.3) {
    return WriteSpiceSchematic(kind == kClosed, kind == kFreq, SymbolsOf(d), Schematic(), dir.path().string(), supply,
                               duty);
  }
  TempDir dir;
};

TEST_F(SpiceExportFiles, OpenLoopBuckIsItsFourPiecesWithoutTheModelLibrary) {
  ASSERT_TRUE(Export(D({}), kOpen));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"tmp_sim.asc"});
  const std::string text = ReadFile(Schematic());
  // Each piece ends in CR LF, and the empty text after its last line end is written as a line of its own.
  std::string expected;
  // Fragments 234, 288 and 286 are the pieces chosen for the open-loop default design in the
  // choice table. The directive block 285 follows them.
  for (int n : {234, 288, 286}) expected += std::string(SpiceFragment(n)) + "\n";
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  const std::string block = text.substr(expected.size());
  EXPECT_EQ(block.find("INCLUDE isolated.lib"), std::string::npos);
  // The include line is present in fragment 285 itself, so its absence from the written block
  // shows that the export drops it for this design.
  EXPECT_NE(std::string(SpiceFragment(285)).find("!.INCLUDE isolated.lib\r\n"), std::string::npos);
  // The block keeps every other line, ending in CR LF, plus the closing empty line.
  const std::string source(SpiceFragment(285));
  const auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
  // One line is dropped (the include) and one is added (the closing empty line), so the block has
  // the same number of newlines as the source fragment.
  EXPECT_EQ(lines(block), lines(source) - 1 + 1);
  // The block ends with the last kept line's CR LF, followed by the closing empty line's lone
  // "\n".
  EXPECT_EQ(block.substr(block.size() - 3), "\r\n\n");
  // The source has one CR per line. The dropped line takes one CR away, and the closing line adds
  // none, so the block has one CR fewer.
  EXPECT_EQ(std::count(block.begin(), block.end(), '\r'), lines(source) - 1);
}

TEST_F(SpiceExportFiles, ParameterLinesOfTheBlockCarryTheOperatingPoint) {
  // A supply of 36 and a duty of 0.125 must appear as Vs=36 and Dswitch=12.5, the duty in percent.
  ASSERT_TRUE(Export(D({}), kClosed, 36.0, 0.125));
  const std::string text = ReadFile(Schematic());
  EXPECT_NE(text.find("!.Param VekargVs=36.0000000000000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("!.Param VekargDswitch=12.5000000000000000\r\n"), std::string::npos);
  // Every parameter line was rewritten: sixteen decimals and the scale's suffix, none keeps the
  // block's placeholder form.
  static const std::regex rewritten(
      "TEXT -?[0-9]+ -?[0-9]+ Left 2 !\\.Param Vekarg[A-Za-z0-9_]+=-?[0-9]+\\.[0-9]{16}(p|n|u|m|k|Meg)?\r");
  std::istringstream in(text);
  int parameters = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("!.Param Vekarg") == std::string::npos) continue;
    ++parameters;
    EXPECT_TRUE(std::regex_match(line, rewritten)) << line;
  }
  // This is the exact number of parameter lines in the default closed-loop design's block. Adding
  // or removing a parameter line in its fragments changes it.
  EXPECT_EQ(parameters, 58);
  // The output inductor starts from the computed start state, in LTspice as in ngspice: its
  // initial current and the block's ".ic" name the parameter the block carries.
  EXPECT_NE(text.find("ic={VekargIL0start}"), std::string::npos);
  EXPECT_NE(text.find("!.ic I(L0)={VekargIL0start}"), std::string::npos);
  EXPECT_NE(text.find("!.Param VekargIL0start="), std::string::npos);
  // No element may still reference the Io parameter; the inductor's start current is carried by
  // IL0start instead.
  EXPECT_EQ(text.find("{VekargIo}"), std::string::npos);
  // The non-isolated closed loop needs no model library either.
  EXPECT_EQ(text.find("INCLUDE isolated.lib"), std::string::npos);
}

TEST_F(SpiceExportFiles, IsolatedDesignGetsItsShuntReferenceAndOptocoupler) {
  // amp 0 selects TLV431, as in the choice table, and isotype 6 selects the user-defined
  // optocoupler.
  ASSERT_TRUE(Export(D({{"isolated", 0}, {"amp", 0}, {"isotype", 6}}), kClosed));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"TLV431.asy", "isolated.lib", "tmp_sim.asc"}));
  // Support files, like the schematic's pieces, are each fragment followed by one "\n".
  EXPECT_EQ(ReadFile(dir.path() / "TLV431.asy"), std::string(SpiceFragment(270)) + "\n");
  EXPECT_EQ(ReadFile(dir.path() / "isolated.lib"), std::string(SpiceFragment(271)) + "\n");
  const std::string text = ReadFile(Schematic());
  const std::string controller(SpiceFragment(301));
  // The controller fragment names TL431, so finding no TL431 anywhere in the written text shows
  // that every occurrence was replaced. "TLV431" does not contain "TL431", so the two checks below
  // do not overlap.
  ASSERT_NE(controller.find("SYMBOL TL431 "), std::string::npos);
  EXPECT_EQ(text.find("TL431"), std::string::npos);
  EXPECT_NE(text.find("SYMBOL TLV431 "), std::string::npos);
  EXPECT_EQ(text.find("CNY17-3"), std::string::npos);
  EXPECT_NE(text.find("USER-DEFINED-OPTO"), std::string::npos);
  EXPECT_NE(text.find("!.INCLUDE isolated.lib\r\n"), std::string::npos);
}

TEST_F(SpiceExportFiles, DigitalIsolatedDesignGetsTheZeroOrderHoldAndTheModelLibrary) {
  // A digital isolated loop-gain design writes the zero-order-hold pair and the model library. No
  // shunt-reference symbol file is written.
  ASSERT_TRUE(Export(D({{"isolated", 0}, {"ad", 1}}), kFreq));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"ZOH.asc", "ZOH.asy", "isolated.lib", "tmp_sim.asc"}));
  EXPECT_EQ(ReadFile(dir.path() / "ZOH.asy"), std::string(SpiceFragment(290)) + "\n");
  EXPECT_EQ(ReadFile(dir.path() / "ZOH.asc"), std::string(SpiceFragment(291)) + "\n");
  // The frequency-response block carries the decade sweep of the Freq parameter.
  EXPECT_NE(ReadFile(Schematic()).find(".step dec param Freq 100 100000 5"), std::string::npos);
}

TEST_F(SpiceExportFiles, AMissingPieceIsOneEmptyLine) {
  // With top 3 and rt 0 the design has no power stage, so the schematic starts with that piece's
  // empty line and then the controller fragment.
  ASSERT_TRUE(Export(D({{"top", 3}, {"rt", 0}}), kClosed));
  const std::string text = ReadFile(Schematic());
  EXPECT_EQ(text.substr(0, 1 + SpiceFragment(259).size()), "\n" + std::string(SpiceFragment(259)));
}

TEST_F(SpiceExportFiles, ExportingAgainReplacesTheWholeFile) {
  {
    // The file is pre-filled with 1 MiB of x so the test shows the export truncates the file
    // rather than overwriting only its start.
    std::ofstream big(Schematic(), std::ios::binary);
    big << std::string(1 << 20, 'x');
  }
  ASSERT_TRUE(Export(D({}), kOpen));
  const std::string first = ReadFile(Schematic());
  // A run of 21 x characters could only remain if bytes of the old file survived.
  EXPECT_EQ(first.find('x' + std::string(20, 'x')), std::string::npos);
  ASSERT_TRUE(Export(D({}), kOpen));
  // A second export of the same design gives identical bytes, so the output depends only on the
  // design.
  EXPECT_EQ(ReadFile(Schematic()), first);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"tmp_sim.asc"});  // no temporary left behind
}

TEST_F(SpiceExportFiles, AnUnwritableSchematicIsReportedAndLeavesNothing) {
  // The parent folder does not exist, so the schematic cannot be created.
  const fs::path missing = dir.path() / "missing" / "x.asc";
  const CSymbols s = SymbolsOf(D({{"isolated", 0}, {"amp", 1}}));
  // The support files go to their own folder, so they are written although the schematic is not.
  EXPECT_FALSE(WriteSpiceSchematic(true, false, s, missing.string(), dir.path().string(), 12, 0.3));
  // A failed write leaves no partial or empty schematic behind.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"TL431.asy", "isolated.lib"}));

  // A path naming a folder is no schematic either.
  EXPECT_FALSE(WriteSpiceSchematic(false, false, s, dir.path().string(), dir.path().string(), 12, 0.3));
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

// A support file that could not be written fails the export (LTspice would miss it), although every
// file that can be written still is.
TEST_F(SpiceExportFiles, SupportFileNotWrittenIsAFailure) {
  // amp 2 selects LMV431. Its support files are sent to a folder that does not exist.
  const CSymbols s = SymbolsOf(D({{"isolated", 0}, {"amp", 2}}));
  const fs::path nowhere = dir.path() / "no-such-folder";
  std::string error;
  EXPECT_FALSE(WriteSpiceSchematic(true, false, s, Schematic(), nowhere.string(), 12, 0.3, &error));
  // Only the schematic exists, and it still names LMV431, so the schematic is written even though
  // the support files are not.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"tmp_sim.asc"});
  EXPECT_NE(ReadFile(Schematic()).find("SYMBOL LMV431 "), std::string::npos);
  // rfind with position 0 is a prefix test. The message must begin with the quoted folder path
  // followed by "/" and then the file name.
  EXPECT_EQ(error.rfind("Cannot write \"" + nowhere.string() + "/", 0), 0u) << error;
  EXPECT_NE(error.find(": No such file or directory"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------------
// vek-cli spice-export.

class SpiceExportCli : public ::testing::Test {
 protected:
  // Runs the built vek-cli binary with the temporary folder as its working directory, so relative
  // paths such as x.asc land there.
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(VEK_CLI_PATH, args, dir.path()); }
  TempDir dir;
};

TEST_F(SpiceExportCli, WritesTheSchematicAndItsSupportFilesAtTheChosenRange) {
  // The output folder is created first. A missing folder makes the write fail, as the last case of
  // the next test shows.
  fs::create_directory(dir.path() / "out");
  const ProgramResult r =
      Run({"spice-export", "--set", "top=1", "--set", "isolated=0", "--set", "erroramptype=0", "--set", "Vs_min=10",
           "--kind", "closed", "--range", "min", "-o", (dir.path() / "out" / "design.asc").string()});
  // On failure the assertion shows the program's stderr.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FilesIn(dir.path() / "out"), (std::vector<std::string>{"TLV431.asy", "design.asc", "isolated.lib"}));
  const std::string text = ReadFile(dir.path() / "out" / "design.asc");
  EXPECT_NE(text.find("!.Param VekargVs=10.0000000000000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("SYMBOL TLV431 "), std::string::npos);
}

// An option error exits with 1 and a write failure with 2. Each case must print exactly one stderr
// line with the "vek-cli: " prefix, and nothing on stdout.
TEST_F(SpiceExportCli, RefusesIncompleteOrWrongOptionsAndUnwritableFiles) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"spice-export", "--range", "nom", "-o", "x.asc"}, 1, "spice-export needs --kind open|closed|freq"},
      {{"spice-export", "--kind", "open", "-o", "x.asc"}, 1, "spice-export needs --range min|nom|max"},
      {{"spice-export", "--kind", "open", "--range", "nom"}, 1, "spice-export needs the output file: -o OUT.asc"},
      {{"spice-export", "--kind", "loop", "--range", "nom", "-o", "x.asc"},
       1,
       "unknown simulation kind 'loop' (expected open, closed or freq)"},
      {{"spice-export", "--kind", "open", "--range", "full", "-o", "x.asc"},
       1,
       "unknown input-voltage range 'full' (expected min, nom or max)"},
      {{"spice-export", "--kind", "open", "--kind", "closed", "--range", "nom", "-o", "x.asc"},
       1,
       "--kind given twice"},
      {{"spice-export", "--kind", "open", "--range", "nom", "-o", "/no-such-vek-folder/x.asc"},
       2,
       "Cannot write \"/no-such-vek-folder/x.asc\": No such file or directory"},
  };
  // The message also labels the exit-code check, so a failure shows which case it came from.
  for (const Case& c : cases) {
    const ProgramResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_EQ(r.err, std::string("vek-cli: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace vek
