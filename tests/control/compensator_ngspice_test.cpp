// Every analog compensator network, netlisted as the exported controller fragment wires it and with
// the component values Vek designed, simulated by ngspice (AC analysis) and compared with Vek's
// compensator response from a hundredth of the crossover frequency up to half the switching
// frequency. Skipped when ngspice is not installed.
//
// Parts of the fragments that are not part of the network's design are replaced by their
// small-signal equivalents at the operating point the design sets; each is listed where it appears:
// - the error amplifier (op-amp, shunt reference) is ideal: a gain of 1e8 without a pole, as the
//   design assumes; the exported op-amp's finite bandwidth is the amplifier's, not the network's.
//   The op-amp's output clamp to its rails is a unity buffer between the rails and left out;
// - the diodes are conducting: the LED's and the zener's models are piecewise linear with an on
//   resistance of 1 ohm and 1 mOhm, which stay in the circuit as resistors; their forward voltages
//   only set the operating point. The LED's 1 ohm in series with Rled is the one difference Vek does
//   not model: it lowers the gain by 20 log10(1 + 1 ohm/Rled), under 0.03 dB for Rled above 300 ohms;
// - sources are AC ground except the probe at the output.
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
constexpr double kGainTolerance = 0.1;   // dB
constexpr double kPhaseTolerance = 1.0;  // degrees

struct Network {
  const char* name;
  std::vector<std::pair<const char*, double>> sets;
};

void PrintTo(const Network& n, std::ostream* os) {
  *os << n.name;
}

void Apply(CVekDoc& doc, const std::vector<std::pair<const char*, double>>& sets) {
  CSymbols& s = doc.symbols();
  for (const auto& [name, value] : sets) {
    const int ordinal = s.FindByName(name);
    ASSERT_GE(ordinal, 0) << name;
    s[ordinal].SetByUser(value);
    doc.RecalculateAfterChange(ordinal);
  }
}

std::string Line(const char* name, const char* a, const char* b, double value) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %s %s %.17g\n", name, a, b, value);
  return text;
}

// The op-amp networks (fragments 259, 260): R1 from the output to the inverting input, Rb to
// ground, R2 in series with C1 and C3 across both from that input to the output; Type III adds R3
// in series with C2 across R1.
std::string OpAmpNetwork(const CSymbols& s, bool typeIII) {
  std::string c = "VOUT vout 0 DC 0 AC 1\nVREF ref 0 DC 0\n";
  c += Line("R1", "vout", "fb", s.R1.value);
  c += Line("Rb", "fb", "0", s.Rb.value);
  c += Line("R2", "fb", "z1", s.R2.value);
  c += Line("C1", "z1", "ctrl", s.C1.value);
  c += Line("C3", "fb", "ctrl", s.C3.value);
  if (typeIII) {
    c += Line("R3", "vout", "z2", s.R3.value);
    c += Line("C2", "z2", "fb", s.C2.value);
  }
  c += "EU1 ctrl 0 ref fb 1e8\n";
  return c;
}

// The transconductance networks (fragments 1391, 1392): the amplifier drives gm (Vref - Vfb) into
// the output node, loaded by its 1 GOhm output resistance, R2 in series with C1, and C3.
std::string TransconductanceNetwork(const CSymbols& s, bool typeIII) {
  std::string c = "VOUT vout 0 DC 0 AC 1\nVREF ref 0 DC 0\n";
  c += Line("R1", "vout", "fb", s.R1.value);
  c += Line("Rb", "fb", "0", s.Rb.value);
  if (typeIII) {
    c += Line("R3", "vout", "z2", s.R3.value);
    c += Line("C2", "z2", "fb", s.C2.value);
  }
  c += Line("GOTA 0 ctrl", "ref", "fb", s.gm.value);
  c += "ROTA ctrl 0 1G\n";
  c += Line("R2", "ctrl", "z1", s.R2.value);
  c += Line("C1", "z1", "0", s.C1.value);
  c += Line("C3", "ctrl", "0", s.C3.value);
  return c;
}

// The shunt reference with the optocoupler (fragments 301, 302 without zener; 256, 261 with one):
// R1/Rb divider into the reference input, R2-C1 from the cathode to it, Type III adds R3-C3 across
// R1. The LED string (Rled, the LED, the 0 V sense source) runs from the output, or from the zener
// node fed through Rz, to the cathode, with Rbias across LED and sense source. The transistor sinks
// CTR times the LED current from the control node, pulled up by Rpullup and loaded by Copto and C2.
std::string ReferenceNetwork(const CSymbols& s, bool typeIII, bool zener) {
  std::string c = "VOUT vout 0 DC 0 AC 1\n";
  c += Line("R1", "vout", "ref", s.R1.value);
  c += Line("Rb", "ref", "0", s.Rb.value);
  c += Line("C1", "k", "z1", s.C1.value);
  c += Line("R2", "z1", "ref", s.R2.value);
  if (typeIII) {
    c += Line("R3", "vout", "z2", s.R3.value);
    c += Line("C3", "z2", "ref", s.C3.value);
  }
  c += "EU1 k 0 0 ref 1e8\n";
  const char* ledSupply = "vout";
  if (zener) {
    c += Line("Rz", "vout", "vz", s.Rz.value);
    c += "RDZ vz zk 1m\nVZ zk 0 DC 0\n";
    ledSupply = "vz";
  }
  c += Line("Rled", ledSupply, "la", s.Rled.value);
  c += Line("Rbias", "la", "k", s.Rbias.value);
  c += "RDOPTO la lc 1\nVLED lc k DC 0\n";
  c += Line("FOPTO ctrl", "0", "VLED", s.CTR.value);
  c += Line("Rpullup", "vpu", "ctrl", s.Rpullup.value);
  c += "VPULLUP vpu 0 DC 0\n";
  c += Line("Copto", "ctrl", "0", s.Copto.value);
  c += Line("C2", "ctrl", "0", s.C2.value);
  return c;
}

std::string NetworkCircuit(const CSymbols& s) {
  const bool typeIII = s.type.enumValue == kTypeIII;
  if (s.isolated.enumValue == kIsolated) return ReferenceNetwork(s, typeIII, s.Vz.value > 0.0);
  if (s.ot.enumValue == 1) return TransconductanceNetwork(s, typeIII);
  return OpAmpNetwork(s, typeIII);
}

class CompensatorAgainstNgspice : public ::testing::TestWithParam<Network> {
 protected:
  void SetUp() override {
    if (!NgspiceAvailable()) GTEST_SKIP() << "ngspice is not installed";
  }
};

TEST_P(CompensatorAgainstNgspice, ResponseMatchesTheSimulatedNetwork) {
  CVekDoc doc;
  Apply(doc, GetParam().sets);
  const CSymbols& s = doc.symbols();
  ASSERT_EQ(s.ad.enumValue, kAnalog);
  const double fx = s.Fx.value;
  const double fs = s.Fs.value;

  const std::vector<AcPoint> sim = RunAcSweep(NetworkCircuit(s), "-v(ctrl)/v(vout)", fx / 100, fs / 2, 20);
  ASSERT_FALSE(sim.empty());
  std::vector<double> freqs;
  for (const AcPoint& p : sim) freqs.push_back(p.freq);
  FrequencyResponse vek;
  EvaluateResponse(s, freqs, vek);
  ASSERT_EQ(vek.CompGain.size(), sim.size());

  double worstGain = 0.0;
  double worstPhase = 0.0;
  for (std::size_t i = 0; i < sim.size(); ++i) {
    const double dg = vek.CompGain[i] - sim[i].gainDb;
    const double dp = PhaseDifference(vek.CompPhase[i] * kDegreesPerRadian, sim[i].phaseDeg);
    EXPECT_LE(std::abs(dg), kGainTolerance)
        << sim[i].freq << " Hz: Vek " << vek.CompGain[i] << " dB, ngspice " << sim[i].gainDb << " dB";
    EXPECT_LE(std::abs(dp), kPhaseTolerance) << sim[i].freq << " Hz: Vek " << vek.CompPhase[i] * kDegreesPerRadian
                                             << " deg, ngspice " << sim[i].phaseDeg << " deg";
    worstGain = std::max(worstGain, std::abs(dg));
    worstPhase = std::max(worstPhase, std::abs(dp));
  }
  RecordProperty("worst_gain_db", std::to_string(worstGain));
  RecordProperty("worst_phase_deg", std::to_string(worstPhase));
  std::printf("[ measured ] %s: worst %.4f dB, %.4f deg over %zu points\n", GetParam().name, worstGain, worstPhase,
              sim.size());
}

// The flyback of the reported case: 36-60 V in, 3.3 V at 2 A out, 100 kHz, peak current mode.
const std::vector<std::pair<const char*, double>> kFlyback{{"top", kFlybackCcm},
                                                           {"ctrl", kPeakCurrentMode},
                                                           {"isolated", kIsolated},
                                                           {"Vs", 48},
                                                           {"Vs_min", 36},
                                                           {"Vs_max", 60},
                                                           {"Vout", 3.3},
                                                           {"Io", 2},
                                                           {"Fs", 100e3}};

std::vector<std::pair<const char*, double>> Flyback(std::vector<std::pair<const char*, double>> more) {
  std::vector<std::pair<const char*, double>> sets = kFlyback;
  sets.insert(sets.end(), more.begin(), more.end());
  return sets;
}

INSTANTIATE_TEST_SUITE_P(
    EveryNetwork, CompensatorAgainstNgspice,
    ::testing::Values(
        Network{"OpAmpTypeII", {{"type", kTypeII}}}, Network{"OpAmpTypeIII", {}},
        Network{"TransconductanceTypeII", {{"ot", 1}, {"type", kTypeII}}},
        Network{"TransconductanceTypeIII", {{"ot", 1}}},
        Network{"CurrentModeOpAmpTypeII", {{"ctrl", kPeakCurrentMode}, {"type", kTypeII}}},
        // Without zener: 3.3 V with the low-voltage references, 5 V with the TL431.
        Network{"Lmv431DirectTypeII", Flyback({{"type", kTypeII}})},
        Network{"Lmv431DirectTypeIII", Flyback({{"type", kTypeIII}})},
        Network{"Tlv431DirectTypeII", Flyback({{"erroramptype", 0}, {"type", kTypeII}})},
        Network{"Tl431DirectTypeII", Flyback({{"erroramptype", 1}, {"Vout", 5}, {"type", kTypeII}})},
        Network{"Tl431DirectTypeIII", Flyback({{"erroramptype", 1}, {"Vout", 5}, {"type", kTypeIII}})},
        Network{"Tl431DirectFx5k", Flyback({{"erroramptype", 1}, {"Vout", 5}, {"type", kTypeII}, {"Fx", 5000}})},
        // With zener.
        Network{"Lmv431ZenerTypeII", Flyback({{"Vout", 12}, {"Io", 1}, {"type", kTypeII}})},
        Network{"Tlv431ZenerTypeIII", Flyback({{"erroramptype", 0}, {"Vout", 5}, {"type", kTypeIII}})},
        Network{"Tl431ZenerTypeII", Flyback({{"erroramptype", 1}, {"Vout", 12}, {"Io", 1}, {"type", kTypeII}})},
        Network{"Tl431ZenerTypeIII", Flyback({{"erroramptype", 1}, {"Vout", 12}, {"Io", 1}, {"type", kTypeIII}})},
        // Voltage-mode forward: Type III's zeros on the L-C resonance, with and without zener.
        Network{"ForwardZenerTypeIII", {{"top", kForward}, {"isolated", kIsolated}, {"Vs", 48}, {"Vout", 12}}},
        Network{"ForwardDirectTypeIII", {{"top", kForward}, {"isolated", kIsolated}, {"Vs", 48}, {"Vout", 3.3}}}),
    [](const ::testing::TestParamInfo<Network>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// The design of a network with the direct LED path: with the simulated network in place of Vek's
// compensator, the loop must cross at Fx with the demanded phase margin; where the bias limit makes
// that impossible, Rled says so and the loop indeed crosses well above Fx.

struct DirectPathDesign {
  const char* name;
  std::vector<std::pair<const char*, double>> sets;
  bool reachable;
};

void PrintTo(const DirectPathDesign& d, std::ostream* os) {
  *os << d.name;
}

struct Crossing {
  double freq = 0.0;
  double phaseMarginDeg = 0.0;
};

// The first 0 dB crossing of Vek's plant times the simulated compensator, interpolated on log f.
Crossing SimulatedLoopCrossing(const CSymbols& s, const std::vector<AcPoint>& comp) {
  std::vector<double> freqs;
  for (const AcPoint& p : comp) freqs.push_back(p.freq);
  FrequencyResponse plant;
  EvaluateResponse(s, freqs, plant);
  Crossing c;
  for (std::size_t i = 1; i < comp.size(); ++i) {
    const double g0 = plant.PlantGain[i - 1] + comp[i - 1].gainDb;
    const double g1 = plant.PlantGain[i] + comp[i].gainDb;
    if (g0 > 0.0 && g1 <= 0.0) {
      const double t = g0 / (g0 - g1);
      c.freq = std::pow(10.0, std::log10(freqs[i - 1]) + t * (std::log10(freqs[i]) - std::log10(freqs[i - 1])));
      const double p0 = plant.PlantPhase[i - 1] * kDegreesPerRadian + comp[i - 1].phaseDeg;
      const double p1 = plant.PlantPhase[i] * kDegreesPerRadian + comp[i].phaseDeg;
      c.phaseMarginDeg = 180.0 + PhaseDifference(p0 + t * (p1 - p0), 0.0);
      return c;
    }
  }
  return c;
}

class DirectPathAgainstNgspice : public ::testing::TestWithParam<DirectPathDesign> {
 protected:
  void SetUp() override {
    if (!NgspiceAvailable()) GTEST_SKIP() << "ngspice is not installed";
  }
};

TEST_P(DirectPathAgainstNgspice, LoopCrossesAtFxWithTheDemandedMargin) {
  const DirectPathDesign& d = GetParam();
  CVekDoc doc;
  Apply(doc, Flyback(d.sets));
  const CSymbols& s = doc.symbols();
  ASSERT_EQ(s.Vz.value, 0.0);  // no zener: the LED runs from the output
  const std::vector<AcPoint> comp =
      RunAcSweep(NetworkCircuit(s), "-v(ctrl)/v(vout)", s.Fx.value / 4, s.Fs.value / 2, 200);
  ASSERT_FALSE(comp.empty());
  const Crossing c = SimulatedLoopCrossing(s, comp);
  std::printf("[ measured ] %s: simulated loop crosses at %.0f Hz (Fx %.0f Hz) with %.2f deg (demanded %.0f)\n", d.name,
              c.freq, s.Fx.value, c.phaseMarginDeg, s.Omd.value);
  if (d.reachable) {
    EXPECT_EQ(s.Rled.message, "");
    EXPECT_LE(s.Rled.value, s.Rled_max.value);
    EXPECT_GE(s.Rled.value, s.Rled.recommendedMin);
    EXPECT_NEAR(c.freq / s.Fx.value, 1.0, 0.01);
    EXPECT_NEAR(c.phaseMarginDeg, s.Omd.value, 0.5);
  } else {
    EXPECT_NE(s.Rled.message.find("Without a zener"), std::string::npos);
    EXPECT_GT(s.Rled.recommendedMin, s.Rled_max.value);  // the gain needs more than the bias allows
    EXPECT_GT(c.freq, 2 * s.Fx.value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, DirectPathAgainstNgspice,
    ::testing::Values(
        DirectPathDesign{"Lmv431TypeII8k", {{"type", kTypeII}, {"Fx", 8000}}, true},
        DirectPathDesign{"Lmv431TypeIII8k", {{"type", kTypeIII}, {"Fx", 8000}}, true},
        DirectPathDesign{"Tl431TypeII8k", {{"erroramptype", 1}, {"Vout", 5}, {"type", kTypeII}, {"Fx", 8000}}, true},
        DirectPathDesign{"Tl431TypeIII8k", {{"erroramptype", 1}, {"Vout", 5}, {"type", kTypeIII}, {"Fx", 8000}}, true},
        // A lower pull-up voltage lowers the direct path's gain: Rled reaches Rled_max.
        DirectPathDesign{"Tlv431LowPullup", {{"erroramptype", 0}, {"type", kTypeII}, {"Vpullup", 2.5}}, true},
        // The reported design: 8 V pull-up over 0.67 V of LED headroom.
        DirectPathDesign{"ReportedTypeII", {{"type", kTypeII}}, false},
        DirectPathDesign{"ReportedTypeIII", {{"type", kTypeIII}}, false}),
    [](const ::testing::TestParamInfo<DirectPathDesign>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vek
