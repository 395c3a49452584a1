// The voltage-mode power stage of every buck-derived topology as the textbook averaged-switch model
// (duty d = v_c/Vramp switching the reflected input into L0 and its averaged conduction
// resistance, then C0 with its ESR and the load), written here as a SPICE circuit with Vek's
// component values and simulated by ngspice, against Vek's plant response below Fs/10. Skipped when
// ngspice is not installed.
//
// Known differences between the two models, each inside the 1 dB / 5 degree bands (measured: buck
// 0.56 dB / 1.8 deg, buck 5 V 10 A 0.79 dB / 4.0 deg, the isolated stages 0.38 dB / 3.8 deg at most):
// - modulator gain: the buck's switch node swings from Vin down to -Vdiode, so the averaged switch
//   gives (Vin + Vdiode)/Vramp where Vek uses Vin/Vramp (0.42 dB at 12 V with 0.6 V of diode drop);
//   the isolated stages have a diode conducting in both states and give Vin/Np/Vramp like Vek;
// - the averaged conduction resistance Rs divides the DC gain by 1 + Rs/R in the circuit; Vek's gain
//   leaves it out (0.33 dB at 5 V, 10 A, where R is 0.5 ohm);
// - damping: the circuit counts the freewheeling diode's Rdiode during 1 - D and both switches in
//   series in the two-switch forward and the full bridge, where Vek counts Rdiode during D and one
//   Rswitch; this only changes Q, which shows near the L-C resonance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "control/frequency_response.h"
#include "model/enumerations.h"
#include "model/vek_doc.h"
#include "ngspice_ac.h"

namespace vek {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kGainTolerance = 1.0;   // dB
constexpr double kPhaseTolerance = 5.0;  // degrees

struct Stage {
  const char* name;
  int top;
  std::vector<std::pair<const char*, double>> sets;
};

void PrintTo(const Stage& st, std::ostream* os) {
  *os << st.name;
}

std::string Line(const char* name, const char* a, const char* b, double value) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %s %s %.17g\n", name, a, b, value);
  return text;
}

// The averaged buck-derived stage: the switched, reflected input and the series resistance of the
// conducting path averaged over the period, L0 with its winding resistance, C0 with its ESR, the load.
std::string AveragedBuckStage(const CSymbols& s) {
  const int top = s.top.enumValue;
  const double d = s.D.value;
  const double np = s.Np.value;
  double inputSwing = s.Vin.value / np;
  double resistance = 0.0;
  if (top == kBuck) {
    inputSwing += s.Vdiode.value;
    resistance = d * s.Rswitch.value + (1 - d) * s.Rdiode.value;
  } else {
    const bool twoInSeries = top == kTwoSwitchForward || top == kFullBridge;
    const double diodes = (top == kHalfBridge || top == kFullBridge || top == kPushPull) && s.rt.enumValue == 2 ? 2 : 1;
    resistance = d * ((twoInSeries ? 2 : 1) * s.Rswitch.value + s.Rxtp.value) / (np * np) + d * s.Rxts.value +
                 diodes * s.Rdiode.value;
  }
  std::string c = "VC c 0 DC 0 AC 1\n";
  c += Line("ESW sw 0 c", "0", "", inputSwing / s.Vramp.value);
  c += Line("RAVG", "sw", "l", resistance);
  c += Line("L0", "l", "x", s.L0.value);
  c += Line("RDCR", "x", "out", s.Rdcr.value);
  c += Line("C0", "out", "e", s.C0.value);
  c += Line("RESR", "e", "0", s.Resr.value);
  c += Line("RLOAD", "out", "0", s.Vout.value / s.Io.value);
  return c;
}

class PlantAgainstNgspice : public ::testing::TestWithParam<Stage> {
 protected:
  void SetUp() override {
    if (!NgspiceAvailable()) GTEST_SKIP() << "ngspice is not installed";
  }
};

TEST_P(PlantAgainstNgspice, VoltageModeStageMatchesTheAveragedSwitchModel) {
  const Stage& st = GetParam();
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  std::vector<std::pair<const char*, double>> sets{{"top", st.top}};
  sets.insert(sets.end(), st.sets.begin(), st.sets.end());
  for (const auto& [name, value] : sets) {
    const int ordinal = s.FindByName(name);
    ASSERT_GE(ordinal, 0) << name;
    s[ordinal].SetByUser(value);
    doc.RecalculateAfterChange(ordinal);
  }
  ASSERT_EQ(s.ctrl.enumValue, kVoltageMode);

  const std::vector<AcPoint> sim = RunAcSweep(AveragedBuckStage(s), "v(out)", 50.0, s.Fs.value / 10, 40);
  ASSERT_FALSE(sim.empty());
  std::vector<double> freqs;
  for (const AcPoint& p : sim) freqs.push_back(p.freq);
  FrequencyResponse vek;
  EvaluateResponse(s, freqs, vek);
  ASSERT_EQ(vek.PlantGain.size(), sim.size());

  double worstGain = 0.0;
  double worstPhase = 0.0;
  for (std::size_t i = 0; i < sim.size(); ++i) {
    const double dg = vek.PlantGain[i] - sim[i].gainDb;
    const double dp = PhaseDifference(vek.PlantPhase[i] * kDegreesPerRadian, sim[i].phaseDeg);
    EXPECT_LE(std::abs(dg), kGainTolerance)
        << sim[i].freq << " Hz: Vek " << vek.PlantGain[i] << " dB, ngspice " << sim[i].gainDb << " dB";
    EXPECT_LE(std::abs(dp), kPhaseTolerance) << sim[i].freq << " Hz: Vek " << vek.PlantPhase[i] * kDegreesPerRadian
                                             << " deg, ngspice " << sim[i].phaseDeg << " deg";
    worstGain = std::max(worstGain, std::abs(dg));
    worstPhase = std::max(worstPhase, std::abs(dp));
  }
  std::printf("[ measured ] %s: worst %.3f dB, %.3f deg below %.0f Hz (Q %.3f)\n", st.name, worstGain, worstPhase,
              s.Fs.value / 10, s.Q.value);
}

std::vector<std::pair<const char*, double>> With(std::vector<std::pair<const char*, double>> sets,
                                                 const std::vector<std::pair<const char*, double>>& more) {
  sets.insert(sets.end(), more.begin(), more.end());
  return sets;
}

const std::vector<std::pair<const char*, double>> k48V{{"Vs", 48}, {"Vs_min", 36}, {"Vs_max", 60}};
const std::vector<std::pair<const char*, double>> k12V5V10A{{"Vout", 5}, {"Io", 10}, {"Fs", 500e3}};

// The conduction resistances entered by the user, so that every stage works with the values the
// design shows.
const std::vector<std::pair<const char*, double>> kResistances{
    {"Rswitch", 0.02}, {"Rxtp", 0.05}, {"Rxts", 0.005}, {"Rdcr", 0.01}, {"Rdiode", 0.0}};

INSTANTIATE_TEST_SUITE_P(EnteredResistances, PlantAgainstNgspice,
                         ::testing::Values(Stage{"Buck", kBuck, kResistances},
                                           Stage{"Buck5V10A", kBuck, With(k12V5V10A, kResistances)},
                                           Stage{"Forward", kForward, With(k48V, kResistances)},
                                           Stage{"TwoSwitchForward", kTwoSwitchForward, With(k48V, kResistances)},
                                           Stage{"HalfBridge", kHalfBridge, With(k48V, kResistances)},
                                           Stage{"FullBridge", kFullBridge, With(k48V, kResistances)},
                                           Stage{"PushPull", kPushPull, With(k48V, kResistances)}),
                         [](const ::testing::TestParamInfo<Stage>& i) { return std::string(i.param.name); });

// The resistances Vek sizes itself, which the loss budget settles together with the duty cycle:
// the plant must be damped by the values the design ends up showing.
INSTANTIATE_TEST_SUITE_P(DesignedResistances, PlantAgainstNgspice,
                         ::testing::Values(Stage{"Buck", kBuck, {}}, Stage{"Buck5V10A", kBuck, k12V5V10A},
                                           Stage{"Forward", kForward, k48V},
                                           Stage{"TwoSwitchForward", kTwoSwitchForward, k48V},
                                           Stage{"HalfBridge", kHalfBridge, k48V},
                                           Stage{"FullBridge", kFullBridge, k48V}, Stage{"PushPull", kPushPull, k48V}),
                         [](const ::testing::TestParamInfo<Stage>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vek
