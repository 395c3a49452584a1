// The plant behind a measured loop: a loop built here from a known plant and the design's
// compensator (the textbook type II/III integrator with its zeros and poles, written out below with
// complex numbers) must give the plant back.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "bode/bode_data.h"
#include "bode/measured_curve.h"
#include "control/plant_extraction.h"
#include "model/enumerations.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// A plant of our own: gain 12, a double pole at 2 kHz (Q 3) and a zero at 40 kHz.
Complex Plant(double f) {
  const Complex s(0, 2 * kPi * f);
  const double w0 = 2 * kPi * 2000;
  return 12.0 * (1.0 + s / (2 * kPi * 40000)) / (1.0 + s / (w0 * 3) + s * s / (w0 * w0));
}

// The analog compensator as built: w0/s (1 + s/wz1)(1 + s/wz2) / ((1 + s/wp1)(1 + s/wp2)) from the
// network's actual frequencies; type II has only the first zero and pole.
Complex Compensator(const CSymbols& s, double f) {
  const Complex j(0, 2 * kPi * f);
  const auto w = [](double hz) { return 2 * kPi * hz; };
  Complex c = w(s.Fcp0actual.value) / j * (1.0 + j / w(s.Fcz1actual.value)) / (1.0 + j / w(s.Fcp1actual.value));
  if (s.type.enumValue == kTypeIII) c *= (1.0 + j / w(s.Fcz2actual.value)) / (1.0 + j / w(s.Fcp2actual.value));
  return c;
}

MeasuredCurve Loop(const CSymbols& s) {
  MeasuredCurve loop;
  loop.name = "loop";
  double previous = 0;
  for (int i = 0; i < 300; ++i) {
    const double f = 20 * std::pow(1e4, i / 299.0);
    const Complex t = Plant(f) * Compensator(s, f);
    loop.frequency.push_back(f);
    loop.gain.push_back(20 * std::log10(std::abs(t)));
    // The loop's phase continuous, as a measurement shows it.
    double p = std::arg(t);
    if (i > 0) p = previous + std::remainder(p - previous, 2 * kPi);
    previous = p;
    loop.phase.push_back(p);
  }
  return loop;
}

void ExpectPlant(const MeasuredCurve& plant) {
  ASSERT_EQ(plant.frequency.size(), 300u);
  for (std::size_t k = 0; k < plant.frequency.size(); ++k) {
    const Complex p = Plant(plant.frequency[k]);
    EXPECT_NEAR(plant.gain[k], 20 * std::log10(std::abs(p)), 1e-9) << plant.frequency[k];
    EXPECT_NEAR(std::remainder(plant.phase[k] - std::arg(p), 2 * kPi), 0, 1e-9) << plant.frequency[k];
  }
}

TEST(PlantExtraction, RecoversTheKnownPlantForTypeIIAndIII) {
  for (const int type : {kTypeIII, kTypeII}) {
    SCOPED_TRACE(type);
    CVekDoc doc;
    doc.symbols().type.SetByUser(type);
    doc.Recalculate();
    const CSymbols& s = doc.symbols();
    MeasuredCurve plant;
    std::string error;
    ASSERT_TRUE(ExtractPlant(s, Loop(s), plant, error)) << error;
    ExpectPlant(plant);
  }
}

TEST(PlantExtraction, IntoAMemoryFromALoopShownTurned) {
  CVekDoc doc;
  doc.Recalculate();
  const CSymbols& s = doc.symbols();
  CBodeData& bode = doc.bodeData();
  const MeasuredCurve loop = Loop(s);
  // Memory 2 holds the loop as the analyser writes it: the phase half a turn ahead, shown turned.
  bode.gainFreq[2] = bode.phaseFreq[2] = loop.frequency;
  bode.gain[2] = loop.gain;
  for (const double p : loop.phase) bode.phase[2].push_back(p + kPi);
  bode.minus180[2] = true;
  std::string error;
  ASSERT_TRUE(ExtractPlantToMemory(bode, s, 2, 5, error)) << error;
  EXPECT_FALSE(bode.minus180[5]);
  EXPECT_TRUE(bode.fromTable[5]);
  MeasuredCurve stored;
  stored.frequency = bode.gainFreq[5];
  stored.gain = bode.gain[5];
  stored.phase = bode.phase[5];
  ExpectPlant(stored);

  EXPECT_FALSE(ExtractPlantToMemory(bode, s, 7, 8, error));  // empty
  EXPECT_NE(error.find("empty"), std::string::npos);
  EXPECT_FALSE(ExtractPlantToMemory(bode, s, 2, 10, error));
}

}  // namespace
}  // namespace vek
