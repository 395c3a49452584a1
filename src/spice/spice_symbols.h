#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// One connection point of a schematic symbol, in the symbol's own coordinates.
struct SpiceSymbolPin {
  std::string name;
  int x = 0;
  int y = 0;
};

// What the netlister needs of a schematic symbol: its pins in netlist order, the element letter and
// the attribute values an instance inherits unless it sets its own.
struct SpiceSymbol {
  bool block = false;  // a hierarchical block: its circuit is the schematic of the same name
  std::string prefix;  // element letter(s): "R", "X", "MN", ...
  std::string value, value2, spiceModel, spiceLine, spiceLine2;
  std::vector<SpiceSymbolPin> pins;  // in netlist order
};

// The simulator's built-in symbols the schematics use, by the name a SYMBOL line gives ("res",
// "voltage", "Opamps\\opamp"; any letter case, either backslash form). None for any other name.
// Compiled in, so netlisting never depends on a simulator installation.
std::optional<SpiceSymbol> BuiltinSpiceSymbol(std::string_view name);

// A symbol file's text (".asy"). Throws FileError (without path) when it names no pins the
// netlist can order.
SpiceSymbol ParseSpiceSymbolFile(std::string_view text);

// The key under which a symbol name is looked up: lower case, backslashes (single or doubled) as
// one '/'.
std::string SpiceSymbolKey(std::string_view name);

}  // namespace vek
