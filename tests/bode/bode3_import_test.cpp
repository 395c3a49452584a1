// Importing analyser files: unpacking, memory numbering, the safety checks of the archive layer,
// the two real sample files, the design archive's copy of the memories and the Generic plant.
#include "bode/bode3_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "bode/bode_data.h"
#include "bode/trace_file_reader.h"
#include "bode/work_folder.h"
#include "bode/zip_extract.h"
#include "bode_fixture.h"
#include "model/archive.h"
#include "model/enumerations.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "model/reporter.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
using test::MemoryTraceText;
using test::ScratchFolder;
using test::TracePoint;
using test::WriteBode3;
using test::WriteZip;

constexpr double kPi = std::numbers::pi;

// A trace of n points whose gain falls by 20 dB per decade through 0 dB at 1 kHz.
std::string FallingTrace(const std::string& name, int position, int n = 30, double scale = 1.0) {
  std::vector<TracePoint> points;
  for (int i = 0; i < n; ++i) {
    const double f = 10.0 * std::pow(10.0, i * 4.0 / (n - 1));  // 10 Hz to 100 kHz
    const double magnitude = scale * 1000.0 / f;
    points.push_back({FormatExact(f), "0", FormatExact(-magnitude)});
  }
  return MemoryTraceText(name, position, points);
}

fs::path SamplesDir() {
  return fs::path(VEK_SAMPLES_DIR) / "bode100";
}

class Bode3Import : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  CBodeData bode;
  std::string error;

  std::string File(const char* name) const { return (scratch.path() / name).string(); }
};

TEST_F(Bode3Import, TracesFillTheMemoriesInArchiveOrder) {
  // Names that sort differently from the archive order, and positions that are not memory numbers.
  WriteZip(File("m.bode3"),
           {{"Traces/c.MemoryTrace", FallingTrace("Loop C", 7)},
            {"Traces/85150567.DataTrace", "<DataTrace>\r\n<TraceName>Trace 1</TraceName>\r\n<Position>1</Position>"},
            {"Traces/a.MemoryTrace", FallingTrace("Loop A", 2, 12)},
            {"Settings.xml", "<Settings />"},
            {"Traces/b.MemoryTrace", FallingTrace("Loop B", 5, 5)}});
  ASSERT_TRUE(bode.ImportBode3(File("m.bode3"), &error)) << error;
  EXPECT_EQ(bode.traceNames, (std::vector<std::string>{"Loop C", "Loop A", "Loop B"}));
  EXPECT_EQ(bode.traceMemory, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(bode.gain[0].size(), 30u);
  EXPECT_EQ(bode.gain[1].size(), 12u);
  EXPECT_EQ(bode.gain[2].size(), 5u);
  const char* names[] = {"0",         "1",         "2",         "3 *Empty*", "4 *Empty*",
                         "5 *Empty*", "6 *Empty*", "7 *Empty*", "8 *Empty*", "9 *Empty*"};
  for (int m = 0; m < kBodeMemories; ++m) EXPECT_EQ(bode.memoryName[static_cast<std::size_t>(m)], names[m]);
  ASSERT_EQ(bode.traceFiles.size(), 3u);
  EXPECT_EQ(fs::path(bode.traceFiles[0]).filename(), "c.MemoryTrace");
  // Measured once the trace is in: 0 dB at 1 kHz.
  EXPECT_NEAR(bode.measuredFx[0], 1000, 300);
  EXPECT_NEAR(bode.measuredSlope[0], -20, 1e-6);
  // -j: -90 degrees as stored, which the analyser's convention (the phase at crossover is the
  // margin) makes a margin of -90 degrees: shown turned by -180, 180 + (-270).
  EXPECT_NEAR(bode.measuredPm[0], -90, 1e-9);
}

TEST_F(Bode3Import, ImportReplacesEarlierMemoriesAndRemovesItsWorkingFolder) {
  WriteBode3(File("two.bode3"), {FallingTrace("A", 1), FallingTrace("B", 2)});
  WriteBode3(File("one.bode3"), {FallingTrace("C", 1, 8)});
  ASSERT_TRUE(bode.ImportBode3(File("two.bode3"), &error)) << error;
  ASSERT_TRUE(bode.ImportBode3(File("one.bode3"), &error)) << error;
  EXPECT_EQ(bode.gain[0].size(), 8u);
  EXPECT_TRUE(bode.IsEmpty(1));
  EXPECT_EQ(bode.memoryName[1], "1 *Empty*");
  EXPECT_EQ(bode.measuredFx[1], 0);
  EXPECT_TRUE(bode.extracted);
  EXPECT_EQ(bode.workFolder.rfind((scratch.temp() / "VekBodex").string(), 0), 0u) << bode.workFolder;
  EXPECT_EQ(bode.workFolder.back(), '/');
  EXPECT_TRUE(scratch.TempEntries().empty());
}

TEST_F(Bode3Import, EleventhTraceFailsButKeepsTheTenMemories) {
  std::vector<std::string> traces;
  for (int i = 0; i < 11; ++i) traces.push_back(FallingTrace("T" + std::to_string(i), i, 5));
  WriteBode3(File("eleven.bode3"), traces);
  EXPECT_FALSE(bode.ImportBode3(File("eleven.bode3"), &error));
  EXPECT_NE(error.find("memory-10.MemoryTrace"), std::string::npos) << error;
  for (int m = 0; m < kBodeMemories; ++m) {
    EXPECT_EQ(bode.gain[static_cast<std::size_t>(m)].size(), 5u);
    EXPECT_EQ(bode.memoryName[static_cast<std::size_t>(m)], std::to_string(m));
  }
  EXPECT_TRUE(scratch.TempEntries().empty());
}

TEST_F(Bode3Import, FileThatIsNoArchiveLeavesTheMemoriesAlone) {
  WriteBode3(File("good.bode3"), {FallingTrace("A", 1)});
  ASSERT_TRUE(bode.ImportBode3(File("good.bode3"), &error));
  std::ofstream(File("text.bode3")) << "not a zip";
  EXPECT_FALSE(bode.ImportBode3(File("text.bode3"), &error));
  EXPECT_NE(error.find("not a zip archive"), std::string::npos) << error;
  EXPECT_NE(error.find(File("text.bode3")), std::string::npos) << error;
  EXPECT_FALSE(bode.ImportBode3(File("missing.bode3"), &error));
  EXPECT_NE(error.find("missing.bode3"), std::string::npos) << error;
  EXPECT_EQ(bode.gain[0].size(), 30u);
  EXPECT_EQ(bode.memoryName[0], "0");
  EXPECT_TRUE(scratch.TempEntries().empty());
}

// Entry names that would write outside the working folder: the whole archive is refused, nothing
// is written anywhere, and the memories of the previous import stay.
class ZipSlip : public Bode3Import, public ::testing::WithParamInterface<std::string> {};

TEST_P(ZipSlip, ArchiveIsRefusedAndNothingIsWritten) {
  WriteBode3(File("good.bode3"), {FallingTrace("A", 1)});
  ASSERT_TRUE(bode.ImportBode3(File("good.bode3"), &error));

  std::string name = GetParam();
  if (name == "ABSOLUTE") name = File("escaped.txt");
  WriteZip(File("evil.bode3"), {{"Traces/x.MemoryTrace", FallingTrace("Evil", 1, 3)}, {name, "escaped"}});
  EXPECT_FALSE(bode.ImportBode3(File("evil.bode3"), &error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  EXPECT_TRUE(scratch.TempEntries().empty());  // neither the escaped file nor a working folder
  EXPECT_FALSE(fs::exists(File("escaped.txt")));
  EXPECT_EQ(bode.traceNames, std::vector<std::string>{"A"});
  EXPECT_EQ(bode.gain[0].size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(Names, ZipSlip,
                         ::testing::Values("../escaped.txt", "Traces/../../escaped.txt", "..\\escaped.txt", "ABSOLUTE",
                                           "C:\\escaped.txt", "./../../escaped.txt"));

TEST(NormalisedEntryPath, StaysInsideTheFolder) {
  EXPECT_EQ(NormalisedEntryPath("Traces/a.MemoryTrace"), "Traces/a.MemoryTrace");
  EXPECT_EQ(NormalisedEntryPath("Traces\\a.MemoryTrace"), "Traces/a.MemoryTrace");
  EXPECT_EQ(NormalisedEntryPath("./x//Traces/../Traces/a"), "x/Traces/a");
  EXPECT_EQ(NormalisedEntryPath("Traces/"), "Traces");
  EXPECT_EQ(NormalisedEntryPath("a/.."), "");
  EXPECT_EQ(NormalisedEntryPath("..."), "...");
  for (const char* bad : {"..", "../x", "a/../../x", "/etc/passwd", "\\x", "C:x", "c:/x"})
    EXPECT_EQ(NormalisedEntryPath(bad), std::nullopt) << bad;
}

TEST_F(Bode3Import, RefusesAbsurdArchives) {
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i <= 10'000; ++i) many.emplace_back("f" + std::to_string(i), "");
  WriteZip(File("many.bode3"), many);
  EXPECT_FALSE(bode.ImportBode3(File("many.bode3"), &error));
  EXPECT_NE(error.find("10001 entries"), std::string::npos) << error;
  EXPECT_TRUE(scratch.TempEntries().empty());

  // The size limit, here scaled down: the declared sizes are checked before anything is written.
  WriteZip(File("big.zip"), {{"a", std::string(600, 'x')}, {"b", std::string(600, 'y')}});
  const fs::path out = scratch.path() / "out";
  fs::create_directory(out);
  EXPECT_THROW(ExtractZip(File("big.zip"), out.string(), ZipLimits{10, 1000}), FileError);
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(ExtractZip(File("big.zip"), out.string(), ZipLimits{10, 1200}), (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(ExtractZip(File("big.zip"), out.string(), ZipLimits{1, 1200}), FileError);
}

TEST_F(Bode3Import, ExtractsFoldersAndFilesPrivately) {
  WriteZip(File("tree.zip"), {{"empty/", ""}, {"Traces\\deep/x.txt", "abc"}, {".hidden", "h"}});
  const std::string folder = CreateWorkFolder("VekBodex");
  EXPECT_EQ(ExtractZip(File("tree.zip"), folder), (std::vector<std::string>{"Traces/deep/x.txt", ".hidden"}));
  EXPECT_TRUE(fs::is_directory(folder + "empty"));
  std::ifstream in(folder + "Traces/deep/x.txt");
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "abc");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((folder + "Traces/deep/x.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  CollectingReporter reporter;
  EXPECT_TRUE(RemoveWorkFolder(folder, &reporter));  // dot files too
  EXPECT_TRUE(reporter.messages.empty());
  EXPECT_TRUE(scratch.TempEntries().empty());
}

TEST_F(Bode3Import, WorkingFoldersAreUnique) {
  const std::string a = CreateWorkFolder("VekBodex");
  const std::string b = CreateWorkFolder("VekBodex");
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path().filename().string().rfind("VekBodex", 0), 0u);
  RemoveWorkFolder(a, nullptr);
  RemoveWorkFolder(b, nullptr);
  EXPECT_TRUE(scratch.TempEntries().empty());
}

// --- the real files ---

struct SamplePoint {
  std::size_t index;
  double frequency;
  double re;
  double im;
};

TEST_F(Bode3Import, RealCurrentModeSampleReadsEveryPoint) {
  const fs::path sample = SamplesDir() / "STM32CubeG4_Buck_CurrentMode_SW.bode3";
  if (!fs::exists(sample)) GTEST_SKIP() << "sample files not found at " << SamplesDir();
  ASSERT_TRUE(bode.ImportBode3(sample.string(), &error)) << error;
  // One memory trace; the two data traces beside it are not memories.
  EXPECT_EQ(bode.traceNames, std::vector<std::string>{"Loop"});
  ASSERT_EQ(bode.gain[0].size(), 201u);
  EXPECT_EQ(bode.gainFreq[0].front(), 100);
  EXPECT_EQ(bode.gainFreq[0].back(), 200000);
  for (int m = 1; m < kBodeMemories; ++m) EXPECT_TRUE(bode.IsEmpty(m));

  // The three results written with an exponent (numbers copied from the file).
  for (const SamplePoint& p : {SamplePoint{182, 100910.717948, -1.1751778183608E-05, 0.000134085455941721},
                               SamplePoint{185, 113097.432542, -0.0014088935293004, 7.62680142633261E-05},
                               SamplePoint{191, 142063.871514, -4.2999793361285E-06, 0.00525271635638223}}) {
    EXPECT_EQ(bode.gainFreq[0][p.index], p.frequency);
    EXPECT_NEAR(bode.gain[0][p.index], 20 * std::log10(std::sqrt(p.re * p.re + p.im * p.im)), 1e-9) << p.index;
    // The stored phase is unwrapped: equal up to whole turns.
    EXPECT_NEAR(std::remainder(bode.phase[0][p.index] - std::atan2(p.im, p.re), 2 * kPi), 0, 1e-9) << p.index;
  }
  // Values found with an independent reading of the points (gain nearest 0 dB at point 94). The
  // analyser writes the phase at crossover equal to the margin; shown turned by -180 degrees (the
  // box's default) the margin reads 48.7 degrees, and the gain margin is read where the phase as
  // shown passes -180 degrees (point 132, 15.09 kHz).
  EXPECT_TRUE(bode.minus180[0]);
  EXPECT_EQ(bode.measuredFx[0], 3560.279536);
  EXPECT_NEAR(bode.measuredPm[0], 48.72463104205448, 1e-9);
  EXPECT_NEAR(bode.measuredGm[0], 14.197722225179348, 1e-9);
  EXPECT_NEAR(bode.measuredSlope[0], -24.756064782771144, 1e-9);
  EXPECT_TRUE(scratch.TempEntries().empty());
}

TEST_F(Bode3Import, RealVoltageModeSample) {
  const fs::path sample = SamplesDir() / "STM32CubeG4_Buck_VoltageMode_SW.bode3";
  if (!fs::exists(sample)) GTEST_SKIP() << "sample files not found at " << SamplesDir();
  ASSERT_TRUE(bode.ImportBode3(sample.string(), &error)) << error;
  EXPECT_EQ(bode.traceNames, std::vector<std::string>{"Loop_0pc"});
  EXPECT_EQ(bode.gain[0].size(), 201u);
  EXPECT_EQ(bode.measuredFx[0], 7613.54813);
  EXPECT_NEAR(bode.measuredPm[0], 62.23273362359315, 1e-9);
  EXPECT_NEAR(bode.measuredGm[0], 18.48758477787781, 1e-9);
  EXPECT_NEAR(bode.measuredSlope[0], -24.375559547906636, 1e-9);
}

// --- the design archive keeps the memories ---

TEST_F(Bode3Import, DesignArchiveKeepsTheMemories) {
  // Memory 1 wraps its phase, so it shows whether loading unwraps it again.
  std::vector<TracePoint> wrapping;
  for (int i = 0; i < 40; ++i) {
    const double phase = -0.3 * i;
    const double f = 100.0 * (i + 1);
    wrapping.push_back(
        {FormatExact(f), FormatExact(std::cos(phase) * 3000 / f), FormatExact(std::sin(phase) * 3000 / f)});
  }
  WriteBode3(File("m.bode3"), {FallingTrace("A", 1), MemoryTraceText("B", 2, wrapping)});
  CSymbols symbols;
  ASSERT_TRUE(bode.ImportBode3(File("m.bode3"), &error)) << error;
  ASSERT_LT(bode.phase[1].back(), -3 * kPi);  // unwrapped by the import
  SpiceLoopResponse spice;
  ASSERT_TRUE(CVekArchive::Save(File("d.vek"), symbols, bode, spice, &error)) << error;

  CSymbols loadedSymbols;
  CBodeData loaded;
  SpiceLoopResponse loadedSpice;
  ASSERT_TRUE(CVekArchive::Load(File("d.vek"), loadedSymbols, loaded, loadedSpice, nullptr, &error)) << error;
  EXPECT_TRUE(loaded.dataLoaded);
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    ASSERT_EQ(loaded.gain[i].size(), bode.gain[i].size()) << m;
    ASSERT_EQ(loaded.phase[i].size(), bode.phase[i].size()) << m;
    EXPECT_EQ(loaded.memoryName[i], bode.memoryName[i]);
    // Points are kept with four decimals.
    for (std::size_t k = 0; k < bode.gain[i].size(); ++k) {
      EXPECT_NEAR(loaded.gainFreq[i][k], bode.gainFreq[i][k], 5e-5);
      EXPECT_NEAR(loaded.gain[i][k], bode.gain[i][k], 5e-5);
      EXPECT_NEAR(loaded.phase[i][k], bode.phase[i][k], 5e-5);
    }
    // Margins are measured again on loading.
    EXPECT_NEAR(loaded.measuredFx[i], bode.measuredFx[i], 1e-4) << m;
    EXPECT_NEAR(loaded.measuredPm[i], bode.measuredPm[i], 1e-2) << m;
    EXPECT_NEAR(loaded.measuredGm[i], bode.measuredGm[i], 1e-3) << m;
  }
  EXPECT_NE(loaded.measuredFx[1], 0);
}

// A 12 KB .bode3 with 3,000 nested folders in an entry name left 2,029 folders in the temporary
// directory and printed a megabyte of warnings. Names deeper than the limit are refused before
// anything is unpacked; the limit itself still unpacks.
TEST_F(Bode3Import, DeepNestedEntryNameIsRefusedBeforeExtracting) {
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "a/";
  WriteZip(File("deep.bode3"), {{"Traces/0.MemoryTrace", FallingTrace("A", 1)}, {deep + "x", "x"}});
  CollectingReporter reporter;
  EXPECT_FALSE(bode.ImportBode3(File("deep.bode3"), &error, &reporter));
  EXPECT_NE(error.find("is nested 3001 folders deep, more than the 32 accepted"), std::string::npos) << error;
  EXPECT_TRUE(reporter.messages.empty());
  EXPECT_TRUE(scratch.TempEntries().empty());
  EXPECT_TRUE(bode.IsEmpty(0));

  std::string limit;
  for (int i = 0; i < 31; ++i) limit += "b/";
  WriteZip(File("limit.bode3"), {{"Traces/0.MemoryTrace", FallingTrace("A", 1)}, {limit + "x", "x"}});
  ASSERT_TRUE(bode.ImportBode3(File("limit.bode3"), &error, &reporter)) << error;
  EXPECT_EQ(bode.gain[0].size(), 30u);
  EXPECT_TRUE(reporter.messages.empty());
  EXPECT_TRUE(scratch.TempEntries().empty());
  WriteZip(File("over.bode3"), {{"Traces/0.MemoryTrace", FallingTrace("A", 1)}, {limit + "b/x", "x"}});
  EXPECT_FALSE(bode.ImportBode3(File("over.bode3"), &error));
  EXPECT_NE(error.find("nested 33 folders deep"), std::string::npos) << error;
}

// An archive without any memory trace imported "successfully" and changed nothing without a word.
TEST_F(Bode3Import, EmptyBode3IsRefusedWithAReason) {
  WriteBode3(File("empty.bode3"), {});
  EXPECT_FALSE(bode.ImportBode3(File("empty.bode3"), &error));
  EXPECT_EQ(error, "Cannot import \"" + File("empty.bode3") + "\": it holds no memory trace (no .MemoryTrace entry)");
  EXPECT_TRUE(scratch.TempEntries().empty());
}

// Importing a million points used to give a 112 MB design that the next calc refused. One memory
// takes at most kMaxMeasuredPoints from an import; ten full memories save, and the saved design opens
// again. A design that would still exceed what a design file may hold (absurd numbers that print
// hundreds of digits) is refused by the save, not written.
TEST_F(Bode3Import, SavedDesignsTheLoaderRefusedAreNoMore) {
  std::vector<TracePoint> points;
  for (std::size_t i = 0; i <= kMaxMeasuredPoints; ++i)
    points.push_back({FormatExact(1e9 - static_cast<double>(i)), "-0.707", "0.707"});
  CBodeData over;
  TraceReadResult r = ReadTraceText(MemoryTraceText("Over", 1, points), over);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.problem, "the trace holds more than 32768 measurement points, the most one memory takes");
  EXPECT_EQ(over.gain[0].size(), kMaxMeasuredPoints);

  // Ten memories filled to the limit, with the longest numbers an analyser gives: nine-digit
  // frequencies, four decimals of gain and phase.
  CBodeData full;
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    full.gainFreq[i] = full.phaseFreq[i] = over.gainFreq[0];
    full.gain[i].assign(kMaxMeasuredPoints, -123.45678);
    full.phase[i].assign(kMaxMeasuredPoints, -3.1234567);
    full.memoryName[i] = CFormat("%d", m);
  }
  full.dataLoaded = true;
  CSymbols symbols;
  SpiceLoopResponse spice;
  ASSERT_TRUE(CVekArchive::Save(File("full.vek"), symbols, full, spice, &error)) << error;
  CSymbols loadedSymbols;
  CBodeData loaded;
  SpiceLoopResponse loadedSpice;
  ASSERT_TRUE(CVekArchive::Load(File("full.vek"), loadedSymbols, loaded, loadedSpice, nullptr, &error)) << error;
  EXPECT_EQ(loaded.gain[9].size(), kMaxMeasuredPoints);

  for (std::size_t m : {0u, 1u})
    for (auto* list : {&full.gainFreq[m], &full.phaseFreq[m], &full.gain[m]})
      for (double& v : *list) v = 1e300;  // "%1.4f" writes 306 characters for it
  EXPECT_FALSE(CVekArchive::Save(File("absurd.vek"), symbols, full, spice, &error));
  EXPECT_NE(error.find("more than a design file may hold"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(File("absurd.vek")));
}

// --- the import command and the Generic design ---

TEST_F(Bode3Import, GenericDesignTakesTheMeasuredPlant) {
  WriteBode3(File("m.bode3"), {FallingTrace("A", 1, 40, 3.0), FallingTrace("B", 2, 40, 1.0)});
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  s.top.SetByUser(kGeneric);
  s.ad.SetByUser(kDigital);  // the compensator at its placed frequencies
  s.Fx.SetByUser(2000);
  s.plant_measurement_disp.SetByUser(4);  // empty: memory 0 is taken instead
  doc.Recalculate();
  const int counter = s.calculationCounter;

  ASSERT_TRUE(ImportBode3IntoDocument(doc, File("m.bode3"), &error)) << error;
  EXPECT_TRUE(doc.measurementLoaded);
  EXPECT_TRUE(doc.plantMeasurementLoaded);
  EXPECT_EQ(s.calculationCounter, counter + 1);
  EXPECT_EQ(s.plant_measurement_disp.enumValue, 0);
  const FrequencyResponse& r = s.NominalResponse;
  ASSERT_EQ(r.Freq.size(), 40u);
  EXPECT_EQ(r.LoopGain.size(), 40u);
  EXPECT_EQ(r.PlantGain, doc.bodeData().gain[0]);
  // The integrator puts the loop through 0 dB at Fx with the gain of the point below it, so that
  // point is the crossover and its loop gain is the integrator's rise from there to Fx.
  std::size_t below = 0;
  while (below + 1 < r.Freq.size() && r.Freq[below + 1] < 2000) ++below;
  EXPECT_EQ(static_cast<std::size_t>(s.CrossoverIndex), below);
  EXPECT_EQ(s.Fx_calc.value, r.Freq[below]);
  EXPECT_NEAR(r.LoopGain[below], 20 * std::log10(2000 / r.Freq[below]), 1e-3);
}

TEST_F(Bode3Import, FailedImportChangesNothingInTheDocument) {
  CVekDoc doc;
  const int counter = doc.symbols().calculationCounter;
  std::ofstream(File("bad.bode3")) << "PK but no zip";
  EXPECT_FALSE(ImportBode3IntoDocument(doc, File("bad.bode3"), &error));
  EXPECT_FALSE(doc.measurementLoaded);
  EXPECT_FALSE(doc.plantMeasurementLoaded);
  EXPECT_EQ(doc.symbols().calculationCounter, counter);
}

}  // namespace
}  // namespace vek
