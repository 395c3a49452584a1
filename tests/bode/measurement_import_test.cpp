// Measurement files into the memories: storing, the document's import, margins read from the phase
// as shown, and what a failed import leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "bode/bode_data.h"
#include "bode/measured_margins.h"
#include "bode/measurement_import.h"
#include "bode/memory_curve.h"
#include "bode_fixture.h"
#include "model/enumerations.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// An integrating loop T(s) = K / (s (1 + s/p)), sampled at n points from 10 Hz to 1 MHz, as a
// table of frequency, gain (dB) and phase (degrees) exactly as written by T.
std::string IntegratorTable(double K, double p, int n) {
  std::string out = "frequency,gain dB,phase deg\n";
  char line[128];
  for (int i = 0; i < n; ++i) {
    const double f = 10 * std::pow(1e5, i / double(n - 1));
    const double w = 2 * kPi * f;
    const double gain = 20 * std::log10(K / (w * std::sqrt(1 + (w / p) * (w / p))));
    const double phase = -90 - std::atan(w / p) * 180 / kPi;
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g\n", f, gain, phase);
    out += line;
  }
  return out;
}

TEST(TableMargins, InterpolatedFromTheLoopAsWritten) {
  // |T| = 1 where w^2 (1 + w^2/p^2) = K^2: a quadratic in w^2.
  const double K = 2 * kPi * 5000;
  const double p = 2 * kPi * 8000;
  const double w2 = (-1 + std::sqrt(1 + 4 * K * K / (p * p))) / (2 / (p * p));
  const double wc = std::sqrt(w2);
  const double pm = 90 - std::atan(wc / p) * 180 / kPi;

  vek::test::ScratchFolder scratch;
  const fs::path file = scratch.path() / "loop.csv";
  WriteFile(file, IntegratorTable(K, p, 301));
  CBodeData bode;
  const MeasurementImportResult r = ImportMeasurement(bode, file.string(), {}, true);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.kind, MeasurementFileKind::kTable);
  EXPECT_EQ(r.firstMemory, 0);
  EXPECT_FALSE(bode.minus180[0]);  // a table is not turned, whatever the analyser's box says
  EXPECT_NEAR(bode.measuredFx[0], wc / (2 * kPi), wc / (2 * kPi) * 2e-3);
  EXPECT_NEAR(bode.measuredPm[0], pm, 0.05);
  // The phase approaches -180 degrees but never reaches it: no gain margin to read.
  EXPECT_TRUE(std::isinf(bode.measuredGm[0]));
  EXPECT_EQ(bode.memoryName[0], "loop.csv gain dB");
}

TEST(TableMargins, GainMarginWhereThePhasePassesMinus180AndMarginsStayWithinHalfATurn) {
  // A loop with a delay: the phase passes -180 degrees at a known frequency.
  CBodeData bode;
  std::vector<MeasuredCurve> curves(1);
  MeasuredCurve& c = curves[0];
  c.name = "delay";
  for (int i = 0; i < 200; ++i) {
    const double f = 100 * std::pow(1e3, i / 199.0);
    c.frequency.push_back(f);
    c.gain.push_back(20 * std::log10(1000 / f));       // crossover at 1 kHz
    c.phase.push_back((-90 - 0.045 * f) * kPi / 180);  // -135 at 1 kHz, -180 at 2 kHz
  }
  std::string error;
  ASSERT_TRUE(StoreCurves(bode, curves, 3, error)) << error;
  EXPECT_NEAR(bode.measuredFx[3], 1000, 1e-6);
  EXPECT_NEAR(bode.measuredPm[3], 45, 0.01);
  EXPECT_NEAR(bode.measuredGm[3], 20 * std::log10(2.0), 0.01);
  EXPECT_NEAR(bode.measuredSlope[3], -20, 1e-9);
  // Shown turned by -180 degrees the crossover phase reads -315 degrees: a margin of -135, never
  // the 225 degrees 180 + phase would give unfolded.
  bode.minus180[3] = true;
  ASSERT_TRUE(bode.MeasureMargins(3));
  EXPECT_NEAR(bode.measuredPm[3], -135, 0.01);
}

TEST(RealSample, PhaseMarginAsShownWithTheMemorysChoice) {
  const fs::path sample = fs::path(VEK_SAMPLES_DIR) / "bode100" / "STM32CubeG4_Buck_CurrentMode_SW.bode3";
  if (!fs::exists(sample)) GTEST_SKIP() << "sample not found";
  vek::test::ScratchFolder scratch;
  CBodeData bode;
  const MeasurementImportResult r = ImportMeasurement(bode, sample.string(), {}, true);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.kind, MeasurementFileKind::kAnalyserArchive);
  EXPECT_TRUE(bode.minus180[0]);
  // The analyser writes the phase at crossover equal to the margin: 48.72 degrees at point 94.
  const double raw = bode.phase[0][94] * 180 / kPi;
  EXPECT_NEAR(raw, 48.72463104205445, 1e-9);
  EXPECT_NEAR(bode.measuredPm[0], 48.72463104205445, 1e-9);
  for (int m = 0; m < kBodeMemories; ++m) {
    EXPECT_GT(bode.measuredPm[static_cast<std::size_t>(m)], -180);
    EXPECT_LE(bode.measuredPm[static_cast<std::size_t>(m)], 180);
  }
  // Unticking the box shows the phase as stored: the margin is then 180 + 48.72, folded.
  ApplyAnalyserMinus180(bode, false);
  EXPECT_NEAR(bode.measuredPm[0], -131.27536895794555, 1e-9);
}

class DocumentImport : public ::testing::Test {
 protected:
  vek::test::ScratchFolder scratch;
  CVekDoc doc;
  fs::path Write(const char* name, const std::string& text) {
    const fs::path p = scratch.path() / name;
    WriteFile(p, text);
    return p;
  }
};

TEST_F(DocumentImport, TablesFillFreeMemoriesAndAFailureChangesNothing) {
  const fs::path good = Write("a.csv", IntegratorTable(1e4, 1e5, 50));
  MeasurementImportResult r = ImportMeasurementIntoDocument(doc, good.string(), {});
  ASSERT_TRUE(r.ok) << r.error;
  r = ImportMeasurementIntoDocument(doc, good.string(), {});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.firstMemory, 1);  // the first free memory
  EXPECT_EQ(doc.symbols().measurement_disp.enumValue, 1);
  EXPECT_TRUE(doc.measurementLoaded);

  MeasurementImportOptions at9;
  at9.memory = 9;
  ASSERT_TRUE(ImportMeasurementIntoDocument(doc, good.string(), at9).ok);
  EXPECT_FALSE(doc.bodeData().IsEmpty(9));

  const CBodeData before = doc.bodeData();
  for (const auto& [name, text] :
       std::vector<std::pair<const char*, std::string>>{{"bad.csv", "freq,db,deg\n1,1,1\n2,1,1\n2,1,1\n3,1,1\n4,1,1\n"},
                                                        {"noheader.csv", "1,1,1\n2,1,1\n3,1,1\n4,1,1\n5,1,1\n"}}) {
    const MeasurementImportResult bad = ImportMeasurementIntoDocument(doc, Write(name, text).string(), {});
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find(name), std::string::npos) << bad.error;
    EXPECT_EQ(doc.bodeData().gain, before.gain);
    EXPECT_EQ(doc.bodeData().memoryName, before.memoryName);
  }
  // Two curves do not fit from memory 9 on.
  MeasurementImportOptions two = at9;
  const fs::path pair = Write("two.csv", "freq,db,deg,db,deg\n1,1,1,1,1\n2,1,1,1,1\n3,1,1,1,1\n4,1,1,1,1\n5,1,1,1,1\n");
  const MeasurementImportResult r2 = ImportMeasurementIntoDocument(doc, pair.string(), two);
  EXPECT_FALSE(r2.ok);
  EXPECT_NE(r2.error.find("do not fit"), std::string::npos) << r2.error;
  EXPECT_EQ(doc.bodeData().gain, before.gain);

  const MeasurementImportResult missing =
      ImportMeasurementIntoDocument(doc, (scratch.path() / "none.csv").string(), {});
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("none.csv"), std::string::npos);
}

TEST_F(DocumentImport, MemoryAsCurveAndCsv) {
  const fs::path good = Write("a.csv", "freq,db,deg\n1,1,-90\n2,2,-91\n3,3,-92\n4,4,-93\n5,5,-94\n");
  ASSERT_TRUE(ImportMeasurementIntoDocument(doc, good.string(), {}).ok);
  CBodeData& b = doc.bodeData();
  MeasuredCurve c = CurveOfMemory(b, 0);
  ASSERT_EQ(c.frequency.size(), 5u);
  EXPECT_NEAR(c.phase[4], -94 * kPi / 180, 1e-12);
  b.minus180[0] = true;  // shown turned: the curve follows what is shown
  c = CurveOfMemory(b, 0);
  EXPECT_NEAR(c.phase[4], -274 * kPi / 180, 1e-12);
  EXPECT_EQ(CurveCsv({1, 2}, {0.5, -1}, {-90, -180.25}), "frequency_Hz,gain_dB,phase_deg\n1,0.5,-90\n2,-1,-180.25\n");
  std::string error;
  const fs::path out = scratch.path() / "out.csv";
  ASSERT_TRUE(WriteTextFile(out.string(), "x\n", error)) << error;
  EXPECT_FALSE(WriteTextFile((scratch.path() / "no" / "out.csv").string(), "x\n", error));
  EXPECT_NE(error.find("out.csv"), std::string::npos);
}

TEST_F(DocumentImport, DesignArchiveKeepsATablesNameAndChoice) {
  const fs::path good = Write("a.csv", IntegratorTable(1e4, 1e5, 50));
  MeasurementImportOptions at3;
  at3.memory = 3;
  ASSERT_TRUE(ImportMeasurementIntoDocument(doc, good.string(), at3).ok);
  const double pm = doc.bodeData().measuredPm[3];
  const std::string design = (scratch.path() / "d.vek").string();
  std::string error;
  ASSERT_TRUE(doc.SaveDocument(design, &error)) << error;
  CVekDoc loaded;
  ASSERT_TRUE(loaded.OpenDocument(design, &error)) << error;
  const CBodeData& b = loaded.bodeData();
  EXPECT_TRUE(b.fromTable[3]);
  EXPECT_FALSE(b.minus180[3]);  // not turned by the design's box, which is ticked
  EXPECT_EQ(b.memoryName[3], "a.csv gain dB");
  EXPECT_NEAR(b.measuredPm[3], pm, 0.01);  // the archive keeps the points to 6 digits
}

}  // namespace
}  // namespace vek
