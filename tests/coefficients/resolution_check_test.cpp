// The no-limit-cycle conditions on the user guide's digital buck, against the textbook buck: the
// output moves by Vin·(duty step) per modulator step and by vADC/((2^n - 1)·Kpd) per ADC count.
#include <gtest/gtest.h>

#include <cmath>

#include "coefficients/resolution_check.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

class Resolution : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(doc.OpenDocument(VEK_EXAMPLES_DIR "/buck-12v-3v3-digital.vek")); }
  void Set(CSymbol& symbol, double value) {
    symbol.SetByUser(value);
    doc.RecalculateAfterChange(symbol.ordinal);
  }
  CVekDoc doc;
};

TEST_F(Resolution, TheGuidesDigitalBuckWarnsOfItsLimitCycle) {
  const CSymbols& s = doc.symbols();
  const ResolutionReport r = AnalyseResolution(s);
  ASSERT_TRUE(r.applies);
  EXPECT_FALSE(r.currentMode);
  // A buck's output is D·Vin: one count of 120 moves it by Vin/120.
  EXPECT_NEAR(r.modulatorStepLow, s.Vin_min.value / 120.0, 1e-9);
  EXPECT_NEAR(r.modulatorStepHigh, s.Vin_max.value / 120.0, 1e-9);
  EXPECT_NEAR(r.modulatorStepLow, 0.090, 0.0005);
  EXPECT_NEAR(r.modulatorStepHigh, 0.110, 0.0005);
  EXPECT_NEAR(r.adcStep, 3.3 / 4095 / s.Kpd.value, 1e-12);
  EXPECT_NEAR(r.adcStep, 0.00091, 0.00001);
  EXPECT_TRUE(r.limitCycle);
  EXPECT_FALSE(r.integratorTooFast) << r.integratorGain;
  // The warning sits on the PWM count, with the figures and the ways out.
  const std::string& m = s.PWMticks.message;
  for (const char* part :
       {"Limit cycle", "90 mV to 110 mV", "0.911 mV", "high-resolution PWM step of at most", "ADC of at most 5 bits"})
    EXPECT_NE(m.find(part), std::string::npos) << part << " in: " << m;
}

// Each remedy the warning names is exactly enough, and a little less is not.
TEST_F(Resolution, EachNamedRemedyIsJustEnough) {
  const ResolutionReport r = AnalyseResolution(doc.symbols());
  EXPECT_FALSE(AnalyseResolution(doc.symbols(), 0.99 * r.neededHrStep).limitCycle);
  EXPECT_TRUE(AnalyseResolution(doc.symbols(), 1.01 * r.neededHrStep).limitCycle);

  const double bits = r.maxAdcBits;
  Set(doc.symbols().nADC, bits);
  EXPECT_FALSE(AnalyseResolution(doc.symbols()).limitCycle);
  EXPECT_EQ(doc.symbols().PWMticks.message.find("Limit cycle"), std::string::npos);
  Set(doc.symbols().nADC, bits + 1);
  EXPECT_TRUE(AnalyseResolution(doc.symbols()).limitCycle);

  SetUp();
  Set(doc.symbols().Fclk, r.neededClock * 1.0001);
  EXPECT_GE(doc.symbols().PWMticks.value, r.neededCounts);
  EXPECT_FALSE(AnalyseResolution(doc.symbols()).limitCycle);
}

TEST_F(Resolution, AnIntegratorFasterThanOneStepPerSampleIsNamed) {
  // A high-resolution step a thousand times finer makes the same integrator move many steps a sample.
  const ResolutionReport fine = AnalyseResolution(doc.symbols(), 1e-15);
  const ResolutionReport coarse = AnalyseResolution(doc.symbols());
  EXPECT_NEAR(fine.integratorGain / coarse.integratorGain, (1.0 / 120) / (1e-15 * doc.symbols().Fs.value), 1e-6);
  EXPECT_TRUE(fine.integratorTooFast);
  EXPECT_NE(fine.integratorText.find("Fcp0"), std::string::npos);
}

TEST_F(Resolution, AnAnalogDesignHasNoDigitalResolution) {
  Set(doc.symbols().ad, 0);
  EXPECT_FALSE(AnalyseResolution(doc.symbols()).applies);
  EXPECT_EQ(doc.symbols().PWMticks.message.find("Limit cycle"), std::string::npos);
}

}  // namespace
}  // namespace vek
