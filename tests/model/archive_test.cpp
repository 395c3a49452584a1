#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/archive.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal as stored numbers: the same bits, except that any NaN equals any NaN (the payload is not kept).
bool SameNumber(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Every record's effective value, calculated value and override flag, plus the archived settings.
void ExpectSameDesign(const CSymbols& expected, const CSymbols& actual) {
  for (int i = 0; i < CSymbols::size(); ++i) {
    const CSymbol& e = expected[i];
    const CSymbol& a = actual[i];
    EXPECT_TRUE(SameNumber(e.value, a.value)) << e.name << ": " << e.value << " vs " << a.value;
    EXPECT_TRUE(SameNumber(e.calculated, a.calculated)) << e.name << ": " << e.calculated << " vs " << a.calculated;
    EXPECT_EQ(e.userSet, a.userSet) << e.name;
  }
  EXPECT_EQ(expected.DisplayComp, actual.DisplayComp);
  EXPECT_EQ(expected.DisplayOpen, actual.DisplayOpen);
  EXPECT_EQ(expected.DisplayBode, actual.DisplayBode);
  EXPECT_EQ(expected.DisplaySpice, actual.DisplaySpice);
  EXPECT_EQ(expected.erroramptype_prev, actual.erroramptype_prev);
  EXPECT_EQ(expected.isotype_prev, actual.isotype_prev);
  EXPECT_EQ(expected.isolated_prev, actual.isolated_prev);
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vek-archive-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_dir, ec);
  }

  std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Names of everything in the test folder (to see that no temporary file is left behind).
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Loads text as an archive into fresh data, without recalculation.
  bool LoadText(const std::string& text, std::string* error = nullptr) {
    return CVekArchive::Load(Write("in.vek", text), m_symbols, m_bode, m_spice, nullptr, error);
  }

  fs::path m_dir;
  CSymbols m_symbols;
  CBodeData m_bode;
  SpiceLoopResponse m_spice;
};

std::string Archive(const std::string& body, const std::string& version = "1.0") {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<VekArchive version=\"" + version + "\">\n" + body +
         "</VekArchive>\n";
}

std::string SymbolXml(const std::string& name, const std::string& user, const std::string& calc,
                      const std::string& active) {
  return "<Symbol><Name>" + name + "</Name><UserValue>" + user + "</UserValue><CalcValue>" + calc +
         "</CalcValue><Active>" + active + "</Active></Symbol>\n";
}

TEST_F(ArchiveTest, DocumentRoundTripReproducesEveryRecordAndTheExchangeData) {
  CVekDoc original;
  CSymbols& s = original.symbols();
  s.Vout.SetByUser(5.0);
  original.RecalculateAfterChange(s.Vout.ordinal);
  s.Fs.SetByUser(123456.789);
  original.RecalculateAfterChange(s.Fs.ordinal);
  s.L0.SetByUser(1.0 / 3.0 * 1e-5);  // a user's part value replacing a calculated one
  original.RecalculateAfterChange(s.L0.ordinal);
  s.Rcc.SetByUser(kInf);
  s.Rdcr.SetByUser(-kInf);
  s.Psnb.SetByUser(kNaN);
  original.RecalculateAfterChange(s.Psnb.ordinal);
  // Non-finite values really are in the design that is saved.
  ASSERT_TRUE(std::isinf(s.Rcc.value) && std::isinf(s.Rdcr.value) && std::isnan(s.Psnb.value));
  s.DisplayComp = 0;
  s.DisplayOpen = 0;
  s.DisplayBode = 1;
  s.DisplaySpice = 0;

  // Bode points chosen to be exact in four decimals, so that they must come back unchanged.
  CBodeData& b = original.bodeData();
  b.gainFreq[2] = {100.0, 1000.5, 1e6};
  b.gain[2] = {20.25, -3.0625, -kInf};
  b.phaseFreq[2] = {100.0, 1000.5, 1e6};
  b.phase[2] = {-0.5, -1.5625, kNaN};
  b.memoryName[2] = "2";
  b.gainFreq[9] = {50.0};
  b.gain[9] = {1.5};
  b.phaseFreq[9] = {50.0};
  b.phase[9] = {0.25};
  b.memoryName[9] = "9";
  b.dataLoaded = true;
  original.spiceResponse().spiceFrequency = {10.0, 20.0};
  original.spiceResponse().spiceGain = {40.5, kInf};
  original.spiceResponse().spicePhase = {-90.125, -180.0};

  const std::string path = PathOf("design.vek");
  std::string error;
  ASSERT_TRUE(original.SaveDocument(path, &error)) << error;
  EXPECT_EQ(original.path(), path);

  CVekDoc loaded;
  ASSERT_TRUE(loaded.OpenDocument(path, &error)) << error;
  ExpectSameDesign(original.symbols(), loaded.symbols());
  EXPECT_TRUE(loaded.symbols().loadedFromArchive);
  EXPECT_TRUE(loaded.measurementLoaded);
  EXPECT_TRUE(std::isinf(loaded.symbols().Rcc.value) && loaded.symbols().Rcc.value > 0);
  EXPECT_TRUE(std::isinf(loaded.symbols().Rdcr.value) && loaded.symbols().Rdcr.value < 0);
  EXPECT_TRUE(std::isnan(loaded.symbols().Psnb.value));

  const CBodeData& lb = loaded.bodeData();
  EXPECT_TRUE(lb.dataLoaded);
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    SCOPED_TRACE(m);
    EXPECT_EQ(lb.memoryName[i], b.memoryName[i]);
    ASSERT_EQ(lb.gain[i].size(), b.gain[i].size());
    ASSERT_EQ(lb.phase[i].size(), b.phase[i].size());
    for (std::size_t k = 0; k < b.gain[i].size(); ++k) {
      EXPECT_TRUE(SameNumber(lb.gainFreq[i][k], b.gainFreq[i][k]));
      EXPECT_TRUE(SameNumber(lb.gain[i][k], b.gain[i][k]));
      EXPECT_TRUE(SameNumber(lb.phaseFreq[i][k], b.phaseFreq[i][k]));
      EXPECT_TRUE(SameNumber(lb.phase[i][k], b.phase[i][k]));
    }
  }
  EXPECT_EQ(loaded.spiceResponse().spiceFrequency, original.spiceResponse().spiceFrequency);
  EXPECT_EQ(loaded.spiceResponse().spiceGain, original.spiceResponse().spiceGain);
  EXPECT_EQ(loaded.spiceResponse().spicePhase, original.spiceResponse().spicePhase);
}

// Without any recalculation in between, every stored number, including the awkward ones, must come
// back bit for bit.
TEST_F(ArchiveTest, SymbolValuesComeBackExactly) {
  const std::vector<double> awkward = {0.1,
                                       1.0 / 3.0,
                                       -0.0,
                                       std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::max(),
                                       -std::numeric_limits<double>::min(),
                                       123456789012345678.0,
                                       kInf,
                                       -kInf,
                                       kNaN,
                                       -kNaN,
                                       2.0000000000000004};
  CSymbols saved;
  for (std::size_t k = 0; k < awkward.size(); ++k) {
    // Effective and calculated values differ, so a mix-up of the two shows.
    saved[static_cast<int>(k)].Restore(awkward[k], awkward[awkward.size() - 1 - k], k % 2 == 0);
    saved[static_cast<int>(k + 40)].Restore(-awkward[k], awkward[k], k % 2 == 1);
  }
  saved.erroramptype_prev = 2;
  saved.isotype_prev = -7;
  saved.isolated_prev = 1;
  saved.DisplayComp = 0;
  const std::string path = PathOf("exact.vek");
  std::string error;
  ASSERT_TRUE(CVekArchive::Save(path, saved, CBodeData{}, SpiceLoopResponse{}, &error)) << error;

  int recalculations = 0;
  ASSERT_TRUE(CVekArchive::Load(
      path, m_symbols, m_bode, m_spice, [&] { ++recalculations; }, &error))
      << error;
  EXPECT_EQ(recalculations, 1);
  ExpectSameDesign(saved, m_symbols);
  EXPECT_TRUE(std::signbit(m_symbols[2].value));  // -0 stays negative zero
  EXPECT_TRUE(m_symbols.loadedFromArchive);
  EXPECT_FALSE(m_bode.dataLoaded);
  EXPECT_TRUE(m_spice.empty());
}

TEST_F(ArchiveTest, WrittenFileHasTheArchiveLayout) {
  CVekDoc doc;
  doc.symbols().Vout.SetByUser(0.1);
  CSymbols& s = doc.symbols();
  s.DisplayComp = 0;
  s.DisplayOpen = 1;
  s.DisplayBode = 1;
  s.DisplaySpice = 0;
  s.erroramptype_prev = 2;
  s.isotype_prev = -3;
  s.isolated_prev = 1;
  const std::string path = PathOf("layout.vek");
  ASSERT_TRUE(doc.SaveDocument(path));
  const std::string text = Read(path);

  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("<VekArchive version=\"1.0\">"), std::string::npos);
  // Settings in their order, as "%d".
  std::size_t at = text.find("<Settings>");
  ASSERT_NE(at, std::string::npos);
  for (const char* item :
       {"<DisplayComp>0</DisplayComp>", "<DisplayOpen>1</DisplayOpen>", "<DisplayBode>1</DisplayBode>",
        "<DisplaySpice>0</DisplaySpice>", "<erroramptype_prev>2</erroramptype_prev>", "<isotype_prev>-3</isotype_prev>",
        "<isolated_prev>1</isolated_prev>"}) {
    const std::size_t next = text.find(item, at);
    ASSERT_NE(next, std::string::npos) << item;
    at = next;
  }
  EXPECT_LT(at, text.find("<Symbols>"));
  // 324 symbols in ordinal order.
  std::size_t count = 0;
  std::size_t pos = text.find("<Symbols>");
  for (int i = 0; i < CSymbols::size(); ++i) {
    pos = text.find("<Name>" + doc.symbols()[i].name + "</Name>", pos);
    ASSERT_NE(pos, std::string::npos) << doc.symbols()[i].name;
  }
  for (pos = text.find("<Symbol>"); pos != std::string::npos; pos = text.find("<Symbol>", pos + 1)) ++count;
  EXPECT_EQ(count, 324u);
  EXPECT_NE(text.find("<Name>Vout</Name>\n            <UserValue>0.10000000000000001</UserValue>\n            "
                      "<CalcValue>3.2999999999999998</CalcValue>\n            <Active>true</Active>"),
            std::string::npos);
  EXPECT_NE(text.find("<Name>Vs</Name>\n            <UserValue>12</UserValue>\n            "
                      "<CalcValue>12</CalcValue>\n            <Active>false</Active>"),
            std::string::npos);
  // Unit texts stay out of the file; without exchange data there are no exchange sections.
  EXPECT_EQ(text.find("\xC2\xB5"), std::string::npos);
  EXPECT_EQ(text.find("OmicronBode"), std::string::npos);
  EXPECT_EQ(text.find("SpiceBode"), std::string::npos);

  // With data: memory 3 (index 2) only, points in four decimals.
  doc.bodeData().gainFreq[2] = {1000.5};
  doc.bodeData().gain[2] = {-3.0103};
  doc.bodeData().phaseFreq[2] = {1000.5};
  doc.bodeData().phase[2] = {-0.785398};
  doc.bodeData().memoryName[2] = "2";
  doc.bodeData().dataLoaded = true;
  doc.spiceResponse().spiceFrequency = {10.0};
  doc.spiceResponse().spiceGain = {1.0};
  doc.spiceResponse().spicePhase = {-91.0};
  ASSERT_TRUE(doc.SaveDocument(path));
  const std::string withData = Read(path);
  const std::size_t bode = withData.find("<OmicronBode>");
  const std::size_t gain = withData.find(
      "<OmicronBodeGainData>\n            <Memory id=\"3\" name=\"2\">\n"
      "                <DataPoint x=\"1000.5000\" y=\"-3.0103\"/>");
  const std::size_t phase = withData.find(
      "<OmicronBodePhaseData>\n            <Memory id=\"3\" name=\"2\">\n"
      "                <DataPoint x=\"1000.5000\" y=\"-0.7854\"/>");
  const std::size_t spice = withData.find(
      "<SpiceBode>\n        <SpiceBodeGainData>\n"
      "            <DataPoint x=\"10.0000\" y=\"1.0000\"/>\n"
      "        </SpiceBodeGainData>\n        <SpiceBodePhaseData>\n"
      "            <DataPoint x=\"10.0000\" y=\"-91.0000\"/>");
  ASSERT_NE(bode, std::string::npos);
  ASSERT_NE(gain, std::string::npos);
  ASSERT_NE(phase, std::string::npos);
  ASSERT_NE(spice, std::string::npos);
  EXPECT_LT(withData.find("</Symbols>"), bode);
  EXPECT_LT(gain, phase);
  EXPECT_LT(phase, spice);
  EXPECT_EQ(withData.find("<Memory id=\"1\""), std::string::npos);  // empty memories are not written
}

TEST_F(ArchiveTest, VersionMustBeANumberOfAtLeastOne) {
  struct Row {
    const char* version;
    bool accepted;
  };
  for (const Row& r : {Row{"1.0", true}, Row{"2", true}, Row{"1", true}, Row{"0.9", false}, Row{"0", false},
                       Row{"-3", false}, Row{"abc", false}, Row{"", false}, Row{"1.0x", false}, Row{"nan", false}}) {
    std::string error;
    EXPECT_EQ(LoadText(Archive("<Symbols>" + SymbolXml("Vout", "7", "3.3", "true") + "</Symbols>", r.version), &error),
              r.accepted)
        << r.version << ": " << error;
    EXPECT_EQ(m_symbols.Vout.value, r.accepted ? 7.0 : 3.3) << r.version;
    EXPECT_EQ(m_symbols.loadedFromArchive, r.accepted);
    if (!r.accepted) {
      EXPECT_NE(error.find("in.vek"), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
  std::string error;
  EXPECT_FALSE(LoadText("<?xml version=\"1.0\"?><VekArchive><Symbols/></VekArchive>", &error));
  EXPECT_NE(error.find("version"), std::string::npos) << error;
}

TEST_F(ArchiveTest, SymbolListStopsAtTheFirstIncompleteSymbol) {
  const std::string body = "<Symbols>\n" + SymbolXml("Vout", "5", "3.3", "true") +
                           SymbolXml("Vs", "24", "24", "false") + SymbolXml("NoSuchSymbol", "1", "1", "true") +
                           SymbolXml("io", "2.5", "1.5", "TRUE") +  // names match regardless of case
                           "<Symbol><Name>Fs</Name><UserValue>1</UserValue><Active>true</Active></Symbol>\n" +
                           SymbolXml("Vs_max", "40", "40", "true") + "</Symbols>\n";
  ASSERT_TRUE(LoadText(Archive(body)));
  EXPECT_EQ(m_symbols.Vout.value, 5.0);
  EXPECT_EQ(m_symbols.Vout.calculated, 3.3);
  EXPECT_TRUE(m_symbols.Vout.userSet);
  EXPECT_EQ(m_symbols.Vs.value, 24.0);
  EXPECT_FALSE(m_symbols.Vs.userSet);
  EXPECT_EQ(m_symbols.Io.value, 2.5);
  EXPECT_EQ(m_symbols.Io.calculated, 1.5);
  EXPECT_TRUE(m_symbols.Io.userSet);
  // The fifth Symbol lacks CalcValue: it and everything after it keep their defaults.
  EXPECT_EQ(m_symbols.Fs.value, 2e5);
  EXPECT_FALSE(m_symbols.Fs.userSet);
  EXPECT_EQ(m_symbols.Vs_max.value, 12.0);
  EXPECT_FALSE(m_symbols.Vs_max.userSet);
}

TEST_F(ArchiveTest, OverrideFlagReading) {
  struct Row {
    const char* text;
    bool set;
  };
  for (const Row& r : {Row{"true", true}, Row{"TRUE", true}, Row{"True", true}, Row{"1", true}, Row{"1.0", true},
                       Row{"false", false}, Row{"0", false}, Row{"yes", false}, Row{"", false}, Row{"2", false}}) {
    ASSERT_TRUE(LoadText(Archive("<Symbols>" + SymbolXml("Vout", "5", "3.3", r.text) + "</Symbols>")));
    EXPECT_EQ(m_symbols.Vout.userSet, r.set) << r.text;
    EXPECT_EQ(m_symbols.Vout.value, 5.0);
  }
}

TEST_F(ArchiveTest, SettingsAreReadWhenPresentAndMustBeIntegers) {
  m_symbols.DisplayComp = 0;  // not part of the table's defaults: survives a missing element
  ASSERT_TRUE(
      LoadText(Archive("<Settings><DisplayOpen>0</DisplayOpen><DisplayBode>1</DisplayBode>"
                       "<isotype_prev> 3 </isotype_prev><erroramptype_prev>+2</erroramptype_prev></Settings>")));
  EXPECT_EQ(m_symbols.DisplayComp, 0);
  EXPECT_EQ(m_symbols.DisplayOpen, 0);
  EXPECT_EQ(m_symbols.DisplayBode, 1);
  EXPECT_EQ(m_symbols.isotype_prev, 3);
  EXPECT_EQ(m_symbols.erroramptype_prev, 2);
  EXPECT_EQ(m_symbols.isolated_prev, 0);

  for (const char* bad : {"abc", "1.5", "", "99999999999", "0x10"}) {
    std::string error;
    m_symbols.DisplayOpen = 1;
    EXPECT_FALSE(LoadText(
        Archive(std::string("<Settings><DisplayOpen>0</DisplayOpen><isolated_prev>") + bad +
                "</isolated_prev></Settings>" + "<Symbols>" + SymbolXml("Vout", "5", "5", "true") + "</Symbols>"),
        &error))
        << bad;
    EXPECT_NE(error.find("in.vek"), std::string::npos) << error;
    EXPECT_NE(error.find("isolated_prev"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
    // Nothing of the failed file is applied.
    EXPECT_EQ(m_symbols.DisplayOpen, 1);
    EXPECT_EQ(m_symbols.Vout.value, 3.3);
    EXPECT_FALSE(m_symbols.loadedFromArchive);
  }
}

TEST_F(ArchiveTest, ValueThatIsNoNumberFailsTheLoadNamingTheSymbol) {
  std::string error;
  EXPECT_FALSE(LoadText(Archive("<Symbols>" + SymbolXml("Vout", "5", "3.3", "true") +
                                SymbolXml("Fs", "2e5", "fast", "false") + "</Symbols>"),
                        &error));
  EXPECT_NE(error.find("in.vek"), std::string::npos) << error;
  EXPECT_NE(error.find("CalcValue of the symbol \"Fs\""), std::string::npos) << error;
  EXPECT_NE(error.find("\"fast\""), std::string::npos) << error;
  EXPECT_EQ(m_symbols.Vout.value, 3.3);
}

TEST_F(ArchiveTest, MeasuredMemoriesAreFilledByIdWithOutOfRangeIdsInTheLastMemory) {
  const std::string body =
      "<OmicronBode><OmicronBodeGainData>"
      "<Memory id=\"3\" name=\"x\"><DataPoint x=\"100.0000\" y=\"-1.5000\"/><DataPoint x=\"200\" y=\"-2\"/></Memory>"
      "<Memory id=\"0\" name=\"a\"><DataPoint x=\"10\" y=\"1\"/></Memory>"
      "<Memory id=\"11\" name=\"b\"><DataPoint x=\"20\" y=\"2\"/></Memory>"
      "</OmicronBodeGainData><OmicronBodePhaseData>"
      "<Memory id=\"3\"><DataPoint x=\"100\" y=\"-0.5\"/><DataPoint x=\"200\" y=\"-0.75\"/></Memory>"
      "<Memory id=\"0\"><DataPoint x=\"10\" y=\"0.1\"/></Memory>"
      "<Memory id=\"11\"><DataPoint x=\"20\" y=\"0.2\"/></Memory>"
      "</OmicronBodePhaseData></OmicronBode>";
  ASSERT_TRUE(LoadText(Archive(body)));
  EXPECT_TRUE(m_bode.dataLoaded);
  EXPECT_EQ(m_bode.gainFreq[2], (std::vector<double>{100.0, 200.0}));
  EXPECT_EQ(m_bode.gain[2], (std::vector<double>{-1.5, -2.0}));
  EXPECT_EQ(m_bode.phaseFreq[2], (std::vector<double>{100.0, 200.0}));
  EXPECT_EQ(m_bode.phase[2], (std::vector<double>{-0.5, -0.75}));
  EXPECT_EQ(m_bode.gainFreq[9], (std::vector<double>{10.0, 20.0}));
  EXPECT_EQ(m_bode.gain[9], (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(m_bode.phase[9], (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(m_bode.memoryName[2], "2");
  EXPECT_EQ(m_bode.memoryName[9], "9");
  EXPECT_EQ(m_bode.memoryName[0], "0 *Empty*");
  EXPECT_TRUE(m_bode.IsEmpty(0));
}

TEST_F(ArchiveTest, ExchangeSectionsAreOptionalAndKeptConsistent) {
  // No exchange sections: the data is left alone (the document has emptied it before).
  m_spice.spiceFrequency = {1.0};
  m_spice.spiceGain = {2.0};
  m_spice.spicePhase = {3.0};
  ASSERT_TRUE(LoadText(Archive("")));
  EXPECT_FALSE(m_bode.dataLoaded);
  EXPECT_EQ(m_spice.spiceGain, std::vector<double>{2.0});

  // A damaged file with more gain than phase points keeps the points that have both.
  ASSERT_TRUE(LoadText(Archive(
      "<OmicronBode><OmicronBodeGainData><Memory id=\"1\"><DataPoint x=\"1\" y=\"1\"/><DataPoint x=\"2\" y=\"2\"/>"
      "</Memory><Memory id=\"2\"><DataPoint x=\"1\" y=\"1\"/></Memory></OmicronBodeGainData>"
      "<OmicronBodePhaseData><Memory id=\"1\"><DataPoint x=\"1\" y=\"-1\"/></Memory></OmicronBodePhaseData>"
      "</OmicronBode><SpiceBode><SpiceBodeGainData><DataPoint x=\"5\" y=\"6\"/><DataPoint x=\"7\" y=\"8\"/>"
      "</SpiceBodeGainData><SpiceBodePhaseData><DataPoint x=\"99\" y=\"-90\"/></SpiceBodePhaseData></SpiceBode>")));
  EXPECT_EQ(m_bode.gain[0], std::vector<double>{1.0});
  EXPECT_EQ(m_bode.phase[0], std::vector<double>{-1.0});
  EXPECT_TRUE(m_bode.IsEmpty(1));
  EXPECT_EQ(m_bode.memoryName[1], "1 *Empty*");
  EXPECT_EQ(m_spice.spiceFrequency, std::vector<double>{5.0});  // the phase points' own x is not used
  EXPECT_EQ(m_spice.spiceGain, std::vector<double>{6.0});
  EXPECT_EQ(m_spice.spicePhase, std::vector<double>{-90.0});
}

TEST_F(ArchiveTest, FailureLateInTheFileLeavesExchangeDataUntouched) {
  m_bode.gainFreq[4] = {1.0};
  m_bode.gain[4] = {2.0};
  m_bode.phaseFreq[4] = {1.0};
  m_bode.phase[4] = {3.0};
  m_bode.dataLoaded = true;
  m_spice.spiceFrequency = {1.0};
  m_spice.spiceGain = {2.0};
  m_spice.spicePhase = {3.0};
  std::string error;
  EXPECT_FALSE(LoadText(Archive("<Symbols>" + SymbolXml("Vout", "5", "5", "true") +
                                "</Symbols><OmicronBode><OmicronBodeGainData><Memory id=\"1\">"
                                "<DataPoint x=\"1\" y=\"2\"/></Memory></OmicronBodeGainData></OmicronBode>"
                                "<SpiceBode><SpiceBodeGainData><DataPoint x=\"1\" y=\"-\"/></SpiceBodeGainData>"
                                "</SpiceBode>"),
                        &error));
  EXPECT_NE(error.find("SpiceBodeGainData"), std::string::npos) << error;
  EXPECT_EQ(m_bode.gain[4], std::vector<double>{2.0});
  EXPECT_TRUE(m_bode.IsEmpty(0));
  EXPECT_EQ(m_spice.spiceGain, std::vector<double>{2.0});
  EXPECT_EQ(m_symbols.Vout.value, 3.3);
}

TEST_F(ArchiveTest, GarbageIsRefusedWithAOneLineReasonAndTheDocumentAtDefaults) {
  const std::string brackets(20000, '<');
  std::string nested = "<VekArchive version=\"1\">";
  for (int i = 0; i < 5000; ++i) nested += "<a>";
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"empty.vek", ""},
      {"binary.vek", std::string("\x00\xff\xfe\x01<?xml", 9)},
      {"truncated.vek", Archive("<Symbols>" + SymbolXml("Vout", "5", "5", "true")).substr(0, 150)},
      {"html.vek", "<html><body>not a design</body></html>"},
      {"nested.vek", nested},
      {"brackets.vek", brackets},
      {"tags.vek", Archive(std::string(2'000'000, '<'))},  // too many elements to parse safely
      {"entity.vek", "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">]><VekArchive version=\"1\">&x;&x;</VekArchive"},
      {"point.vek", Archive("<SpiceBode><SpiceBodePhaseData><DataPoint x=\"1\"/></SpiceBodePhaseData></SpiceBode>")},
  };
  const CVekDoc fresh;
  for (const auto& [name, text] : inputs) {
    SCOPED_TRACE(name);
    CVekDoc doc;
    doc.symbols().Vout.SetByUser(9.0);
    doc.RecalculateAfterChange(doc.symbols().Vout.ordinal);
    std::string error;
    EXPECT_FALSE(doc.OpenDocument(Write(name, text), &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The cause in words, not the XML library's enumerator names.
    EXPECT_EQ(error.find("XML_"), std::string::npos) << error;
    ExpectSameDesign(fresh.symbols(), doc.symbols());
    EXPECT_FALSE(doc.symbols().loadedFromArchive);
    EXPECT_FALSE(doc.bodeData().dataLoaded);
    EXPECT_TRUE(doc.spiceResponse().empty());
  }
  std::string error;
  CVekDoc doc;
  // Larger than any archive could be: refused before it is read.
  const std::string huge = Write("huge.vek", Archive(""));
  fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
  EXPECT_FALSE(doc.OpenDocument(huge, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_FALSE(doc.OpenDocument(PathOf("missing.vek"), &error));
  EXPECT_NE(error.find("missing.vek"), std::string::npos) << error;
  EXPECT_FALSE(doc.OpenDocument(m_dir.string(), &error));  // a folder
  EXPECT_NE(error.find(m_dir.string()), std::string::npos) << error;
}

TEST_F(ArchiveTest, SaveReplacesTheFileOnlyWhenCompletelyWritten) {
  CVekDoc doc;
  doc.symbols().Vout.SetByUser(5.0);
  const std::string path = Write("design.vek", "previous design");
  ::chmod(path.c_str(), 0640);
  const auto before = Listing();

  // A write that fails half-way (the file size limit stops it) keeps the previous file and leaves
  // no temporary behind.
  {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool saved = doc.SaveDocument(path, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("design.vek"), std::string::npos) << error;
    EXPECT_EQ(Read(path), "previous design");
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(doc.path().empty());
  }

  // A target that cannot be a file, or in a folder that does not exist.
  fs::create_directory(m_dir / "folder.vek");
  for (const std::string& bad : {PathOf("folder.vek"), PathOf("no/such/folder/design.vek"), std::string()}) {
    std::string error;
    EXPECT_FALSE(doc.SaveDocument(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(m_dir / "folder.vek"));
  EXPECT_TRUE(fs::is_empty(m_dir / "folder.vek"));

  // A read-only folder (root may write anyway, so only checked for ordinary users).
  if (::geteuid() != 0) {
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(doc.SaveDocument(path));
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Read(path), "previous design");
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"design.vek", "folder.vek"}));

  // A good save replaces the file, keeps its permissions and leaves nothing else behind.
  std::string error;
  ASSERT_TRUE(doc.SaveDocument(path, &error)) << error;
  EXPECT_NE(Read(path).find("<VekArchive"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"design.vek", "folder.vek"}));
}

}  // namespace
}  // namespace vek
