// Exporting the design's prediction into an analyser sweep file (.bodex): the data files, the
// memory lists of both traces, the rewrite of the trace text, and the rule that a failed export
// leaves the user's file exactly as it was.
#include "bode/bodex_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

#include "bode/bodex_data_file.h"
#include "bode/bodex_trace_rewrite.h"
#include "bode/bodex_trace_styles.h"
#include "bode/zip_pack.h"
#include "bode_fixture.h"
#include "cli/program_runner.h"
#include "control/frequency_response.h"
#include "model/enumerations.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "model/reporter.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::WriteZip;

constexpr double kPi = std::numbers::pi;
constexpr const char* kCollection =
    "Omicron.BodeAnalyzer.Measurement.Sweep.BaseSweepTest+TestResults+TraceResults+GainPhaseCollection";
// 2024-05-01 09:30:00 UTC.
constexpr std::time_t kNow = 1714555800;
constexpr const char* kNowText = "2024-05-01T09:30:00.0+00:00";

// One memory of a trace, as the test writes it and expects it back.
struct Memory {
  std::string title;
  std::string color;
  int weight = 1;
  bool visible = false;
  bool active = false;
  std::string created;
  int memoryId = 0;
  std::string file;  // empty: a slot without File
};

// The k-th memory (from 1) the analyser had stored: every field differs from the others.
Memory Stored(int k, int traceId) {
  Memory m;
  m.title = "Memory " + std::to_string(k);
  m.color = "Color" + std::to_string(k);
  m.weight = k + 1;
  m.visible = k % 2 == 1;
  m.active = k == 1;
  m.created = CFormat("2023-01-%02dT10:00:00.0+01:00", k);
  m.memoryId = k - 1;
  // The second memory's slot names no data file.
  if (k != 2) m.file = CFormat("memory.%d.data.gain.%d.xml", traceId + 1, k);
  return m;
}

// The memory the export adds, written by hand from the layout.
Memory Predicted(const std::string& title, int traceId) {
  Memory m;
  m.title = title;
  m.weight = 1;
  m.created = kNowText;
  if (title == "Vek Loop") {
    m.color = "Green";
    m.memoryId = 5;
    m.file = CFormat("memory.%d.data.gain.6.xml", traceId + 1);
  } else if (title == "Vek Plant") {
    m.color = "Blue";
    m.memoryId = 6;
    m.file = CFormat("memory.%d.data.gain.7.xml", traceId + 1);
  } else {
    m.color = "Red";
    m.memoryId = 7;
    m.file = CFormat("memory.%d.data.gain.8.xml", traceId + 1);
  }
  return m;
}

// A trace file in the analyser's layout: CR LF line ends, two blanks per level, the memory list
// under the style handler and the memory slots in the sweep data. The memory lines are those the
// export writes, so a trace written with the expected memories is the expected export byte for byte.
std::string TraceText(const std::string& formatMode, int traceId, const std::vector<Memory>& memories,
                      const std::string& memoryStylesLine = "    <MemoryStyles>") {
  std::ostringstream t;
  const auto line = [&t](const std::string& s) { t << s << "\r\n"; };
  line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  line("<Trace xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
  line("  <Name>Trace</Name>");
  line("  <FormatMode>" + formatMode + "</FormatMode>");
  line("  <TraceStyleHandler>");
  line("    <TraceStyle>");
  line("      <TraceId>" + std::to_string(traceId) + "</TraceId>");
  line("      <Color Value=\"Black\" />");
  line("    </TraceStyle>");
  line(memoryStylesLine);
  for (const Memory& m : memories) {
    line("      <MemoryTraceStyleSettings>");
    line("        <Title>" + m.title + "</Title>");
    line("        <Color Value=\"" + m.color + "\" />");
    line("        <Style>Solid</Style>");
    line("        <Weight>" + std::to_string(m.weight) + "</Weight>");
    line("        <TraceId>" + std::to_string(traceId) + "</TraceId>");
    line(std::string("        <IsVisible>") + (m.visible ? "true" : "false") + "</IsVisible>");
    line(std::string("        <IsActive>") + (m.active ? "true" : "false") + "</IsActive>");
    line("        <DateTimeCreated>" + m.created + "</DateTimeCreated>");
    line("        <MemoryId>" + std::to_string(m.memoryId) + "</MemoryId>");
    line("      </MemoryTraceStyleSettings>");
  }
  line("    </MemoryStyles>");
  line("  </TraceStyleHandler>");
  line(std::string("  <SweepData Type=\"") + kCollection + "\">");
  line("    <MemoryData Count=\"" + std::to_string(memories.size()) + "\">");
  for (const Memory& m : memories)
    line(m.file.empty() ? "      <MemorySlot />" : "      <MemorySlot File=\"" + m.file + "\" />");
  line("    </MemoryData>");
  // Copied as it stands, blanks included.
  line("    <Points Count=\"3\">  kept  </Points>   ");
  line("  </SweepData>");
  t << "</Trace>";  // the last line has no line end
  return t.str();
}

std::vector<Memory> StoredMemories(int n, int traceId) {
  std::vector<Memory> v;
  for (int k = 1; k <= n; ++k) v.push_back(Stored(k, traceId));
  return v;
}

std::string SettingsText(const std::vector<std::string>& frequencies) {
  std::string t =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<BodeTest>\r\n  <Name>Sweep</Name>\r\n"
      "  <TestSettings>\r\n    <Start>10</Start>\r\n    <Frequencies>\r\n";
  for (const std::string& f : frequencies) t += "      <Frequency>" + f + "</Frequency>\r\n";
  t += "    </Frequencies>\r\n  </TestSettings>\r\n</BodeTest>\r\n";
  return t;
}

const std::vector<std::string> kFrequencyTexts = {"100", "1000", "12345.5"};
const std::vector<double> kFrequencies = {100, 1000, 12345.5};

// An entry that is not the export's business; it must come back unchanged.
std::string BinaryEntry() {
  std::string b;
  for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
  return b;
}

using Entries = std::map<std::string, std::string>;

// The entries of a sweep file with two traces of n memories each: gain (TraceId 0), phase (TraceId 1).
Entries SweepEntries(int n) {
  return {{"sweep.1/", ""},
          {"sweep.1/sweep.1.settings.xml", SettingsText(kFrequencyTexts)},
          {"sweep.1/trace/trace.1.xml", TraceText("MagDB", 0, StoredMemories(n, 0))},
          {"sweep.1/trace/trace.2.xml", TraceText("Phase", 1, StoredMemories(n, 1))},
          {"sweep.1/data/memory.1.data.gain.1.xml", "<Data Name=\"Memory 1\" Count=\"0\">\n</Data>\n"},
          {"sweep.1/bin/raw.dat", BinaryEntry()}};
}

void WriteBodex(const fs::path& path, const Entries& entries) {
  WriteZip(path, std::vector<std::pair<std::string, std::string>>(entries.begin(), entries.end()));
}

// Every entry of an archive; folders end with '/' and have no content.
Entries ReadZip(const fs::path& path) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!z) throw std::runtime_error("not a readable zip archive: " + path.string());
  Entries entries;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string content(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!f || zip_fread(f, content.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
      zip_discard(z);
      throw std::runtime_error(std::string("cannot read the entry ") + st.name);
    }
    zip_fclose(f);
    entries[st.name] = content;
  }
  zip_discard(z);
  return entries;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BodexExport : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  CVekDoc doc;  // the default design: a buck converter in voltage mode
  CollectingReporter reporter;

  fs::path Target() const { return scratch.path() / "files" / "measurement.bodex"; }

  void SetUp() override { fs::create_directory(scratch.path() / "files"); }

  BodexExportResult Export() { return ExportBodex(Target().string(), doc.symbols(), &reporter, {kNow}); }

  void ExpectExported(const BodexExportResult& r) {
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.message, "Bode data exported to memory locations 6, 7 and 8 in: " + Target().string());
    EXPECT_EQ(r.caption, "Export Successful");
    EXPECT_EQ(r.reason, "");
    ExpectNothingLeftBehind();
  }

  // No temporary archive beside the file, no working folder in the temporary folder.
  void ExpectNothingLeftBehind() {
    EXPECT_EQ(FolderEntries(Target().parent_path()), std::vector<std::string>{"measurement.bodex"});
    EXPECT_TRUE(scratch.TempEntries().empty());
  }
};

// --- data files ---

TEST(BodexDataFile, LinesByteForByte) {
  // Loop 20 dB at -90 degrees, plant 0 dB at -90 degrees, compensator 0 dB at 0 degrees at 1 kHz;
  // then loop at half the magnitude and -180 degrees, plant at 2 and +45 degrees, compensator at 0.1
  // and -270 degrees.
  FrequencyResponse r;
  r.Freq = {1000, 12345.678};
  r.Omega = {2 * kPi * 1000, 2 * kPi * 12345.678};
  r.LoopGain = {20, 20 * std::log10(0.5)};
  r.LoopPhase = {-kPi / 2, -kPi};
  r.PlantGain = {0, 20 * std::log10(2.0)};
  r.PlantPhase = {-kPi / 2, kPi / 4};
  r.CompGain = {0, -20};
  r.CompPhase = {0, -1.5 * kPi};
  const auto text = [&r](const char* title, int source) {
    CBodeMemoryTraceStyleSettings m;
    m.Title = title;
    m.source = source;
    return DataFileText(m, r);
  };
  // The loop and compensator are turned by half a turn, the plant is not.
  EXPECT_EQ(text("Vek Loop", kSourceLoop),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<Data Name=\"Vek Loop\" Count=\"2\">\n"
            "  <Complex Real=\"0.000000000000\" Imag=\"10.000000000000\" Unit=\"\" Frequency=\"1000.000000\" />\n"
            "  <Complex Real=\"0.500000000000\" Imag=\"0.000000000000\" Unit=\"\" Frequency=\"12345.678000\" />\n"
            "</Data>\n");
  EXPECT_EQ(text("Vek Plant", kSourcePlant),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<Data Name=\"Vek Plant\" Count=\"2\">\n"
            "  <Complex Real=\"0.000000000000\" Imag=\"-1.000000000000\" Unit=\"\" Frequency=\"1000.000000\" />\n"
            "  <Complex Real=\"1.414213562373\" Imag=\"1.414213562373\" Unit=\"\" Frequency=\"12345.678000\" />\n"
            "</Data>\n");
  EXPECT_EQ(text("Vek Comp", kSourceComp),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<Data Name=\"Vek Comp\" Count=\"2\">\n"
            "  <Complex Real=\"-1.000000000000\" Imag=\"0.000000000000\" Unit=\"\" Frequency=\"1000.000000\" />\n"
            "  <Complex Real=\"0.000000000000\" Imag=\"-0.100000000000\" Unit=\"\" Frequency=\"12345.678000\" />\n"
            "</Data>\n");
}

TEST(BodexDataFile, NonFinitePointIsRefused) {
  FrequencyResponse r;
  r.Freq = {1000};
  r.PlantGain = {std::numeric_limits<double>::infinity()};
  r.PlantPhase = {0};
  CBodeMemoryTraceStyleSettings m;
  m.source = kSourcePlant;
  EXPECT_THROW(DataFileText(m, r), FileError);
  r.PlantGain = {0};
  r.PlantPhase = {std::nan("")};
  EXPECT_THROW(DataFileText(m, r), FileError);
}

TEST(BodexDataFile, CreationTime) {
  EXPECT_EQ(MemoryCreationTime(kNow), kNowText);
  EXPECT_EQ(MemoryCreationTime(0), "1970-01-01T00:00:00.0+00:00");
}

// --- reading a trace ---

TEST(BodexTraceStyles, LookupsFollowTheElementOrder) {
  ScratchFolder scratch;
  const fs::path path = scratch.path() / "trace.xml";
  // The second memory lacks Color and Weight: it keeps those of the first. The third has its Title
  // after its Color: looking for Color after the Title finds nothing, so it also keeps the first
  // memory's colour, while Style is then found again from the first child; after the missing Weight
  // IsVisible, which stands before Style, is found again from the first child too. A memory's own
  // TraceId is not read: all take the trace's.
  std::ofstream(path, std::ios::binary) << "<Trace><FormatMode>MagDB</FormatMode><TraceStyleHandler>"
                                           "<TraceStyle><TraceId>41x</TraceId></TraceStyle><MemoryStyles>"
                                           "<MemoryTraceStyleSettings><Title>A</Title><Color Value=\"Cyan\"/>"
                                           "<Style>Dot</Style><Weight>3</Weight><IsVisible>TRUE</IsVisible>"
                                           "<IsActive>True</IsActive><DateTimeCreated>d1</DateTimeCreated>"
                                           "<MemoryId>0</MemoryId></MemoryTraceStyleSettings>"
                                           "<MemoryTraceStyleSettings><Title>B</Title><Style>Dash</Style>"
                                           "<TraceId>7</TraceId><IsVisible>false</IsVisible>"
                                           "<MemoryId>1</MemoryId></MemoryTraceStyleSettings>"
                                           "<MemoryTraceStyleSettings><Color Value=\"Pink\"/><Title>C</Title>"
                                           "<IsVisible>true</IsVisible><Style>Solid</Style><MemoryId>2</MemoryId>"
                                           "</MemoryTraceStyleSettings>"
                                           "</MemoryStyles></TraceStyleHandler>"
                                           "<SweepData Type=\""
                                        << kCollection
                                        << "\"><MemoryData Count=\"2\"><MemorySlot File=\"a.xml\"/>"
                                           "<MemorySlot/></MemoryData></SweepData></Trace>";
  const TraceStylesRead r = ReadTraceStyles(path.string(), kNowText, "/data/");
  ASSERT_TRUE(r.loaded) << r.problem;
  EXPECT_EQ(r.kind, kGainTrace);
  EXPECT_EQ(r.traceId, 41);
  ASSERT_EQ(r.styles.size(), 6u);
  const auto& a = r.styles[0];
  EXPECT_EQ(a.Title, "A");
  EXPECT_EQ(a.Color, "Cyan");
  EXPECT_EQ(a.Style, "Dot");
  EXPECT_EQ(a.Weight, 3);
  EXPECT_TRUE(a.IsVisible);
  EXPECT_FALSE(a.IsActive);  // only "true" and "TRUE" are true
  EXPECT_EQ(a.File, "a.xml");
  const auto& b = r.styles[1];
  EXPECT_EQ(b.Title, "B");
  EXPECT_EQ(b.Color, "Cyan");
  EXPECT_EQ(b.Style, "Dash");
  EXPECT_EQ(b.Weight, 3);
  EXPECT_FALSE(b.IsVisible);
  EXPECT_EQ(b.DateTimeCreated, "d1");
  EXPECT_EQ(b.TraceId, 41);
  EXPECT_EQ(b.File, "");
  const auto& c = r.styles[2];
  EXPECT_EQ(c.Title, "C");
  EXPECT_EQ(c.Color, "Cyan");
  EXPECT_EQ(c.Style, "Solid");
  EXPECT_TRUE(c.IsVisible);
  EXPECT_EQ(c.MemoryId, 2);
  EXPECT_EQ(c.File, "");  // more memories than slots
  // The added memories follow, named from TraceId 41.
  EXPECT_EQ(r.styles[3].Title, "Vek Loop");
  EXPECT_EQ(r.styles[3].File, "memory.42.data.gain.6.xml");
  EXPECT_EQ(r.styles[3].dataFolder, "/data/");
  EXPECT_EQ(r.styles[5].source, kSourceComp);
  EXPECT_TRUE(r.styles[5].exportData);
  EXPECT_FALSE(c.exportData);
}

// --- rewriting a trace ---

TEST(BodexTraceRewrite, MemoryStylesNotAloneOnItsLineLeavesTheTraceAsItIs) {
  const std::string input = TraceText("MagDB", 0, StoredMemories(2, 0), "    <MemoryStyles><!-- x -->");
  const TraceRewrite r = RewriteTraceText(input, {});
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.text, input);  // the memory slots are not rewritten either
}

TEST(BodexTraceRewrite, UnclosedBlockLosesNothing) {
  // No "</MemoryData>": the lines after the slots would otherwise all be dropped.
  std::string input = TraceText("MagDB", 0, StoredMemories(1, 0));
  input.replace(input.find("    </MemoryData>"), 17, "    </MemoryDataX>");
  const TraceRewrite r = RewriteTraceText(input, {});
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.text, input);
  EXPECT_NE(r.problem.find("</MemoryData>"), std::string::npos) << r.problem;
}

TEST(BodexTraceRewrite, LineEndsLongLinesAndSpecialCharacters) {
  // LF and lone CR line ends become CR LF; a line far beyond any buffer is copied whole; texts read
  // from the file are written back as XML.
  const std::string longLine(50000, 'x');
  const std::string input = std::string("<Trace>\n") + longLine + "\r<MemoryStyles>\n  <Old />\n</MemoryStyles>\n" +
                            "  <SweepData Type=\"" + kCollection + "\">  \n" +
                            "<MemoryData Count=\"1\">\n<MemorySlot />\n  </MemoryData>\r\n</Trace>";
  CBodeMemoryTraceStyleSettings m;
  m.Title = "R&D <1> \"a\"";
  m.Color = "Blue";
  m.Style = "Solid";
  m.DateTimeCreated = "now";
  m.File = "f&g.xml";
  const TraceRewrite r = RewriteTraceText(input, {m});
  ASSERT_TRUE(r.complete) << r.problem;
  EXPECT_EQ(r.text, std::string("<Trace>\r\n") + longLine +
                        "\r\n    <MemoryStyles>\r\n"
                        "      <MemoryTraceStyleSettings>\r\n"
                        "        <Title>R&amp;D &lt;1&gt; &quot;a&quot;</Title>\r\n"
                        "        <Color Value=\"Blue\" />\r\n"
                        "        <Style>Solid</Style>\r\n"
                        "        <Weight>0</Weight>\r\n"
                        "        <TraceId>0</TraceId>\r\n"
                        "        <IsVisible>false</IsVisible>\r\n"
                        "        <IsActive>false</IsActive>\r\n"
                        "        <DateTimeCreated>now</DateTimeCreated>\r\n"
                        "        <MemoryId>0</MemoryId>\r\n"
                        "      </MemoryTraceStyleSettings>\r\n"
                        "</MemoryStyles>\r\n" +
                        "  <SweepData Type=\"" + kCollection + "\">  \r\n" +
                        "    <MemoryData Count=\"1\">\r\n"
                        "      <MemorySlot File=\"f&amp;g.xml\" />\r\n"
                        "  </MemoryData>\r\n</Trace>");
}

// --- packing ---

TEST(BodexZipFolder, FailedPackingWritesNoArchive) {
  ScratchFolder scratch;
  const fs::path folder = scratch.path() / "work";
  fs::create_directories(folder / "a");
  std::ofstream(folder / "a" / "f.txt") << "text";
  ASSERT_EQ(::mkfifo((folder / "a" / "pipe").c_str(), 0600), 0);
  const fs::path zip = scratch.path() / "out.zip";
  EXPECT_THROW(ZipFolder(folder.string(), zip.string()), FileError);
  EXPECT_EQ(FolderEntries(scratch.path()), (std::vector<std::string>{"tmp", "work"}));
}

// --- the whole export ---

struct CountCase {
  int stored;
  // The memories of each trace after the export and after a second export of the same file, by
  // title ("Memory k" is the k-th stored memory).
  std::vector<std::string> afterFirst;
  std::vector<std::string> afterSecond;
};

std::ostream& operator<<(std::ostream& os, const CountCase& c) {
  return os << c.stored << " memories";
}

class BodexExportCounts : public BodexExport, public ::testing::WithParamInterface<CountCase> {};

std::vector<Memory> ExpectedMemories(const std::vector<std::string>& titles, int traceId) {
  std::vector<Memory> v;
  for (const std::string& t : titles) {
    v.push_back(t.starts_with("Memory ") ? Stored(std::stoi(t.substr(7)), traceId) : Predicted(t, traceId));
  }
  return v;
}

TEST_P(BodexExportCounts, MemoriesSixSevenAndEightInBothTraces) {
  const CountCase& c = GetParam();
  const Entries original = SweepEntries(c.stored);
  WriteBodex(Target(), original);

  for (const auto* expected : {&c.afterFirst, &c.afterSecond}) {
    ExpectExported(Export());
    Entries after = ReadZip(Target());
    EXPECT_EQ(after["sweep.1/trace/trace.1.xml"], TraceText("MagDB", 0, ExpectedMemories(*expected, 0)));
    EXPECT_EQ(after["sweep.1/trace/trace.2.xml"], TraceText("Phase", 1, ExpectedMemories(*expected, 1)));
    // Everything else is as it was, folders included; the six data files are added.
    for (const auto& [name, content] : original) {
      if (name.find("/trace/") == std::string::npos) {
        EXPECT_EQ(after[name], content) << name;
      }
    }
    for (int trace = 1; trace <= 2; ++trace) {
      for (int k = 6; k <= 8; ++k)
        EXPECT_EQ(after.count(CFormat("sweep.1/data/memory.%d.data.gain.%d.xml", trace, k)), 1u);
    }
    // Every folder is stored as a folder entry.
    for (const char* folder : {"sweep.1/bin/", "sweep.1/data/", "sweep.1/trace/"}) EXPECT_EQ(after.count(folder), 1u);
    EXPECT_EQ(after.size(), original.size() + 3 + 6);
  }
  EXPECT_TRUE(reporter.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    , BodexExportCounts,
    ::testing::Values(
        // Two memories gain the three as entries 2, 3 and 4 (still MemoryId 5, 6 and 7); the next
        // export finds fewer than six entries and adds a second set.
        CountCase{2,
                  {"Memory 1", "Memory 2", "Vek Loop", "Vek Plant", "Vek Comp"},
                  {"Memory 1", "Memory 2", "Vek Loop", "Vek Plant", "Vek Comp", "Vek Loop", "Vek Plant", "Vek Comp"}},
        CountCase{5,
                  {"Memory 1", "Memory 2", "Memory 3", "Memory 4", "Memory 5", "Vek Loop", "Vek Plant", "Vek Comp"},
                  {"Memory 1", "Memory 2", "Memory 3", "Memory 4", "Memory 5", "Vek Loop", "Vek Plant", "Vek Comp"}},
        CountCase{6,
                  {"Memory 1", "Memory 2", "Memory 3", "Memory 4", "Memory 5", "Vek Loop", "Vek Plant", "Vek Comp"},
                  {"Memory 1", "Memory 2", "Memory 3", "Memory 4", "Memory 5", "Vek Loop", "Vek Plant", "Vek Comp"}},
        CountCase{10,
                  {"Memory 1", "Memory 2", "Memory 3", "Memory 4", "Memory 5", "Vek Loop", "Vek Plant", "Vek Comp",
                   "Memory 9", "Memory 10"},
                  {"Memory 1", "Memory 2", "Memory 3", "Memory 4", "Memory 5", "Vek Loop", "Vek Plant", "Vek Comp",
                   "Memory 9", "Memory 10"}}));

// The numbers of a data file's "<Complex .../>" lines, after checking the lines around them.
std::vector<std::complex<double>> DataPoints(const std::string& text, const std::string& title,
                                             std::vector<std::string>& frequencyTexts) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  std::getline(in, line);
  EXPECT_EQ(line, "<Data Name=\"" + title + "\" Count=\"3\">");
  std::vector<std::complex<double>> points;
  while (std::getline(in, line) && line != "</Data>") {
    const std::string re = line.substr(line.find("Real=\"") + 6);
    const std::string im = line.substr(line.find("Imag=\"") + 6);
    const std::string f = line.substr(line.find("Frequency=\"") + 11);
    points.emplace_back(*ParseDouble(re.substr(0, re.find('"'))), *ParseDouble(im.substr(0, im.find('"'))));
    frequencyTexts.push_back(f.substr(0, f.find('"')));
    EXPECT_EQ(line, CFormat("  <Complex Real=\"%s\" Imag=\"%s\" Unit=\"\" Frequency=\"%s\" />",
                            re.substr(0, re.find('"')).c_str(), im.substr(0, im.find('"')).c_str(),
                            frequencyTexts.back().c_str()));
  }
  EXPECT_EQ(line, "</Data>");
  EXPECT_TRUE(in.get() == EOF);
  return points;
}

TEST_F(BodexExport, DataFilesHoldTheDesignAtTheMeasuredFrequencies) {
  WriteBodex(Target(), SweepEntries(5));
  ExpectExported(Export());
  Entries after = ReadZip(Target());

  // The plant as the design evaluates it at the three frequencies.
  FrequencyResponse expected;
  EvaluateResponse(doc.symbols(), kFrequencies, expected);
  ASSERT_EQ(expected.size(), 3u);

  std::vector<std::string> f;
  const auto loop = DataPoints(after["sweep.1/data/memory.1.data.gain.6.xml"], "Vek Loop", f);
  const auto plant = DataPoints(after["sweep.1/data/memory.1.data.gain.7.xml"], "Vek Plant", f);
  const auto comp = DataPoints(after["sweep.1/data/memory.1.data.gain.8.xml"], "Vek Comp", f);
  const std::vector<std::string> once = {"100.000000", "1000.000000", "12345.500000"};
  std::vector<std::string> thrice;
  for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), once.begin(), once.end());
  EXPECT_EQ(f, thrice);
  ASSERT_EQ(plant.size(), 3u);
  ASSERT_EQ(loop.size(), 3u);
  ASSERT_EQ(comp.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    const std::complex<double> p = std::polar(std::pow(10.0, expected.PlantGain[j] / 20), expected.PlantPhase[j]);
    EXPECT_NEAR(plant[j].real(), p.real(), 1e-11 + 1e-9 * std::abs(p)) << j;
    EXPECT_NEAR(plant[j].imag(), p.imag(), 1e-11 + 1e-9 * std::abs(p)) << j;
    // Both the loop and the compensator carry the half turn, so the loop is plant times compensator.
    const std::complex<double> product = plant[j] * comp[j];
    EXPECT_NEAR(loop[j].real(), product.real(), 1e-9 * std::abs(product) + 1e-11) << j;
    EXPECT_NEAR(loop[j].imag(), product.imag(), 1e-9 * std::abs(product) + 1e-11) << j;
  }
  // The phase trace's memories carry the same response.
  EXPECT_EQ(after["sweep.1/data/memory.2.data.gain.6.xml"], after["sweep.1/data/memory.1.data.gain.6.xml"]);
  EXPECT_EQ(after["sweep.1/data/memory.2.data.gain.7.xml"], after["sweep.1/data/memory.1.data.gain.7.xml"]);
  EXPECT_EQ(after["sweep.1/data/memory.2.data.gain.8.xml"], after["sweep.1/data/memory.1.data.gain.8.xml"]);
}

TEST_F(BodexExport, ReplacesTheFileInPlace) {
  WriteBodex(Target(), SweepEntries(3));
  ::chmod(Target().c_str(), 0640);
  // Exported through a link, the link stays and the file it names is replaced.
  const fs::path link = scratch.path() / "link.bodex";
  fs::create_symlink(Target(), link);
  const BodexExportResult r = ExportBodex(link.string(), doc.symbols(), &reporter, {kNow});
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.message, "Bode data exported to memory locations 6, 7 and 8 in: " + link.string());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(Target()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadZip(Target()).count("sweep.1/data/memory.1.data.gain.8.xml"), 1u);
  ExpectNothingLeftBehind();
}

// A trace that cannot take the memories is left as it is; the other trace still gets them.
struct SkippedTraceCase {
  const char* name;
  std::optional<std::string> trace2;  // none: missing
  const char* warning;
};

std::ostream& operator<<(std::ostream& os, const SkippedTraceCase& c) {
  return os << c.name;
}

class BodexExportSkippedTrace : public BodexExport, public ::testing::WithParamInterface<SkippedTraceCase> {};

TEST_P(BodexExportSkippedTrace, OtherTraceStillGetsTheMemories) {
  Entries entries = SweepEntries(2);
  if (GetParam().trace2) {
    entries["sweep.1/trace/trace.2.xml"] = *GetParam().trace2;
  } else {
    entries.erase("sweep.1/trace/trace.2.xml");
  }
  WriteBodex(Target(), entries);
  ExpectExported(Export());
  Entries after = ReadZip(Target());
  EXPECT_EQ(after["sweep.1/trace/trace.1.xml"],
            TraceText("MagDB", 0, ExpectedMemories({"Memory 1", "Memory 2", "Vek Loop", "Vek Plant", "Vek Comp"}, 0)));
  EXPECT_EQ(after.count("sweep.1/trace/trace.2.xml"), GetParam().trace2 ? 1u : 0u);
  if (GetParam().trace2) {
    EXPECT_EQ(after["sweep.1/trace/trace.2.xml"], *GetParam().trace2);
  }
  // Only the gain trace's data files are written.
  EXPECT_EQ(after.count("sweep.1/data/memory.1.data.gain.6.xml"), 1u);
  EXPECT_EQ(after.count("sweep.1/data/memory.2.data.gain.6.xml"), 0u);
  ASSERT_EQ(reporter.messages.size(), 1u);
  EXPECT_NE(reporter.messages[0].find("trace.2.xml"), std::string::npos) << reporter.messages[0];
  EXPECT_NE(reporter.messages[0].find(GetParam().warning), std::string::npos) << reporter.messages[0];
}

INSTANTIATE_TEST_SUITE_P(
    , BodexExportSkippedTrace,
    ::testing::Values(SkippedTraceCase{"Missing", std::nullopt, "missing"},
                      SkippedTraceCase{"NotXml", std::string("<Trace><MemoryStyles>\r\n"), "not well-formed"},
                      // Neither gain nor phase: its memories would be the other trace's.
                      SkippedTraceCase{"OtherFormat", TraceText("Real", 1, StoredMemories(2, 1)), "\"Real\""},
                      // A second gain trace would receive the first one's list.
                      SkippedTraceCase{"SecondGainTrace", TraceText("MagDB", 1, StoredMemories(2, 1)), "like"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- failures leave the user's file as it was ---

struct FailureCase {
  const char* name;
  std::function<void(Entries&)> changeFile;  // may be empty
  std::function<void(CSymbols&)> changeDesign;
  const char* reason;
  std::string bytes = {};  // when not empty: the file's whole content instead of an archive
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) {
  return os << c.name;
}

class BodexExportFailure : public BodexExport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BodexExportFailure, FileStaysByteIdentical) {
  const FailureCase& c = GetParam();
  if (c.bytes.empty()) {
    Entries entries = SweepEntries(5);
    if (c.changeFile) c.changeFile(entries);
    WriteBodex(Target(), entries);
  } else {
    std::ofstream(Target(), std::ios::binary) << c.bytes;
  }
  if (c.changeDesign) c.changeDesign(doc.symbols());
  const std::string before = FileBytes(Target());

  const BodexExportResult r = Export();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Cannot export to \"" + Target().string() + "\"");
  EXPECT_EQ(r.caption, "Export Error");
  EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
  EXPECT_EQ(FileBytes(Target()), before);
  ExpectNothingLeftBehind();
}

void SetTrace1(Entries& e, const std::string& text) {
  e["sweep.1/trace/trace.1.xml"] = text;
}

// A valid archive cut short.
std::string TruncatedArchive() {
  ScratchFolder s;
  const fs::path p = s.path() / "whole.bodex";
  WriteBodex(p, SweepEntries(5));
  const std::string whole = FileBytes(p);
  return whole.substr(0, whole.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    , BodexExportFailure,
    ::testing::Values(FailureCase{"NotAZipArchive", {}, {}, "not a zip archive", "Just some text, not an archive.\n"},
                      FailureCase{"CutShort", {}, {}, "Cannot unpack", TruncatedArchive()},
                      FailureCase{"NoSettingsFile",
                                  [](Entries& e) { e.erase("sweep.1/sweep.1.settings.xml"); },
                                  {},
                                  "sweep settings cannot be read: it is missing"},
                      FailureCase{
                          "NoTestSettings",
                          [](Entries& e) { e["sweep.1/sweep.1.settings.xml"] = "<BodeTest><Frequencies/></BodeTest>"; },
                          {},
                          "no TestSettings"},
                      FailureCase{"NoFrequencies",
                                  [](Entries& e) { e["sweep.1/sweep.1.settings.xml"] = SettingsText({}); },
                                  {},
                                  "no measurement frequencies"},
                      FailureCase{"FrequencyNotANumber",
                                  [](Entries& e) {
                                    e["sweep.1/sweep.1.settings.xml"] = SettingsText({"100", "1k"});
                                  },
                                  {},
                                  "\"1k\""},
                      FailureCase{"GenericTopology", {}, [](CSymbols& s) { s.top.Force(kGeneric, false); }, "Generic"},
                      FailureCase{"NoPlantModel",
                                  {},
                                  [](CSymbols& s) {
                                    s.top.Force(kBoostCcm, false);
                                    s.ctrl.Force(kVoltageMode, false);
                                  },
                                  "no plant model"},
                      FailureCase{"PredictionNotFinite",
                                  {},
                                  [](CSymbols& s) {
                                    s.ad.Force(kAnalog, false);
                                    s.Fcp0actual.Force(std::nan(""), false);
                                  },
                                  "not finite"},
                      FailureCase{"MemoryStylesNotAlone",
                                  [](Entries& e) {
                                    SetTrace1(
                                        e, TraceText("MagDB", 0, StoredMemories(5, 0), "    <MemoryStyles>  <!-- -->"));
                                  },
                                  {},
                                  "cannot be given the memories"},
                      FailureCase{"NoTraceForTheMemories",
                                  [](Entries& e) {
                                    SetTrace1(e, TraceText("Real", 0, StoredMemories(5, 0)));
                                    e.erase("sweep.1/trace/trace.2.xml");
                                  },
                                  {},
                                  "no gain (MagDB) or phase (Phase) trace"},
                      FailureCase{"WeightOutOfRange",
                                  [](Entries& e) {
                                    std::string text = TraceText("MagDB", 0, StoredMemories(5, 0));
                                    text.replace(text.find("<Weight>2<"), 10, "<Weight>99999999999<");
                                    SetTrace1(e, text);
                                  },
                                  {},
                                  "out of range"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BodexExport, MissingFileIsAnError) {
  const BodexExportResult r = Export();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.caption, "Export Error");
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_TRUE(scratch.TempEntries().empty());
}

TEST_F(BodexExport, ReadOnlyFileOrFolderIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write anywhere";
  WriteBodex(Target(), SweepEntries(2));
  const std::string before = FileBytes(Target());
  for (const fs::path& p : {Target(), Target().parent_path()}) {
    const fs::perms was = fs::status(p).permissions();
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const BodexExportResult r = Export();
    fs::permissions(p, was);
    EXPECT_FALSE(r.ok) << p;
    EXPECT_EQ(FileBytes(Target()), before);
    ExpectNothingLeftBehind();
  }
}

// --- vek-cli bode-export ---

class BodexExportCli : public BodexExport {
 protected:
  cli::test::ProgramResult Run(const std::vector<std::string>& args) {
    return cli::test::RunProgram(VEK_CLI_PATH, args, scratch.path());
  }
  std::string Design() {
    const std::string path = (scratch.path() / "design.vek").string();
    std::string error;
    EXPECT_TRUE(doc.SaveDocument(path, &error)) << error;
    return path;
  }
};

TEST_F(BodexExportCli, WritesTheMemoriesAndConfirms) {
  WriteBodex(Target(), SweepEntries(2));
  const auto r = Run({"bode-export", Design(), Target().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Bode data exported to memory locations 6, 7 and 8 in: " + Target().string() + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadZip(Target()).count("sweep.1/data/memory.2.data.gain.8.xml"), 1u);
}

TEST_F(BodexExportCli, FailuresExitWithTwoAndLeaveTheFile) {
  Entries entries = SweepEntries(2);
  entries.erase("sweep.1/sweep.1.settings.xml");
  WriteBodex(Target(), entries);
  const std::string before = FileBytes(Target());
  const auto r = Run({"bode-export", Design(), Target().string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("vek-cli: Cannot export to \"" + Target().string() + "\": ", 0), 0u) << r.err;
  EXPECT_EQ(FileBytes(Target()), before);

  const auto noDesign = Run({"bode-export", (scratch.path() / "none.vek").string(), Target().string()});
  EXPECT_EQ(noDesign.exitCode, 2);
  EXPECT_NE(noDesign.err.find("none.vek"), std::string::npos) << noDesign.err;
  EXPECT_EQ(FileBytes(Target()), before);
}

TEST_F(BodexExportCli, UsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"bode-export"},
                                             {"bode-export", "d.vek"},
                                             {"bode-export", "d.vek", "f.bodex", "x"},
                                             {"bode-export", "d.vek", "f.bodex", "--json"}}) {
    const auto r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << args.size();
    EXPECT_EQ(r.err.rfind("vek-cli: ", 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace vek
