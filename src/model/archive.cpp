#include "model/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "bode/bode_data.h"
#include "model/file_replace.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/symbols.h"
#include "tolerance/tolerance_set.h"

namespace vek {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

constexpr const char* kDeclaration = R"(xml version="1.0" encoding="ISO-8859-1")";
constexpr const char* kVersionWritten = "1.0";

// A full design with ten memories of a long analyser sweep and a simulated response stays well below
// a few megabytes; anything far beyond that is not an archive of ours and would only exhaust memory.
constexpr std::size_t kMaxArchiveBytes = std::size_t{64} << 20;
// The parsed tree costs far more memory per element than the text does (over 100 bytes for "<a/>"), so
// the number of tags is bounded as well: ten memories of 16001 points each in both sections, plus
// the symbols and a simulated response, stay far below it.
constexpr std::size_t kMaxArchiveTags = 2'000'000;

// Texts from the file go into one-line messages, shorter than paths.
std::string Shown(std::string_view text) {
  return ShownText(text, 60);
}

// What the XML layer found wrong, in words rather than its enumerator names.
std::string XmlErrorText(tinyxml2::XMLError error) {
  switch (error) {
    case tinyxml2::XML_ERROR_PARSING_ELEMENT:
      return "a damaged element";
    case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE:
      return "a damaged attribute";
    case tinyxml2::XML_ERROR_PARSING_TEXT:
      return "damaged text";
    case tinyxml2::XML_ERROR_PARSING_CDATA:
      return "a damaged CDATA section";
    case tinyxml2::XML_ERROR_PARSING_COMMENT:
      return "a damaged comment";
    case tinyxml2::XML_ERROR_PARSING_DECLARATION:
      return "a damaged declaration";
    case tinyxml2::XML_ERROR_PARSING_UNKNOWN:
      return "an unknown markup";
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
      return "no content";
    case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
      return "an element closed by another name";
    case tinyxml2::XML_ERROR_PARSING:
      return "markup that is not XML";
    case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED:
      return "elements nested too deeply";
    default:
      return "unreadable XML";
  }
}

std::string ErrnoText(int err) {
  return std::strerror(err);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view t) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

// The settings section: the frequency response page's display states and the selections the
// specification rules remember.
struct ArchiveSettings {
  int DisplayComp = 0;
  int DisplayOpen = 0;
  int DisplayBode = 0;
  int DisplaySpice = 0;
  int erroramptype_prev = 0;
  int isotype_prev = 0;
  int isolated_prev = 0;

  static ArchiveSettings From(const CSymbols& s) {
    return {s.DisplayComp,       s.DisplayOpen,  s.DisplayBode,  s.DisplaySpice,
            s.erroramptype_prev, s.isotype_prev, s.isolated_prev};
  }
  void ApplyTo(CSymbols& s) const {
    s.DisplayComp = DisplayComp;
    s.DisplayOpen = DisplayOpen;
    s.DisplayBode = DisplayBode;
    s.DisplaySpice = DisplaySpice;
    s.erroramptype_prev = erroramptype_prev;
    s.isotype_prev = isotype_prev;
    s.isolated_prev = isolated_prev;
  }
};

// One Symbol element.
struct SymbolEntry {
  std::string name;
  double userValue = 0.0;
  double calcValue = 0.0;
  bool userSet = false;
};

// Everything an archive carries. Saving fills it from the document and writes it; loading reads the
// whole file into it and only then hands it to the document, so that a file that fails half-way
// changes nothing.
struct ArchiveContent {
  ArchiveSettings settings;
  std::vector<SymbolEntry> symbols;
  bool hasMeasured = false;
  CBodeData measured;  // only the four lists and the names of each memory are used
  bool hasSimulated = false;
  SpiceLoopResponse simulated;
  bool hasTolerances = false;
  ToleranceSet tolerances = DefaultToleranceSet();
};

// Reads and writes the archive with the same section routines: each routine writes when storing
// and reads otherwise, so the element names of the two directions cannot drift apart.
class CArchiveReaderWriter {
 public:
  CArchiveReaderWriter(bool storing, std::string path) : m_storing(storing), m_path(std::move(path)) {
    m_parent = &m_doc;
  }

  // Loading only: false with a reason when the text is no well-formed XML.
  bool Parse(const std::string& text) {
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '<')) > kMaxArchiveTags) {
      return Fail(ShownPath(m_path) + " holds more elements than a design archive can (over " +
                  CFormat("%zu", kMaxArchiveTags) + ")");
    }
    if (m_doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS) return true;
    return Fail(ShownPath(m_path) + " is not a readable XML document (" + XmlErrorText(m_doc.ErrorID()) + " at line " +
                CFormat("%d", m_doc.ErrorLineNum()) + ")");
  }

  // The whole archive. Loading: false with a reason when the file is not one of ours or holds a
  // value that cannot be read.
  bool Serialize(ArchiveContent& c) {
    if (!Root()) return false;
    SettingsSection(c.settings);
    if (!Failed()) SymbolsSection(c.symbols);
    if (!Failed()) MeasuredSection(c.hasMeasured, c.measured);
    if (!Failed()) SimulatedSection(c.hasSimulated, c.simulated);
    if (!Failed()) TolerancesSection(c.hasTolerances, c.tolerances);
    Leave();
    return !Failed();
  }

  // Storing: the finished document as text.
  std::string Text() const {
    tinyxml2::XMLPrinter printer;
    m_doc.Print(&printer);
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
  }

  const std::string& error() const { return m_error; }

 private:
  bool Failed() const { return !m_error.empty(); }
  bool Fail(std::string reason) {
    if (m_error.empty()) m_error = std::move(reason);
    return false;
  }

  // --- element navigation ---

  // Makes a child of the parent the current element: a new one when storing, the first one with
  // that name when loading (false when there is none).
  bool Element(const char* name) {
    if (m_storing) {
      m_current = m_doc.NewElement(name);
      m_parent->InsertEndChild(m_current);
      return true;
    }
    m_current = m_parent->FirstChildElement(name);
    return m_current != nullptr;
  }
  // The next element of a list: a new child when storing, the next sibling of that name when loading.
  bool NextElement(const char* name) {
    if (m_storing) return Element(name);
    m_current = m_current ? m_current->NextSiblingElement(name) : nullptr;
    return m_current != nullptr;
  }
  void Enter() {
    m_stack.emplace_back(m_parent, m_current);
    m_parent = m_current;
    m_current = nullptr;
  }
  void Leave() {
    if (m_stack.empty()) return;
    std::tie(m_parent, m_current) = m_stack.back();
    m_stack.pop_back();
  }

  // --- items: a child element with a text ---

  // Writes text as a new child element, or reads the text of the first child of that name.
  // Returns whether the element is there.
  bool TextItem(const char* name, std::string& text) {
    if (m_storing) {
      Element(name);
      m_current->SetText(text.c_str());
      return true;
    }
    const XMLElement* e = m_parent->FirstChildElement(name);
    if (!e) return false;
    const char* t = e->GetText();
    text = t ? t : "";
    return true;
  }

  // A decimal integer ("%d"). A missing element leaves value as it is; one that holds no integer
  // fails the load.
  void IntegerItem(const char* name, int& value) {
    std::string text = m_storing ? CFormat("%d", value) : std::string();
    if (!TextItem(name, text) || m_storing) return;
    if (const auto v = ParseInt(text)) {
      value = *v;
    } else {
      Fail(ShownPath(m_path) + ": the setting " + name + " is not a decimal integer: " + Shown(text));
    }
  }

  // --- sections ---

  bool Root() {
    if (m_storing) {
      m_doc.InsertFirstChild(m_doc.NewDeclaration(kDeclaration));
      Element("VekArchive");
      m_current->SetAttribute("version", kVersionWritten);
      Enter();
      return true;
    }
    if (!Element("VekArchive")) return Fail(ShownPath(m_path) + " is not a design archive (no VekArchive element)");
    const char* version = m_current->Attribute("version");
    if (!version) return Fail(ShownPath(m_path) + " is not a design archive (its VekArchive has no version)");
    const auto v = ParseDouble(version);
    if (!v) return Fail(ShownPath(m_path) + " has an archive version that is not a number: " + Shown(version));
    if (!(*v >= 1.0))
      return Fail(ShownPath(m_path) + " has the archive version " + Shown(version) + "; version 1 or later is needed");
    Enter();
    return true;
  }

  void SettingsSection(ArchiveSettings& s) {
    if (!Element("Settings")) return;
    Enter();
    IntegerItem("DisplayComp", s.DisplayComp);
    IntegerItem("DisplayOpen", s.DisplayOpen);
    IntegerItem("DisplayBode", s.DisplayBode);
    IntegerItem("DisplaySpice", s.DisplaySpice);
    IntegerItem("erroramptype_prev", s.erroramptype_prev);
    IntegerItem("isotype_prev", s.isotype_prev);
    IntegerItem("isolated_prev", s.isolated_prev);
    Leave();
  }

  // One Symbol: false when loading and one of its four elements is missing.
  bool SymbolItem(SymbolEntry& e) {
    std::string user = m_storing ? FormatExact(e.userValue) : std::string();
    std::string calc = m_storing ? FormatExact(e.calcValue) : std::string();
    std::string active = m_storing ? (e.userSet ? "true" : "false") : std::string();
    const bool complete = TextItem("Name", e.name) && TextItem("UserValue", user) && TextItem("CalcValue", calc) &&
                          TextItem("Active", active);
    if (m_storing || !complete) return complete;

    const auto number = [this, &e](const char* what, const std::string& text, double& out) {
      if (const auto v = ParseDouble(text)) {
        out = *v;
      } else {
        Fail(ShownPath(m_path) + ": the " + what + " of the symbol " + Shown(e.name) +
             " is not a number: " + Shown(text));
      }
    };
    number("UserValue", user, e.userValue);
    number("CalcValue", calc, e.calcValue);
    const std::string_view a = TrimBlanks(active);
    e.userSet = EqualsIgnoringCase(a, "true") || a == "1" || a == "1.0";
    return true;
  }

  void SymbolsSection(std::vector<SymbolEntry>& list) {
    if (!Element("Symbols")) return;
    Enter();
    if (m_storing) {
      for (SymbolEntry& e : list) {
        Element("Symbol");
        Enter();
        SymbolItem(e);
        Leave();
      }
    } else {
      // An archive written by an older or damaged program may end its list early: what was
      // complete up to there counts, the rest keeps its defaults.
      for (bool more = Element("Symbol"); more && !Failed(); more = NextElement("Symbol")) {
        SymbolEntry e;
        Enter();
        const bool complete = SymbolItem(e);
        Leave();
        if (!complete) break;
        list.push_back(std::move(e));
      }
    }
    Leave();
  }

  // The DataPoint elements of one curve: x from xs, y from ys.
  void Points(std::vector<double>& xs, std::vector<double>& ys, const std::string& where) {
    if (m_storing) {
      const std::size_t n = std::min(xs.size(), ys.size());
      for (std::size_t i = 0; i < n; ++i) {
        Element("DataPoint");
        m_current->SetAttribute("x", CFormat("%1.4f", xs[i]).c_str());
        m_current->SetAttribute("y", CFormat("%1.4f", ys[i]).c_str());
      }
      return;
    }
    for (bool more = Element("DataPoint"); more; more = NextElement("DataPoint")) {
      double x = 0.0;
      double y = 0.0;
      if (!NumberAttribute("x", x, where) || !NumberAttribute("y", y, where)) return;
      xs.push_back(x);
      ys.push_back(y);
    }
  }

  // Loading: an attribute of the current element that must hold a number.
  bool NumberAttribute(const char* name, double& value, const std::string& where) {
    const char* text = m_current->Attribute(name);
    if (!text) return Fail(ShownPath(m_path) + ": a DataPoint of " + where + " lacks the attribute " + name);
    const auto v = ParseDouble(text);
    if (!v) {
      return Fail(ShownPath(m_path) + ": a DataPoint of " + where + " has an " + name +
                  " that is not a number: " + Shown(text));
    }
    value = *v;
    return true;
  }

  // Memory id n + 1 names memory n; anything outside 1..10, or no number at all, lands in the last memory.
  static int MemoryIndex(const char* id) {
    const auto v = id ? ParseInt(id) : std::nullopt;
    return v && *v >= 1 && *v <= kBodeMemories ? *v - 1 : kBodeMemories - 1;
  }

  // One of the two curve lists of the measured memories; returns whether the section is there.
  bool MemoryList(const char* name, std::array<std::vector<double>, kBodeMemories>& freqs,
                  std::array<std::vector<double>, kBodeMemories>& values, CBodeData& b) {
    if (!Element(name)) return false;
    Enter();
    if (m_storing) {
      for (int m = 0; m < kBodeMemories; ++m) {
        if (b.IsEmpty(m)) continue;
        const auto i = static_cast<std::size_t>(m);
        Element("Memory");
        m_current->SetAttribute("id", CFormat("%d", m + 1).c_str());
        m_current->SetAttribute("name", b.memoryName[i].c_str());
        // A curve read from a table keeps its name and its own "-180 ph" choice; the analyser's
        // memories follow the design's box.
        if (b.fromTable[i]) {
          m_current->SetAttribute("table", "1");
          m_current->SetAttribute("minus180", b.minus180[i] ? "1" : "0");
        }
        Enter();
        Points(freqs[i], values[i], CFormat("memory %d", m + 1));
        Leave();
      }
    } else {
      for (bool more = Element("Memory"); more && !Failed(); more = NextElement("Memory")) {
        const char* id = m_current->Attribute("id");
        const auto i = static_cast<std::size_t>(MemoryIndex(id));
        if (const char* table = m_current->Attribute("table"); table && std::string_view(table) == "1") {
          const char* turned = m_current->Attribute("minus180");
          const char* shownName = m_current->Attribute("name");
          b.fromTable[i] = true;
          b.minus180[i] = turned && std::string_view(turned) == "1";
          if (shownName) b.memoryName[i] = shownName;
        }
        Enter();
        Points(freqs[i], values[i], "the Memory with id " + (id ? Shown(id) : std::string("(none)")));
        Leave();
      }
    }
    Leave();
    return true;
  }

  void MeasuredSection(bool& present, CBodeData& b) {
    if (m_storing && !present) return;
    if (!Element("OmicronBode")) return;
    Enter();
    const bool gain = MemoryList("OmicronBodeGainData", b.gainFreq, b.gain, b);
    const bool phase = !Failed() && MemoryList("OmicronBodePhaseData", b.phaseFreq, b.phase, b);
    Leave();
    if (!m_storing) present = gain || phase;
  }

  void SimulatedSection(bool& present, SpiceLoopResponse& r) {
    if (m_storing && !present) return;
    if (!Element("SpiceBode")) return;
    present = true;
    Enter();
    if (Element("SpiceBodeGainData")) {
      Enter();
      Points(r.spiceFrequency, r.spiceGain, "SpiceBodeGainData");
      Leave();
    }
    if (!Failed() && Element("SpiceBodePhaseData")) {
      Enter();
      // The phase list shares the frequencies of the gain list; the phase points' own x is
      // written for readers of the file but not read back.
      std::vector<double> ownFrequencies;
      Points(m_storing ? r.spiceFrequency : ownFrequencies, r.spicePhase, "SpiceBodePhaseData");
      Leave();
    }
    Leave();
  }

  // The design's tolerance set: the derating and one Tolerance element per item, named by its item.
  // A reader keeps the defaults for items the file does not name and passes over names it does not
  // know (a later program's items).
  void TolerancesSection(bool& present, ToleranceSet& set) {
    if (m_storing && !present) return;
    if (!Element("Tolerances")) return;
    present = true;
    Enter();
    std::string derating = m_storing ? FormatExact(set.c0Derating) : std::string();
    if (TextItem("C0Derating", derating) && !m_storing) {
      const auto v = ParseDouble(derating);
      const auto refused = v ? RefusedDerating(*v) : std::optional<std::string>("it is not a number");
      if (refused) {
        Fail(ShownPath(m_path) + ": the C0 derating " + Shown(derating) + " cannot be used: " + *refused);
      } else {
        set.c0Derating = *v;
      }
    }
    if (m_storing) {
      for (int i = 0; i < kToleranceItemCount; ++i) {
        const auto item = static_cast<ToleranceItem>(i);
        const Tolerance& t = set[item];
        Element("Tolerance");
        m_current->SetAttribute("name", std::string(ToleranceItemName(item)).c_str());
        m_current->SetAttribute("minus", FormatExact(t.minusPercent).c_str());
        m_current->SetAttribute("plus", FormatExact(t.plusPercent).c_str());
        m_current->SetAttribute("distribution", std::string(DistributionName(t.distribution)).c_str());
        m_current->SetAttribute("designLimits", t.fromDesignLimits ? "true" : "false");
      }
    } else {
      for (bool more = Element("Tolerance"); more && !Failed(); more = NextElement("Tolerance")) ToleranceElement(set);
    }
    Leave();
  }

  void ToleranceElement(ToleranceSet& set) {
    const char* name = m_current->Attribute("name");
    const auto item = name ? FindToleranceItem(name) : std::nullopt;
    if (!item) return;
    Tolerance t = set[*item];
    const auto number = [this, name](const char* attribute, double& out) {
      const char* text = m_current->Attribute(attribute);
      if (!text) return true;  // not written: the default stays
      const auto v = ParseDouble(text);
      if (!v) {
        return Fail(ShownPath(m_path) + ": the " + attribute + " tolerance of " + Shown(name) +
                    " is not a number: " + Shown(text));
      }
      out = *v;
      return true;
    };
    if (!number("minus", t.minusPercent) || !number("plus", t.plusPercent)) return;
    if (const char* d = m_current->Attribute("distribution")) {
      const auto dist = FindDistribution(d);
      if (!dist) {
        Fail(ShownPath(m_path) + ": the tolerance of " + Shown(name) + " has an unknown distribution " + Shown(d));
        return;
      }
      t.distribution = *dist;
    }
    if (const char* limits = m_current->Attribute("designLimits")) {
      t.fromDesignLimits = EqualsIgnoringCase(TrimBlanks(limits), "true");
    }
    if (const auto refused = RefusedTolerance(*item, t)) {
      Fail(ShownPath(m_path) + ": " + *refused);
      return;
    }
    set[*item] = t;
  }

  bool m_storing;
  std::string m_path;
  std::string m_error;
  XMLDocument m_doc;
  XMLNode* m_parent = nullptr;
  XMLElement* m_current = nullptr;
  std::vector<std::pair<XMLNode*, XMLElement*>> m_stack;
};

// --- file layer ---

bool ReadArchiveFile(const std::string& path, std::string& text, std::string& error) {
  // Non-blocking open so that a FIFO or device named by mistake cannot hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = "Cannot open " + ShownPath(path) + ": " + ErrnoText(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "Cannot read " + ShownPath(path) + ": " + ErrnoText(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "Cannot open " + ShownPath(path) + ": it is not a regular file";
    ::close(fd);
    return false;
  }
  const auto tooLarge = [&] {
    error = "Cannot open " + ShownPath(path) + ": the file is too large for a design archive (more than " +
            CFormat("%zu", kMaxArchiveBytes) + " bytes)";
    ::close(fd);
    return false;
  };
  if (static_cast<std::uint64_t>(st.st_size) > kMaxArchiveBytes) return tooLarge();
  text.clear();
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "Cannot read " + ShownPath(path) + ": " + ErrnoText(errno);
      ::close(fd);
      return false;
    }
    // The file may be growing while we read it.
    if (text.size() + static_cast<std::size_t>(n) > kMaxArchiveBytes) return tooLarge();
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

bool CVekArchive::Save(const std::string& path, const CSymbols& symbols, const CBodeData& bode,
                       const SpiceLoopResponse& spice, std::string* error, const ToleranceSet* tolerances) {
  try {
    ArchiveContent c;
    c.hasTolerances = tolerances != nullptr;
    if (tolerances) c.tolerances = *tolerances;
    c.settings = ArchiveSettings::From(symbols);
    c.symbols.reserve(static_cast<std::size_t>(CSymbols::size()));
    for (int i = 0; i < CSymbols::size(); ++i) {
      const CSymbol& r = symbols[i];
      c.symbols.push_back({r.name, r.value, r.calculated, r.userSet});
    }
    c.hasMeasured = bode.dataLoaded;
    if (c.hasMeasured) c.measured = bode;
    c.hasSimulated = !spice.empty();
    if (c.hasSimulated) c.simulated = spice;

    CArchiveReaderWriter writer(true, path);
    writer.Serialize(c);
    // Whatever is saved must open again: the loader's limits are checked before anything is written.
    const std::string& text = writer.Text();
    const auto tags = static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'));
    if (text.size() > kMaxArchiveBytes || tags > kMaxArchiveTags) {
      SetError(error, "Cannot save " + ShownPath(path) + ": the design would take " +
                          CFormat("%zu bytes in %zu elements", text.size(), tags) +
                          ", more than a design file may hold (" +
                          CFormat("%zu bytes, %zu elements", kMaxArchiveBytes, kMaxArchiveTags) +
                          "); remove measured or simulated data first");
      return false;
    }
    // The previous design survives any failure, and no other program ever sees a half-written archive.
    if (const std::error_code ec = ReplaceFileContents(path, text)) {
      SetError(error, "Cannot save " + ShownPath(path) + ": " + ec.message());
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    SetError(error, "Cannot save " + ShownPath(path) + ": out of memory");
    return false;
  }
}

bool CVekArchive::Load(const std::string& path, CSymbols& symbols, CBodeData& bode, SpiceLoopResponse& spice,
                       const std::function<void()>& recalculate, std::string* error, ToleranceSet* tolerances) {
  ArchiveContent c;
  try {
    std::string text;
    std::string reason;
    if (!ReadArchiveFile(path, text, reason)) {
      SetError(error, reason);
      return false;
    }
    CArchiveReaderWriter reader(false, path);
    if (!reader.Parse(text)) {
      SetError(error, reader.error());
      return false;
    }
    symbols.SetDefaults();
    // Settings missing from the file keep the values the table has now.
    c.settings = ArchiveSettings::From(symbols);
    if (!reader.Serialize(c)) {
      SetError(error, reader.error());
      return false;
    }
  } catch (const std::bad_alloc&) {
    SetError(error, "Cannot open " + ShownPath(path) + ": out of memory");
    return false;
  }

  // The whole file has been read and checked; from here on nothing can fail.
  c.settings.ApplyTo(symbols);
  if (tolerances) *tolerances = c.tolerances;
  for (const SymbolEntry& e : c.symbols) {
    const int ordinal = symbols.FindByName(e.name);
    if (ordinal >= 0) symbols[ordinal].Restore(e.userValue, e.calcValue, e.userSet);
  }
  if (recalculate) recalculate();

  if (c.hasMeasured) {
    bode.Clear();
    bode.dataLoaded = true;
    for (int m = 0; m < kBodeMemories; ++m) {
      const auto i = static_cast<std::size_t>(m);
      // The rest of the program relies on the gain and phase curves of a memory being point for
      // point alike; a damaged file that gives them different lengths keeps the common part.
      const std::size_t n = std::min(c.measured.gainFreq[i].size(), c.measured.phaseFreq[i].size());
      bode.gainFreq[i] = std::move(c.measured.gainFreq[i]);
      bode.gain[i] = std::move(c.measured.gain[i]);
      bode.phaseFreq[i] = std::move(c.measured.phaseFreq[i]);
      bode.phase[i] = std::move(c.measured.phase[i]);
      bode.gainFreq[i].resize(n);
      bode.gain[i].resize(n);
      bode.phaseFreq[i].resize(n);
      bode.phase[i].resize(n);
      if (n > 0) {
        bode.fromTable[i] = c.measured.fromTable[i];
        bode.memoryName[i] = bode.fromTable[i] ? c.measured.memoryName[i] : CFormat("%d", m);
        // The archive holds the points only: unwrap and margins are recomputed as after an import,
        // with the phase shown as the design's "-180 ph" box says (a table's curve as it was shown).
        bode.minus180[i] = bode.fromTable[i] ? c.measured.minus180[i] : symbols.m180.enumValue == 0;
        bode.PrepareMemoryForDisplay(m);
      }
    }
  }
  if (c.hasSimulated) {
    spice = std::move(c.simulated);
    const std::size_t n = std::min(spice.spiceFrequency.size(), spice.spicePhase.size());
    spice.spiceFrequency.resize(n);
    spice.spiceGain.resize(n);
    spice.spicePhase.resize(n);
  }
  symbols.loadedFromArchive = true;
  return true;
}

}  // namespace vek
