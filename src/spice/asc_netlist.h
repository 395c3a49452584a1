#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// A wiring fault the netlister found in a schematic.
enum class NetlistProblemKind {
  kDanglingPin,       // a pin that touches no wire, label or other pin
  kUnconnectedLabel,  // a net label on no wire and no pin
  kUnknownSymbol,     // a symbol that is neither built in nor found beside the schematic
  kDuplicateName,     // two elements with the same name
  kShortedLabels,     // one net carrying labels of different names
  kBadLine,           // a line whose fields cannot be read
};

struct NetlistProblem {
  NetlistProblemKind kind = NetlistProblemKind::kBadLine;
  std::string block;     // the hierarchical block the fault is in; empty for the top schematic
  std::string instance;  // the element (InstName), where one is concerned
  std::string pin;       // the pin name, for a dangling pin
  std::string name;      // the symbol, label or line concerned
  int x = 0, y = 0;      // where on the sheet
  std::string text;      // the whole fault as one line
};

// One element of the circuit.
struct SpiceElement {
  std::string name;                   // as netlisted: its element letter first ("XU1" for an op-amp named U1)
  std::string symbol;                 // the symbol it was drawn with
  std::string prefix;                 // the symbol's element letter(s)
  std::vector<std::string> nodes;     // in netlist order
  std::vector<std::string> pinNames;  // the pins those nodes are on
  std::string value, value2, spiceModel, spiceLine, spiceLine2;

  // The text after the nodes: for a subcircuit the model (or value) and its parameters, for every
  // other element its value and the further attributes, blanks between the parts that are set.
  std::string Tail() const;
};

struct SpiceSubcircuit {
  std::string name;
  std::vector<std::string> ports;
  std::vector<SpiceElement> elements;
  std::vector<std::string> directives;
};

// The circuit of a schematic: its elements in the order the schematic places them, the directive
// texts in file order (without the "!"), the hierarchical blocks it uses as subcircuits, and the
// faults found on the way.
struct SpiceNetlist {
  std::vector<SpiceElement> elements;
  std::vector<std::string> directives;
  std::vector<SpiceSubcircuit> subcircuits;
  std::vector<NetlistProblem> problems;
};

// Supplies the text of a file that lies beside the schematic ("TL431.asy", "ZOH.asc"); none when
// there is no such file.
using SpiceFileLookup = std::function<std::optional<std::string>(const std::string& fileName)>;

// Netlists schematic text the way the simulator would. Wires connect at their ends; an end of a
// wire, a pin or a label lying on another wire joins that wire, while wires that merely cross do
// not. Labels of the same name (any case) are one net, the label "0" is ground. Pins come from the
// built-in symbol table or, for any other symbol, from its ".asy" file that lookup supplies; a
// symbol file of type BLOCK makes the schematic of the same name a subcircuit. Symbol rotations
// R0..R270 and mirrored M0..M270 are applied (mirrored at the symbol's origin, then rotated).
// Unnamed nets are called N001, N002, ...; a dangling pin gets a net of its own (NC_01, ...).
// Never throws for any text.
SpiceNetlist NetlistSchematic(std::string_view ascText, const SpiceFileLookup& lookup);

// The schematic file at path, its symbol and block files looked up in its folder. Throws FileError
// when the file cannot be read.
SpiceNetlist NetlistSchematicFile(const std::string& path);

// The netlist as text: a title line, the subcircuits, the elements, the directives and ".end",
// LF line ends.
std::string FormatSpiceNetlist(const SpiceNetlist& netlist, std::string_view title);

// A fault as one line, for messages and tests.
std::string DescribeNetlistProblem(const NetlistProblem& problem);

}  // namespace vek
