// Fitting the design's plant model to a measured plant: a "board" made here from its components
// (the output filter as impedances, the current-mode plant from its poles and zeros) with measurement
// noise must give its components back.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "bode/measured_curve.h"
#include "control/plant_fit.h"
#include "model/enumerations.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Measured points of a response with 1 % gain noise and 0.5 degree phase noise, fixed seed.
template <typename Response>
MeasuredCurve Measure(Response h, double from, double to, int n, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gainNoise(0, 0.01);
  std::normal_distribution<double> phaseNoise(0, 0.5 * kPi / 180);
  MeasuredCurve c;
  c.name = "board";
  double previous = 0;
  for (int i = 0; i < n; ++i) {
    const double f = from * std::pow(to / from, i / double(n - 1));
    const Complex v = h(f);
    c.frequency.push_back(f);
    c.gain.push_back(20 * std::log10(std::abs(v) * (1 + gainNoise(random))));
    double p = std::arg(v);
    if (i > 0) p = previous + std::remainder(p - previous, 2 * kPi);
    previous = p;
    c.phase.push_back(p + phaseNoise(random));
  }
  return c;
}

const FitParameter& Named(const PlantFitResult& r, const std::string& name) {
  for (const FitParameter& p : r.parameters)
    if (p.name == name) return p;
  throw std::runtime_error("no parameter " + name);
}

// The design's values as the fit reports them (a fit to a flat curve is enough to read them).
PlantFitResult FitOfDesign(const CSymbols& s) {
  MeasuredCurve flat;
  for (int i = 0; i < 10; ++i) {
    flat.frequency.push_back(100.0 * (i + 1));
    flat.gain.push_back(0);
    flat.phase.push_back(0);
  }
  PlantFitResult r;
  std::string error;
  EXPECT_TRUE(FitPlantModel(s, flat, {}, r, error)) << error;
  return r;
}

TEST(PlantFit, VoltageModeRecoversTheBoardsFilter) {
  CVekDoc doc;
  doc.Recalculate();
  const CSymbols& s = doc.symbols();
  ASSERT_EQ(s.top.enumValue, kBuck);
  ASSERT_EQ(s.ctrl.enumValue, kVoltageMode);
  const double R = s.Vout.value / s.Io.value;
  // The board differs from the design: more inductance, a capacitor that lost 40 % to DC bias, twice
  // the ESR and a lower modulator gain; the copper resistance is the design's (it is held).
  const double L = 1.3 * s.L0.value;
  const double C = 0.6 * s.C0.value;
  const double Resr = 2 * s.Resr.value;
  const double Rdcr = Named(FitOfDesign(s), "Rdcr").design;
  const double Gmod = 0.9 * (s.Vin.value / s.Np.value) / s.Vramp.value;
  const auto board = [&](double f) {
    const Complex jw(0, 2 * kPi * f);
    const Complex zc = Resr + 1.0 / (jw * C);
    const Complex zout = R * zc / (R + zc);
    return Gmod * zout / (zout + Rdcr + jw * L);
  };
  const MeasuredCurve measured = Measure(board, 100, s.Fs.value / 2, 500, 7);

  PlantFitResult fit;
  std::string error;
  ASSERT_TRUE(FitPlantModel(s, measured, {}, fit, error)) << error;
  EXPECT_NEAR(Named(fit, "L0").fitted / L, 1, 0.02);
  EXPECT_NEAR(Named(fit, "C0").fitted / C, 1, 0.02);
  EXPECT_NEAR(Named(fit, "Resr").fitted / Resr, 1, 0.02);
  EXPECT_NEAR(Named(fit, "Gmod").fitted / Gmod, 1, 0.02);
  EXPECT_TRUE(Named(fit, "Rdcr").held);
  EXPECT_EQ(Named(fit, "C0").design, s.C0.value);
  // The residual is the noise, no more.
  EXPECT_LT(fit.rmsGainDb, 0.2);
  EXPECT_LT(fit.rmsPhaseDeg, 1.0);
  ASSERT_EQ(fit.frequency.size(), 500u);
  // The overlay sits on the board's curve.
  for (std::size_t k = 0; k < fit.frequency.size(); k += 50)
    EXPECT_NEAR(fit.gain[k], 20 * std::log10(std::abs(board(fit.frequency[k]))), 0.1) << fit.frequency[k];
}

TEST(PlantFit, RangeAndRefusals) {
  CVekDoc doc;
  doc.Recalculate();
  const CSymbols& s = doc.symbols();
  const auto flat = [](double) { return Complex(2, 0); };
  const MeasuredCurve measured = Measure(flat, 100, 1e5, 50, 1);
  PlantFitOptions narrow;
  narrow.fromHz = 1000;
  narrow.toHz = 1200;
  PlantFitResult fit;
  std::string error;
  EXPECT_FALSE(FitPlantModel(s, measured, narrow, fit, error));
  EXPECT_NE(error.find("at least 8"), std::string::npos) << error;

  CVekDoc boost;
  boost.symbols().top.SetByUser(kBoostCcm);
  boost.Recalculate();
  EXPECT_FALSE(FitPlantModel(boost.symbols(), measured, {}, fit, error));
  EXPECT_NE(error.find("buck family"), std::string::npos) << error;
}

TEST(PlantFit, CurrentModeRecoversPolesAndZero) {
  CVekDoc doc;
  doc.symbols().ctrl.SetByUser(kPeakCurrentMode);
  doc.Recalculate();
  const CSymbols& s = doc.symbols();
  // The board: DC gain 8, load pole at 300 Hz, ESR zero at 30 kHz, sampling double pole at half the
  // switching frequency with Q 0.8, written from its poles.
  const double fn = s.Fs.value / 2;
  const double wn = 2 * kPi * fn;
  const double q = 0.8;
  const Complex pole1 = wn * Complex(-1 / (2 * q), std::sqrt(1 - 1 / (4 * q * q)));
  const Complex pole2 = std::conj(pole1);
  const auto board = [&](double f) {
    const Complex jw(0, 2 * kPi * f);
    return 8.0 * (1.0 + jw / (2 * kPi * 30000)) / (1.0 + jw / (2 * kPi * 300)) * (pole1 * pole2) /
           ((jw - pole1) * (jw - pole2));
  };
  const MeasuredCurve measured = Measure(board, 10, s.Fs.value / 2, 400, 3);
  PlantFitResult fit;
  std::string error;
  ASSERT_TRUE(FitPlantModel(s, measured, {}, fit, error)) << error;
  EXPECT_EQ(fit.model, PlantFitModel::kCurrentMode);
  EXPECT_NEAR(Named(fit, "Gdc").fitted / 8, 1, 0.02);
  EXPECT_NEAR(Named(fit, "Fp").fitted / 300, 1, 0.02);
  EXPECT_NEAR(Named(fit, "Fesr").fitted / 30000, 1, 0.05);
  EXPECT_NEAR(Named(fit, "Fn").fitted / fn, 1, 0.05);
  EXPECT_NEAR(Named(fit, "Qn").fitted / q, 1, 0.1);
}

}  // namespace
}  // namespace vek
