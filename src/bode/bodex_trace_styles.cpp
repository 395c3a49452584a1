#include "bode/bodex_trace_styles.h"

#include <tinyxml2.h>

#include <cmath>
#include <optional>
#include <vector>

#include "model/number_text.h"
#include "model/shown_text.h"

namespace vek {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// Walks an XML document the way the analyser's files are read: a lookup at a level finds the first
// child of that name while nothing has been found there yet, and afterwards the next sibling of that
// name after the element found last. A failed lookup forgets the level's position, so the next
// lookup starts again from the first child. The order of the lookups therefore matters.
class XmlCursor {
 public:
  explicit XmlCursor(const XMLDocument& doc) { m_levels.push_back({&doc, nullptr}); }

  const XMLElement* Find(const char* name) {
    Level& level = m_levels.back();
    if (level.found) {
      level.found = level.found->NextSiblingElement(name);
    } else {
      level.found = level.parent ? level.parent->FirstChildElement(name) : nullptr;
    }
    return level.found;
  }

  // The element found last becomes the parent of a new level (a level below nothing finds nothing).
  void Descend() { m_levels.push_back({m_levels.back().found, nullptr}); }

  // Back to the parent's level, where the parent is the element found last.
  void Ascend() {
    if (m_levels.size() > 1) m_levels.pop_back();
  }

  const XMLElement* Found() const { return m_levels.back().found; }

 private:
  struct Level {
    const XMLNode* parent;
    const XMLElement* found;
  };
  std::vector<Level> m_levels;
};

std::string TextOf(const XMLElement* e) {
  const char* t = e ? e->GetText() : nullptr;
  return t ? t : "";
}

std::string AttributeOf(const XMLElement* e, const char* name) {
  const char* a = e ? e->Attribute(name) : nullptr;
  return a ? a : "";
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal integer read from the start of a text, as the analyser's numbers are read: leading
// blanks, an optional sign and the digits that follow; 0 when there are none. Nothing when the
// digits do not fit 32 bits: writing back another number would change the user's memory.
std::optional<int> LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return 0;
  return ParseInt(text.substr(start, i - start));
}

bool IsTrueText(const std::string& text) {
  return text == "true" || text == "TRUE";
}

// False with the reason in problem when the file cannot be loaded as XML.
bool Load(XMLDocument& doc, const std::string& path, std::string& problem) {
  switch (doc.LoadFile(path.c_str())) {
    case tinyxml2::XML_SUCCESS:
      return true;
    case tinyxml2::XML_ERROR_FILE_NOT_FOUND:
      problem = "it is missing";
      break;
    case tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED:
    case tinyxml2::XML_ERROR_FILE_READ_ERROR:
      problem = "it cannot be read";
      break;
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
      problem = "it is empty";
      break;
    default:
      problem = CFormat("it is not well-formed XML (line %d)", doc.ErrorLineNum());
      break;
  }
  return false;
}

}  // namespace

bool ReadSweepFrequencies(const std::string& path, std::vector<double>& frequencies, std::string& problem) {
  frequencies.clear();
  XMLDocument doc;
  if (!Load(doc, path, problem)) {
    problem = "the sweep settings cannot be read: " + problem;
    return false;
  }
  XmlCursor c(doc);
  for (const char* level : {"BodeTest", "TestSettings", "Frequencies"}) {
    if (!c.Find(level)) {
      problem = std::string("the sweep settings have no ") + level + " element where the frequencies are listed";
      return false;
    }
    c.Descend();
  }
  while (const XMLElement* f = c.Find("Frequency")) {
    const std::string text = TextOf(f);
    const std::optional<double> v = ParseDouble(text);
    if (!v || !std::isfinite(*v) || *v <= 0) {
      problem = "the sweep settings list the frequency " + ShownText(text) + ", which is not a positive number";
      frequencies.clear();
      return false;
    }
    frequencies.push_back(*v);
  }
  if (frequencies.empty()) {
    problem = "the sweep settings list no measurement frequencies";
    return false;
  }
  return true;
}

std::string MemoryCreationTime(std::time_t t) {
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) utc = std::tm{};
  return CFormat("%04d-%02d-%02dT%02d:%02d:%02d.0+00:00", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                 utc.tm_min, utc.tm_sec);
}

std::string PredictedDataFileName(int traceId, int memoryNumber) {
  // TraceId + 1 computed wide: a TraceId of INT_MAX must not overflow.
  return CFormat("memory.%lld.data.gain.%d.xml", static_cast<long long>(traceId) + 1, memoryNumber);
}

void AddPredictedMemories(std::vector<CBodeMemoryTraceStyleSettings>& styles, const CBodeMemoryTraceStyleSettings& base,
                          const std::string& dateTimeCreated, const std::string& dataFolder) {
  struct Predicted {
    const char* title;
    const char* color;
    int memoryId;
    int fileNumber;
    int source;
  };
  static constexpr Predicted kPredicted[] = {
      {"Vek Loop", "Green", 5, 6, kSourceLoop},
      {"Vek Plant", "Blue", 6, 7, kSourcePlant},
      {"Vek Comp", "Red", 7, 8, kSourceComp},
  };
  for (const Predicted& p : kPredicted) {
    CBodeMemoryTraceStyleSettings m = base;
    m.Title = p.title;
    m.Color = p.color;
    m.Style = "Solid";
    m.Weight = 1;
    // Hidden until the user shows them in the analyser's software.
    m.IsVisible = false;
    m.IsActive = false;
    m.DateTimeCreated = dateTimeCreated;
    m.MemoryId = p.memoryId;
    m.File = PredictedDataFileName(base.TraceId, p.fileNumber);
    m.dataFolder = dataFolder;
    m.source = p.source;
    m.exportData = true;
    const auto position = static_cast<std::size_t>(p.memoryId);
    if (styles.size() > position) {
      styles[position] = std::move(m);
    } else {
      styles.push_back(std::move(m));
    }
  }
}

TraceStylesRead ReadTraceStyles(const std::string& path, const std::string& dateTimeCreated,
                                const std::string& dataFolder) {
  TraceStylesRead r;
  XMLDocument doc;
  if (!Load(doc, path, r.problem)) return r;
  r.loaded = true;

  // The working record: an element missing from a memory keeps what the memory before it had.
  CBodeMemoryTraceStyleSettings w;
  const auto integer = [&r](const XMLElement* e, int& field, const char* name) {
    if (!e) return;
    const std::optional<int> v = LeadingInteger(TextOf(e));
    if (v) {
      field = *v;
    } else if (r.problem.empty()) {
      r.problem = std::string("its ") + name + " " + ShownText(TextOf(e)) + " is out of range";
    }
  };

  XmlCursor c(doc);
  c.Find("Trace");
  c.Descend();
  r.formatMode = TextOf(c.Find("FormatMode"));
  if (r.formatMode == "Phase") r.kind = kPhaseTrace;
  if (r.formatMode == "MagDB") r.kind = kGainTrace;

  c.Find("TraceStyleHandler");
  c.Descend();
  c.Find("TraceStyle");
  c.Descend();
  integer(c.Find("TraceId"), w.TraceId, "TraceId");
  r.traceId = w.TraceId;
  c.Ascend();

  c.Find("MemoryStyles");
  c.Descend();
  while (c.Find("MemoryTraceStyleSettings")) {
    c.Descend();
    if (const XMLElement* e = c.Find("Title")) w.Title = TextOf(e);
    if (const XMLElement* e = c.Find("Color")) w.Color = AttributeOf(e, "Value");
    if (const XMLElement* e = c.Find("Style")) w.Style = TextOf(e);
    integer(c.Find("Weight"), w.Weight, "Weight");
    if (const XMLElement* e = c.Find("IsVisible")) w.IsVisible = IsTrueText(TextOf(e));
    if (const XMLElement* e = c.Find("IsActive")) w.IsActive = IsTrueText(TextOf(e));
    if (const XMLElement* e = c.Find("DateTimeCreated")) w.DateTimeCreated = TextOf(e);
    integer(c.Find("MemoryId"), w.MemoryId, "MemoryId");
    r.styles.push_back(w);
    c.Ascend();
  }
  c.Ascend();
  c.Ascend();

  const XMLElement* sweepData = c.Find("SweepData");
  if (AttributeOf(sweepData, "Type") == kGainPhaseCollectionType) {
    c.Descend();
    c.Find("MemoryData");
    c.Descend();
    for (std::size_t i = 0; const XMLElement* slot = c.Find("MemorySlot"); ++i) {
      if (i < r.styles.size()) r.styles[i].File = AttributeOf(slot, "File");
    }
  }

  // Only the phase and gain traces carry the predicted memories; any other trace would get the
  // memories of one of them.
  if (r.kind != kOtherTrace) AddPredictedMemories(r.styles, w, dateTimeCreated, dataFolder);
  return r;
}

}  // namespace vek
