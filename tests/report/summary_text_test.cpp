// The design summary's markup lines: which rows appear for which design, and their exact text.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../model/scoped_locale.h"
#include "control/step_response.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "report/summary_text.h"
#include "report/transformer_mail.h"
#include "report/transient_text.h"

namespace vek {
namespace {

struct Config {
  int top = kBuck;
  int ctrl = kVoltageMode;
  int ad = kAnalog;
  int type = kTypeIII;
  int isolated = kNonIsolated;
  int mt = 0;
};

// Every real-valued symbol shows its own ordinal plus a quarter, so each value line tells which
// symbol it was filled from; the duty-cycle limit sits above every duty cycle (no warnings).
CSymbols Design(const Config& c) {
  CSymbols s;
  for (int i = 0; i < kFirstEnumOrdinal; ++i) s[i].Force((i + 0.25) * s[i].scale, false);
  s.Dswitch_lim.Force(1e6, false);
  s.top.Force(c.top, false);
  s.ctrl.Force(c.ctrl, false);
  s.ad.Force(c.ad, false);
  s.type.Force(c.type, false);
  s.isolated.Force(c.isolated, false);
  s.mt.Force(c.mt, false);
  s.isotype.Force(4, false);
  return s;
}

// The value line of the symbol named `name` in a design made by Design(): the label and colon in
// bold, the ordinal plus a quarter with the row's decimals, the unit text.
std::string V(const CSymbols& s, const char* label, const char* name, int decimals = 3) {
  const int ordinal = s.FindByName(name);
  EXPECT_GE(ordinal, 0) << name;
  char number[64];
  std::snprintf(number, sizeof number, "%.*f", decimals, ordinal + 0.25);
  return std::string("<b>") + label + ":</b> " + number + " " + s[ordinal].unit;
}

bool HasLabel(const std::vector<std::string>& lines, const std::string& label) {
  const std::string prefix = "<b>" + label + ":</b> ";
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A label of a value line; text starting with a tag, or a plain text, is the start of a line.
bool HasEntry(const std::vector<std::string>& lines, const std::string& entry) {
  if (HasLabel(lines, entry)) return true;
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(entry, 0) == 0; });
}

std::vector<std::string> Headings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("<h2>", 0) == 0) out.push_back(l);
  return out;
}

// The lines from the first one equal to `first` to the end.
std::vector<std::string> TailFrom(const std::vector<std::string>& lines, const std::string& first) {
  const auto it = std::find(lines.begin(), lines.end(), first);
  EXPECT_NE(it, lines.end()) << first;
  return {it, lines.end()};
}

const std::vector<std::string> kLegend = {
    "",
    "<b>Bode plot legend:</b>",
    "<blue>Blue</blue> = Plant",
    "<red>Red</red> = Compensator",
    "<green>Green</green> = Loop",
    "<black>Black</black> = Imported Bode 100 Measurement",
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The closed-loop block that follows the controller part: a blank paragraph, then its own lines.
std::vector<std::string> TransientBlock(const CSymbols& s) {
  return Concat({" "}, TransientSummaryLines(s));
}

// A forward converter in peak current mode, analog, isolated, Type III, with a MOSFET: the design
// that passes through the most rows of the power-stage part.
TEST(SummaryText, ForwardPeakCurrentIsolatedTranscript) {
  const CSymbols s = Design({kForward, kPeakCurrentMode, kAnalog, kTypeIII, kIsolated, 0});
  const std::vector<std::string> expected = {
      "<h1>Vek Converter Design Summary - fwd.vek</h1>",
      // The figures of this design come from no loop analysis: every reason comes first, in red.
      "<h2>Warnings</h2>",
      "<red>the loop response could not be evaluated</red>",
      " ",
      "<h2>Converter Specification</h1>",
      "<b>Topology:</b> Forward",
      "<b>Isolated:</b> Yes",
      V(s, "Input voltage (min)", "Vs_min"),
      V(s, "Input voltage (nominal)", "Vs"),
      V(s, "Input voltage (max)", "Vs_max"),
      V(s, "Output current (max)", "Io"),
      V(s, "Output voltage", "Vout"),
      V(s, "Percentage output voltage ripple without second stage filter (pk-pk)", "Vr_per"),
      V(s, "Load step from 100%% to", "Io_step_per"),
      V(s, "Voltage overshoot during load step", "Vos_actual"),
      V(s, "Demand efficiency", "nEff"),
      V(s, "Output load current causing DCM/CCM boundary inductor current", "L0Idcm"),
      " ",
      "<h2>Control Parameters</h2>",
      "<b>Control:</b> Peak Current Mode Control",
      "<b>Technology:</b> Analog Control",
      V(s, "Switching Frequency", "Fs", 0),
      V(s, "Crossover Frequency", "Fx", 0),
      V(s, "Phase Margin", "Omd", 0),
      // What the loop achieves beside what was asked: Fx_calc, Omd_calc and Gm_calc with the sweep's
      // extremes (none ran here).
      "<b>Achieved Crossover Frequency:</b> 66 Hz (0 to 0 Hz over the operating range)",
      "<b>Achieved Phase Margin:</b> 69.2 Deg (0.0 to 0.0 Deg over the operating range)",
      "<b>Achieved Gain Margin:</b> 70dB (0 / 0dB over the operating range)",
      "<red>Warning:</red> the designed loop is invalid (see Warnings).",
      " ",
      "<h2>Duty Cycle Parameters (per switch)</h2>",
      V(s, "Maximum Duty Cycle", "Dswitch_max", 0),
      V(s, "Nominal Duty Cycle", "Dswitch", 0),
      V(s, "Minimum Duty Cycle", "Dswitch_min", 0),
      "<b>Duty Cycle Limit:</b> 100000000 %%",
      V(s, "PWM Ramp Height", "Vramp"),
      V(s, "Error Amp O/P Limit", "Vtrip"),
      " ",
      "<h2>Switch Parameters</h2>",
      V(s, "\"On\" Resistance", "Rswitch"),
      V(s, "Rise Time", "SwitchTr"),
      V(s, "Fall Time", "SwitchTf"),
      V(s, "Coss Capacitance", "SwitchCoss"),
      V(s, "Peak Voltage", "SwitchVpk"),
      V(s, "Average Current", "SwitchIavg"),
      V(s, "RMS Current", "SwitchIrms"),
      V(s, "Peak Current", "SwitchIpk"),
      V(s, "Conduction Losses", "SwitchLoss"),
      V(s, "Switching Losses", "SwitchSwLoss"),
      " ",
      "<h2>Diode Parameters</h2>",
      V(s, "Forward Voltage", "Vdiode"),
      V(s, "Peak Voltage", "DiodeVpk"),
      V(s, "Average Current", "DiodeIavg"),
      V(s, "RMS Current", "DiodeIrms"),
      V(s, "Peak Current", "DiodeIpk"),
      V(s, "Conduction Losses", "DiodeLoss"),
      " ",
      "<h2>Transformer Parameters</h2>",
      "<b>Turns ratio (Np:1):</b> 4.250:1",
      V(s, "Magnetising Inductance", "Lm"),
      V(s, "Maximum Volt-microsecond Product", "XfrmrVs"),
      V(s, "Minimum Saturation Current", "Im_sat"),
      V(s, "Primary Peak Current", "IpriPk"),
      V(s, "Primary RMS Current", "IpriRms"),
      V(s, "Secondary RMS Current", "IsecRms"),
      V(s, "Primary Winding Resistance", "Rxtp"),
      V(s, "Secondary Winding Resistance", "Rxts"),
      V(s, "Copper Losses", "XfrmrLoss_Cu"),
      V(s, "PLB Remaining (for core losses)", "XfrmrLoss"),
      " ",
      "<h2>Output Filter Inductor</h2>",
      V(s, "L0 Inductance", "L0"),
      V(s, "L0 DCR", "Rdcr"),
      V(s, "Peak Current", "L0Ipk"),
      V(s, "RMS Current", "L0Irms"),
      V(s, "Ripple (AC) Current", "L0Iac"),
      V(s, "Percentage Ripple Current", "IL0_ripple_actual"),
      V(s, "Power Dissipation", "L0pd"),
      " ",
      "<h2>Output Filter Capacitor</h2>",
      V(s, "C0 Capacitance", "C0"),
      V(s, "C0 ESR", "Resr"),
      V(s, "Output Voltage Ripple (without second stage filter)", "Vr"),
      V(s, "Peak Current", "C0Ipk"),
      V(s, "RMS Current", "C0Irms"),
      V(s, "AC Current", "C0Iac"),
      V(s, "Peak Voltage", "C0Vpk"),
      V(s, "Power Dissipation", "C0pd"),
      " ",
      "<h2>Slope Compensation</h2>",
      V(s, "Current Sense Gain", "RI"),
      V(s, "Magnetising (\"Free\") Ramp", "Ve_mag"),
      V(s, "Optimal External Ramp", "Ve_opt"),
      V(s, "Amount of Ramp to Add", "Ve_ext"),
      V(s, "Voltage on Current Sense Pin", "Vsense"),
      " ",
      "<h2>Power Loss Budget Summary</h2>",
      V(s, "Demand efficiency", "nEff"),
      V(s, "Switch Conduction Losses", "SwitchLoss"),
      V(s, "Switch Switching Losses", "SwitchSwLoss"),
      V(s, "Output Capacitor Losses", "C0pd"),
      V(s, "Output Inductor Losses", "L0pd"),
      V(s, "Transformer Copper Losses", "XfrmrLoss_Cu"),
      V(s, "Total Power Loss Budget", "PLB_power"),
      V(s, "Total Power Loss Budget Used", "TotalLosses"),
      V(s, "Total Power Loss Budget Remaining", "XfrmrLoss"),
      " ",
      "<h2>Calculated Controller Poles & Zeros</h2>",
      V(s, "Pole at the origin", "Fcp0"),
      V(s, "First Pole", "Fcp1"),
      V(s, "Second Pole", "Fcp2"),
      V(s, "First Zero", "Fcz1"),
      V(s, "Second Zero", "Fcz2"),
      " ",
      "<h2>Controller Component Values</h2>",
      V(s, "Rled", "Rled"),
      V(s, "R1", "R1"),
      V(s, "Rb", "Rb"),
      V(s, "R2", "R2"),
      V(s, "R3", "R3"),
      V(s, "C1", "C1"),
      V(s, "C2", "C2"),
      "(note: C2 is in parallel with Copto where Copto = 2.800nF)",
      V(s, "C3", "C3"),
      " ",
      "<h2>Optocoupler Characteristics and Component Values</h2>",
      "Optocoupler Configuration: CNY17-3 5: *@ Vpullup=8V, Rpullup=2.2k*",
      V(s, "CTR Max.", "CTRmax"),
      V(s, "CTR Nominal.", "CTR"),
      V(s, "CTR Min.", "CTRmin"),
      V(s, "Vpullup (Primary)", "Vpullup"),
      V(s, "Vce(sat) (Primary)", "Vce_sat"),
      "<b>Copto (Primary):</b> 2.800 nF",
      V(s, "Actual Collector Current Ic (Primary)", "Ic_actual"),
      V(s, "Rpullup (Primary)", "Rpullup"),
      V(s, "Vf (Secondary)", "Vf"),
      V(s, "Calculated If (Secondary)", "If_max"),
      " ",
      "<h2>Programmable Reference Characteristics and Component Values</h2>",
      V(s, "Reference Voltage", "Vref"),
      V(s, "Rbias", "Rbias"),
      V(s, "Actual bias current", "Ibias_actual"),
      V(s, "Max. Cathode Current", "Ika"),
      " ",
      "<h2>Zener Characteristics and Component Values</h2>",
      V(s, "Vz", "Vz"),
      V(s, "Rz", "Rz"),
      V(s, "Actual Iz", "Iz_actual"),
      " ",
      "<h2>Actual Controller Poles & Zeros</h2>",
      V(s, "Actual pole at the origin", "Fcp0actual"),
      V(s, "Actual first pole", "Fcp1actual"),
      V(s, "Actual second pole", "Fcp2actual"),
      V(s, "Actual first zero", "Fcz1actual"),
      V(s, "Actual second zero", "Fcz2actual"),
  };
  CSymbols d = s;
  d.Np.Force(4.25, false);
  d.Copto.Force(2.8e-9, false);
  EXPECT_EQ(SummaryMarkupLines(d, "fwd.vek"), Concat(Concat(expected, TransientBlock(d)), kLegend));
}

// The digital controller part, for a flyback in peak current mode with a Type II compensator.
TEST(SummaryText, DigitalTypeIIControllerPart) {
  const CSymbols s = Design({kFlybackDcm, kPeakCurrentMode, kDigital, kTypeII, kNonIsolated, 1});
  const std::vector<std::string> lines = SummaryMarkupLines(s, "t");
  const std::vector<std::string> expected = {
      "<h2>PWM, Sampling Divider and ADC</h2>",
      V(s, "PWM Master Clock Frequency", "Fclk"),
      V(s, "PWM Ticks", "PWMticks"),
      V(s, "ADC Bits", "nADC"),
      V(s, "ADC Range", "vADC"),
      V(s, "Pre-ADC Input Scaling", "Kpd"),
      V(s, "Voltage on ADC pin", "Vref"),
      " ",
      "<h2>Digital Slope Compensation</h2>",
      V(s, "DAC Bits", "nDAC"),
      V(s, "DAC Range", "vDAC"),
      V(s, "Ramp Register Bits", "nRamp"),
      V(s, "Ramp Decrement", "RampDelta"),
      " ",
      "<h2>Controller Coefficients</h2>",
      V(s, "K", "K", 12),
      V(s, "A1", "A1", 12),
      V(s, "A2", "A2", 12),
      V(s, "B0", "B0", 12),
      V(s, "B1", "B1", 12),
      V(s, "B2", "B2", 12),
      V(s, "REF", "REF", 1),
      V(s, "MIN", "MIN", 0),
      V(s, "MAX", "MAX", 0),
      "",
      "Note: Use \"Copy to Clipboard\" button on relevant digital coefficient tab to get coefficients in the required "
      "format.",
  };
  EXPECT_EQ(TailFrom(lines, expected.front()), Concat(Concat(expected, TransientBlock(s)), kLegend));
  // The control block names the sampling and the delay for a digital design.
  const auto control = TailFrom(lines, "<h2>Control Parameters</h2>");
  ASSERT_GE(control.size(), 7u);
  EXPECT_EQ(control[2], "<b>Technology:</b> Digital Control");
  EXPECT_EQ(control[3], V(s, "Switching Frequency", "Fs", 0));
  EXPECT_EQ(control[4], V(s, "Sampling Frequency", "Fsamp", 0));
  EXPECT_EQ(control[5], V(s, "Pure Time Delay (x Tsamp)", "Td"));
  EXPECT_EQ(control[6], V(s, "Crossover Frequency", "Fx", 0));
  // A bipolar switch gives its saturation voltage instead of the MOSFET's four rows.
  const auto sw = TailFrom(lines, "<h2>Switch Parameters</h2>");
  EXPECT_EQ(sw[1], V(s, "Vce(sat)", "Vswitch"));
  EXPECT_EQ(sw[2], V(s, "Peak Voltage", "SwitchVpk"));
}

TEST(SummaryText, NonIsolatedTypeIIAnalogControllerPart) {
  const CSymbols s = Design({kBuck, kVoltageMode, kAnalog, kTypeII, kNonIsolated, 0});
  const std::vector<std::string> expected = {
      "<h2>Controller Component Values</h2>",
      V(s, "Reference Voltage", "Vref"),
      V(s, "R1", "R1"),
      V(s, "Rb", "Rb"),
      V(s, "R2", "R2"),
      V(s, "C1", "C1"),
      V(s, "C3", "C3"),
      " ",
      "<h2>Actual Controller Poles & Zeros</h2>",
      V(s, "Actual pole at the origin", "Fcp0actual"),
      V(s, "Actual first pole", "Fcp1actual"),
      V(s, "Actual first zero", "Fcz1actual"),
  };
  EXPECT_EQ(TailFrom(SummaryMarkupLines(s, "t"), expected.front()),
            Concat(Concat(expected, TransientBlock(s)), kLegend));
}

struct SectionCase {
  const char* name;
  Config config;
  std::vector<std::string> headings;
};

class SummarySections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SummarySections, HeadingsInOrder) {
  const SectionCase& c = GetParam();
  // These designs were never analysed, so every summary opens with its warnings.
  std::vector<std::string> headings = {"<h2>Warnings</h2>"};
  headings.insert(headings.end(), c.headings.begin(), c.headings.end());
  // Every design ends with the closed-loop step block.
  headings.push_back("<h2>Transient Response</h2>");
  EXPECT_EQ(Headings(SummaryMarkupLines(Design(c.config), "t")), headings);
}

TEST(SummaryText, AchievedLoopAndWarningsOfARealDesign) {
  // A sound design: no warning section; the achieved figures as the loop analysis found them.
  CVekDoc doc;
  const CSymbols& s = doc.symbols();
  const std::vector<std::string> sound = SummaryMarkupLines(s, "t");
  EXPECT_FALSE(HasLine(sound, "<h2>Warnings</h2>"));
  EXPECT_TRUE(HasLine(sound, CFormat("<b>Achieved Phase Margin:</b> %1.1f Deg (%1.1f to %1.1f Deg over the operating "
                                     "range)",
                                     s.Omd_calc.value, s.PmMin, s.PmMax)));

  // An unstable one: the reasons and every active message first, in red, the margin in red.
  CSymbols& w = doc.symbols();
  w.ad.SetByUser(kDigital);
  doc.RecalculateAfterChange(w.ad.ordinal);
  w.Fx.SetByUser(45e3);
  doc.RecalculateAfterChange(w.Fx.ordinal);
  w.Omd.SetByUser(89);
  doc.RecalculateAfterChange(w.Omd.ordinal);
  ASSERT_LT(w.Omd_calc.value, 0);
  const std::vector<std::string> bad = SummaryMarkupLines(w, "t");
  ASSERT_GE(bad.size(), 3u);
  EXPECT_EQ(bad[1], "<h2>Warnings</h2>");
  EXPECT_EQ(bad[2].rfind("<red>the phase margin is -", 0), 0u) << bad[2];
  EXPECT_TRUE(HasLine(bad, "<red>Omd_calc: " + w.Omd_calc.message + "</red>"));
  EXPECT_TRUE(HasEntry(bad, "<b>Achieved Phase Margin:</b> <red>"));
}

const char* const kSpec = "<h2>Converter Specification</h1>";
const char* const kControl = "<h2>Control Parameters</h2>";
const char* const kDuty = "<h2>Duty Cycle Parameters (per switch)</h2>";
const char* const kSwitch = "<h2>Switch Parameters</h2>";
const char* const kDiode = "<h2>Diode Parameters</h2>";
const char* const kXfrmr = "<h2>Transformer Parameters</h2>";
const char* const kInductor = "<h2>Output Filter Inductor</h2>";
const char* const kCapacitor = "<h2>Output Filter Capacitor</h2>";
const char* const kSlope = "<h2>Slope Compensation</h2>";
const char* const kLosses = "<h2>Power Loss Budget Summary</h2>";
const char* const kPolesZeros = "<h2>Calculated Controller Poles & Zeros</h2>";
const char* const kPwm = "<h2>PWM, Sampling Divider and ADC</h2>";
const char* const kDigitalSlope = "<h2>Digital Slope Compensation</h2>";
const char* const kCoefficients = "<h2>Controller Coefficients</h2>";
const char* const kComponents = "<h2>Controller Component Values</h2>";
const char* const kOpto = "<h2>Optocoupler Characteristics and Component Values</h2>";
const char* const kReference = "<h2>Programmable Reference Characteristics and Component Values</h2>";
const char* const kZener = "<h2>Zener Characteristics and Component Values</h2>";
const char* const kActual = "<h2>Actual Controller Poles & Zeros</h2>";

INSTANTIATE_TEST_SUITE_P(
    Designs, SummarySections,
    ::testing::Values(SectionCase{"BuckAnalog",
                                  {kBuck, kVoltageMode, kAnalog, kTypeIII, kNonIsolated, 0},
                                  {kSpec, kControl, kDuty, kSwitch, kDiode, kInductor, kCapacitor, kLosses, kPolesZeros,
                                   kComponents, kActual}},
                      SectionCase{"BuckPeakCurrentDigital",
                                  {kBuck, kPeakCurrentMode, kDigital, kTypeII, kNonIsolated, 0},
                                  {kSpec, kControl, kDuty, kSwitch, kDiode, kInductor, kCapacitor, kSlope, kLosses,
                                   kPolesZeros, kPwm, kDigitalSlope, kCoefficients}},
                      SectionCase{"FlybackVoltageModeDigitalIsolated",
                                  {kFlybackCcm, kVoltageMode, kDigital, kTypeIII, kIsolated, 0},
                                  {kSpec, kControl, kDuty, kSwitch, kDiode, kXfrmr, kInductor, kCapacitor, kLosses,
                                   kPolesZeros, kPwm, kCoefficients}},
                      SectionCase{"SepicAnalogIsolated",
                                  {kSepic, kVoltageMode, kAnalog, kTypeII, kIsolated, 0},
                                  {kSpec, kControl, kDuty, kSwitch, kDiode, kXfrmr, kInductor, kCapacitor, kLosses,
                                   kPolesZeros, kComponents, kOpto, kReference, kZener, kActual}},
                      // A technology outside analog and digital (a damaged file) gets no controller part at all.
                      SectionCase{"UnknownTechnology",
                                  {kGeneric, 5, 2, kTypeIII, 3, 0},
                                  {kSpec, kControl, kDuty, kSwitch, kDiode, kXfrmr, kInductor, kCapacitor, kLosses,
                                   kPolesZeros}}),
    [](const auto& p) { return std::string(p.param.name); });

struct LineCase {
  const char* name;
  Config config;
  std::vector<std::string> present;  // labels of value lines, or the start of other lines
  std::vector<std::string> absent;
};

class SummaryLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SummaryLines, PresentAndAbsent) {
  const LineCase& c = GetParam();
  const std::vector<std::string> lines = SummaryMarkupLines(Design(c.config), "t");
  for (const std::string& p : c.present) EXPECT_TRUE(HasEntry(lines, p)) << p;
  for (const std::string& a : c.absent) EXPECT_FALSE(HasEntry(lines, a)) << a;
}

INSTANTIATE_TEST_SUITE_P(
    Designs, SummaryLines,
    ::testing::Values(
        LineCase{"BuckPeakCurrent",
                 {kBuck, kPeakCurrentMode, kAnalog, kTypeIII, kNonIsolated, 0},
                 {"<b>Topology:</b> Buck", "<b>Isolated:</b> No", "Current Sense Gain", "Output Inductor Losses",
                  "Output load current causing DCM/CCM boundary inductor current"},
                 {"Magnetising (\"Free\") Ramp", "Transformer Copper Losses", "Turns ratio (Np:1)",
                  "Flyback DCM/CCM Boundary", "Buck Boost inverting CCM Boundary", "Not applicable"}},
        LineCase{
            "FlybackCcm",
            {kFlybackCcm, kPeakCurrentMode, kAnalog, kTypeIII, kIsolated, 0},
            {"<b>Topology:</b> Flyback (CCM)", "Flyback DCM/CCM Boundary", "Not applicable",
             "Magnetising (\"Free\") Ramp", "Transformer Copper Losses"},
            {"Output Inductor Losses", "L0 Inductance", "Output load current causing DCM/CCM boundary inductor current",
             "Buck Boost inverting CCM Boundary"}},
        LineCase{"FlybackDcm",
                 {kFlybackDcm, kVoltageMode, kAnalog, kTypeIII, kIsolated, 0},
                 {"<b>Topology:</b> Flyback (DCM)", "Not applicable"},
                 {"Flyback DCM/CCM Boundary", "Output load current causing DCM/CCM boundary inductor current",
                  "Output Inductor Losses", "Current Sense Gain"}},
        LineCase{"InvertingBuckBoost",
                 {kInvertingBuckBoost, kVoltageMode, kAnalog, kTypeIII, kNonIsolated, 0},
                 {"<b>Topology:</b> Buck Boost inverting (CCM)", "Buck Boost inverting CCM Boundary", "Not applicable"},
                 {"Flyback DCM/CCM Boundary", "Output load current causing DCM/CCM boundary inductor current",
                  "Output Inductor Losses"}},
        LineCase{"BoostDcm",
                 {kBoostDcm, kVoltageMode, kAnalog, kTypeIII, kNonIsolated, 0},
                 {"<b>Topology:</b> Boost (DCM)", "Output Inductor Losses", "L0 Inductance",
                  "Output load current causing DCM/CCM boundary inductor current"},
                 {"Not applicable"}},
        LineCase{"TypeIIAnalog",
                 {kForward, kVoltageMode, kAnalog, kTypeII, kNonIsolated, 0},
                 {"First Pole", "First Zero", "R2", "C3"},
                 {"Second Pole", "Second Zero", "R3", "C2", "Actual second pole", "Actual second zero"}},
        LineCase{"TypeIIDigital",
                 {kForward, kVoltageMode, kDigital, kTypeII, kIsolated, 0},
                 {"A2", "B2", "REF"},
                 {"Second Pole", "Second Zero", "A3", "B3", "R3", "Rled"}},
        LineCase{"TypeIIIDigital",
                 {kForward, kVoltageMode, kDigital, kTypeIII, kIsolated, 0},
                 {"Second Pole", "Second Zero", "A3", "B3", "Sampling Frequency", "Pure Time Delay (x Tsamp)"},
                 {"R3", "Rled", "Actual pole at the origin"}},
        LineCase{"GenericTopologyHasNoTopologyLine",
                 {kGeneric, kVoltageMode, kAnalog, kTypeIII, kNonIsolated, 0},
                 {"Output load current causing DCM/CCM boundary inductor current"},
                 {"<b>Topology:</b> ", "Not applicable"}}),
    [](const auto& p) { return std::string(p.param.name); });

struct DutyCase {
  const char* name;
  double max, nominal, min;  // as fractions; the limit is 0.5
  bool warnMax, warnNominal, warnMin;
};

class SummaryDutyWarnings : public ::testing::TestWithParam<DutyCase> {};

TEST_P(SummaryDutyWarnings, RedWarningFollowsItsDutyCycle) {
  const DutyCase& c = GetParam();
  CSymbols s = Design({});
  s.Dswitch_lim.Force(0.5, false);
  s.Dswitch_max.Force(c.max, false);
  s.Dswitch.Force(c.nominal, false);
  s.Dswitch_min.Force(c.min, false);
  const std::vector<std::string> block = TailFrom(SummaryMarkupLines(s, "t"), kDuty);
  std::vector<std::string> expected = {kDuty};
  auto duty = [](const char* label, double v) {
    char text[128];
    std::snprintf(text, sizeof text, "<b>%s:</b> %.0f %%%%", label, v * 100);
    return std::string(text);
  };
  expected.push_back(duty("Maximum Duty Cycle", c.max));
  if (c.warnMax) expected.emplace_back("<red>Warning:</red> Maximum duty cycle beyond limit.");
  expected.push_back(duty("Nominal Duty Cycle", c.nominal));
  if (c.warnNominal) expected.emplace_back("<red>Warning:</red> Nominal duty cycle beyond limit.");
  expected.push_back(duty("Minimum Duty Cycle", c.min));
  if (c.warnMin) expected.emplace_back("<red>Warning:</red> Minimum duty cycle beyond limit.");
  expected.emplace_back("<b>Duty Cycle Limit:</b> 50 %%");
  ASSERT_GE(block.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(block.begin(), block.begin() + static_cast<long>(expected.size())), expected);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, SummaryDutyWarnings,
                         ::testing::Values(DutyCase{"AllWithin", 0.45, 0.3, 0.2, false, false, false},
                                           DutyCase{"OnlyMaximumBeyond", 0.62, 0.4, 0.2, true, false, false},
                                           DutyCase{"AllBeyond", 0.9, 0.7, 0.55, true, true, true},
                                           DutyCase{"EqualIsNotBeyond", 0.5, 0.5, 0.5, false, false, false},
                                           DutyCase{"NaNIsNotBeyond", kNaN, 0.51, kNaN, false, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SummaryText, TitleGoesIntoTheHeading) {
  const CSymbols s = Design({});
  EXPECT_EQ(SummaryMarkupLines(s, "buck 12V.vek").front(), "<h1>Vek Converter Design Summary - buck 12V.vek</h1>");
  EXPECT_EQ(SummaryMarkupLines(s, "Untitled").front(), "<h1>Vek Converter Design Summary - Untitled</h1>");
  // A percent sign in a file name must not reach the converter as a format.
  EXPECT_EQ(SummaryTitleLine("90% eff.vek * "), "<h1>Vek Converter Design Summary - 90%% eff.vek * </h1>");
}

TEST(SummaryText, ValueLineFormat) {
  CSymbols s;
  s.Vs_min.Force(36, false);
  EXPECT_EQ(SummaryValueLine("Input voltage (min)", s.Vs_min, 3), "<b>Input voltage (min):</b> 36.000 V");
  s.Fs.Force(199.6e3, false);
  EXPECT_EQ(SummaryValueLine("Switching Frequency", s.Fs, 0), "<b>Switching Frequency:</b> 200 kHz");
  s.Dswitch_max.Force(0.456, false);
  EXPECT_EQ(SummaryValueLine("Maximum Duty Cycle", s.Dswitch_max, 0), "<b>Maximum Duty Cycle:</b> 46 %%");
  s.C0.Force(470e-6, false);
  EXPECT_EQ(SummaryValueLine("C0 Capacitance", s.C0, 3),
            "<b>C0 Capacitance:</b> 470.000 \xC2\xB5"
            "F");
  s.K.Force(-1.0 / 3.0, false);
  EXPECT_EQ(SummaryValueLine("K", s.K, 12), "<b>K:</b> -0.333333333333 ");
  s.REF.Force(2047.96, false);
  EXPECT_EQ(SummaryValueLine("REF", s.REF, 1), "<b>REF:</b> 2048.0 ");
  s.L0.Force(std::numeric_limits<double>::infinity(), false);
  EXPECT_EQ(SummaryValueLine("L0 Inductance", s.L0, 3),
            "<b>L0 Inductance:</b> inf \xC2\xB5"
            "H");
}

// The GUI runs in the user's locale; the summary and the mail keep the decimal point.
TEST(SummaryText, NumbersUseThePointUnderACommaLocale) {
  test::ScopedLocale locale;
  if (!locale.SwitchToFirstOf({"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"},
                              [] { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; })) {
    GTEST_SKIP() << "no comma-decimal locale is installed";
  }
  CSymbols s;
  s.Vs_min.Force(36.5, false);
  s.Vout.Force(3.3, false);
  s.Np.Force(4.25, false);
  s.top.Force(kForward, false);
  const std::vector<std::string> lines = SummaryMarkupLines(s, "t");
  EXPECT_TRUE(HasLine(lines, "<b>Input voltage (min):</b> 36.500 V"));
  EXPECT_TRUE(HasLine(lines, "<b>Turns ratio (Np:1):</b> 4.250:1"));
  const std::vector<std::string> mail = TransformerSummaryLines(s);
  EXPECT_TRUE(HasLine(mail, "Output voltage:: 3.3000 V"));
}

TEST(SummaryText, TurnsRatioShowsTheUsersNumberWhenPinned) {
  CSymbols s = Design({kForward});
  s.Np.Restore(5.0, 4.25, false);
  EXPECT_TRUE(HasLine(SummaryMarkupLines(s, "t"), "<b>Turns ratio (Np:1):</b> 4.250:1"));
  s.Np.Restore(5.0, 4.25, true);
  EXPECT_TRUE(HasLine(SummaryMarkupLines(s, "t"), "<b>Turns ratio (Np:1):</b> 5.000:1"));
}

// The summary's step figures are the Transient page's: the nominal point and the worst corner of
// the design's default load step, or the reason there are none.
TEST(SummaryText, TransientBlockCarriesThePeakAndSettlingOfTheDefaultLoadStep) {
  CVekDoc doc;
  doc.symbols().Vs_min.SetByUser(9);
  doc.symbols().Vs_max.SetByUser(16);
  doc.Recalculate();
  const CSymbols& s = doc.symbols();
  StepSpec spec;
  std::string error;
  ASSERT_TRUE(ResolveStep(s, StepRequest{}, spec, error));
  const TransientResult r = AnalyseTransient(s, spec);
  ASSERT_TRUE(r.problem.empty());
  const std::vector<std::string> lines = TransientSummaryLines(s);
  const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_EQ(lines.front(), "<h2>Transient Response</h2>");
  EXPECT_TRUE(has(CFormat("<b>Peak Deviation (nominal):</b> %.3f mV at %.3f us", r.waveforms[0].peakDeviation * 1e3,
                          r.waveforms[0].peakTime * 1e6)));
  const StepWaveform& worst = r.waveforms[r.worstPeak];
  EXPECT_EQ(worst.label, "Vin_min");  // the least input leaves the loop the least gain
  EXPECT_TRUE(has(CFormat("<b>Peak Deviation (worst corner, Vin_min):</b> %.3f mV at %.3f us",
                          worst.peakDeviation * 1e3, worst.peakTime * 1e6)));
  EXPECT_TRUE(
      has(CFormat("<b>Settling Time (worst corner, %s):</b> %.3f us", r.waveforms[r.worstSettling].label.c_str(),
                  r.waveforms[r.worstSettling].settlingTime * 1e6)));

  CVekDoc generic;
  generic.symbols().top.SetByUser(kGeneric);
  generic.Recalculate();
  const std::vector<std::string> none = TransientSummaryLines(generic.symbols());
  ASSERT_EQ(none.size(), 3u);
  EXPECT_EQ(none[1].rfind("No load-step prediction: ", 0), 0u) << none[1];
}

}  // namespace
}  // namespace vek
