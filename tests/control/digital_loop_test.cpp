// The sampled-data loop against an independent discretisation of the buck's L-C plant (state space,
// matrix exponential, zero-order hold), and the quantised loop's margins and warning.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>

#include "coefficients/firmware_controller.h"
#include "control/digital_loop.h"
#include "control/plant_response.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

constexpr double kPi = 3.14159265358979323846;
using Matrix = std::array<std::array<double, 2>, 2>;
using Cx = std::complex<double>;

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
  return r;
}

class DigitalLoop : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(doc.OpenDocument(VEK_EXAMPLES_DIR "/buck-12v-3v3-digital.vek")); }
  void Set(CSymbol& symbol, double value) {
    symbol.SetByUser(value);
    doc.RecalculateAfterChange(symbol.ordinal);
  }
  CVekDoc doc;
};

// With no computation delay the sampled loop is C(z)/K times the hold-equivalent plant
// Gzoh(z) = C (zI - Phi)^-1 Gamma, Phi = e^(A T), Gamma = integral of e^(A t) B over one period, for
// the plant Gdc·(1 + s/Wesr)/(s^2/W0^2 + s/(W0·Q) + 1) in controllable canonical form.
TEST_F(DigitalLoop, SampledLoopIsTheHoldEquivalentPlant) {
  Set(doc.symbols().Td, 0.0);
  const CSymbols& s = doc.symbols();
  const PlantParams p = MakePlantParams(s);
  ASSERT_EQ(p.form, PlantForm::kBuckVoltage);
  const double T = 1.0 / s.Fsamp.value;
  const double w0 = p.Wd;
  const Matrix A = {{{0.0, 1.0}, {-w0 * w0, -w0 / p.Qd}}};
  const std::array<double, 2> C = {p.Gdc * w0 * w0, p.Gdc * w0 * w0 / p.Wesr};
  // Series of e^(A T) and of its integral, far past convergence (|A|·T is about 0.1).
  Matrix phi = {{{1.0, 0.0}, {0.0, 1.0}}};
  Matrix integral = {{{T, 0.0}, {0.0, T}}};
  Matrix term = phi;
  double factorial = 1.0;
  for (int k = 1; k < 40; ++k) {
    term = Multiply(term, A);
    factorial *= k;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        phi[i][j] += term[i][j] * std::pow(T, k) / factorial;
        integral[i][j] += term[i][j] * std::pow(T, k + 1) / (factorial * (k + 1));
      }
  }
  const std::array<double, 2> gamma = {integral[0][1], integral[1][1]};  // times B = (0, 1)
  for (double f : {300.0, 3000.0, 20000.0, 80000.0, 200000.0}) {
    ASSERT_LT(f, 0.5 * s.Fsamp.value);
    const Cx z = std::polar(1.0, 2 * kPi * f * T);
    // (zI - Phi)^-1 Gamma by Cramer's rule.
    const Cx a = z - phi[0][0], b = -phi[0][1], c = -phi[1][0], d = z - phi[1][1];
    const Cx det = a * d - b * c;
    const Cx x0 = (d * gamma[0] - b * gamma[1]) / det;
    const Cx x1 = (a * gamma[1] - c * gamma[0]) / det;
    const Cx plant = C[0] * x0 + C[1] * x1;
    const Cx expected = DesignControllerResponse(s, 2 * kPi * f * T) / s.K.value * plant;
    const ComplexPoint got = SampledLoopAt(s, 2 * kPi * f, 0.0, 400);
    EXPECT_LT(std::abs(Cx(got.re, got.im) / expected - 1.0), 2e-3) << f << " Hz";
  }
}

// A whole sampling period of computation delay is z^-1 exactly.
TEST_F(DigitalLoop, AWholePeriodOfDelayIsOneSampleLate) {
  const CSymbols& s = doc.symbols();
  const double T = 1.0 / s.Fsamp.value;
  for (double f : {1000.0, 30000.0, 150000.0}) {
    const double w = 2 * kPi * f;
    const ComplexPoint now = SampledLoopAt(s, w, 0.0, 400);
    const ComplexPoint late = SampledLoopAt(s, w, T, 400);
    const Cx ratio = Cx(late.re, late.im) / Cx(now.re, now.im);
    EXPECT_LT(std::abs(ratio - std::polar(1.0, -w * T)), 1e-9) << f;
  }
}

TEST_F(DigitalLoop, TheGuidesBuckKeepsItsMarginsInEveryFormatButACoarseOne) {
  const CSymbols& s = doc.symbols();
  for (FirmwareFormat f : kFirmwareFormats) {
    std::string error;
    const auto c = BuildFirmwareController(s, f, error);
    ASSERT_TRUE(c) << error;
    const DigitalLoopReport r = AnalyseDigitalLoop(s, &*c);
    ASSERT_TRUE(r.applies);
    ASSERT_TRUE(r.quantisedMargins.hasCrossover) << FirmwareFormatName(f);
    // The discrete controller reproduces the continuous design near crossover.
    EXPECT_NEAR(r.idealMargins.crossover / r.continuousMargins.crossover, 1.0, 0.02);
    EXPECT_NEAR(r.idealMargins.phaseMargin, r.continuousMargins.phaseMargin, 1.5);
    // 32-bit words keep the integrator; the Q15 bit-shift words sum to 32770/32768 (times the post
    // shift of 2^1): the integrator's pole leaves z = 1, which the margins do not show.
    if (f == FirmwareFormat::kFloat || f == FirmwareFormat::kTiIqmath) {
      EXPECT_EQ(r.integratorWarning, "") << FirmwareFormatName(f);
    }
    if (f == FirmwareFormat::kMicrochipBitShift) {
      EXPECT_NE(r.integratorWarning.find("z = 1 + 0.00019: outside the unit circle"), std::string::npos)
          << r.integratorWarning;
    }
    if (f != FirmwareFormat::kGenericNormalised) {
      EXPECT_NEAR(r.quantisedMargins.crossover / r.idealMargins.crossover, 1.0, 0.005) << FirmwareFormatName(f);
      EXPECT_EQ(r.quantisationWarning, "") << FirmwareFormatName(f);
    }
  }
  // Four fraction bits cannot hold this controller faithfully: the warning gives the figures.
  Set(doc.symbols().QuotientBits_norm, 4);
  std::string error;
  const auto coarse = BuildFirmwareController(doc.symbols(), FirmwareFormat::kGenericNormalised, error);
  ASSERT_TRUE(coarse) << error;
  const DigitalLoopReport r = AnalyseDigitalLoop(doc.symbols(), &*coarse);
  EXPECT_NE(r.quantisationWarning.find("Quantisation of the coefficients"), std::string::npos) << r.quantisationWarning;
}

// The hold's sinc roll-off makes the sampled loop's gain margin larger than the continuous
// approximation's, which has the hold's phase but not its attenuation.
TEST_F(DigitalLoop, TheSampledLoopHasMoreGainMarginThanTheApproximation) {
  const DigitalLoopReport r = AnalyseDigitalLoop(doc.symbols(), nullptr);
  ASSERT_TRUE(r.sampledMargins.hasGainMargin && r.continuousMargins.hasGainMargin);
  const double more = r.sampledMargins.gainMargin - r.continuousMargins.gainMargin;
  EXPECT_GT(more, 0.1);
  EXPECT_LT(more, 3.0);
  EXPECT_NEAR(r.sampledMargins.phaseMargin, r.continuousMargins.phaseMargin, 3.0);
}

// Each modulator delays the moved edge by its own time after the sample; at the crossover that costs
// 360 degrees times crossover frequency times the delay.
TEST_F(DigitalLoop, EachModulatorCostsItsDelayInPhase) {
  const CSymbols& s = doc.symbols();
  const DigitalLoopReport aligned = AnalyseDigitalLoop(s, nullptr, ModulatorSampling::kAligned);
  const double d = s.Dswitch.value;
  const double ts = 1.0 / s.Fs.value;
  const struct {
    ModulatorSampling m;
    double delay;
  } rows[] = {{ModulatorSampling::kTrailing, d * ts},
              {ModulatorSampling::kLeading, (1 - d) * ts},
              {ModulatorSampling::kSymmetric, d * ts / 2}};
  for (const auto& row : rows) {
    const DigitalLoopReport r = AnalyseDigitalLoop(s, nullptr, row.m);
    EXPECT_DOUBLE_EQ(r.modulatorDelay, row.delay);
    ASSERT_TRUE(r.sampledMargins.hasCrossover);
    // The delay moves the aliases against each other only: the crossover stays nearly where it was.
    EXPECT_NEAR(r.sampledMargins.crossover, aligned.sampledMargins.crossover, 0.01 * aligned.sampledMargins.crossover);
    EXPECT_NEAR(aligned.sampledMargins.phaseMargin - r.sampledMargins.phaseMargin,
                360 * aligned.sampledMargins.crossover * row.delay, 0.3)
        << ModulatorSamplingName(row.m);
  }
}

TEST(MeasureMargins, InterpolatesBetweenPoints) {
  // Gain falling 20 dB a decade through 0 dB at 1 kHz; phase falling through -180 at 10 kHz.
  LoopCurve c;
  for (double f = 100; f < 1e5; f *= 1.25) {
    c.freq.push_back(f);
    c.gainDb.push_back(-20 * std::log10(f / 1000));
    c.phase.push_back(-kPi / 2 - kPi / 2 * std::log10(f / 100) / 2);
  }
  const LoopMargins m = MeasureMargins(c);
  ASSERT_TRUE(m.hasCrossover && m.hasGainMargin);
  EXPECT_NEAR(m.crossover, 1000, 1e-6);
  EXPECT_NEAR(m.phaseMargin, 45, 1e-9);
  EXPECT_NEAR(m.phaseCrossover, 10000, 1e-6);
  EXPECT_NEAR(m.gainMargin, 20, 1e-9);
}

}  // namespace
}  // namespace vek
