#include "spice/asc_netlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "spice/log_decoding.h"
#include "spice/spice_symbols.h"

namespace vek {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The text of line after its first n words and the blank after them.
std::string After(const std::string& line, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < n; ++k) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  }
  if (at < line.size()) ++at;
  return line.substr(std::min(at, line.size()));
}

struct Point {
  int x = 0, y = 0;
  auto operator<=>(const Point&) const = default;
};

struct Placed {
  std::string symbol;
  Point at;
  std::string rotation;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string Attr(std::string_view key) const {
    for (const auto& [k, v] : attrs)
      if (k == key) return v;
    return "";
  }
  bool HasAttr(std::string_view key) const {
    for (const auto& [k, v] : attrs)
      if (k == key) return true;
    return false;
  }
};

struct Flag {
  Point at;
  std::string name;
};

struct Sheet {
  std::vector<std::pair<Point, Point>> wires;
  std::vector<Flag> flags;
  std::vector<Placed> symbols;
  std::vector<std::string> directives;
  std::vector<std::string> badLines;
};

std::optional<Point> ReadPoint(const std::vector<std::string>& w, std::size_t at) {
  if (w.size() < at + 2) return std::nullopt;
  const std::optional<int> x = ParseInt(w[at]);
  const std::optional<int> y = ParseInt(w[at + 1]);
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

bool IsRotation(const std::string& r) {
  static const std::set<std::string> all = {"R0", "R90", "R180", "R270", "M0", "M90", "M180", "M270"};
  return all.count(r) > 0;
}

Sheet ReadSheet(std::string_view ascText) {
  Sheet s;
  const std::string text = DecodeLogText(ascText);
  ForEachLine(text, [&](std::string_view raw) {
    const std::string line(raw);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return;
    const std::string& kind = w[0];
    if (kind == "WIRE") {
      const auto a = ReadPoint(w, 1);
      const auto b = ReadPoint(w, 3);
      if (a && b && w.size() == 5) {
        s.wires.push_back({*a, *b});
      } else {
        s.badLines.push_back(line);
      }
    } else if (kind == "FLAG") {
      const auto p = ReadPoint(w, 1);
      if (p && w.size() == 4) {
        s.flags.push_back({*p, w[3]});
      } else {
        s.badLines.push_back(line);
      }
    } else if (kind == "SYMBOL") {
      const auto p = ReadPoint(w, 2);
      if (p && w.size() == 5 && IsRotation(w[4])) {
        s.symbols.push_back({w[1], *p, w[4], {}});
      } else {
        s.badLines.push_back(line);
      }
    } else if (kind == "SYMATTR") {
      if (w.size() >= 2 && !s.symbols.empty()) {
        s.symbols.back().attrs.emplace_back(w[1], After(line, 2));
      } else {
        s.badLines.push_back(line);
      }
    } else if (kind == "TEXT") {
      // TEXT x y justification size ;comment or !directive; several directive lines in one
      // text are joined by the two characters "\n".
      if (w.size() >= 6 && ReadPoint(w, 1)) {
        const std::string body = After(line, 5);
        if (!body.empty() && body[0] == '!') {
          std::string d = body.substr(1);
          std::size_t start = 0;
          for (;;) {
            const std::size_t nl = d.find("\\n", start);
            s.directives.push_back(d.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 2;
          }
        }
      } else {
        s.badLines.push_back(line);
      }
    }
    // Version, SHEET, IOPIN, WINDOW and drawing lines carry nothing for the netlist.
  });
  return s;
}

// Symbol coordinates on the sheet: mirrored at the origin first, then turned in steps of 90
// degrees, (x, y) -> (-y, x) each.
Point Transform(Point p, const std::string& rotation, Point origin) {
  Point m = p;
  if (rotation[0] == 'M') m.x = -m.x;
  const int angle = std::stoi(rotation.substr(1));
  for (int a = 0; a < angle; a += 90) m = {-m.y, m.x};
  return {origin.x + m.x, origin.y + m.y};
}

bool OnSegmentInterior(Point p, Point a, Point b) {
  if (p == a || p == b) return false;
  const long long cross =
      static_cast<long long>(b.x - a.x) * (p.y - a.y) - static_cast<long long>(b.y - a.y) * (p.x - a.x);
  if (cross != 0) return false;
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

class CUnionFind {
 public:
  int Add() {
    m_parent.push_back(static_cast<int>(m_parent.size()));
    return m_parent.back();
  }
  int Find(int i) {
    while (m_parent[i] != i) i = m_parent[i] = m_parent[m_parent[i]];
    return i;
  }
  void Join(int a, int b) { m_parent[Find(a)] = Find(b); }

 private:
  std::vector<int> m_parent;
};

std::string PointText(Point p) {
  return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Netlists one sheet. Everything it finds goes into out: its elements into elements, its
// directives into directives, the blocks it uses into out.subcircuits (each once).
class CSheetNetlister {
 public:
  CSheetNetlister(const SpiceFileLookup& lookup, SpiceNetlist& out, std::set<std::string>& blocksOpen)
      : m_lookup(lookup), m_out(out), m_blocksOpen(blocksOpen) {}

  // ports: for a block, its port names (the labels that reach outside); nodes on them keep those
  // names. Returns false when a port has no net in the sheet (reported).
  void Netlist(const Sheet& sheet, const std::string& block, std::vector<SpiceElement>& elements,
               std::vector<std::string>& directives, const std::vector<std::string>& ports) {
    m_block = block;
    for (const std::string& bad : sheet.badLines)
      Problem(NetlistProblemKind::kBadLine, "", "", bad, {}, "unreadable line \"" + bad + "\"");

    // Resolve every symbol to its pins on the sheet.
    struct Resolved {
      const Placed* placed;
      std::optional<SpiceSymbol> symbol;
      std::vector<Point> pins;
    };
    std::vector<Resolved> parts;
    for (const Placed& p : sheet.symbols) {
      Resolved r{&p, Symbol(p.symbol), {}};
      if (!r.symbol) {
        Problem(NetlistProblemKind::kUnknownSymbol, p.Attr("InstName"), "", p.symbol, p.at,
                "unknown symbol " + p.symbol + " (" + InstanceText(p) + ")");
      } else {
        for (const SpiceSymbolPin& pin : r.symbol->pins) r.pins.push_back(Transform({pin.x, pin.y}, p.rotation, p.at));
      }
      parts.push_back(std::move(r));
    }

    // Every position that can connect gets an entry; equal positions are one entry.
    CUnionFind uf;
    std::map<Point, int> id;
    const auto at = [&](Point p) {
      const auto it = id.find(p);
      if (it != id.end()) return it->second;
      return id[p] = uf.Add();
    };
    std::map<Point, int> wireEnds;
    for (const auto& [a, b] : sheet.wires) {
      uf.Join(at(a), at(b));
      ++wireEnds[a];
      ++wireEnds[b];
    }
    std::map<Point, int> pinCount;
    for (const Resolved& r : parts)
      for (Point p : r.pins) ++pinCount[p], at(p);
    std::set<Point> flagPoints;
    for (const Flag& f : sheet.flags) flagPoints.insert(f.at), at(f.at);

    // A wire end, pin or label lying on another wire joins it (a T junction); crossings do not.
    // The positions are ordered by x, so each wire looks only at those within its x range.
    std::set<Point> onWire;
    for (const auto& [a, b] : sheet.wires) {
      const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
      const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
      for (auto it = id.lower_bound({x0, std::numeric_limits<int>::min()}); it != id.end() && it->first.x <= x1; ++it) {
        const Point p = it->first;
        if (p.y < y0 || p.y > y1 || !OnSegmentInterior(p, a, b)) continue;
        uf.Join(it->second, at(a));
        onWire.insert(p);
      }
    }
    // Labels of one name are one net.
    std::map<std::string, int> byName;
    for (const Flag& f : sheet.flags) {
      const std::string key = Lower(f.name);
      const auto it = byName.find(key);
      if (it == byName.end()) {
        byName[key] = at(f.at);
      } else {
        uf.Join(at(f.at), it->second);
      }
    }

    // Faults: pins and labels that touch nothing.
    for (const Resolved& r : parts) {
      for (std::size_t k = 0; k < r.pins.size(); ++k) {
        const Point p = r.pins[k];
        const bool touches = wireEnds.count(p) || onWire.count(p) || flagPoints.count(p) || pinCount[p] > 1;
        if (!touches) {
          const std::string& pin = r.symbol->pins[k].name;
          Problem(NetlistProblemKind::kDanglingPin, r.placed->Attr("InstName"), pin, r.placed->symbol, p,
                  "pin " + pin + " of " + InstanceText(*r.placed) + " at " + PointText(p) + " is not connected");
        }
      }
    }
    for (const Flag& f : sheet.flags) {
      if (!wireEnds.count(f.at) && !onWire.count(f.at) && !pinCount.count(f.at))
        Problem(NetlistProblemKind::kUnconnectedLabel, "", "", f.name, f.at,
                "label " + f.name + " at " + PointText(f.at) + " is on no wire and no pin");
    }

    // Net names: ground wins, then the first label in the file; several names on one net are a
    // fault, since the pieces meet only through labels of equal name.
    std::map<int, std::string> netName;
    std::map<int, std::vector<std::string>> namesOf;
    for (const Flag& f : sheet.flags) {
      const int root = uf.Find(at(f.at));
      auto& names = namesOf[root];
      if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return Lower(n) == Lower(f.name); }))
        names.push_back(f.name);
    }
    for (const auto& [root, names] : namesOf) {
      const auto ground = std::find(names.begin(), names.end(), "0");
      netName[root] = ground != names.end() ? "0" : names.front();
      if (names.size() > 1) {
        std::string all;
        for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
        Problem(NetlistProblemKind::kShortedLabels, "", "", all, {}, "one net carries the labels " + all);
      }
    }
    for (const std::string& port : ports) {
      if (!byName.count(Lower(port)))
        Problem(NetlistProblemKind::kDanglingPin, "", port, m_block, {},
                "port " + port + " of block " + m_block + " has no label in its schematic");
    }

    // Elements, nodes by the pins' netlist order.
    std::set<std::string> names;
    for (const Resolved& r : parts) {
      if (!r.symbol) continue;
      SpiceElement e = Element(*r.placed, *r.symbol);
      for (std::size_t k = 0; k < r.pins.size(); ++k) {
        const Point p = r.pins[k];
        const bool touches = wireEnds.count(p) || onWire.count(p) || flagPoints.count(p) || pinCount[p] > 1;
        std::string node;
        if (!touches) {
          node = CFormat("NC_%02d", ++m_unconnected);
        } else {
          const int root = uf.Find(at(p));
          auto it = netName.find(root);
          if (it == netName.end()) it = netName.emplace(root, CFormat("N%03d", ++m_unnamed)).first;
          node = it->second;
        }
        e.nodes.push_back(node);
        e.pinNames.push_back(r.symbol->pins[k].name);
      }
      if (!names.insert(Lower(e.name)).second)
        Problem(NetlistProblemKind::kDuplicateName, e.name, "", r.placed->symbol, r.placed->at,
                "the name " + e.name + " is used twice");
      elements.push_back(std::move(e));
    }
    directives.insert(directives.end(), sheet.directives.begin(), sheet.directives.end());
  }

 private:
  std::string InstanceText(const Placed& p) const {
    const std::string inst = p.Attr("InstName");
    return (inst.empty() ? "an unnamed " + p.symbol : inst) + " at " + PointText(p.at);
  }

  void Problem(NetlistProblemKind kind, std::string instance, std::string pin, std::string name, Point p,
               std::string text) {
    NetlistProblem problem;
    problem.kind = kind;
    problem.block = m_block;
    problem.instance = std::move(instance);
    problem.pin = std::move(pin);
    problem.name = std::move(name);
    problem.x = p.x;
    problem.y = p.y;
    problem.text = m_block.empty() ? std::move(text) : "block " + m_block + ": " + text;
    m_out.problems.push_back(std::move(problem));
  }

  // A built-in symbol, or one whose file lies beside the schematic; a block symbol's schematic
  // becomes a subcircuit (once, however often it is used).
  std::optional<SpiceSymbol> Symbol(const std::string& name) {
    if (std::optional<SpiceSymbol> s = BuiltinSpiceSymbol(name)) return s;
    const std::string file = FileName(name);
    if (file.empty() || !m_lookup) return std::nullopt;
    const std::optional<std::string> asy = m_lookup(file + ".asy");
    if (!asy) return std::nullopt;
    SpiceSymbol s;
    try {
      s = ParseSpiceSymbolFile(*asy);
    } catch (const FileError& e) {
      Problem(NetlistProblemKind::kBadLine, "", "", file + ".asy", {}, file + ".asy: " + e.what());
      return std::nullopt;
    }
    if (s.block) Block(file, s);
    return s;
  }

  // The file name a symbol name stands for: its last path part. Empty for names that could leave
  // the folder.
  static std::string FileName(const std::string& name) {
    const std::string key = SpiceSymbolKey(name);
    const std::size_t slash = key.rfind('/');
    std::string file = slash == std::string::npos ? name : name.substr(name.size() - (key.size() - slash - 1));
    if (file.empty() || file == "." || file == "..") return "";
    return file;
  }

  void Block(const std::string& file, SpiceSymbol& symbol) {
    const std::string key = Lower(file);
    for (const SpiceSubcircuit& sub : m_out.subcircuits)
      if (Lower(sub.name) == key) return;
    if (m_blocksOpen.count(key)) {
      Problem(NetlistProblemKind::kUnknownSymbol, "", "", file, {}, "block " + file + " contains itself");
      return;
    }
    const std::optional<std::string> asc = m_lookup(file + ".asc");
    if (!asc) {
      Problem(NetlistProblemKind::kUnknownSymbol, "", "", file, {},
              "block " + file + " has no schematic " + file + ".asc");
      return;
    }
    m_blocksOpen.insert(key);
    SpiceSubcircuit sub;
    sub.name = file;
    for (const SpiceSymbolPin& p : symbol.pins) sub.ports.push_back(p.name);
    CSheetNetlister inner(m_lookup, m_out, m_blocksOpen);
    inner.Netlist(ReadSheet(*asc), file, sub.elements, sub.directives, sub.ports);
    m_blocksOpen.erase(key);
    m_out.subcircuits.push_back(std::move(sub));
    if (symbol.value.empty()) symbol.value = file;
  }

  static SpiceElement Element(const Placed& p, const SpiceSymbol& s) {
    SpiceElement e;
    e.symbol = p.symbol;
    e.prefix = s.prefix.empty() ? "X" : s.prefix;
    const std::string inst = p.HasAttr("InstName") ? p.Attr("InstName") : "";
    // The element letter decides what the simulator makes of a line, so a name that does not
    // begin with it gets it in front.
    const char letter = AsciiUpper(e.prefix[0]);
    e.name = !inst.empty() && AsciiUpper(inst[0]) == letter ? inst : letter + inst;
    const auto pick = [&](const char* key, const std::string& fallback) {
      return p.HasAttr(key) ? p.Attr(key) : fallback;
    };
    e.value = pick("Value", s.value);
    e.value2 = pick("Value2", s.value2);
    e.spiceModel = pick("SpiceModel", s.spiceModel);
    e.spiceLine = pick("SpiceLine", s.spiceLine);
    e.spiceLine2 = pick("SpiceLine2", s.spiceLine2);
    return e;
  }

  const SpiceFileLookup& m_lookup;
  SpiceNetlist& m_out;
  std::set<std::string>& m_blocksOpen;
  std::string m_block;
  int m_unnamed = 0;
  int m_unconnected = 0;
};

}  // namespace

std::string SpiceElement::Tail() const {
  std::vector<std::string> parts;
  if (!prefix.empty() && (prefix[0] == 'X' || prefix[0] == 'x')) {
    parts = {spiceModel.empty() ? value : spiceModel, value2, spiceLine, spiceLine2};
  } else {
    parts = {value, value2, spiceLine, spiceLine2};
  }
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

SpiceNetlist NetlistSchematic(std::string_view ascText, const SpiceFileLookup& lookup) {
  SpiceNetlist out;
  std::set<std::string> open;
  CSheetNetlister top(lookup, out, open);
  top.Netlist(ReadSheet(ascText), "", out.elements, out.directives, {});
  return out;
}

SpiceNetlist NetlistSchematicFile(const std::string& path) {
  const auto read = [](const fs::path& p) -> std::optional<std::string> {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) return std::nullopt;
    return text.str();
  };
  const std::optional<std::string> text = read(path);
  if (!text) throw FileError(path, "Cannot read the schematic " + ShownPath(path));
  const fs::path folder = fs::path(path).parent_path();
  // Symbol files are looked up the way the simulator looks beside a schematic; on a file system
  // that tells letter case apart the name may be spelt differently from the file.
  const SpiceFileLookup lookup = [folder, read](const std::string& name) -> std::optional<std::string> {
    if (std::optional<std::string> t = read(folder / name)) return t;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (Lower(it->path().filename().string()) == Lower(name)) return read(it->path());
    }
    return std::nullopt;
  };
  return NetlistSchematic(*text, lookup);
}

std::string FormatSpiceNetlist(const SpiceNetlist& netlist, std::string_view title) {
  std::string out = "* " + std::string(title) + "\n";
  const auto element = [&out](const SpiceElement& e) {
    out += e.name;
    for (const std::string& n : e.nodes) out += " " + n;
    const std::string tail = e.Tail();
    if (!tail.empty()) out += " " + tail;
    out += "\n";
  };
  for (const SpiceSubcircuit& sub : netlist.subcircuits) {
    out += ".subckt " + sub.name;
    for (const std::string& p : sub.ports) out += " " + p;
    out += "\n";
    for (const SpiceElement& e : sub.elements) element(e);
    for (const std::string& d : sub.directives) out += d + "\n";
    out += ".ends " + sub.name + "\n";
  }
  for (const SpiceElement& e : netlist.elements) element(e);
  for (const std::string& d : netlist.directives) out += d + "\n";
  out += ".end\n";
  return out;
}

std::string DescribeNetlistProblem(const NetlistProblem& problem) {
  return problem.text;
}

}  // namespace vek
