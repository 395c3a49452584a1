// The readers of measured curves from text: delimited tables, the simulator's AC plot export and
// Touchstone two-port files, each fed small texts written here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "bode/column_roles.h"
#include "bode/ltspice_text_reader.h"
#include "bode/measurement_import.h"
#include "bode/text_decoding.h"
#include "bode/text_table_reader.h"
#include "bode/touchstone_reader.h"

namespace vek {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// The five points every table below holds, as gain (dB) and phase (degrees) at 10, 100, ... Hz.
const std::vector<double> kFreq = {10, 100, 1000, 10000, 100000};
const std::vector<double> kGainDb = {40, 20, 0.5, -20, -40};
const std::vector<double> kPhaseDeg = {-90, -100, -120, -150, -170};

void ExpectFivePoints(const MeasurementRead& r, std::size_t curve = 0, double tol = 1e-9) {
  ASSERT_EQ(r.error, "");
  ASSERT_GT(r.curves.size(), curve);
  const MeasuredCurve& c = r.curves[curve];
  ASSERT_EQ(c.frequency.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(c.frequency[k], kFreq[k], 1e-9 * kFreq[k]) << k;
    EXPECT_NEAR(c.gain[k], kGainDb[k], tol) << k;
    EXPECT_NEAR(c.phase[k], kPhaseDeg[k] * kDeg, tol) << k;
  }
}

struct TableCase {
  const char* name;
  std::string text;
  const char* columns;  // "" for none
};

// Gain magnitude and the complex parts of the five points, written out for the tables.
double Lin(std::size_t k) {
  return std::pow(10.0, kGainDb[k] / 20);
}

std::string Rows(const char* format, int kind) {
  std::string out;
  char line[256];
  for (std::size_t k = 0; k < 5; ++k) {
    const double a = kind == 0 ? kGainDb[k] : kind == 1 ? Lin(k) : Lin(k) * std::cos(kPhaseDeg[k] * kDeg);
    const double b = kind == 0 || kind == 1 ? kPhaseDeg[k] : Lin(k) * std::sin(kPhaseDeg[k] * kDeg);
    std::snprintf(line, sizeof line, format, kFreq[k], a, b);
    out += line;
  }
  return out;
}

std::string Comma(std::string s) {
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

TEST(TextTable, ReadsEveryWrittenForm) {
  std::string radians;
  for (std::size_t k = 0; k < 5; ++k)
    radians += std::to_string(kFreq[k]) + "\t" + std::to_string(kGainDb[k]) + "\t" +
               std::to_string(kPhaseDeg[k] * kDeg) + "\n";
  const std::vector<TableCase> cases = {
      {"comma, header with units", "Frequency (Hz),Gain (dB),Phase (deg)\n" + Rows("%.17g,%.17g,%.17g\n", 0), ""},
      {"title lines, comments, CR LF, quoted header",
       "Bode analysis\r\n# exported 2026\r\n\"Freq\",\"Magnitude (dB)\",\"Phase\"\r\n" +
           Rows("%.17g,%.17g,%.17g\r\n", 0) + "! end\r\n",
       ""},
      {"semicolon and decimal comma", "f;dB;deg\n" + Comma(Rows("%.17g;%.17g;%.17g\n", 0)), ""},
      {"tab and decimal comma", "Hz\tGain\tPh\n" + Comma(Rows("%.17g\t%.17g\t%.17g\n", 0)), ""},
      {"blanks, no header, columns given", Rows("  %.17g   %.17g %.17g\n", 0), "freq,db,deg"},
      {"linear magnitude from the header", "freq,gain (V/V),phase\n" + Rows("%.17g,%.17g,%.17g\n", 1), ""},
      {"linear magnitude given", Rows("%.17g,%.17g,%.17g\n", 1), "freq,mag,deg"},
      {"real and imaginary parts", "Frequency,Re,Im\n" + Rows("%.17g,%.17g,%.17g\n", 2), ""},
      {"radians from the header", "freq\tgain dB\tphase rad\n" + radians, ""},
      {"a blank line and a trailing delimiter", "freq;db;deg;\n" + Rows("%.17g;%.17g;%.17g;\n\n", 0), ""},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::vector<ColumnRole>> columns;
    if (*c.columns) {
      std::string error;
      columns = ParseColumnRoles(c.columns, error);
      ASSERT_TRUE(columns) << error;
    }
    ExpectFivePoints(ReadTextTable(c.text, "t.csv", columns), 0, 1e-6);
  }
}

TEST(TextTable, SeveralCurvesAndNamesFromTheHeader) {
  const std::string text =
      "freq,temp,loop dB,loop deg,plant dB,plant deg\n"
      "10,25,40,-90,1,2\n100,25,20,-100,1,2\n1000,25,0.5,-120,1,2\n10000,25,-20,-150,1,2\n100000,25,-40,-170,1,2\n";
  const MeasurementRead r = ReadTextTable(text, "board.csv", std::nullopt);
  ASSERT_EQ(r.curves.size(), 2u) << r.error;
  ExpectFivePoints(r, 0);
  EXPECT_EQ(r.curves[0].name, "board.csv loop dB");
  EXPECT_EQ(r.curves[1].name, "board.csv plant dB");
  EXPECT_NEAR(r.curves[1].phase[0], 2 * kDeg, 1e-12);
}

TEST(TextTable, WrappedPhaseIsContinued) {
  const std::string text = "freq,db,deg\n1,0,-170\n2,0,-179\n3,0,179\n4,0,170\n5,0,-175\n";
  const MeasurementRead r = ReadTextTable(text, "w.csv", std::nullopt);
  ASSERT_EQ(r.error, "");
  EXPECT_NEAR(r.curves[0].phase[2] / kDeg, -181, 1e-9);
  EXPECT_NEAR(r.curves[0].phase[3] / kDeg, -190, 1e-9);
  EXPECT_NEAR(r.curves[0].phase[4] / kDeg, -175, 1e-9);  // a step of 15 degrees back, no wrap
}

TEST(TextTable, UnclearColumnsAreAskedFor) {
  for (const std::string& text : {Rows("%.17g,%.17g,%.17g\n", 0), "a,b,c\n" + Rows("%.17g,%.17g,%.17g\n", 0),
                                  "freq,gain,temp\n" + Rows("%.17g,%.17g,%.17g\n", 0)}) {
    TablePreview preview;
    const MeasurementRead r = ReadTextTable(text, "x.csv", std::nullopt, &preview);
    EXPECT_TRUE(r.needsColumns) << text;
    EXPECT_TRUE(r.curves.empty());
    EXPECT_NE(r.error.find("--columns"), std::string::npos) << r.error;
    // The dialog can show the table as split.
    EXPECT_EQ(preview.layout.columns, 3u);
    ASSERT_EQ(preview.rows.size(), 5u);
    EXPECT_EQ(preview.rows[0][0], "10");
  }
}

struct BadCase {
  const char* name;
  std::string text;
  const char* errorPart;
};

TEST(TextTable, BadInputsNameTheLineAndGiveNothing) {
  const std::string head = "freq,db,deg\n";
  const std::vector<BadCase> cases = {
      {"frequency not increasing", head + "10,1,1\n100,1,1\n100,1,1\n1000,1,1\n2000,1,1\n",
       "line 4: the frequency 100"},
      {"frequency falling", head + "10,1,1\n100,1,1\n50,1,1\n1000,1,1\n2000,1,1\n", "line 4"},
      {"four points", head + "10,1,1\n100,1,1\n1000,1,1\n10000,1,1\n", "4 points, at least 5"},
      {"NaN", head + "10,1,1\n100,nan,1\n1000,1,1\n10000,1,1\n20000,1,1\n", "line 3: the gain is not a finite"},
      {"inf", head + "10,1,1\n100,1,inf\n1000,1,1\n10000,1,1\n20000,1,1\n", "line 3: the phase is not a finite"},
      {"zero frequency", head + "0,1,1\n100,1,1\n1000,1,1\n10000,1,1\n20000,1,1\n", "line 2: the frequency 0 Hz"},
      {"text in a column", head + "10,1,1\n100,1,1\n1000,x1,1\n10000,1,1\n20000,1,1\n", "line 4: \"x1\""},
      {"short line", head + "10,1,1\n100,1,1\n1000,1\n10000,1,1\n20000,1,1\n", "line 4: 2 fields, 3 expected"},
      {"no numbers at all", "hello\nworld\n", "no table of numbers"},
      {"empty", "", "no table of numbers"},
      {"zero magnitude", "freq,gain (v/v),deg\n10,1,1\n100,0,1\n1000,1,1\n10000,1,1\n20000,1,1\n", "line 3"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasurementRead r = ReadTextTable(c.text, "bad.csv", std::nullopt);
    EXPECT_TRUE(r.curves.empty());
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  }
}

TEST(ColumnRoles, ParsesAndRefuses) {
  std::string error;
  const auto roles = ParseColumnRoles("Freq, skip ,dB,deg,re,im", error);
  ASSERT_TRUE(roles) << error;
  EXPECT_EQ(ColumnRolesText(*roles), "freq,skip,db,deg,re,im");
  for (const char* bad : {"freq,db", "db,deg", "freq,freq,db,deg", "freq,deg,db", "freq,re,deg", "freq,db,xx", ""}) {
    EXPECT_FALSE(ParseColumnRoles(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

// --- the simulator's AC plot export ---

std::string SimulatorExport(const char* degree) {
  std::string out = "Freq.\tV(out)\n";
  char line[256];
  for (std::size_t k = 0; k < 5; ++k) {
    std::snprintf(line, sizeof line, "%.14e\t(%.14edB,%.14e%s)\r\n", kFreq[k], kGainDb[k], kPhaseDeg[k], degree);
    out += line;
  }
  return out;
}

std::string Utf16Le(const std::string& ascii, bool bom) {
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(ascii[i]);
    if (c == 0xC2 && i + 1 < ascii.size()) {  // the degree sign, U+00B0
      out += static_cast<char>(static_cast<unsigned char>(ascii[++i]));
      out += '\0';
      continue;
    }
    out += static_cast<char>(c);
    out += '\0';
  }
  return out;
}

TEST(SimulatorExport, ReadsTheThreeEncodings) {
  const std::string utf8 = SimulatorExport("\xC2\xB0");
  const std::vector<std::pair<const char*, std::string>> files = {
      {"UTF-8", utf8},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
      {"UTF-16 with BOM", Utf16Le(utf8, true)},
      {"UTF-16 without BOM", Utf16Le(utf8, false)},
      {"Windows-1252", SimulatorExport("\xB0")},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const MeasurementRead r = ReadMeasurementBytes(bytes, "ac.txt", std::nullopt);
    ExpectFivePoints(r);
    EXPECT_EQ(r.curves[0].name, "ac.txt V(out)");
  }
}

TEST(SimulatorExport, RealImaginaryFormStepsAndLinearMagnitude) {
  std::string text = "Freq.\tV(out)\tV(fb)\n";
  char line[256];
  for (int step = 0; step < 2; ++step) {
    std::snprintf(line, sizeof line, "Step Information: Cout=%du  (Run: %d/2)\n", step == 0 ? 10 : 22, step + 1);
    text += line;
    for (std::size_t k = 0; k < 5; ++k) {
      const double m = Lin(k);
      const double p = kPhaseDeg[k] * kDeg;
      std::snprintf(line, sizeof line, "%.14e\t%.17g,%.17g\t(%.17g,%.17g\xC2\xB0)\n", kFreq[k], m * std::cos(p),
                    m * std::sin(p), m, kPhaseDeg[k]);
      text += line;
    }
  }
  const MeasurementRead r = ReadSimulatorExport(text, "s.txt");
  ASSERT_EQ(r.curves.size(), 4u) << r.error;
  for (std::size_t c = 0; c < 4; ++c) ExpectFivePoints(r, c, 1e-9);
  EXPECT_EQ(r.curves[0].name, "s.txt V(out) Cout=10u");
  EXPECT_EQ(r.curves[3].name, "s.txt V(fb) Cout=22u");
}

TEST(SimulatorExport, BadValuesNameTheLine) {
  const std::vector<BadCase> cases = {
      {"broken value", "Freq.\tV(out)\n10\t(1dB,2\xC2\xB0)\n100\t(1dB;2)\n", "line 3"},
      {"missing trace", "Freq.\tV(out)\tV(a)\n10\t(1dB,2\xC2\xB0)\n", "line 2: 2 values, 3 expected"},
      {"too few points", "Freq.\tV(out)\n10\t(1dB,2\xC2\xB0)\n100\t(1dB,2\xC2\xB0)\n", "2 points"},
      {"falling frequency", "Freq.\tV(out)\n10\t(1dB,2\xC2\xB0)\n5\t(1dB,2\xC2\xB0)\n", "line 3: the frequency 5"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasurementRead r = ReadSimulatorExport(c.text, "s.txt");
    EXPECT_TRUE(r.curves.empty());
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  }
}

// --- Touchstone ---

TEST(Touchstone, ReadsS21InEachFormat) {
  struct Form {
    const char* option;
    int kind;  // 0 dB/deg, 1 magnitude/deg, 2 real/imaginary
    double unit;
  };
  for (const Form& form : {Form{"# Hz S DB R 50", 0, 1}, Form{"# kHz S MA R 50", 1, 1e3}, Form{"#MHz s ri", 2, 1e6},
                           Form{"# GHz S MA", 1, 1e9}}) {
    SCOPED_TRACE(form.option);
    std::string text = "! two-port measured on the bench\n" + std::string(form.option) + "\n";
    char line[512];
    for (std::size_t k = 0; k < 5; ++k) {
      const double m = Lin(k);
      const double p = kPhaseDeg[k] * kDeg;
      const double a = form.kind == 0 ? kGainDb[k] : form.kind == 1 ? m : m * std::cos(p);
      const double b = form.kind == 2 ? m * std::sin(p) : kPhaseDeg[k];
      // S11, S21, S12, S22: only S21 carries the curve; the others are decoys.
      std::snprintf(line, sizeof line, "%.17g 0.5 7 %.17g %.17g 0.25 9 0.125 11 ! point %zu\n", kFreq[k] / form.unit, a,
                    b, k);
      text += line;
    }
    const MeasurementRead r = ReadMeasurementBytes(text, "amp.s2p", std::nullopt);
    ExpectFivePoints(r, 0, 1e-9);
    EXPECT_EQ(r.curves[0].name, "amp.s2p S21");
  }
}

TEST(Touchstone, VersionTwoOrderAndNoiseBlock) {
  std::string text =
      "[Version] 2.0\n# Hz S DB R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
      "[Number of Frequencies] 5\n[Network Data]\n";
  char line[512];
  for (std::size_t k = 0; k < 5; ++k) {
    std::snprintf(line, sizeof line, "%.17g 1 2 3 4 %.17g %.17g 5 6\n", kFreq[k], kGainDb[k], kPhaseDeg[k]);
    text += line;
  }
  text += "[End]\n";
  ExpectFivePoints(ReadTouchstone(text, "v2.s2p"));

  std::string v1 = "# Hz S DB\n";
  for (std::size_t k = 0; k < 5; ++k) {
    std::snprintf(line, sizeof line, "%.17g 1 2 %.17g %.17g 3 4 5 6\n", kFreq[k], kGainDb[k], kPhaseDeg[k]);
    v1 += line;
  }
  v1 += "10 1.5 0.5 10 0.3\n100 1.6 0.5 20 0.3\n";  // noise parameters
  ExpectFivePoints(ReadTouchstone(v1, "noise.s2p"));
}

TEST(Touchstone, RefusesWhatItCannotRead) {
  const std::vector<BadCase> cases = {
      {"Z parameters", "# Hz Z MA R 50\n1 1 1 1 1 1 1 1 1\n", "z-parameters"},
      {"four-port", "[Version] 2.0\n# Hz S MA R 50\n[Number of Ports] 4\n", "4-port"},
      {"incomplete point", "# Hz S MA\n1 1 1 1 1 1 1 1\n", "incomplete"},
      {"zero magnitude", "# Hz S MA\n1 1 1 0 1 1 1 1 1\n", "line 2: the gain"},
      {"text", "# Hz S MA\n1 1 1 x 1 1 1 1 1\n", "line 2: \"x\""},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MeasurementRead r = ReadMeasurementBytes(c.text, "b.s2p", std::nullopt);
    EXPECT_TRUE(r.curves.empty());
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  }
}

TEST(ForeignText, DecodesEachEncodingToUtf8) {
  EXPECT_EQ(DecodeForeignText("a\xB0"), "a\xC2\xB0");                              // Windows-1252
  EXPECT_EQ(DecodeForeignText("a\x80"), "a\xE2\x82\xAC");                          // the euro sign of Windows-1252
  EXPECT_EQ(DecodeForeignText("a\xC2\xB0"), "a\xC2\xB0");                          // UTF-8 stays
  EXPECT_EQ(DecodeForeignText(std::string("\xFE\xFF\0a\0\xB0", 6)), "a\xC2\xB0");  // UTF-16 big endian
  EXPECT_EQ(DecodeForeignText(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");  // a surrogate pair
  EXPECT_EQ(DecodeForeignText(std::string("\xFF\xFE\x00\xD8"
                                          "a",
                                          5)),
            "\xEF\xBF\xBD\xEF\xBF\xBD");  // lone, odd
}

}  // namespace
}  // namespace vek
