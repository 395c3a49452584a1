#include "spice/spice_symbols.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "spice/log_decoding.h"

namespace vek {

namespace {

struct BuiltinPin {
  const char* name;
  int x, y;
};
struct BuiltinEntry {
  const char* key;
  const char* prefix;
  const char* value;
  const char* value2;
  const char* spiceModel;
  std::vector<BuiltinPin> pins;  // in netlist order
};

// The pins of the simulator's built-in symbols (from their symbol files), in netlist order. The
// ideal op-amp takes its model name and its open-loop gain and gain-bandwidth product from the
// symbol, so an instance that sets nothing still gets them.
const std::vector<BuiltinEntry>& Builtins() {
  static const std::vector<BuiltinEntry> table = {
      {"bi", "B", "I=F(...)", "", "", {{"+", 0, 0}, {"-", 0, 80}}},
      {"bi2", "B", "I=F(...)", "", "", {{"+", 0, 80}, {"-", 0, 0}}},
      {"bv", "B", "V=F(...)", "", "", {{"+", 0, 16}, {"-", 0, 96}}},
      {"cap", "C", "C", "", "", {{"A", 16, 0}, {"B", 16, 64}}},
      {"csw", "W", "CSW", "", "", {{"+", 0, 0}, {"-", 0, 80}}},
      {"current", "I", "I", "", "", {{"+", 0, 0}, {"-", 0, 80}}},
      {"diode", "D", "D", "", "", {{"+", 16, 0}, {"-", 16, 64}}},
      {"e", "E", "E", "", "", {{"+", 0, 16}, {"-", 0, 96}, {"P", -48, 32}, {"N", -48, 80}}},
      {"e2", "E", "E", "", "", {{"+", 0, 16}, {"-", 0, 96}, {"P", -48, 80}, {"N", -48, 32}}},
      {"f", "F", "F", "", "", {{"+", 0, 0}, {"-", 0, 80}}},
      {"g", "G", "G", "", "", {{"+", 0, 96}, {"-", 0, 16}, {"NC+", -48, 32}, {"NC-", -48, 80}}},
      {"g2", "G", "G", "", "", {{"+", 0, 96}, {"-", 0, 16}, {"NC+", -48, 80}, {"NC-", -48, 32}}},
      {"h", "H", "H", "", "", {{"+", 0, 16}, {"-", 0, 96}}},
      {"ind", "L", "L", "", "", {{"A", 16, 16}, {"B", 16, 96}}},
      {"ind2", "L", "L", "", "", {{"A", 16, 16}, {"B", 16, 96}}},
      {"nmos", "MN", "NMOS", "", "", {{"D", 48, 0}, {"G", 0, 80}, {"S", 48, 96}}},
      {"nmos4", "MN", "NMOS", "", "", {{"D", 48, 0}, {"G", 0, 80}, {"S", 48, 96}, {"B", 48, 48}}},
      {"pmos", "MP", "PMOS", "", "", {{"D", 48, 0}, {"G", 0, 80}, {"S", 48, 96}}},
      {"res", "R", "R", "", "", {{"A", 16, 16}, {"B", 16, 96}}},
      {"schottky", "D", "D", "", "", {{"+", 16, 0}, {"-", 16, 64}}},
      {"sw", "S", "SW", "", "", {{"A", 0, 16}, {"B", 0, 96}, {"NC+", -48, 80}, {"NC-", -48, 32}}},
      {"voltage", "V", "V", "", "", {{"+", 0, 16}, {"-", 0, 96}}},
      {"opamps/opamp",
       "X",
       "opamp",
       "Aol=100K GBW=10Meg",
       "opamp",
       {{"In+", -32, 80}, {"In-", -32, 48}, {"OUT", 32, 64}}},
  };
  return table;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

}  // namespace

std::string SpiceSymbolKey(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\\' || c == '/') {
      out += '/';
      while (i + 1 < name.size() && (name[i + 1] == '\\' || name[i + 1] == '/')) ++i;
    } else {
      out += AsciiLower(c);
    }
  }
  return out;
}

std::optional<SpiceSymbol> BuiltinSpiceSymbol(std::string_view name) {
  const std::string key = SpiceSymbolKey(name);
  for (const BuiltinEntry& e : Builtins()) {
    if (key != e.key) continue;
    SpiceSymbol s;
    s.prefix = e.prefix;
    s.value = e.value;
    s.value2 = e.value2;
    s.spiceModel = e.spiceModel;
    for (const BuiltinPin& p : e.pins) s.pins.push_back({p.name, p.x, p.y});
    return s;
  }
  return std::nullopt;
}

SpiceSymbol ParseSpiceSymbolFile(std::string_view text) {
  SpiceSymbol s;
  struct Ordered {
    SpiceSymbolPin pin;
    int order;
  };
  std::vector<Ordered> pins;
  const std::string decoded = DecodeLogText(text);
  ForEachLine(decoded, [&](std::string_view raw) {
    const std::string line(raw);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return;
    const auto rest = [&](std::size_t words) {
      std::size_t at = 0;
      for (std::size_t k = 0; k < words; ++k) {
        at = line.find(w[k], at) + w[k].size();
      }
      while (at < line.size() && line[at] == ' ') ++at;
      return line.substr(at);
    };
    if (w[0] == "SymbolType" && w.size() >= 2) {
      s.block = w[1] == "BLOCK";
    } else if (w[0] == "SYMATTR" && w.size() >= 2) {
      const std::string v = rest(2);
      if (w[1] == "Prefix") s.prefix = v;
      if (w[1] == "Value") s.value = v;
      if (w[1] == "Value2") s.value2 = v;
      if (w[1] == "SpiceModel") s.spiceModel = v;
      if (w[1] == "SpiceLine") s.spiceLine = v;
      if (w[1] == "SpiceLine2") s.spiceLine2 = v;
    } else if (w[0] == "PIN" && w.size() >= 3) {
      const std::optional<int> x = ParseInt(w[1]);
      const std::optional<int> y = ParseInt(w[2]);
      if (!x || !y) throw FileError("", "A symbol pin has no position: " + line);
      pins.push_back({{"", *x, *y}, static_cast<int>(pins.size()) + 1});
    } else if (w[0] == "PINATTR" && w.size() >= 3 && !pins.empty()) {
      if (w[1] == "PinName") pins.back().pin.name = w[2];
      if (w[1] == "SpiceOrder") {
        const std::optional<int> order = ParseInt(w[2]);
        if (!order) throw FileError("", "A symbol pin has no usable netlist order: " + line);
        pins.back().order = *order;
      }
    }
  });
  std::stable_sort(pins.begin(), pins.end(), [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
  for (std::size_t i = 1; i < pins.size(); ++i) {
    if (pins[i].order == pins[i - 1].order)
      throw FileError("", "Two symbol pins share the netlist order " + std::to_string(pins[i].order));
  }
  for (const Ordered& p : pins) s.pins.push_back(p.pin);
  if (s.block && s.prefix.empty()) s.prefix = "X";
  return s;
}

}  // namespace vek
