// The LTspice fragment library against the contracts its pieces must meet so that any four of them
// make a schematic LTspice can simulate: line kinds, line ends, the labels through which the pieces
// connect, the parameters the directive blocks define for them, the measurement names the log parser
// compares, and wires that end on the pins of the symbols LTspice will draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/symbols.h"
#include "spice/fragment_library.h"
#include "spice/spice_export.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// What the pieces are and what they must offer.

const std::vector<int> kPowerStages = {234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 1382, 1383, 1385};
// The order inside these piece lists carries no meaning. The library test sorts the joined list
// before comparing it, and the other tests only loop over the lists or look members up.
const std::vector<int> kControllers = {288, 259, 260, 265, 266, 1392, 1391, 1394, 1393, 301, 302,
                                       303, 304, 256, 261, 267, 268,  289,  294,  292,  293};
const std::vector<int> kModulators = {286, 287, 263, 262, 269, 257};
// Each directive block also gets an empty row in ExpectedLabels. It must define every entry of
// kQuantityNames exactly once as a rewritable .Param line.
const std::vector<int> kDirectives = {285, 279, 284, 280, 282, 281, 283, 1381, 1384, 1386, 258, 264};
// Support files are not schematic pieces, so SchematicPieces leaves them out. Only the encoding
// test and the tests that name them by number read them.
const std::vector<int> kSupport = {252, 270, 272, 253, 271, 273, 290, 291};

// Every label through which pieces may connect. All other labels stay inside their piece.
const std::set<std::string> kInterfaceLabels = {
    "PWM",     "PWM1",    "PWM2",    "VRAMP",    "VOUT",     "VDRAIN",   "VSOURCE",  "VSEC",     "VDRAIN1",
    "VDRAIN2", "VDRAIN3", "VDRAIN4", "VSOURCE1", "VSOURCE2", "VSOURCE3", "VSOURCE4", "VOUT_NEG", "CTRL",
    "VDD",     "ref",     "VOUTINJ", "VERROR",   "CLK",      "PWMLATCH", "VPWMRAMP", "VMODERAMP"};

using Labels = std::set<std::string>;
const Labels kBuckLabels = {"PWM", "VRAMP", "VOUT", "VDRAIN", "VSOURCE"};
const Labels kTwoDriveLabels = {"PWM1", "PWM2", "VRAMP", "VOUT", "VSEC", "VDRAIN1", "VDRAIN2", "VSOURCE1", "VSOURCE2"};
// Takes the base set by value, so the shared constant sets stay unchanged. A name that is already
// present leaves the result as it was.
Labels With(Labels base, std::initializer_list<const char*> more) {
  for (const char* m : more) base.insert(m);
  return base;
}

// Lists only interface labels per piece, because EachPieceOffersTheLabelsOfItsRow compares these
// rows with InterfaceLabels of the piece's flags. Private labels therefore never belong here.
const std::map<int, Labels>& ExpectedLabels() {
  // A function-local static filled by an immediately invoked lambda is built once, on first use.
  // That happens inside a test, after the namespace-scope sets above have been initialised.
  static const std::map<int, Labels> table = [] {
    std::map<int, Labels> t;
    t[234] = kBuckLabels;
    t[235] = With(kBuckLabels, {"VSEC"});
    t[236] = {"PWM", "VRAMP", "VOUT", "VSEC", "VDRAIN1", "VDRAIN2", "VSOURCE1", "VSOURCE2"};
    t[237] = t[238] = t[241] = t[242] = kTwoDriveLabels;
    t[239] = t[240] = With(kTwoDriveLabels, {"VDRAIN3", "VDRAIN4", "VSOURCE3", "VSOURCE4"});
    t[243] = t[1385] = {"PWM", "VRAMP", "VOUT", "VSEC", "VDRAIN", "VSOURCE"};
    t[1382] = kBuckLabels;
    t[1383] = With(kBuckLabels, {"VOUT_NEG"});
    // An empty row is still checked: the piece must show no interface label at all.
    t[288] = {};
    for (int n : {259, 260}) t[n] = {"CTRL", "VOUT", "VDD", "ref"};
    for (int n : {265, 266}) t[n] = {"CTRL", "VOUT", "VDD", "ref", "VOUTINJ"};
    for (int n : {1392, 1391}) t[n] = {"CTRL", "VOUT", "ref"};
    for (int n : {1394, 1393}) t[n] = {"CTRL", "VOUT", "ref", "VOUTINJ"};
    for (int n : {301, 302, 256, 261}) t[n] = {"CTRL", "VOUT"};
    for (int n : {303, 304, 267, 268}) t[n] = {"CTRL", "VOUT", "VOUTINJ"};
    for (int n : {289, 294}) t[n] = {"CTRL", "VOUT", "VERROR"};
    for (int n : {292, 293}) t[n] = {"CTRL", "VOUT", "VERROR", "VOUTINJ"};
    t[286] = {"PWM", "VDD", "VPWMRAMP"};
    t[287] = {"PWM1", "PWM2", "PWMLATCH", "VDD", "VMODERAMP"};
    t[263] = {"CTRL", "PWM", "VDD", "VPWMRAMP"};
    t[262] = {"CTRL", "PWM1", "PWM2", "PWMLATCH", "VDD", "VMODERAMP"};
    t[269] = {"CTRL", "CLK", "PWM", "PWMLATCH", "VDD", "VRAMP"};
    t[257] = {"CTRL", "PWM1", "PWM2", "PWMLATCH", "VDD", "VRAMP"};
    // Directive blocks connect to nothing by label, so each of them must carry no interface label.
    for (int n : kDirectives) t[n] = {};
    return t;
  }();
  return table;
}

// The design quantities each piece takes its values from.
const std::map<int, Labels>& ExpectedParameters() {
  // Names are written without the "Vekarg" prefix and in their own case, exactly as QuantitiesUsed
  // returns them. Fragments without a row here are not checked by
  // EachPieceTakesTheDesignQuantitiesOfItsRow.
  static const std::map<int, Labels> table = [] {
    std::map<int, Labels> t;
    // The inductors start from the computed start state (IL0start, ILPstart, ILSstart).
    const Labels buck = {"C0", "IL0start", "L0", "R0", "RI", "Rdcr", "Resr", "Rswitch", "Vout", "Vs"};
    const Labels transformer = With(buck, {"Lm", "Rxtp", "Rxts"});
    const Labels flyback = {"C0", "ILPstart", "Lm", "R0", "RI", "Resr", "Rswitch", "Rxtp", "Rxts", "Vout", "Vs"};
    t[234] = t[1382] = buck;
    for (int n : {235, 236, 239, 240, 241, 242}) t[n] = transformer;
    // The half bridge's magnetising current starts at the bottom of its swing.
    t[237] = t[238] = With(transformer, {"ILPstart"});
    t[243] = flyback;
    t[1383] = {"C0", "ILPstart", "Lm", "R0", "RI", "Resr", "Rswitch", "Rxtp", "Vout", "Vs"};
    t[1385] = With(flyback, {"Cc", "ILSstart", "Rcc"});
    t[288] = {};
    const Labels opamp3 = {"C1", "C2", "C3", "R1", "R2", "R3", "Rb", "Vref"};
    const Labels opamp2 = {"C1", "C3", "R1", "R2", "Rb", "Vref"};
    t[259] = t[265] = opamp3;
    t[260] = t[266] = opamp2;
    t[1392] = t[1394] = With(opamp3, {"gm"});
    t[1391] = t[1393] = With(opamp2, {"gm"});
    const Labels iso2 = {"C1", "C2", "CTR", "Copto", "R1", "R2", "Rb", "Rbias", "Rled", "Rpullup", "Vpullup"};
    const Labels iso3 = With(iso2, {"C3", "R3"});
    t[301] = t[303] = iso3;
    t[302] = t[304] = iso2;
    t[256] = t[267] = With(iso3, {"Rz", "Vz"});
    t[261] = t[268] = With(iso2, {"Rz", "Vz"});
    const Labels digital2 = {"A1", "A2", "B0", "B1", "B2", "Fs", "Fsamp", "Kpd", "Td", "Vref"};
    t[294] = t[293] = digital2;
    t[289] = t[292] = With(digital2, {"A3", "B3"});
    t[286] = {"Dswitch", "Dswitch_lim", "Fs", "Vramp"};
    t[287] = {"Dswitch", "Fs", "Vramp"};
    t[263] = {"Dswitch_lim", "Fs", "Vramp"};
    t[262] = {"Fs", "Vramp"};
    t[269] = {"Dswitch_lim", "Fs", "Ve_ext"};
    t[257] = {"Fs", "Ve_ext"};
    // 291 is a support file, not a schematic piece, yet its quantities are still checked through
    // this row.
    t[291] = {"Fs"};
    return t;
  }();
  return table;
}

// Every directive block must define exactly this set, each name once. Both sides are sorted before
// comparison, so this order does not matter. Some names here, such as Io, Tsim or Rsense, appear
// in no row of ExpectedParameters.
const std::vector<std::string> kQuantityNames = {
    "A1",      "A2",   "A3",       "B0",       "B1",       "B2",          "B3",     "C0",    "C1",      "C2",
    "C3",      "CTR",  "Cc",       "Copto",    "Dswitch",  "Dswitch_lim", "Fs",     "Fsamp", "Io",      "Kpd",
    "L0",      "Lm",   "IL0start", "ILPstart", "ILSstart", "Ncs",         "Np",     "R0",    "R1",      "R2",
    "R3",      "RI",   "Rb",       "Rbias",    "Rcc",      "Rdcr",        "Resr",   "Rled",  "Rpullup", "Rsense",
    "Rswitch", "Rxtp", "Rxts",     "Rz",       "Td",       "Tsim",        "Tstart", "Tstep", "Vdiode",  "Ve_ext",
    "Vf",      "Vout", "Vpullup",  "Vramp",    "Vref",     "Vs",          "Vz",     "gm"};

// The measurements of each directive block, by the name after the prefix.
const std::map<int, Labels>& ExpectedMeasurements() {
  // Keys are directive blocks; values are measurement names after the "Vekres" prefix, as
  // MeasurementNames strips it. A block's measurements must equal its row exactly, with nothing
  // missing and nothing extra.
  static const std::map<int, Labels> table = [] {
    std::map<int, Labels> t;
    const Labels common = {"Vin",       "Vout",      "Io",         "Vr_actual",  "Dswitch_avg", "Dswitch",   "C0Irms",
                           "C0Iac",     "C0Vpk",     "C0pd",       "DiodeVpk",   "DiodeIavg",   "DiodeIrms", "DiodeIpk",
                           "DiodeLoss", "SwitchVpk", "SwitchIavg", "SwitchIrms", "SwitchIpk",   "SwitchLoss"};
    const Labels inductor = {"L0Iac", "L0Ipk", "L0Iavg", "L0pd", "L0Irms"};
    const Labels primary = {"IpriPk", "IpriRms", "IpriAvg"};
    const Labels secondary = {"IsecRms", "IsecAvg", "XfrmrLoss_Cu"};
    Labels forward = common;
    // The forward row is the common set plus the inductor, primary and secondary measurements,
    // plus Im.
    for (const Labels* add : {&inductor, &primary, &secondary}) forward.insert(add->begin(), add->end());
    forward.insert("Im");
    t[285] = With(common, {"L0Iac", "L0Ipk", "L0Iavg", "L0pd", "L0Irms"});
    t[1381] = t[285];
    t[279] = t[284] = t[280] = t[282] = t[281] = forward;
    Labels flyback = common;
    for (const Labels* add : {&primary, &secondary}) flyback.insert(add->begin(), add->end());
    t[283] = flyback;
    // Extends the flyback row by two names; 283 gets the flyback row unchanged.
    t[1386] = With(flyback, {"IsecPk", "ICcRms"});
    t[1384] = With(common, {"IpriPk", "IpriRms", "IpriAvg"});
    // These two rows share no base set with the others. For example, they have no Vin and no loss
    // measurements, so they are written out in full.
    t[258] = t[264] = {"L0Irms",    "L0Iac",     "L0Imax",    "L0Imin",   "C0Irms",     "C0Iac",      "C0Imax",
                       "C0Imin",    "DiodeIrms", "DiodeIavg", "DiodeIpk", "SwitchIrms", "SwitchIavg", "SwitchVpk",
                       "SwitchIpk", "Vout",      "Io",        "IpriRms",  "IsecRms"};
    return t;
  }();
  return table;
}

// The power stages each topology's directive block is used with.
const std::map<int, std::vector<int>> kBlockStages = {
    {285, {234}},      {279, {235}}, {284, {236}},   {280, {237, 238}}, {282, {239, 240}},
    {281, {241, 242}}, {283, {243}}, {1381, {1382}}, {1384, {1383}},    {1386, {1385}}};

// ---------------------------------------------------------------------------------------------
// Reading the text of a fragment.

std::string Lower(std::string s) {
  // The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
  // values, which would be undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits on LF and drops one trailing CR per line, so CRLF and LF text give the same lines. Text
// ending in a line break yields no empty last line. For example, "a\r\n\r\nb" gives "a", "", "b".
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) lf = text.size();
    std::string line(text.substr(start, lf - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = lf + 1;
  }
  return lines;
}

// Splits on any run of whitespace, so repeated spaces or tabs between fields do not produce empty
// words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Accepts an optional leading minus followed by digits only. "+5", "" and "1.0" all fail.
bool IsInt(const std::string& s) {
  return std::regex_match(s, std::regex("-?[0-9]+"));
}

// The defaulted three-way comparison orders points by x, then y, and brings == with it. This is
// what lets Point serve as a key of std::map and std::set below.
struct Point {
  int x = 0, y = 0;
  auto operator<=>(const Point&) const = default;
};

// One SYMBOL line together with the SYMATTR lines that follow it; attributes are keyed by name.
struct Placed {
  std::string symbol;
  Point at;
  std::string rotation;
  std::map<std::string, std::string> attrs;
};

struct Flag {
  Point at;
  std::string name;
};

struct Schematic {
  std::vector<Placed> symbols;
  std::vector<std::pair<Point, Point>> wires;
  std::vector<Flag> flags;
  std::vector<std::string> directives;  // TEXT lines beginning with "!", without it
  std::vector<Point> coordinates;       // every position named by a line
  std::vector<std::string> badLines;    // lines of no known kind or with malformed fields
  int headerLines = 0;                  // Version and SHEET lines
};

// Transform depends on these exact forms: a leading R or M, then an angle that is a multiple of
// 90.
const std::set<std::string> kRotations = {"R0", "R90", "R180", "R270", "M0", "M90", "M180", "M270"};

// Classifies each line by its first word and checks its field count and integer fields. A line
// that fails goes to badLines instead of throwing. std::stoi runs only after ints() has confirmed
// the fields are digits.
Schematic ReadSchematic(std::string_view text) {
  Schematic s;
  for (const std::string& line : Lines(text)) {
    const std::vector<std::string> w = Words(line);
    // A blank line has no kind, so it falls through to the final branch and counts as bad.
    const std::string kind = w.empty() ? "" : w[0];
    // True only when the words from index "from" through "from + n - 1" all exist and are
    // integers.
    const auto ints = [&](std::size_t from, std::size_t n) {
      if (w.size() < from + n) return false;
      for (std::size_t i = from; i < from + n; ++i)
        if (!IsInt(w[i])) return false;
      return true;
    };
    bool ok = true;
    if (kind == "Version") {
      ok = w.size() == 2;
      ++s.headerLines;
    } else if (kind == "SHEET") {
      // SHEET must carry exactly three integers: a sheet number and two sizes.
      ok = w.size() == 4 && ints(1, 3);
      ++s.headerLines;
    } else if (kind == "WIRE") {
      ok = w.size() == 5 && ints(1, 4);
      if (ok) {
        const Point a{std::stoi(w[1]), std::stoi(w[2])}, b{std::stoi(w[3]), std::stoi(w[4])};
        s.wires.push_back({a, b});
        s.coordinates.push_back(a);
        s.coordinates.push_back(b);
      }
    } else if (kind == "FLAG") {
      ok = w.size() == 4 && ints(1, 2);
      if (ok) {
        s.flags.push_back({{std::stoi(w[1]), std::stoi(w[2])}, w[3]});
        s.coordinates.push_back(s.flags.back().at);
      }
    } else if (kind == "IOPIN") {
      ok = w.size() == 4 && ints(1, 2) && (w[3] == "In" || w[3] == "Out" || w[3] == "BiDir");
    } else if (kind == "SYMBOL") {
      // SYMBOL needs a name, two integer coordinates and one of the eight rotations. count()
      // converts to bool.
      ok = w.size() == 5 && ints(2, 2) && kRotations.count(w[4]);
      if (ok) {
        s.symbols.push_back({w[1], {std::stoi(w[2]), std::stoi(w[3])}, w[4], {}});
        s.coordinates.push_back(s.symbols.back().at);
      }
    } else if (kind == "SYMATTR") {
      // A SYMATTR line before any SYMBOL is bad. The value is the rest of the line after the name
      // and one space, so values with spaces stay whole. For example, "SYMATTR Value V(a) 2"
      // stores "V(a) 2".
      ok = w.size() >= 3 && !s.symbols.empty();
      if (ok) s.symbols.back().attrs[w[1]] = line.substr(line.find(w[1]) + w[1].size() + 1);
    } else if (kind == "WINDOW") {
      // Words 1–3 and 5 must be integers. Word 4, the justification, is not checked.
      ok = w.size() == 6 && ints(1, 3) && ints(5, 1) && !s.symbols.empty();
    } else if (kind == "TEXT") {
      // TEXT x y justification size ;comment or !directive
      ok = w.size() >= 6 && ints(1, 2) && ints(4, 1) && (w[5][0] == ';' || w[5][0] == '!');
      if (ok) {
        s.coordinates.push_back({std::stoi(w[1]), std::stoi(w[2])});
        std::size_t at = 0;
        // Steps past five single spaces to reach the text, so this assumes exactly one space
        // between the leading fields. For example, "TEXT 8 16 Left 2 !.tran 1m" leaves at on '!'
        // and stores ".tran 1m".
        for (int k = 0; k < 5; ++k) at = line.find(' ', at) + 1;
        if (line[at] == '!') s.directives.push_back(line.substr(at + 1));
      }
    } else if (kind == "LINE" || kind == "RECTANGLE" || kind == "CIRCLE" || kind == "ARC") {
      // Graphic lines: a style word, then four integer coordinates, with anything after them
      // allowed.
      ok = w.size() >= 6 && ints(2, 4);
    } else {
      ok = false;
    }
    if (!ok) s.badLines.push_back(line);
  }
  return s;
}

// The pins of a symbol file, in its own coordinates.
struct Pin {
  std::string name;
  Point at;
};
using PinTable = std::map<std::string, std::vector<Pin>>;

// A PIN line adds a pin at its coordinates. A later "PINATTR PinName" names the most recent pin,
// and a pin without one keeps an empty name. Pins keep file order, which
// ZeroOrderHoldBlockHasMatchingPorts relies on.
std::vector<Pin> ReadPins(std::string_view asy) {
  std::vector<Pin> pins;
  for (const std::string& line : Lines(asy)) {
    const std::vector<std::string> w = Words(line);
    if (w.size() >= 3 && w[0] == "PIN") pins.push_back({"", {std::stoi(w[1]), std::stoi(w[2])}});
    if (w.size() >= 3 && w[0] == "PINATTR" && w[1] == "PinName" && !pins.empty()) pins.back().name = w[2];
  }
  return pins;
}

fs::path SampleSymbolFolder() {
  // VEK_SAMPLES_DIR must be defined when this file is compiled; the folder itself may be missing
  // at run time (see the fixture).
  return fs::path(VEK_SAMPLES_DIR) / "ltspice" / "asy_ltspiceIV";
}

// LTspice's built-in symbols as the sample files show them, the symbols the export writes beside the
// schematic, and LTspice's ideal op-amp "Opamps\opamp" (inverting input at (-32, 48), non-inverting
// at (-32, 80), output at (32, 64)), which the samples do not cover.
PinTable KnownSymbols() {
  PinTable t;
  for (const auto& entry : fs::directory_iterator(SampleSymbolFolder())) {
    if (entry.path().extension() != ".asy") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Keyed by file stem, so a fragment's SYMBOL line must use exactly the stem for its pins to be
    // found.
    t[entry.path().stem().string()] = ReadPins(text.str());
  }
  // The library's own symbol fragments are parsed like the sample files, so their pins come from
  // their PIN lines.
  t["TL431"] = ReadPins(SpiceFragment(252));
  t["ZOH"] = ReadPins(SpiceFragment(290));
  // The C++ literal holds two backslash characters, so this entry matches only a SYMBOL name
  // written with a doubled backslash.
  t["Opamps\\\\opamp"] = {{"In-", {-32, 48}}, {"In+", {-32, 80}}, {"OUT", {32, 64}}};
  return t;
}

// Mirrors x first, then turns a quarter at a time, each turn mapping (x, y) to (-y, x). For
// example, pin (32, 64) under R90 becomes (-64, 32). Under M90 it becomes (-32, 64), then (-64,
// -32). R270 takes three turns.
Point Transform(Point p, const std::string& rotation) {
  Point m = p;
  std::string r = rotation;
  if (r[0] == 'M') m.x = -m.x;  // mirrored, then rotated
  const int angle = std::stoi(r.substr(1));
  for (int a = 0; a < angle; a += 90) m = {-m.y, m.x};
  return m;
}

// ---------------------------------------------------------------------------------------------
// Net analysis of one piece.

struct PieceNets {
  std::vector<std::string> errors;
  Labels labels;                                // every label name used
  std::map<std::string, int> pinsOnLabel;       // label name -> pins attached to nets of that name
  std::set<std::string> instances;              // InstName, lower case
  std::map<std::string, std::string> symbolOf;  // InstName -> symbol
};

// True only for a point strictly between a and b on the segment. A zero cross product means
// collinear, and the box test keeps the point within the ends. Ends are excluded because meeting
// there is a proper connection. For a=(0,0), b=(0,64): (0,32) is true, while (16,32) gives a cross
// product of -1024 and is false.
bool OnSegmentInterior(Point p, Point a, Point b) {
  if (p == a || p == b) return false;
  // The products are taken in long so that large coordinates do not overflow int.
  const long cross = static_cast<long>(b.x - a.x) * (p.y - a.y) - static_cast<long>(b.y - a.y) * (p.x - a.x);
  if (cross != 0) return false;
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Places every pin on the sheet and joins wire ends into nets with union-find. It then reports
// unconnected pins, open wire ends, labels in the open, contacts in a wire's middle and nets with
// two names. Finally it counts pins and V() readings per labelled net.
PieceNets AnalyseNets(const Schematic& s, const PinTable& known) {
  PieceNets r;
  // Counts how many wire ends share each point; two wires meeting end to end give a count of 2.
  std::map<Point, int> wireEnds;
  for (const auto& [a, b] : s.wires) {
    ++wireEnds[a];
    ++wireEnds[b];
  }
  std::map<Point, std::vector<std::string>> flagsAt;
  for (const Flag& f : s.flags) {
    flagsAt[f.at].push_back(f.name);
    r.labels.insert(f.name);
  }
  std::vector<std::pair<Point, std::string>> pins;  // position, "Inst.pin"
  for (const Placed& p : s.symbols) {
    const auto it = known.find(p.symbol);
    // A symbol without InstName is recorded under the empty name. A second such symbol is
    // therefore also reported as a duplicate.
    const std::string inst = p.attrs.count("InstName") ? p.attrs.at("InstName") : "";
    if (inst.empty()) r.errors.push_back("symbol " + p.symbol + " without InstName");
    if (!r.instances.insert(Lower(inst)).second) r.errors.push_back("instance name used twice: " + inst);
    r.symbolOf[inst] = p.symbol;
    // An unknown symbol is still counted as an instance, but it contributes no pins, so nothing
    // around it is checked for connection.
    if (it == known.end()) {
      r.errors.push_back("symbol " + p.symbol + " is neither built in nor written beside the schematic");
      continue;
    }
    for (const Pin& pin : it->second) {
      const Point off = Transform(pin.at, p.rotation);
      // Pin position is the symbol's origin plus the rotated or mirrored pin offset.
      pins.push_back({{p.at.x + off.x, p.at.y + off.y}, inst + "." + pin.name});
    }
  }
  std::set<Point> pinPoints;
  for (const auto& [at, name] : pins) pinPoints.insert(at);

  // Union-find over the positions that connect: wire ends, pins and labels.
  std::map<Point, Point> parent;
  // find gives each unseen point its own root and compresses paths on the way back. std::function
  // is needed because the lambda calls itself.
  std::function<Point(Point)> find = [&](Point p) {
    auto it = parent.find(p);
    if (it == parent.end()) return parent[p] = p;
    if (it->second == p) return p;
    return it->second = find(it->second);
  };
  // Joining the roots of both ends merges whole nets. Pins and labels enter a net only by sitting
  // exactly on a wire end; a label placed directly on a pin shares that pin's point and root.
  for (const auto& [a, b] : s.wires) parent[find(a)] = find(b);

  // A pin with neither a wire end nor a label on its exact point is unconnected. A pin that only
  // touches the middle of a wire gets this error and also the mid-wire error below.
  for (const auto& [at, name] : pins) {
    if (!wireEnds.count(at) && !flagsAt.count(at)) r.errors.push_back("pin " + name + " is not connected");
  }
  // A single wire end (count 1) that meets no pin and no label leads nowhere. For example, a lone
  // wire (0,0)-(0,64) with a pin only at (0,0) is reported at 0,64.
  for (const auto& [at, count] : wireEnds) {
    if (count < 2 && !pinPoints.count(at) && !flagsAt.count(at))
      r.errors.push_back("a wire ends in the open at " + std::to_string(at.x) + "," + std::to_string(at.y));
  }
  for (const Flag& f : s.flags) {
    if (!wireEnds.count(f.at) && !pinPoints.count(f.at)) r.errors.push_back("label " + f.name + " hangs in the open");
  }
  // A pin, label or wire end in the middle of a wire joins that wire without showing it.
  std::set<Point> special = pinPoints;
  for (const auto& [at, n] : wireEnds) special.insert(at);
  for (const Flag& f : s.flags) special.insert(f.at);
  // Checks every wire against every special point, so a contact that only appears to join is
  // reported once per wire it touches.
  for (const auto& [a, b] : s.wires) {
    for (Point p : special) {
      if (OnSegmentInterior(p, a, b))
        r.errors.push_back("something touches the middle of a wire at " + std::to_string(p.x) + "," +
                           std::to_string(p.y));
    }
  }
  // One name per net; count the pins of each named net.
  std::map<Point, std::set<std::string>> namesOfNet;
  // Names are lowercased, so "Vout" and "VOUT" on one net count as one name. Each set is keyed by
  // the net's root.
  for (const Flag& f : s.flags) namesOfNet[find(f.at)].insert(Lower(f.name));
  for (const auto& [root, names] : namesOfNet) {
    if (names.size() > 1)
      r.errors.push_back("one net carries several labels: " + *names.begin() + ", " + *names.rbegin());
  }
  for (const auto& [at, name] : pins) {
    const auto it = namesOfNet.find(find(at));
    // Only pins on labelled nets are counted, under the net's lowercase name. Pins on unnamed nets
    // are not counted.
    if (it != namesOfNet.end()) ++r.pinsOnLabel[*it->second.begin()];
  }
  // Behavioural sources read nodes by name; such a reading joins the node as a pin would.
  static const std::regex read("V\\(([A-Za-z0-9_]+)(,([A-Za-z0-9_]+))?\\)");
  for (const Placed& p : s.symbols) {
    const auto value = p.attrs.find("Value");
    if (value == p.attrs.end()) continue;
    for (std::sregex_iterator it(value->second.begin(), value->second.end(), read), end; it != end; ++it) {
      ++r.pinsOnLabel[Lower((*it)[1].str())];
      if ((*it)[3].matched) ++r.pinsOnLabel[Lower((*it)[3].str())];
    }
  }
  return r;
}

// The match is exact and case-sensitive, so "vout" is not an interface label;
// PrivateLabelsAndInstanceNamesDoNotCollideAcrossPieceKinds catches such case-only twins.
bool IsInterface(const std::string& label) {
  return kInterfaceLabels.count(label) > 0;
}

Labels InterfaceLabels(const Labels& all) {
  Labels out;
  for (const std::string& l : all)
    if (IsInterface(l)) out.insert(l);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Parameters.

// The names a piece takes from the parameters: every name inside braces that is not a function, and
// every "Vekarg" name anywhere (the measurements use them outside braces).
Labels UsedNames(std::string_view text) {
  // Collects every Vekarg name anywhere, then every identifier inside braces. The token regex
  // reads numbers with their suffix first, so "10k" is not taken as the name k. An identifier
  // followed by "(" is a function and is skipped. For example, "{2*Vekargfs/sqrt(x)}" yields
  // Vekargfs and x.
  Labels used;
  const std::string t(text);
  static const std::regex vekarg("Vekarg([A-Za-z0-9_]+)");
  for (std::sregex_iterator it(t.begin(), t.end(), vekarg), end; it != end; ++it)
    used.insert("Vekarg" + (*it)[1].str());
  static const std::regex braces("\\{([^{}]*)\\}");
  static const std::regex token("([0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?[A-Za-z]*)|([A-Za-z_][A-Za-z0-9_]*)(\\s*\\()?");
  for (std::sregex_iterator it(t.begin(), t.end(), braces), end; it != end; ++it) {
    const std::string inner = (*it)[1].str();
    // k is compared with the outer loop's default-constructed end, which works because both are
    // std::sregex_iterator.
    for (std::sregex_iterator k(inner.begin(), inner.end(), token); k != end; ++k) {
      if ((*k)[4].matched && !(*k)[5].matched) used.insert((*k)[4].str());
    }
  }
  // Definitions are no uses.
  Labels out;
  // Lowercased so that the comparison with DefinedNames, which also lowercases, ignores case.
  for (const std::string& u : used) out.insert(Lower(u));
  return out;
}

// The parameter names a directive block defines.
Labels DefinedNames(const Schematic& block) {
  // For each .param directive (the prefix is matched in any case), brace contents are dropped and
  // every name followed by "=" counts as defined. For example, ".param Vekargfs=100k
  // X={Vekargfs*2}" defines vekargfs and x. A ".step ... param NAME" line defines its swept name.
  Labels defined;
  static const std::regex assignment("([A-Za-z_][A-Za-z0-9_]*)=");
  for (const std::string& d : block.directives) {
    const std::string low = Lower(d);
    if (low.rfind(".param", 0) == 0) {
      // Removes the six characters of ".param", whatever their case.
      const std::string rest = d.substr(6);
      // Each name that is followed by "=" outside braces.
      int depth = 0;
      std::string outside;
      for (char c : rest) {
        if (c == '{') ++depth;
        if (depth == 0) outside += c;
        // Depth drops after the copy check, so the closing brace itself stays out of the kept
        // text.
        if (c == '}') --depth;
      }
      for (std::sregex_iterator it(outside.begin(), outside.end(), assignment), end; it != end; ++it)
        defined.insert(Lower((*it)[1].str()));
    }
    std::smatch m;
    // This pattern is case-sensitive and takes only letters and underscores, so ".step param Rload
    // list 1 2" defines rload.
    if (std::regex_search(d, m, std::regex("^\\.step .*param ([A-Za-z_]+)"))) defined.insert(Lower(m[1].str()));
  }
  return defined;
}

// The design quantities a piece uses: its "Vekarg" names without the prefix.
Labels QuantitiesUsed(std::string_view text) {
  // Unlike UsedNames, this keeps the original case and drops the prefix, because
  // ExpectedParameters rows are spelled that way. Repeated uses collapse to one.
  Labels q;
  const std::string t(text);
  static const std::regex vekarg("Vekarg([A-Za-z0-9_]+)");
  for (std::sregex_iterator it(t.begin(), t.end(), vekarg), end; it != end; ++it) q.insert((*it)[1].str());
  return q;
}

std::vector<std::string> MeasurementNames(const Schematic& block) {
  std::vector<std::string> names;
  // The name must be followed by a space. For example, ".meas TRAN VekresVout AVG V(vout)" yields
  // Vout.
  static const std::regex meas("^\\.meas TRAN Vekres([A-Za-z0-9_]+) ", std::regex::icase);
  for (const std::string& d : block.directives) {
    std::smatch m;
    if (std::regex_search(d, m, meas))
      names.push_back(m[1].str());
    else if (Lower(d).rfind(".meas", 0) == 0)
      names.push_back("<not Vekres: " + d + ">");
  }
  return names;
}

// ---------------------------------------------------------------------------------------------

std::vector<int> SchematicPieces() {
  // Only the four schematic kinds are joined, in order: power stages, controllers, modulators,
  // directive blocks. Support files are left out.
  std::vector<int> all;
  for (const auto* list : {&kPowerStages, &kControllers, &kModulators, &kDirectives})
    all.insert(all.end(), list->begin(), list->end());
  return all;
}

TEST(SpiceFragments, TheLibraryHoldsExactlyThePiecesAndSupportFiles) {
  std::vector<int> expected = SchematicPieces();
  expected.insert(expected.end(), kSupport.begin(), kSupport.end());
  std::sort(expected.begin(), expected.end());
  // SpiceFragmentNumbers must return exactly the listed numbers in ascending order, with none
  // missing and none extra.
  EXPECT_EQ(SpiceFragmentNumbers(), expected);
  // An unknown number gives an empty fragment rather than failing.
  EXPECT_TRUE(SpiceFragment(9999).empty());
  EXPECT_FALSE(HasSpiceFragment(kNoSpiceFragment));
}

// Every byte must be printable ASCII, CR or LF. Each LF needs a CR before it and each CR an LF
// after it, and the fragment must end with CRLF.
TEST(SpiceFragments, AreSingleByteTextWithCrLfLineEnds) {
  for (int n : SpiceFragmentNumbers()) {
    SCOPED_TRACE(n);
    const std::string_view t = SpiceFragment(n);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
    for (std::size_t i = 0; i < t.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      // ASSERT returns from the whole test, so the first bad byte stops the checks of all later
      // fragments too.
      ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " at " << i;
      if (c == '\n') {
        ASSERT_TRUE(i > 0 && t[i - 1] == '\r') << "bare LF at " << i;
      }
      if (c == '\r') {
        ASSERT_TRUE(i + 1 < t.size() && t[i + 1] == '\n') << "bare CR at " << i;
      }
    }
  }
}

TEST(SpiceFragments, EveryLineIsAKnownSchematicLineAndOnlyPowerStagesCarryTheHeader) {
  for (int n : SchematicPieces()) {
    SCOPED_TRACE(n);
    const Schematic s = ReadSchematic(SpiceFragment(n));
    // The message after << is evaluated only on failure, so front() never runs on an empty list.
    EXPECT_TRUE(s.badLines.empty()) << s.badLines.front();
    const bool powerStage = std::count(kPowerStages.begin(), kPowerStages.end(), n) > 0;
    const std::vector<std::string> lines = Lines(SpiceFragment(n));
    if (powerStage) {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0], "Version 4");
      // rfind(..., 0) == 0 is a starts-with test.
      EXPECT_EQ(lines[1].rfind("SHEET 1 ", 0), 0u);
      EXPECT_EQ(s.headerLines, 2);
    } else {
      EXPECT_EQ(s.headerLines, 0);
    }
  }
  // The zero-order hold is a schematic of its own, opened by LTspice as a hierarchical block.
  const Schematic zoh = ReadSchematic(SpiceFragment(291));
  EXPECT_TRUE(zoh.badLines.empty());
  EXPECT_EQ(zoh.headerLines, 2);
}

class SpiceFragmentWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the sample symbols no pin table can be built, so these tests are skipped instead of
    // failing.
    if (!fs::is_directory(SampleSymbolFolder())) GTEST_SKIP() << "no sample symbols at " << SampleSymbolFolder();
    known = KnownSymbols();
  }
  PinTable known;
};

TEST_F(SpiceFragmentWiring, WiresEndOnPinsAndLabelsAndEveryNetHasOneName) {
  std::vector<int> pieces = SchematicPieces();
  pieces.push_back(291);
  Labels measured;
  // Node names that any directive block reads through V(); only the first node of each reading is
  // collected.
  static const std::regex read("V\\(([A-Za-z0-9_]+)(,([A-Za-z0-9_]+))?\\)");
  for (int n : kDirectives) {
    const std::string t(SpiceFragment(n));
    for (std::sregex_iterator it(t.begin(), t.end(), read), end; it != end; ++it)
      measured.insert(Lower((*it)[1].str()));
  }
  for (int n : pieces) {
    SCOPED_TRACE(n);
    const Schematic s = ReadSchematic(SpiceFragment(n));
    const PieceNets nets = AnalyseNets(s, known);
    for (const std::string& e : nets.errors) ADD_FAILURE() << e;
    // A label of the piece's own (not one the pieces share) must join at least two pins or node
    // readings, or it leads nowhere: a misspelt name shows up here. Probes that only the directive
    // blocks measure are the exception.
    for (const auto& label : nets.labels) {
      // Ground "0", the shared interface labels and the zero-order hold's own port labels are not
      // held to the two-pin rule.
      if (label == "0" || IsInterface(label) || (n == 291 && (label == "IN" || label == "OUT"))) continue;
      if (measured.count(Lower(label))) continue;
      // A missing entry counts as zero readings, which fails unless the label is a measured probe.
      EXPECT_GE(nets.pinsOnLabel.count(Lower(label)) ? nets.pinsOnLabel.at(Lower(label)) : 0, 2)
          << "internal label " << label;
    }
  }
}

TEST_F(SpiceFragmentWiring, EachPieceOffersTheLabelsOfItsRow) {
  for (const auto& [n, expected] : ExpectedLabels()) {
    SCOPED_TRACE(n);
    const Schematic s = ReadSchematic(SpiceFragment(n));
    Labels labels;
    for (const Flag& f : s.flags) labels.insert(f.name);
    // Compares only the interface subset of the piece's flags, matched case-sensitively, so
    // private labels may vary freely.
    EXPECT_EQ(InterfaceLabels(labels), expected);
  }
}

// Names that stay inside a piece must not meet the same name in a piece of another kind, where LTspice
// would join the nets or reject the second part.
TEST_F(SpiceFragmentWiring, PrivateLabelsAndInstanceNamesDoNotCollideAcrossPieceKinds) {
  // Directive blocks are left out because they have no wires or labels to clash.
  const std::vector<const std::vector<int>*> kinds = {&kPowerStages, &kControllers, &kModulators};
  std::vector<Labels> privateLabels(kinds.size()), instances(kinds.size());
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (int n : *kinds[k]) {
      const PieceNets nets = AnalyseNets(ReadSchematic(SpiceFragment(n)), known);
      for (const std::string& l : nets.labels)
        if (l != "0" && !IsInterface(l)) privateLabels[k].insert(Lower(l));
      instances[k].insert(nets.instances.begin(), nets.instances.end());
    }
  }
  Labels interfaceLower;
  for (const std::string& l : kInterfaceLabels) interfaceLower.insert(Lower(l));
  for (std::size_t a = 0; a < kinds.size(); ++a) {
    // Catches a private label that equals an interface label apart from case, such as "Vout"
    // against "VOUT".
    for (const std::string& l : privateLabels[a]) EXPECT_FALSE(interfaceLower.count(l)) << l;
    for (std::size_t b = a + 1; b < kinds.size(); ++b) {
      // Only pieces of different kinds are compared; two pieces of the same kind may share private
      // names.
      for (const std::string& l : privateLabels[a]) EXPECT_FALSE(privateLabels[b].count(l)) << "label " << l;
      for (const std::string& i : instances[a]) EXPECT_FALSE(instances[b].count(i)) << "instance " << i;
    }
  }
}

TEST(SpiceFragments, EachPieceTakesTheDesignQuantitiesOfItsRow) {
  for (const auto& [n, expected] : ExpectedParameters()) {
    SCOPED_TRACE(n);
    EXPECT_EQ(QuantitiesUsed(SpiceFragment(n)), expected);
  }
}

TEST(SpiceFragments, EveryDirectiveBlockDefinesEachQuantityOnceAsARewritableParameterLine) {
  // A definition must fit this exact form, with a value that contains no spaces. Any other line
  // containing ".Param" fails below.
  static const std::regex line("^TEXT -?[0-9]+ -?[0-9]+ Left 2 !\\.Param Vekarg([A-Za-z0-9_]+)=[^ ]+$");
  for (int n : kDirectives) {
    SCOPED_TRACE(n);
    std::vector<std::string> names;
    for (const std::string& l : Lines(SpiceFragment(n))) {
      std::smatch m;
      if (std::regex_match(l, m, line)) {
        names.push_back(m[1].str());
      } else {
        EXPECT_EQ(l.find(".Param"), std::string::npos) << "a parameter line the export cannot rewrite: " << l;
      }
    }
    std::vector<std::string> expected = kQuantityNames;
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    // Duplicates stay in the sorted names, so a quantity defined twice makes this comparison fail.
    EXPECT_EQ(names, expected);
  }
}

TEST(SpiceFragments, DirectiveBlocksMeasureWhatTheLogParserCompares) {
  for (const auto& [n, expected] : ExpectedMeasurements()) {
    SCOPED_TRACE(n);
    const std::vector<std::string> names = MeasurementNames(ReadSchematic(SpiceFragment(n)));
    const Labels unique(names.begin(), names.end());
    // Equal sizes mean no measurement name occurs twice.
    EXPECT_EQ(unique.size(), names.size()) << "a measurement twice";
    EXPECT_EQ(unique, expected);
  }
  // Each compared name is a design quantity; the rest only feed other measurements.
  const CSymbols s;
  // Only the widest forward row is looked up; all its names but Dswitch_avg must be design
  // quantities known to CSymbols.
  for (const std::string& name : ExpectedMeasurements().at(279)) {
    if (name != "Dswitch_avg") {
      EXPECT_GE(s.FindByName(name), 0) << name;
    }
  }
}

// The directive block of a topology measures the nodes and parts of that topology's power stages.
TEST_F(SpiceFragmentWiring, MeasurementsNameNodesAndPartsOfTheirPowerStages) {
  // Every node read by a .meas or .ic line of the block must be a label of the stage. Every
  // I(name) must be an instance of the stage.
  static const std::regex voltage("V\\(([A-Za-z0-9_]+)(,([A-Za-z0-9_]+))?\\)");
  static const std::regex current("I\\(([A-Za-z0-9_]+)\\)");
  for (const auto& [block, stages] : kBlockStages) {
    const Schematic b = ReadSchematic(SpiceFragment(block));
    for (int stage : stages) {
      SCOPED_TRACE(std::to_string(block) + " with " + std::to_string(stage));
      const PieceNets nets = AnalyseNets(ReadSchematic(SpiceFragment(stage)), known);
      Labels nodes;
      for (const std::string& l : nets.labels) nodes.insert(Lower(l));
      // These drive nodes come from the modulator, so the stage alone need not show them.
      for (const char* drive : {"pwm", "pwm1"}) nodes.insert(drive);  // the modulator's outputs
      for (const std::string& d : b.directives) {
        const std::string low = Lower(d);
        if (low.rfind(".meas", 0) != 0 && low.rfind(".ic", 0) != 0) continue;
        for (std::sregex_iterator it(d.begin(), d.end(), voltage), end; it != end; ++it) {
          EXPECT_TRUE(nodes.count(Lower((*it)[1].str()))) << d;
          if ((*it)[3].matched) {
            EXPECT_TRUE(nodes.count(Lower((*it)[3].str()))) << d;
          }
        }
        for (std::sregex_iterator it(d.begin(), d.end(), current), end; it != end; ++it)
          EXPECT_TRUE(nets.instances.count(Lower((*it)[1].str()))) << d;
      }
    }
  }
}

// Every design the export can meet: the pieces it chooses fit together.
class SpiceFragmentCombinations : public ::testing::Test {
 protected:
  // What a piece offers and needs: its flag names, the names it uses (lowercase) and the names it
  // defines (lowercase).
  struct Piece {
    Labels labels;
    Labels used;
    Labels defined;
  };
  // Caches each fragment's reading. The references returned stay valid as more entries are added,
  // because std::map never moves its nodes, which matters while ps, ct, md and dr are all held.
  const Piece& Info(int n) {
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    const Schematic s = ReadSchematic(SpiceFragment(n));
    Piece p;
    for (const Flag& f : s.flags) p.labels.insert(f.name);
    p.used = UsedNames(SpiceFragment(n));
    p.defined = DefinedNames(s);
    return cache[n] = p;
  }
  std::map<int, Piece> cache;
};

TEST_F(SpiceFragmentCombinations, EveryParameterIsDefinedAndEveryInputLabelIsDriven) {
  // The labels each kind of piece takes from another piece.
  const Labels stageInputs = {"PWM", "PWM1", "PWM2"};
  const Labels controllerInputs = {"VOUT", "VDD"};
  const Labels modulatorInputs = {"CTRL", "VRAMP"};
  int combinations = 0;
  CSymbols s;
  // Walks 13·3·2·2·2·2·2·3·2·3 = 22464 settings and asks ChooseSpiceFragments for the pieces of
  // each.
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
                      // Rz is reset on every pass, so only Vz varies between 0 and 5.6.
                      s.Rz.value = 0.0;
                      // kind 0 passes (false, false), kind 1 passes (true, false) and kind 2
                      // passes (false, true).
                      const SpiceFragmentChoice c = ChooseSpiceFragments(kind == 1, kind == 2, s);
                      // A setting for which any of the three pieces is negative is not counted or
                      // checked.
                      if (c.powerStage < 0 || c.controller < 0 || c.modulator < 0) continue;
                      ++combinations;
                      const std::string where = "top " + std::to_string(top) + " rt " + std::to_string(rt) + " ctrl " +
                                                std::to_string(ctrl) + " isolated " + std::to_string(isolated) +
                                                " ad " + std::to_string(ad) + " ot " + std::to_string(ot) + " type " +
                                                std::to_string(type) + " kind " + std::to_string(kind);
                      const Piece& ps = Info(c.powerStage);
                      const Piece& ct = Info(c.controller);
                      const Piece& md = Info(c.modulator);
                      const Piece& dr = Info(c.directives);
                      // Every name any chosen piece uses must be defined by the chosen directive
                      // block, since only that block holds .param lines.
                      for (const Piece* p : {&ps, &ct, &md, &dr})
                        for (const std::string& u : p->used)
                          if (!dr.defined.count(u)) ADD_FAILURE() << where << ": " << u << " undefined";
                      // A label counts as driven only if one of the other two pieces carries it;
                      // the directive block offers none.
                      const auto offered = [&](const std::string& l, const Piece& self) {
                        for (const Piece* p : {&ps, &ct, &md})
                          if (p != &self && p->labels.count(l)) return true;
                        return false;
                      };
                      const std::pair<const Piece*, const Labels*> needs[] = {
                          {&ps, &stageInputs}, {&ct, &controllerInputs}, {&md, &modulatorInputs}};
                      // Only the inputs a piece actually carries are checked; for example, a stage
                      // without PWM2 needs nobody to drive it.
                      for (const auto& [piece, inputs] : needs)
                        for (const std::string& l : *inputs)
                          if (piece->labels.count(l) && !offered(l, *piece))
                            ADD_FAILURE() << where << ": nothing drives " << l;
                    }
  // Guards against a chooser that rejects nearly every setting, which would leave the checks above
  // almost empty.
  EXPECT_GT(combinations, 1000);
}

TEST(SpiceFragments, PiecesOfEachKindKeepToTheirOwnRegionOfTheSheet) {
  struct Box {
    // Starts inverted, so the first Add sets all four bounds.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    void Add(Point p) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    // The bounds are inclusive, so two regions that merely touch on an edge count as overlapping.
    bool Overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  };
  const std::vector<const std::vector<int>*> kinds = {&kPowerStages, &kControllers, &kModulators, &kDirectives};
  std::vector<Box> boxes(kinds.size());
  for (std::size_t k = 0; k < kinds.size(); ++k)
    for (int n : *kinds[k])
      for (Point p : ReadSchematic(SpiceFragment(n)).coordinates) boxes[k].Add(p);
  for (std::size_t a = 0; a < kinds.size(); ++a)
    for (std::size_t b = a + 1; b < kinds.size(); ++b) EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << a << " " << b;
}

TEST(SpiceFragments, ShuntReferenceSymbolsDifferOnlyInValueAndDescription) {
  const struct {
    int fragment;
    const char* name;
  } symbols[] = {{252, "TL431"}, {270, "TLV431"}, {272, "LMV431"}};
  std::vector<std::string> rest;
  for (const auto& sym : symbols) {
    SCOPED_TRACE(sym.name);
    std::string others;
    int named = 0;
    for (const std::string& l : Lines(SpiceFragment(sym.fragment))) {
      // Both lines must match exactly; every other line goes into the text that must be the same
      // for all three symbols.
      if (l == std::string("SYMATTR Value ") + sym.name ||
          l == std::string("SYMATTR Description ") + sym.name + " shunt regulator") {
        ++named;
      } else {
        // Lines has already stripped the CRs, so the pin searches below use plain "\n".
        others += l + "\n";
      }
    }
    EXPECT_EQ(named, 2);
    rest.push_back(others);
    EXPECT_NE(others.find("SYMATTR Prefix X\n"), std::string::npos);
    // Pins R, A, K in the order of the model library's subcircuits.
    EXPECT_NE(others.find("PINATTR PinName R\nPINATTR SpiceOrder 1\n"), std::string::npos);
    EXPECT_NE(others.find("PINATTR PinName A\nPINATTR SpiceOrder 2\n"), std::string::npos);
    EXPECT_NE(others.find("PINATTR PinName K\nPINATTR SpiceOrder 3\n"), std::string::npos);
  }
  EXPECT_EQ(rest[0], rest[1]);
  EXPECT_EQ(rest[0], rest[2]);
}

TEST(SpiceFragments, ModelLibraryDefinesTheThreeShuntReferences) {
  // The three model-library fragments must be byte-for-byte identical.
  EXPECT_EQ(SpiceFragment(253), SpiceFragment(271));
  EXPECT_EQ(SpiceFragment(253), SpiceFragment(273));
  const std::string lib(SpiceFragment(253));
  struct Model {
    const char* name;
    const char* reference;  // the resistor that 1 mA turns into the reference voltage
  };
  for (const Model& m : {Model{"TL431", "2.495k"}, Model{"TLV431", "1.24k"}, Model{"LMV431", "1.24k"}}) {
    SCOPED_TRACE(m.name);
    // The header must end in CRLF, and the body runs up to the matching .ends line.
    const std::size_t begin = lib.find(std::string(".subckt ") + m.name + " R A K\r\n");
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = lib.find(std::string(".ends ") + m.name, begin);
    ASSERT_NE(end, std::string::npos);
    const std::string body = lib.substr(begin, end - begin);
    EXPECT_NE(body.find("RIN R A 1.0Meg"), std::string::npos);
    EXPECT_NE(body.find("I1 A NREF 1m"), std::string::npos);
    EXPECT_NE(body.find(std::string("RREF NREF A ") + m.reference + "\r\n"), std::string::npos);
    EXPECT_NE(body.find("POLY(2) NREF A R A 0 710 -710"), std::string::npos);
    EXPECT_NE(body.find(" 0.2\r\n"), std::string::npos);
    EXPECT_NE(body.find(" A 1.4\r\n"), std::string::npos);
    int diodes = 0;
    for (const std::string& l : Lines(body))
      if (l.size() > 1 && l[0] == 'D' && l.substr(l.size() - 2) == " D") ++diodes;
    EXPECT_EQ(diodes, 3);
  }
}

TEST(SpiceFragments, ZeroOrderHoldBlockHasMatchingPorts) {
  // The pins must come in this order, IN first, then OUT, as ReadPins keeps them.
  const std::vector<Pin> pins = ReadPins(SpiceFragment(290));
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[0].name, "IN");
  EXPECT_EQ(pins[1].name, "OUT");
  EXPECT_NE(std::string(SpiceFragment(290)).find("SymbolType BLOCK\r\n"), std::string::npos);
  // The schematic's ports are labels of the same names marked as input and output.
  const std::vector<std::string> lines = Lines(SpiceFragment(291));
  // Each port must have a FLAG of its name and an IOPIN at the same coordinates with the given
  // direction.
  for (const auto& [name, dir] : {std::pair<std::string, std::string>{"IN", "In"}, {"OUT", "Out"}}) {
    const auto flag = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      const std::vector<std::string> w = Words(l);
      return w.size() == 4 && w[0] == "FLAG" && w[3] == name;
    });
    ASSERT_NE(flag, lines.end()) << name;
    const std::vector<std::string> w = Words(*flag);
    // The IOPIN line is matched as exact text, with single spaces between its fields.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "IOPIN " + w[1] + " " + w[2] + " " + dir), lines.end()) << name;
  }
}

}  // namespace
}  // namespace vek
