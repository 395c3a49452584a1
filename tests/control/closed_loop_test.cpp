#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "control/closed_loop.h"
#include "control/frequency_response.h"
#include "control/loop_analysis.h"
#include "control/plant_response.h"
#include "control/step_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
using Setup = std::function<void(CSymbols&)>;

struct DesignCase {
  const char* name;
  Setup setup;
};

// A design through the document as the pages make it, with the input and load spread so that every
// corner of the sweep is a different operating point.
CSymbols Build(const Setup& setup) {
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  s.Vs_min.SetByUser(9);
  s.Vs_max.SetByUser(16);
  s.Io_min.SetByUser(0.5);
  setup(s);
  doc.Recalculate();
  return doc.symbols();
}

// A 5 V to 12 V boost (the default design is a step-down one).
void Boost(CSymbols& s, int top, double io) {
  s.top.SetByUser(top);
  s.ctrl.SetByUser(kPeakCurrentMode);
  s.Vs.SetByUser(5);
  s.Vs_min.SetByUser(4.5);
  s.Vs_max.SetByUser(5.5);
  s.Vout.SetByUser(12);
  s.Io.SetByUser(io);
  s.Io_max.SetByUser(io);
  s.Io_min.SetByUser(io / 2);
}

const std::vector<DesignCase> kDesigns = {
    {"BuckVoltageTypeIII", [](CSymbols&) {}},
    {"BuckPeakCurrent", [](CSymbols& s) { s.ctrl.SetByUser(kPeakCurrentMode); }},
    {"FlybackCcmPeakCurrentIsolated",
     [](CSymbols& s) {
       s.top.SetByUser(kFlybackCcm);
       s.ctrl.SetByUser(kPeakCurrentMode);
       s.isolated.SetByUser(kIsolated);
     }},
    {"BoostCcmPeakCurrent", [](CSymbols& s) { Boost(s, kBoostCcm, 0.5); }},
    {"BoostDcmPeakCurrent", [](CSymbols& s) { Boost(s, kBoostDcm, 0.2); }},
    {"FlybackDcmVoltage", [](CSymbols& s) { s.top.SetByUser(kFlybackDcm); }},
    {"BuckDigitalVoltage",
     [](CSymbols& s) {
       s.ad.SetByUser(kDigital);
       s.Fs.SetByUser(400e3);
       s.Fsamp.SetByUser(400e3);
     }},
    {"BuckDigitalPeakCurrent",
     [](CSymbols& s) {
       s.ad.SetByUser(kDigital);
       s.ctrl.SetByUser(kPeakCurrentMode);
     }},
};

std::string Name(const ::testing::TestParamInfo<DesignCase>& p) {
  return p.param.name;
}

class ClosedLoopDesigns : public ::testing::TestWithParam<DesignCase> {};

// The sections the step response is built from must be the loop the Bode page shows: the plant
// factor for factor, the compensator exactly when analog and within the Pade approximant's error
// (a few degrees up to the crossover) when digital.
TEST_P(ClosedLoopDesigns, SectionsReproduceThePlantAndCompensatorOfTheLoopGain) {
  const CSymbols s = Build(GetParam().setup);
  const ClosedLoopModel m = MakeClosedLoopModel(s);
  ASSERT_TRUE(m.valid) << m.problem;
  const double fx = s.Fx_calc.value;
  for (double f : {60.0, 500.0, fx / 3, fx, 3 * fx, s.Fs.value / 3}) {
    const double w = 2 * kPi * f;
    const PlantPoint p = PlantAt(m.plant, w);
    const Complex chain = ChainAt(m.plantChain, w);
    EXPECT_NEAR(std::abs(chain) / p.magnitude, 1.0, 1e-9) << f;
    EXPECT_NEAR(std::remainder(std::arg(chain) - p.phase, 2 * kPi), 0.0, 1e-9) << f;

    const CompensatorPoint c = CompensatorAt(m.compensator, w);
    const Complex comp = ChainAt(m.compensatorChain, w);
    EXPECT_NEAR(20 * std::log10(std::abs(comp)), c.gain, 1e-9) << f;
    const double phaseError = std::fabs(std::remainder(std::arg(comp) - c.phase, 2 * kPi));
    if (s.ad.enumValue == kAnalog || f <= fx) {
      EXPECT_LT(phaseError, s.ad.enumValue == kAnalog ? 1e-9 : 0.05) << f;
    }
  }
}

// Well below the crossover the loop holds the output: |Zout| is the open-loop output impedance
// divided by |1 + T| (T as the Bode page has it). The open-loop impedance is the textbook one,
// written here from the components: voltage mode, the inductor branch against the load and the
// capacitor with its ESR (the branch resistance being the one the plant's damping stands for);
// buck current mode, the current source's output resistance taken from the plant's DC gain (the
// control-to-output gain is the sensed current's gain times that resistance) against the capacitor;
// DCM, a power source (resistance R) against load and capacitor. Well above the crossover the loop
// has let go and the output capacitor with its ESR is what the load sees.
TEST_P(ClosedLoopDesigns, ImpedanceIsTheLoopSuppressedOutputImpedanceBelowAndTheCapacitorAbove) {
  const CSymbols s = Build(GetParam().setup);
  const ClosedLoopModel m = MakeClosedLoopModel(s);
  ASSERT_TRUE(m.valid) << m.problem;
  const FrequencyResponse& r = s.NominalResponse;
  ASSERT_NEAR(r.Freq[0], 50.0, 1e-9);
  const double w = 2 * kPi * r.Freq[0];
  const Complex loop = std::polar(std::pow(10.0, r.LoopGain[0] / 20), r.LoopPhase[0]);
  const double R = s.Vout.value / s.Io.value;
  const Complex jw(0, w);
  const Complex cap = s.Resr.value + 1.0 / (jw * s.C0.value);
  const auto parallel = [](Complex a, Complex b) { return a * b / (a + b); };
  Complex zol = std::nan("");
  const int top = s.top.enumValue;
  if (s.ctrl.enumValue == kVoltageMode && top <= kPushPull) {
    const double L = s.L0.value, C = s.C0.value, Resr = s.Resr.value;
    // s-coefficient of the circuit's characteristic polynomial: C Resr + L/R + Rs C (1 + Resr/R).
    const double Rs = (1 / (s.Wlc.value * s.Q.value) - C * Resr - L / R) / (C * (1 + Resr / R));
    zol = parallel(parallel(Rs + jw * L, R), cap);
  } else if (s.ctrl.enumValue == kPeakCurrentMode && top <= kPushPull) {
    zol = parallel(m.plant.Gdc * s.RI.value / s.Np.value, cap);
  } else if (top == kFlybackDcm) {
    zol = parallel(R / 2, cap);
  }
  const ClosedLoopPoint low = ClosedLoopAt(m, w);
  if (!std::isnan(zol.real())) {
    EXPECT_NEAR(std::abs(low.openImpedance) / std::abs(zol), 1.0, 0.04) << "open loop at 50 Hz";
    EXPECT_NEAR(std::abs(low.impedance) / (std::abs(zol) / std::abs(1.0 + loop)), 1.0, 0.04) << "closed loop at 50 Hz";
  } else {
    // Boost and flyback CCM: the plant's own DC gain and output pole disagree about the output
    // resistance, so only the suppression by the loop is checked.
    EXPECT_NEAR(std::abs(low.impedance) / (std::abs(low.openImpedance) / std::abs(1.0 + loop)), 1.0, 0.01);
  }
  EXPECT_LT(std::abs(low.impedance), std::abs(low.openImpedance) / 10) << "the loop suppresses the impedance";

  // Where the Bode page's loop gain is below -20 dB (|T| < 0.1) above the crossover.
  int checked = 0;
  for (std::size_t i = 0; i < r.size(); i += 10) {
    const double fh = r.Freq[i];
    if (fh < 3 * s.Fx_calc.value || r.LoopGain[i] > -20) continue;
    const double wh = 2 * kPi * fh;
    const double capacitor = std::abs(Complex(s.Resr.value, -1 / (wh * s.C0.value)));
    EXPECT_NEAR(std::abs(ClosedLoopAt(m, wh).impedance) / capacitor, 1.0, 0.12) << fh << " Hz";
    ++checked;
  }
  EXPECT_GT(checked, 0) << "the loop gain never falls below -20 dB";
}

// The step settles where the DC model says: no regulation error with an integrating compensator,
// and the current delivers the new load. The peak found on the 1000-point grid is within 1 % of
// the peak of a 40000-point run of the same model.
TEST_P(ClosedLoopDesigns, LoadStepSettlesAtTheDcRegulationAndResolvesItsPeak) {
  const CSymbols s = Build(GetParam().setup);
  StepSpec spec;
  std::string error;
  ASSERT_TRUE(ResolveStep(s, StepRequest{}, spec, error)) << error;
  const TransientResult r = AnalyseTransient(s, spec);
  ASSERT_TRUE(r.problem.empty()) << r.problem;
  ASSERT_GE(r.waveforms.size(), 2u);
  for (const StepWaveform& w : r.waveforms) {
    ASSERT_TRUE(w.ok()) << w.label << ": " << w.problem;
    ASSERT_EQ(w.vout.size(), r.time.size());
    EXPECT_NEAR(w.finalDeviation, 0.0, 1e-9 * s.Vout.value) << w.label;
    EXPECT_FALSE(std::isnan(w.settlingTime)) << w.label;
    EXPECT_NEAR(w.vout.back(), s.Vout.value + w.finalDeviation, spec.band) << w.label;
    // The new load current through the shown current's ratio to the output current.
    EXPECT_NEAR(w.finalCurrent / w.startCurrent, spec.to / spec.from, 1e-6) << w.label;
    EXPECT_GT(w.peakDeviation, 0.0) << "a load release raises the output: " << w.label;
    EXPECT_GT(w.peakTime, 0.0);
  }

  const std::vector<CornerModel> corners = StepCorners(s, spec);
  StepSpec fine = spec;
  fine.points = 40000;
  const double crossover = s.Fx_calc.value;
  const TransientResult f = AnalyseTransient(corners, fine, crossover);
  ASSERT_TRUE(f.problem.empty());
  ASSERT_EQ(f.waveforms.size(), r.waveforms.size());
  for (std::size_t i = 0; i < r.waveforms.size(); ++i) {
    EXPECT_NEAR(r.waveforms[i].peakDeviation / f.waveforms[i].peakDeviation, 1.0, 0.01) << r.waveforms[i].label;
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, ClosedLoopDesigns, ::testing::ValuesIn(kDesigns), Name);

// --- the averaged buck written out here, integrated with a fine fixed step ---

// The voltage-mode buck as its averaged circuit: inductor with its series resistance, capacitor
// with its ESR, the resistive load and the load step, the compensator as integrator and lead-lag
// stages, the modulator 1/Vramp and, for a digital design, a true transport delay. Integrated by
// RK4 at 1/200000 of the window: the reference the closed-loop model is checked against.
struct CircuitStep {
  std::vector<double> t;
  std::vector<double> v;
  std::vector<double> iL;
};

CircuitStep SimulateAveragedBuck(const CSymbols& s, double from, double to, double window) {
  const bool digital = s.ad.enumValue == kDigital;
  const auto wOf = [&](const CSymbol& designed, const CSymbol& built) {
    return 2 * kPi * (digital ? designed.value : built.value);
  };
  const double w0 = wOf(s.Fcp0, s.Fcp0actual);
  std::vector<std::pair<double, double>> stages = {{wOf(s.Fcz1, s.Fcz1actual), wOf(s.Fcp1, s.Fcp1actual)}};
  if (s.type.enumValue == kTypeIII) stages.push_back({wOf(s.Fcz2, s.Fcz2actual), wOf(s.Fcp2, s.Fcp2actual)});
  const double delay = digital ? s.Td.value / s.Fsamp.value + 0.5 / s.Fs.value : 0.0;

  const double Np = s.Np.value;
  const double VinS = s.Vin.value / Np;
  const double L = s.L0.value, C = s.C0.value, Resr = s.Resr.value, R = s.Vout.value / from;
  const double Rs =
      s.Rdcr.value + s.D.value * ((s.Rswitch.value + s.Rxtp.value) / (Np * Np) + s.Rxts.value + s.Rdiode.value);
  const double io = to - from;
  const double Vramp = s.Vramp.value;

  const int steps = 200000;
  const double h = window / steps;
  const std::size_t lag = static_cast<std::size_t>(std::lround(delay / h));
  // State: iL, vC deviations, integrator, one per lead-lag stage.
  const std::size_t n = 3 + stages.size();
  std::vector<double> x(n, 0.0);
  std::vector<double> controlHistory(steps + 1, 0.0);

  const auto output = [&](const std::vector<double>& y) {  // v from iL and vC
    return (y[1] + Resr * (y[0] - io)) / (1 + Resr / R);
  };
  const auto control = [&](const std::vector<double>& y, double e) {
    double in = y[2];
    for (std::size_t k = 0; k < stages.size(); ++k) {
      const double z = stages[k].first, p = stages[k].second;
      in = (p / z) * in + (1 - p / z) * y[3 + k];
    }
    (void)e;
    return in;
  };
  const auto deriv = [&](const std::vector<double>& y, double duty) {
    std::vector<double> d(n);
    const double v = output(y);
    d[0] = (VinS * duty - Rs * y[0] - v) / L;
    d[1] = (y[0] - io - v / R) / C;
    d[2] = w0 * (-v);
    double in = y[2];
    for (std::size_t k = 0; k < stages.size(); ++k) {
      const double z = stages[k].first, p = stages[k].second;
      d[3 + k] = p * (in - y[3 + k]);
      in = (p / z) * in + (1 - p / z) * y[3 + k];
    }
    return d;
  };

  CircuitStep out;
  for (int k = 0; k <= steps; ++k) {
    const double u = control(x, 0);
    controlHistory[k] = u;
    if (k % (steps / 2000) == 0) {
      out.t.push_back(k * h);
      out.v.push_back(output(x));
      out.iL.push_back(x[0]);
    }
    if (k == steps) break;
    const double duty = (k >= static_cast<int>(lag) ? controlHistory[k - lag] : 0.0) / Vramp;
    // Delay: the duty cycle is held over the step (h is far below the delay and the loop's periods).
    const std::vector<double> k1 = deriv(x, duty);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) y[i] = x[i] + 0.5 * h * k1[i];
    const double duty2 = digital ? duty : control(y, 0) / Vramp;
    const std::vector<double> k2 = deriv(y, duty2);
    for (std::size_t i = 0; i < n; ++i) y[i] = x[i] + 0.5 * h * k2[i];
    const double duty3 = digital ? duty : control(y, 0) / Vramp;
    const std::vector<double> k3 = deriv(y, duty3);
    for (std::size_t i = 0; i < n; ++i) y[i] = x[i] + h * k3[i];
    const double duty4 = digital ? duty : control(y, 0) / Vramp;
    const std::vector<double> k4 = deriv(y, duty4);
    for (std::size_t i = 0; i < n; ++i) x[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  }
  return out;
}

class AveragedBuck : public ::testing::TestWithParam<DesignCase> {};

TEST_P(AveragedBuck, StepMatchesTheAveragedCircuitIntegratedFinely) {
  const CSymbols s = Build(GetParam().setup);
  StepSpec spec;
  std::string error;
  ASSERT_TRUE(ResolveStep(s, StepRequest{}, spec, error)) << error;
  const ClosedLoopModel m = MakeClosedLoopModel(s);
  ASSERT_TRUE(m.valid) << m.problem;
  const double window = 10 / s.Fx_calc.value;
  std::vector<double> time;
  const int points = 2001;
  for (int k = 0; k < points; ++k) time.push_back(window * k / (points - 1));
  const StepWaveform w = SimulateStep(m, spec, time);
  ASSERT_TRUE(w.ok()) << w.problem;
  const CircuitStep ref = SimulateAveragedBuck(s, spec.from, spec.to, window);
  ASSERT_EQ(ref.v.size(), time.size());

  double refPeak = 0.0, refPeakTime = 0.0, worst = 0.0, worstI = 0.0, refIPeak = 0.0;
  for (std::size_t k = 0; k < time.size(); ++k) {
    if (std::fabs(ref.v[k]) > std::fabs(refPeak)) {
      refPeak = ref.v[k];
      refPeakTime = ref.t[k];
    }
    refIPeak = std::max(refIPeak, std::fabs(ref.iL[k]));
  }
  for (std::size_t k = 1; k < time.size(); ++k) {
    worst = std::max(worst, std::fabs((w.vout[k] - s.Vout.value) - ref.v[k]));
    worstI = std::max(worstI, std::fabs((w.current[k] - w.startCurrent) - ref.iL[k]));
  }
  // The plant's double pole leaves out the series resistance's share of the DC gain (R against
  // R + Rs), a few per cent; the Pade delay adds a little for the digital design.
  EXPECT_NEAR(w.peakDeviation / refPeak, 1.0, 0.03);
  EXPECT_NEAR(w.peakTime, refPeakTime, 0.03 * window);
  EXPECT_LT(worst, 0.05 * std::fabs(refPeak)) << "waveform shape";
  EXPECT_LT(worstI, 0.05 * refIPeak) << "inductor current shape";
}

INSTANTIATE_TEST_SUITE_P(Designs, AveragedBuck, ::testing::Values(kDesigns[0], kDesigns[6]), Name);

// --- inputs and limits ---

TEST(StepRequests, BadStepsAreRefusedWithAReasonAndTheDefaultsFollowTheDesign) {
  const CSymbols s = Build([](CSymbols&) {});
  const double Io = s.Io.value;
  struct Case {
    const char* what;
    StepRequest request;
    const char* reason;  // empty: accepted
  };
  const auto load = [](std::optional<double> from, std::optional<double> to, double rise = 0) {
    StepRequest r;
    r.from = from;
    r.to = to;
    r.rise = rise;
    return r;
  };
  StepRequest lineOutside;
  lineOutside.kind = StepKind::kLine;
  lineOutside.to = s.Vin_max.value * 1.5;
  StepRequest zeroBand;
  zeroBand.band = 0.0;
  StepRequest fewPoints;
  fewPoints.points = 3;
  const std::vector<Case> cases = {
      {"defaults", StepRequest{}, ""},
      {"ideal step", load(Io, 0.5 * Io, 0.0), ""},
      {"ramp", load(0.1 * Io, 2 * Io, 5e-6), ""},
      {"negative load", load(Io, -0.5), "zero or more"},
      {"above twice Io", load(Io, 2.01 * Io), "outside the design's range"},
      {"from no load", load(0.0, Io), "above zero"},
      {"no step", load(Io, Io), "nothing to step"},
      {"negative rise", load(Io, 0.5 * Io, -1e-6), "rise time"},
      {"nan load", load(Io, std::nan("")), "zero or more"},
      {"line outside range", lineOutside, "outside the design's input range"},
      {"zero band", zeroBand, "settling band"},
      {"three points", fewPoints, "points"},
  };
  for (const Case& c : cases) {
    StepSpec spec;
    std::string error;
    const bool ok = ResolveStep(s, c.request, spec, error);
    if (std::string(c.reason).empty()) {
      EXPECT_TRUE(ok) << c.what << ": " << error;
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
  }
  StepSpec spec;
  std::string error;
  ASSERT_TRUE(ResolveStep(s, StepRequest{}, spec, error));
  EXPECT_DOUBLE_EQ(spec.from, Io);
  EXPECT_DOUBLE_EQ(spec.to, Io * s.Io_step_per.value);
  EXPECT_DOUBLE_EQ(spec.band, 0.01 * s.Vout.value);
}

TEST(StepLimits, AStepNeedingMoreDutyThanTheModulatorGivesIsMarked) {
  // A load application at the lowest input: the inductor current must rise, the duty cycle with it.
  const CSymbols s = Build([](CSymbols&) {});
  StepRequest request;
  request.from = 0.2 * s.Io.value;
  request.to = 2 * s.Io.value;
  StepSpec spec;
  std::string error;
  ASSERT_TRUE(ResolveStep(s, request, spec, error)) << error;
  const TransientResult r = AnalyseTransient(s, spec);
  ASSERT_TRUE(r.problem.empty()) << r.problem;
  for (const StepWaveform& w : r.waveforms) {
    ASSERT_TRUE(w.ok());
    EXPECT_GT(w.dutyMax, w.duty.front()) << w.label;
    EXPECT_EQ(w.dutyLimited(), w.dutyMax > w.dutyLimit || w.dutyMin < 0) << w.label;
  }

  // With the limit a little above the operating duty cycle at the lowest input every operating
  // point runs into it (the compensator's high-frequency gain asks for it at once on a step this
  // large).
  const CSymbols tight = Build([](CSymbols& t) { t.Dlim.SetByUser(0.45); });
  ASSERT_LT(tight.Dmax.value, 0.45);
  const TransientResult limited = AnalyseTransient(tight, spec);
  ASSERT_TRUE(limited.problem.empty()) << limited.problem;
  for (const StepWaveform& w : limited.waveforms) {
    EXPECT_TRUE(w.dutyLimited()) << w.label;
    EXPECT_GE(w.dutyLimitTime, 0.0) << w.label;
    EXPECT_LT(w.dutyLimitTime, w.peakTime) << w.label;
    EXPECT_DOUBLE_EQ(w.dutyLimit, 0.45);
  }
}

TEST(StepLimits, AnUnstableLoopOrAMissingModelGivesAReasonAndNoWaveform) {
  // A digital loop whose computation delay eats the phase margin.
  const CSymbols slow = Build([](CSymbols& s) {
    s.ad.SetByUser(kDigital);
    s.Td.SetByUser(12);
  });
  StepSpec spec;
  std::string error;
  ASSERT_TRUE(ResolveStep(slow, StepRequest{}, spec, error));
  const TransientResult r = AnalyseTransient(slow, spec);
  EXPECT_NE(r.problem.find("unstable"), std::string::npos) << r.problem;
  for (const StepWaveform& w : r.waveforms) {
    if (!w.ok()) {
      EXPECT_TRUE(w.vout.empty());
    }
  }

  const CSymbols generic = Build([](CSymbols& s) { s.top.SetByUser(kGeneric); });
  const TransientResult g = AnalyseTransient(generic, spec);
  EXPECT_NE(g.problem.find("Generic"), std::string::npos) << g.problem;
  EXPECT_TRUE(g.waveforms.empty());
}

TEST(OperatingCorners, VisitsNominalThenEachCornerOnceAndRestoresTheDesign) {
  const CSymbols before = Build([](CSymbols& s) {
    s.ctrl.SetByUser(kPeakCurrentMode);
    s.Io_min.SetByUser(0.5);
  });
  CSymbols s = before;
  std::vector<std::string> labels;
  std::vector<double> vins, ios;
  ForEachOperatingCorner(s, std::nullopt, 1.25, [&](const CSymbols& c, const std::string& label) {
    labels.push_back(label);
    vins.push_back(c.Vin.value);
    ios.push_back(c.Io.value);
  });
  // The load is the step's start everywhere, so the load corners fold into the input ones.
  ASSERT_EQ(labels, (std::vector<std::string>{"nominal", "Vin_min", "Vin_max"}));
  EXPECT_EQ(vins, (std::vector<double>{before.Vin.value, before.Vin_min.value, before.Vin_max.value}));
  for (double io : ios) EXPECT_EQ(io, 1.25);
  for (int i = 0; i < kSymbolCount; ++i) {
    const CSymbol& a = before[i];
    const CSymbol& b = s[i];
    if (std::isnan(a.value)) continue;
    EXPECT_EQ(a.value, b.value) << a.name;
  }
}

}  // namespace
}  // namespace vek
