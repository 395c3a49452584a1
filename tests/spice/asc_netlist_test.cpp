// The schematic netlister: connections as the simulator makes them (wire ends, T junctions, pins
// and labels on wires, crossings that do not connect, labels of one name, symbol rotations), the
// faults it reports, and every schematic the export can write netlisting without a fault and
// translating for ngspice without a gap.
#include "spice/asc_netlist.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bode/work_folder.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "spice/ngspice_netlist.h"
#include "spice/spice_export.h"
#include "spice/spice_expression.h"
#include "spice/spice_measure.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const SpiceElement* Find(const SpiceNetlist& n, const std::string& name) {
  for (const SpiceElement& e : n.elements)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<std::string> Nodes(const SpiceNetlist& n, const std::string& name) {
  const SpiceElement* e = Find(n, name);
  return e ? e->nodes : std::vector<std::string>{"<no element " + name + ">"};
}

// A small sheet with one of each kind of connection. Resistors have their pins at (16,16) and
// (16,96) from their origin, diodes at (16,0) and (16,64), sources at (0,16) and (0,96).
constexpr const char* kSheet =
    "Version 4\n"
    "SHEET 1 1200 1000\n"
    // V1 from ground up to a wire that runs right to R1, drawn turned by 90 degrees.
    "WIRE 0 16 0 -32\n"
    "WIRE 0 -32 64 -32\n"
    "WIRE 144 -32 256 -32\n"
    // Down from there, with a wire whose end lies on it (a T junction) leading to R2.
    "WIRE 256 -32 256 96\n"
    "WIRE 256 48 320 48\n"
    // A wire crossing the vertical one without an end there: not connected.
    "WIRE 200 0 300 0\n"
    // A bus wire with R6's pin in its middle.
    "WIRE 400 -100 600 -100\n"
    "FLAG 0 96 0\n"
    "FLAG 320 128 0\n"
    "FLAG 200 0 X\n"
    "FLAG 300 80 0\n"
    "FLAG 496 16 OUT\n"
    "FLAG 496 96 0\n"
    "FLAG 616 0 out\n"
    "FLAG 616 64 0\n"
    "FLAG 816 96 0\n"
    "FLAG 900 900 LOST\n"
    "FLAG 400 184 A1\n"
    "FLAG 336 184 0\n"
    "FLAG 400 -100 BUS\n"
    "FLAG 500 -20 0\n"
    "SYMBOL voltage 0 0 R0\n"
    "SYMATTR InstName V1\n"
    "SYMATTR Value 12\n"
    "SYMBOL res 160 -48 R90\n"
    "SYMATTR InstName R1\n"
    "SYMATTR Value 1k\n"
    "SYMBOL res 304 32 R0\n"
    "SYMATTR InstName R2\n"
    "SYMATTR Value {Rx}\n"
    "SYMBOL res 284 -16 R0\n"
    "SYMATTR InstName R3\n"
    "SYMATTR Value 3\n"
    "SYMBOL res 480 0 R0\n"
    "SYMATTR InstName R4\n"
    "SYMATTR Value 4\n"
    "SYMBOL cap 600 0 R0\n"
    "SYMATTR InstName C1\n"
    "SYMATTR Value 1u\n"
    "SYMBOL res 800 0 R0\n"
    "SYMATTR InstName R5\n"
    "SYMATTR Value 5\n"
    "SYMBOL diode 400 200 M90\n"
    "SYMATTR InstName D1\n"
    "SYMATTR Value DX\n"
    "SYMBOL res 484 -116 R0\n"
    "SYMATTR InstName R6\n"
    "SYMATTR Value 6\n"
    "SYMBOL nosuch 1000 0 R0\n"
    "SYMATTR InstName U9\n"
    "SYMBOL Opamps\\\\opamp 1100 0 R0\n"
    "SYMATTR InstName U1\n"
    "TEXT 0 300 Left 2 !.param Rx=2k\\n.tran 1m\n"
    "TEXT 0 340 Left 2 ;a comment\n";

TEST(AscNetlist, ConnectsAsTheSimulatorDoesAndNamesEveryFault) {
  const SpiceNetlist n = NetlistSchematic(kSheet, nullptr);
  EXPECT_EQ(Nodes(n, "V1"), (std::vector<std::string>{"N001", "0"}));
  // Turned by 90 degrees its pins lie at (144,-32) and (64,-32).
  EXPECT_EQ(Nodes(n, "R1"), (std::vector<std::string>{"N002", "N001"}));
  EXPECT_EQ(Nodes(n, "R2"), (std::vector<std::string>{"N002", "0"}));  // through the T junction
  EXPECT_EQ(Nodes(n, "R3"), (std::vector<std::string>{"X", "0"}));     // the crossing joins nothing
  // Labels of one name are one net, whatever their letter case, with no wire between them.
  EXPECT_EQ(Nodes(n, "R4"), (std::vector<std::string>{"OUT", "0"}));
  EXPECT_EQ(Nodes(n, "C1"), (std::vector<std::string>{"OUT", "0"}));
  EXPECT_EQ(Nodes(n, "D1"), (std::vector<std::string>{"A1", "0"}));   // mirrored, then turned
  EXPECT_EQ(Nodes(n, "R6"), (std::vector<std::string>{"BUS", "0"}));  // a pin in a wire's middle
  EXPECT_EQ(Nodes(n, "R5"), (std::vector<std::string>{"NC_01", "0"}));

  // The op-amp is netlisted as its symbol says: a subcircuit with its model and parameters.
  const SpiceElement* u1 = Find(n, "XU1");
  ASSERT_NE(u1, nullptr);
  EXPECT_EQ(u1->Tail(), "opamp Aol=100K GBW=10Meg");
  EXPECT_EQ(u1->pinNames, (std::vector<std::string>{"In+", "In-", "OUT"}));
  EXPECT_EQ(Find(n, "R2")->Tail(), "{Rx}");
  EXPECT_EQ(n.directives, (std::vector<std::string>{".param Rx=2k", ".tran 1m"}));

  std::vector<std::tuple<NetlistProblemKind, std::string, std::string, std::string>> problems;
  for (const NetlistProblem& p : n.problems) problems.emplace_back(p.kind, p.instance, p.pin, p.name);
  using K = NetlistProblemKind;
  const decltype(problems) expected = {
      {K::kUnknownSymbol, "U9", "", "nosuch"},           {K::kDanglingPin, "R5", "A", "res"},
      {K::kDanglingPin, "U1", "In+", "Opamps\\\\opamp"}, {K::kDanglingPin, "U1", "In-", "Opamps\\\\opamp"},
      {K::kDanglingPin, "U1", "OUT", "Opamps\\\\opamp"}, {K::kUnconnectedLabel, "", "", "LOST"},
  };
  EXPECT_EQ(problems, expected);
  for (const NetlistProblem& p : n.problems) EXPECT_FALSE(p.text.empty());

  const std::string text = FormatSpiceNetlist(n, "sheet");
  EXPECT_NE(text.find("\nR1 N002 N001 1k\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n.tran 1m\n.end\n"), std::string::npos) << text;
}

// Each orientation of a resistor at the origin with labels where its pins must be.
TEST(AscNetlist, AppliesEveryRotationAndMirror) {
  struct Case {
    const char* rotation;
    int ax, ay, bx, by;
  };
  const Case cases[] = {
      {"R0", 16, 16, 16, 96},   {"R90", -16, 16, -96, 16},   {"R180", -16, -16, -16, -96}, {"R270", 16, -16, 96, -16},
      {"M0", -16, 16, -16, 96}, {"M90", -16, -16, -96, -16}, {"M180", 16, -16, 16, -96},   {"M270", 16, 16, 96, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    const std::string sheet = "SYMBOL res 0 0 " + std::string(c.rotation) + "\nSYMATTR InstName R1\nFLAG " +
                              std::to_string(c.ax) + " " + std::to_string(c.ay) + " PA\nFLAG " + std::to_string(c.bx) +
                              " " + std::to_string(c.by) + " PB\n";
    const SpiceNetlist n = NetlistSchematic(sheet, nullptr);
    EXPECT_TRUE(n.problems.empty()) << n.problems.front().text;
    EXPECT_EQ(Nodes(n, "R1"), (std::vector<std::string>{"PA", "PB"}));
  }
}

TEST(AscNetlist, ReportsShortedLabelsDuplicateNamesAndUnreadableLines) {
  const SpiceNetlist n = NetlistSchematic(
      "WIRE 0 0 0 100\nFLAG 0 0 A\nFLAG 0 100 B\nSYMBOL res -16 -16 R0\nSYMATTR InstName R1\n"
      "SYMBOL res -16 84 R0\nSYMATTR InstName r1\nFLAG 0 180 0\nFLAG 0 80 0\nWIRE 1 2 x 4\n",
      nullptr);
  std::set<NetlistProblemKind> kinds;
  for (const NetlistProblem& p : n.problems) kinds.insert(p.kind);
  EXPECT_EQ(kinds, (std::set<NetlistProblemKind>{NetlistProblemKind::kShortedLabels, NetlistProblemKind::kDuplicateName,
                                                 NetlistProblemKind::kBadLine}));
}

// A block symbol beside the schematic becomes a subcircuit whose ports are its pins.
TEST(AscNetlist, BlockSymbolsBecomeSubcircuits) {
  const std::map<std::string, std::string> files = {
      {"HALF.asy",
       "Version 4\nSymbolType BLOCK\nPIN -64 0 LEFT 8\nPINATTR PinName IN\nPINATTR SpiceOrder 1\n"
       "PIN 64 0 RIGHT 8\nPINATTR PinName OUT\nPINATTR SpiceOrder 2\n"},
      {"HALF.asc",
       "Version 4\nSHEET 1 100 100\nFLAG 0 16 IN\nFLAG 0 96 OUT\nFLAG 100 16 OUT\nFLAG 100 96 0\n"
       "SYMBOL res -16 0 R0\nSYMATTR InstName R1\nSYMATTR Value 1k\n"
       "SYMBOL res 84 0 R0\nSYMATTR InstName R2\nSYMATTR Value 1k\n"},
  };
  const SpiceFileLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
    const auto it = files.find(name);
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  const SpiceNetlist n =
      NetlistSchematic("SYMBOL HALF 0 0 R0\nSYMATTR InstName X1\nFLAG -64 0 A\nFLAG 64 0 B\n", lookup);
  EXPECT_TRUE(n.problems.empty()) << n.problems.front().text;
  ASSERT_EQ(n.subcircuits.size(), 1u);
  EXPECT_EQ(n.subcircuits[0].ports, (std::vector<std::string>{"IN", "OUT"}));
  EXPECT_EQ(Nodes(n, "X1"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Find(n, "X1")->Tail(), "HALF");
  const std::string text = FormatSpiceNetlist(n, "t");
  EXPECT_NE(text.find(".subckt HALF IN OUT\nR1 IN OUT 1k\nR2 OUT 0 1k\n.ends HALF\n"), std::string::npos) << text;
}

// Every schematic the export can write: every topology, rectifier, control mode, technology,
// isolation, amplifier, compensator type and error amplifier, with and without a zener clamp, for
// all three kinds of simulation.
TEST(AscNetlist, EveryExportedSchematicNetlistsWithoutFaultAndTranslatesForNgspice) {
  // The export makes every file it writes durable before renaming it; several hundred schematics
  // are written here, so they go to a memory file system where there is one.
  const char* oldTmp = std::getenv("TMPDIR");
  const std::optional<std::string> restore = oldTmp ? std::optional<std::string>(oldTmp) : std::nullopt;
  if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
  CWorkFolder folder("vek-netlist-test-", nullptr);
  if (restore) {
    ::setenv("TMPDIR", restore->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  std::set<std::tuple<int, int, int, int, std::vector<int>, std::string>> seen;
  CVekDoc doc;  // the default design's values; only the choices below change
  CSymbols& s = doc.symbols();
  // A buck has no magnetising inductance; the transformer stages divide by it.
  s.Lm.value = 440e-6;
  int checked = 0;
  for (int top = 0; top <= 12; ++top)
    for (int rt = 0; rt <= 2; ++rt)
      for (int ctrl = 0; ctrl <= 1; ++ctrl)
        for (int isolated = 0; isolated <= 1; ++isolated)
          for (int ad = 0; ad <= 1; ++ad)
            for (int ot = 0; ot <= 1; ++ot)
              for (int type = 2; type <= 3; ++type)
                for (int amp = 0; amp <= 2; ++amp)
                  for (double vz : {0.0, 5.6})
                    for (int kind = 0; kind < 3; ++kind) {
                      s.top.enumValue = top;
                      s.rt.enumValue = rt;
                      s.ctrl.enumValue = ctrl;
                      s.isolated.enumValue = isolated;
                      s.ad.enumValue = ad;
                      s.ot.enumValue = ot;
                      s.type.enumValue = type;
                      s.erroramptype.enumValue = amp;
                      s.Vz.value = vz;
                      const SpiceFragmentChoice c = ChooseSpiceFragments(kind == 1, kind == 2, s);
                      if (c.powerStage < 0 || c.controller < 0 || c.modulator < 0) continue;
                      if (!seen.insert({c.powerStage, c.controller, c.modulator, c.directives, c.supportFiles,
                                        c.errorAmplifier})
                               .second)
                        continue;
                      const std::string where = "stage " + std::to_string(c.powerStage) + " controller " +
                                                std::to_string(c.controller) + " modulator " +
                                                std::to_string(c.modulator) + " block " + std::to_string(c.directives) +
                                                " " + c.errorAmplifier;
                      SCOPED_TRACE(where);
                      const fs::path dir = fs::path(folder.path()) / std::to_string(++checked);
                      fs::create_directory(dir);
                      const std::string asc = (dir / "sim.asc").string();
                      ASSERT_TRUE(WriteSpiceSchematic(kind == 1, kind == 2, s, asc, dir.string() + "/", 12.0, 0.4));
                      const SpiceNetlist n = NetlistSchematicFile(asc);
                      for (const NetlistProblem& p : n.problems) ADD_FAILURE() << p.text;
                      // A net that reaches a single pin leads nowhere: a misspelt or missing label.
                      // Only a source's output may stand alone: that is a probe (a sensed current,
                      // a signal the chosen modulator does not use).
                      std::map<std::string, int> pinsOn;
                      std::set<std::string> sourceOutputs;
                      for (const SpiceElement& e : n.elements) {
                        for (const std::string& node : e.nodes) ++pinsOn[node];
                        if (e.prefix == "B" || e.prefix == "E" || e.prefix == "H" || e.prefix == "V")
                          sourceOutputs.insert(e.nodes[0]);
                      }
                      // Behavioural sources read nodes by name, which joins them as a pin would.
                      static const std::regex read("V\\(([A-Za-z0-9_]+)(,([A-Za-z0-9_]+))?\\)");
                      for (const SpiceElement& e : n.elements) {
                        if (e.prefix != "B") continue;
                        const std::string tail = e.Tail();
                        for (std::sregex_iterator it(tail.begin(), tail.end(), read), end; it != end; ++it)
                          for (int g : {1, 3})
                            for (auto& [name, count] : pinsOn)
                              if ((*it)[g].matched && Lower(name) == Lower((*it)[g].str())) ++count;
                      }
                      for (const auto& [node, count] : pinsOn)
                        if (count < 2 && node != "0" && !sourceOutputs.count(node))
                          ADD_FAILURE() << "net " << node << " reaches one pin only";
                      const NgspiceDeck deck = MakeNgspiceDeck(n, {dir.string(), {}});
                      for (const std::string& w : deck.warnings) ADD_FAILURE() << w;
                      EXPECT_TRUE(deck.hasTransient);
                      EXPECT_EQ(deck.step.has_value(), kind == 2);
                      // Every waveform a measurement reads is in the circuit and saved.
                      if (deck.step) continue;
                      for (const std::string& d : deck.measurements) {
                        const std::optional<SpiceMeasure> m = ParseSpiceMeasure(d);
                        ASSERT_TRUE(m.has_value()) << d;
                        if (m->kind == SpiceMeasureKind::kParam) continue;
                        const CSpiceExpression e(m->expression);
                        for (const std::string& node : e.Nodes())
                          EXPECT_TRUE(deck.voltageVectors.count(node)) << node << " in " << d;
                        for (const std::string& element : e.Elements())
                          EXPECT_TRUE(deck.currentVectors.count(element)) << element << " in " << d;
                      }
                    }
  // All thirteen power stages, the controllers and modulators meet here; a change that makes the
  // loop above skip most of them would show as a much smaller number.
  EXPECT_GT(checked, 300) << checked;
}

}  // namespace
}  // namespace vek
