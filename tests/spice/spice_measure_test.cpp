// What the ngspice back end computes itself: numbers and expressions as the simulators write them,
// the measurements and Fourier tables taken from saved waveforms (checked against hand-worked
// values and read back through the log parser), and the translation of the other simulator's
// constructs into an ngspice deck.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bode/bode_data.h"
#include "model/errors.h"
#include "model/symbols.h"
#include "spice/asc_netlist.h"
#include "spice/log_parser.h"
#include "spice/ngspice_netlist.h"
#include "spice/spice_expression.h"
#include "spice/spice_measure.h"

namespace vek {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(SpiceNumbers, ReadScaleSuffixesAndIgnoreUnits) {
  const std::vector<std::pair<const char*, std::optional<double>>> cases = {
      {"10uF", 10e-6},
      {"1.5Meg", 1.5e6},
      {"100K", 100e3},
      {"2m", 2e-3},
      {"2M", 2e-3},
      {"1e-3", 1e-3},
      {"-4.7n", -4.7e-9},
      {"3mil", 76.2e-6},
      {".5p", 0.5e-12},
      {"7", 7.0},
      {"200.0000000000000000k", 200e3},
      {"1G", 1e9},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"5 k", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::optional<double> v = ParseSpiceNumber(text);
    ASSERT_EQ(v.has_value(), expected.has_value());
    if (v) {
      EXPECT_NEAR(*v, *expected, 1e-12 * std::fabs(*expected));
    }
  }
}

TEST(SpiceExpressions, EvaluateWithParametersAndFunctions) {
  CSpiceParameters p;
  ASSERT_TRUE(p.AddLine(" a=2 b = {a*3}  Ts={1/200k} c=limit(7,0,5)"));
  p.Set("loop", "{loop+1}");
  const std::vector<std::pair<const char*, std::optional<double>>> cases = {
      {"{a}+b", 8.0},
      {"2+3*4**2", 50.0},
      {"-2**2", -4.0},
      {"(1<2)+(3>=3)+(2==3)", 2.0},
      {"if(0,1,2)+if(1,10,20)", 12.0},
      {"limit(-1,0,3)", 0.0},
      {"c", 5.0},
      {"a>1 ? 1 : 2", 1.0},
      {"max(a,b)-min(a,b)", 4.0},
      {"{{a}+{1/{b}}}", 2.0 + 1.0 / 6.0},
      {"Ts", 5e-6},
      {"sqrt(b+3)*abs(-1)", 3.0},
      {"!0 && 1 || 0", 1.0},
      {"missing+1", std::nullopt},
      {"loop", std::nullopt},  // circular
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::optional<double> v = p.Evaluate(text);
    ASSERT_EQ(v.has_value(), expected.has_value());
    if (v) {
      EXPECT_NEAR(*v, *expected, 1e-12);
    }
  }
  EXPECT_THROW(CSpiceExpression("nosuch(1)"), FileError);
  EXPECT_THROW(CSpiceExpression("(1+2"), FileError);
  // Hostile nesting and endless chains are refused, not a crash.
  EXPECT_THROW(CSpiceExpression(std::string(100000, '(') + "1" + std::string(100000, ')')), FileError);
  EXPECT_THROW(CSpiceExpression(std::string(100000, '-') + "1"), FileError);
  std::string chain = "1";
  for (int k = 0; k < 50000; ++k) chain += "+1";
  EXPECT_THROW(CSpiceExpression{chain}, FileError);
  const CSpiceExpression e("V(a,b)*I(R1)+V(c)/k");
  EXPECT_EQ(e.Nodes(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(e.Elements(), (std::vector<std::string>{"r1"}));
  EXPECT_EQ(e.Names(), (std::vector<std::string>{"k"}));
}

// Waveforms given point by point, as a raw file would give them.
struct Waves {
  std::vector<double> time;
  std::map<std::string, std::vector<double>> v, i;
  SpiceWaveforms Get() const {
    SpiceWaveforms w;
    w.time = time;
    w.voltage = [this](std::string_view n) -> const std::vector<double>* {
      const auto it = v.find(std::string(n));
      return it == v.end() ? nullptr : &it->second;
    };
    w.current = [this](std::string_view n) -> const std::vector<double>* {
      const auto it = i.find(std::string(n));
      return it == i.end() ? nullptr : &it->second;
    };
    return w;
  }
};

TEST(SpiceMeasurements, IntegrateTheWaveformOverTheInterval) {
  // A triangle 0, 2, 0, 2, 0 at t = 0..4 and a current that is 1 then -1.
  Waves w;
  w.time = {0, 1, 2, 3, 4};
  w.v["a"] = {0, 2, 0, 2, 0};
  w.v["b"] = {1, 1, 1, 1, 1};
  w.i["r1"] = {1, 1, -1, -1, -1};
  CSpiceParameters p;
  p.Set("t0", "0.5");
  std::vector<SpiceMeasure> m;
  for (const char* d :
       {".meas TRAN m1 AVG V(a) FROM={t0} TO=3.5", ".meas tran m2 RMS V(a)", ".MEAS m3 PP V(a) FROM 0.5 TO 3.5",
        ".meas TRAN m4 MAX V(a,b)*I(R1) FROM=0 TO=4", ".meas TRAN m5 MIN I(r1) FROM 0 TO 4", ".meas TRAN m6 param m1*3",
        ".meas TRAN m7 AVG V(nosuch)", ".meas TRAN m8 param m7+1"}) {
    const std::optional<SpiceMeasure> parsed = ParseSpiceMeasure(d);
    ASSERT_TRUE(parsed.has_value()) << d;
    m.push_back(*parsed);
  }
  EXPECT_FALSE(ParseSpiceMeasure(".meas AC x MAX V(a)").has_value());
  EXPECT_FALSE(ParseSpiceMeasure(".meas TRAN x FIND V(a) AT 1").has_value());

  // By hand: the triangle is 1 at t = 0.5 and 3.5; its area over [0.5, 3.5] is 0.75 + 1 + 1 + 0.75.
  // The RMS of a ramp from 0 to 2 is 2/sqrt(3). V(a,b)*I(R1) is largest at t = 1: (2 - 1) * 1.
  const std::vector<std::string> expected = {
      "m1: AVG(v(a))=1.16666666667 FROM 0.5 TO 3.5",
      "m2: RMS(v(a))=1.15470053838 FROM 0 TO 4",
      "m3: PP(v(a))=2 FROM 0.5 TO 3.5",
      "m4: MAX(v(a,b)*i(r1))=1 FROM 0 TO 4",
      "m5: MIN(i(r1))=-1 FROM 0 TO 4",
      "m6: m1*3=3.5",
      "m7: FAIL'ed",
      "m8: FAIL'ed",
  };
  EXPECT_EQ(SpiceMeasurementLog(m, w.Get(), p), expected);
}

// Two sines written as Fourier tables after a step line read back through the log parser as one
// loop point: gain from the amplitudes, phase from the phase difference less 180 degrees.
TEST(SpiceMeasurements, FourierTablesGiveTheLoopPointTheParserReads) {
  const double f = 1000.0;
  Waves w;
  // Twelve periods saved, 1000 points each, at uneven steps; the tables use the last ten.
  for (int k = 0; k <= 12000; ++k) {
    const double t = 0.002 + (k + 0.3 * std::sin(0.7 * k)) / (1000.0 * f);
    w.time.push_back(t);
    w.v["vout"].push_back(3.3 + 2.0 * std::sin(2 * kPi * f * t + 30.0 * kPi / 180.0));
    w.v["voutinj"].push_back(3.3 + 1.0 * std::sin(2 * kPi * f * t + 100.0 * kPi / 180.0));
  }
  CSpiceParameters p;
  p.Set("freq", "1000");
  const std::optional<SpiceFourier> four = ParseSpiceFourier(".four {Freq} 1 10 V(VOUT) V(VOUTINJ)");
  ASSERT_TRUE(four.has_value());
  EXPECT_EQ(four->harmonics, 1);
  EXPECT_EQ(four->periods, 10);
  std::string log = ".step freq=1000\n";
  for (const std::string& l : SpiceFourierLog(*four, w.Get(), p)) log += l + "\n";

  const CSymbols s;
  SpiceLoopResponse loop;
  const SpiceLogResult r = ParseSpiceLogText(log, s, 1, loop);
  EXPECT_TRUE(r.loopReplaced);
  ASSERT_EQ(loop.spiceGain.size(), 1u) << log;
  EXPECT_EQ(loop.spiceFrequency[0], 1000.0);
  EXPECT_NEAR(loop.spiceGain[0], 20.0 * std::log10(2.0), 1e-3);
  EXPECT_NEAR(loop.spicePhase[0], (30.0 - 100.0) - 180.0, 0.01);

  // A run shorter than the periods asked for has no table.
  Waves shortRun = w;
  shortRun.time.resize(5000);
  EXPECT_TRUE(SpiceFourierLog(*four, shortRun.Get(), p).empty());
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The other simulator's constructs as they come out of the netlister, and what ngspice gets.
TEST(NgspiceDeck, TranslatesWhatNgspiceLacks) {
  SpiceNetlist n;
  const auto add = [&n](std::string name, std::vector<std::string> nodes, std::string value) {
    SpiceElement e;
    e.name = std::move(name);
    e.prefix = std::string(1, e.name[0]);
    e.nodes = std::move(nodes);
    e.value = std::move(value);
    n.elements.push_back(e);
  };
  add("V1", {"in", "0"}, "{Vs}");
  add("D1", {"0", "sw"}, "DFW");
  add("S1", {"in", "sw", "drv", "0"}, "MSW");
  add("L1", {"sw", "out"}, "{L} ic=2");
  add("L2", {"a", "0"}, "1u");
  add("L3", {"b", "0"}, "1u");
  add("R1", {"out", "0"}, "10");
  add("B1", {"drv", "0"}, "V=if(V(out)<{Vs/4},15,0)*limit(V(a),0,1)+absdelay(V(b),{Td})-I(L1)*{-2}");
  n.directives = {".param Vs=12 L=10u Td=2u",
                  ".model DFW D(Ron=1m Roff=100Meg Vfwd={Vs/20})",
                  ".model MSW SW(Ron=10m Roff=1Meg Vt=7.5 Vh=-0.5)",
                  ".lib opamp.sub",
                  "K1 L1 L2 L3 1",
                  ".ic I(L1)=2 V(out)={Vs/4}",
                  ".tran 0 1m 0.5m uic",
                  ".meas TRAN io AVG I(R1) FROM 0.5m TO 1m",
                  ".meas TRAN vo AVG V(out)"};
  const NgspiceDeck d = MakeNgspiceDeck(n, {});
  EXPECT_TRUE(d.warnings.empty()) << d.warnings.front();
  const std::string& t = d.text;
  // The idealised diode: forward voltage less the junction's share, steep junction, Ron, Roff across.
  EXPECT_TRUE(Has(t,
                  ".subckt vek_d_dfw a k\nVvek_fwd a n1 0.59166629982462848\nDvek n1 n2 vek_d_junction\n"
                  "Rvek_on n2 k 0.001\nRvek_off a k 100000000\n.ends vek_d_dfw\n"))
      << t;
  EXPECT_TRUE(Has(t, "\nXD1 0 sw vek_d_dfw\n")) << t;
  EXPECT_TRUE(Has(t, ".model MSW SW(RON=10m ROFF=1Meg VT=7.5 VH=0.5)\n")) << t;
  EXPECT_TRUE(Has(t, ".subckt opamp inp inn out params: Aol=100K GBW=10Meg\n")) << t;
  // Currents through a probe in series with pin 1.
  EXPECT_TRUE(Has(t, "\nVprb_l1 sw vek_prb_l1 0\nL1 vek_prb_l1 out 1.0000000000000001e-05 ic=2\n")) << t;
  EXPECT_TRUE(Has(t, "\nVprb_r1 out vek_prb_r1 0\nR1 vek_prb_r1 0 10\n")) << t;
  EXPECT_TRUE(Has(t,
                  "\nB1 drv 0 V=((V(out)<3) ? (15) : (0))*max(min(V(a),0),min(max(V(a),0),1))+V(vek_dly1_out)"
                  "-i(vprb_l1)*(-2)\n"))
      << t;
  EXPECT_TRUE(Has(t,
                  "\nBvek_dly1 vek_dly1_in 0 V=V(b)\nTvek_dly1 vek_dly1_in 0 vek_dly1_out 0 Z0=1 "
                  "TD=1.9999999999999999e-06 REL=10 ABS=10\n"
                  "Rvek_dly1 vek_dly1_out 0 1\n"))
      << t;
  EXPECT_TRUE(Has(t, "\nK1_1 L1 L2 1\nK1_2 L1 L3 1\nK1_3 L2 L3 1\n")) << t;
  EXPECT_TRUE(Has(t, "\n.ic V(out)=3\n")) << t;
  EXPECT_TRUE(Has(t, "\n.save v(out) i(vprb_r1)\n")) << t;
  // No maximum step given: a ten-thousandth of the saved half millisecond, and that much again
  // beyond the end.
  EXPECT_TRUE(Has(t, "\n.tran 4.9999999999999998e-08 0.0010000499999999999 0.00050000000000000001 uic\n.end\n")) << t;
  EXPECT_FALSE(Has(t, ".meas"));
  EXPECT_EQ(d.measurements.size(), 2u);
  EXPECT_EQ(d.currentVectors.at("r1"), "i(vprb_r1)");
  EXPECT_EQ(d.voltageVectors.at("out"), "v(out)");

  // A step is worked out into its values; the deck is that of the first until a run sets another.
  n.directives.push_back(".step dec param Freq 100 100000 5");
  n.directives.push_back(".four {Freq} 1 10 V(out)");
  const NgspiceDeck stepped = MakeNgspiceDeck(n, {"", {{"freq", "1000"}}});
  ASSERT_TRUE(stepped.step.has_value());
  EXPECT_EQ(stepped.step->parameter, "freq");
  ASSERT_EQ(stepped.step->values.size(), 16u);
  EXPECT_NEAR(stepped.step->values[1], 100.0 * std::pow(10.0, 0.2), 1e-9);
  EXPECT_NEAR(stepped.step->values[15], 100000.0, 1e-6);
  EXPECT_EQ(stepped.parameters.Value("freq"), 1000.0);
  EXPECT_EQ(stepped.fourier.size(), 1u);
}

}  // namespace
}  // namespace vek
