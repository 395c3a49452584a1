#include "report/summary_text.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "control/loop_analysis.h"
#include "control/loop_verdict.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "report/transient_text.h"

namespace vek {

namespace {

constexpr const char* kBlank = " ";  // a paragraph holding one blank
constexpr const char* kEmpty = "";   // an empty paragraph

using Row = std::pair<const char*, const CSymbol*>;

class SummaryWriter {
 public:
  explicit SummaryWriter(std::vector<std::string>& lines) : m_lines(lines) {}

  void Text(std::string text) { m_lines.push_back(std::move(text)); }
  void Value(const char* label, const CSymbol& symbol, int decimals = 3) {
    m_lines.push_back(SummaryValueLine(label, symbol, decimals));
  }
  void Values(std::initializer_list<Row> rows, int decimals = 3) {
    for (const Row& row : rows) Value(row.first, *row.second, decimals);
  }

 private:
  std::vector<std::string>& m_lines;
};

const char* TopologyText(int top) {
  switch (top) {
    case kBuck:
      return "<b>Topology:</b> Buck";
    case kForward:
      return "<b>Topology:</b> Forward";
    case kTwoSwitchForward:
      return "<b>Topology:</b> Two-Switch Fordward";
    case kHalfBridge:
      return "<b>Topology:</b> Half-Bridge";
    case kFullBridge:
      return "<b>Topology:</b> Full-Bridge";
    case kPushPull:
      return "<b>Topology:</b> Push-Pull";
    case kFlybackDcm:
      return "<b>Topology:</b> Flyback (DCM)";
    case kFlybackCcm:
      return "<b>Topology:</b> Flyback (CCM)";
    case kBoostCcm:
      return "<b>Topology:</b> Boost (CCM)";
    case kBoostDcm:
      return "<b>Topology:</b> Boost (DCM)";
    case kInvertingBuckBoost:
      return "<b>Topology:</b> Buck Boost inverting (CCM)";
    case kSepic:
      return "<b>Topology:</b> SEPIC (Coupled Inductor)";
    default:
      return nullptr;
  }
}

// The topologies whose energy is stored in the transformer, the coupled inductor or the one main
// inductor, so that there is no separate output filter inductor to list.
bool HasNoOutputInductor(int top) {
  return top == kFlybackDcm || top == kFlybackCcm || top == kInvertingBuckBoost || top == kSepic;
}

// The optocoupler preset the design uses, as the isolation page names it; empty for a selection
// that is not in the list.
std::string OptocouplerConfiguration(const CSymbols& s) {
  const CEnumMember* member = TL_ISOTYPE.Find(s.isotype.enumValue);
  return member ? std::string(member->text) : std::string();
}

// Percent signs doubled, for text that is inserted into a composed markup line.
std::string EscapePercent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

void WriteSpecification(SummaryWriter& w, const CSymbols& s) {
  const int top = s.top.enumValue;
  w.Text("<h2>Converter Specification</h1>");
  if (const char* topology = TopologyText(top)) w.Text(topology);
  w.Text(s.isolated.enumValue == kIsolated ? "<b>Isolated:</b> Yes" : "<b>Isolated:</b> No");
  w.Values({{"Input voltage (min)", &s.Vs_min},
            {"Input voltage (nominal)", &s.Vs},
            {"Input voltage (max)", &s.Vs_max},
            {"Output current (max)", &s.Io},
            {"Output voltage", &s.Vout},
            {"Percentage output voltage ripple without second stage filter (pk-pk)", &s.Vr_per},
            {"Load step from 100%% to", &s.Io_step_per},
            {"Voltage overshoot during load step", &s.Vos_actual},
            {"Demand efficiency", &s.nEff}});
  if (top == kFlybackCcm) w.Value("Flyback DCM/CCM Boundary", s.Pout_dcm);
  if (top == kInvertingBuckBoost) w.Value("Buck Boost inverting CCM Boundary", s.Pout_dcm);
  if (top != kFlybackDcm && top != kFlybackCcm && top != kInvertingBuckBoost)
    w.Value("Output load current causing DCM/CCM boundary inductor current", s.L0Idcm);
}

// A labelled figure; one the loop does not meet is written in red.
std::string Figure(const char* label, bool bad, const std::string& text) {
  return std::string("<b>") + label + ":</b> " + (bad ? "<red>" + text + "</red>" : text);
}

// What the loop achieves, at the nominal point and over the corners of the operating range: the
// record of the design is what it does, not only what was asked of it.
void WriteAchievedLoop(SummaryWriter& w, const CSymbols& s, const LoopVerdict& verdict) {
  const bool pmLow = !(s.Omd_calc.value >= s.Omd.value - 10);
  const bool gmLow = !(s.Gm_calc.value > 0);
  w.Text(Figure("Achieved Crossover Frequency", !std::isfinite(s.Fx_calc.value),
                CFormat("%1.0f Hz (%1.0f to %1.0f Hz over the operating range)", s.Fx_calc.value, s.FxMin, s.FxMax)));
  w.Text(
      Figure("Achieved Phase Margin", pmLow || s.PmMin < 0,
             CFormat("%1.1f Deg (%1.1f to %1.1f Deg over the operating range)", s.Omd_calc.value, s.PmMin, s.PmMax)));
  w.Text(Figure(
      "Achieved Gain Margin", gmLow || s.GmMin < 0,
      GainMarginText(s.Gm_calc.value) + " (" + GainMarginRangeText(s.GmMin, s.GmMax) + " over the operating range)"));
  if (s.top.enumValue >= kFlybackDcm && s.top.enumValue <= kSepic)
    w.Text(Figure("Right-Half-Plane Zero", false,
                  CFormat("%1.0f Hz (%1.0f to %1.0f Hz over the operating range)", s.Frhpz.value, s.FrhpzMin.value,
                          s.FrhpzMax.value)));
  if (!verdict.ok())
    w.Text(std::string("<red>Warning:</red> the designed loop is ") + (verdict.invalid ? "invalid" : "unstable") +
           " (see Warnings).");
}

// Every reason the loop fails and every message the design carries, before anything else.
void WriteWarnings(SummaryWriter& w, const CSymbols& s, const LoopVerdict& verdict) {
  const std::vector<std::string> warnings = ActiveWarnings(s);
  if (verdict.ok() && warnings.empty()) return;
  w.Text("<h2>Warnings</h2>");
  for (const std::string& reason : verdict.reasons) w.Text("<red>" + EscapePercent(reason) + "</red>");
  for (const std::string& line : warnings) {
    // A message may run over several lines; each is a paragraph of its own.
    std::size_t start = 0;
    while (start <= line.size()) {
      const std::size_t end = std::min(line.find('\n', start), line.size());
      w.Text("<red>" + EscapePercent(line.substr(start, end - start)) + "</red>");
      start = end + 1;
    }
  }
  w.Text(kBlank);
}

void WriteControl(SummaryWriter& w, const CSymbols& s, const LoopVerdict& verdict) {
  const int ctrl = s.ctrl.enumValue;
  const int ad = s.ad.enumValue;
  w.Text(kBlank);
  w.Text("<h2>Control Parameters</h2>");
  if (ctrl == kVoltageMode) w.Text("<b>Control:</b> Voltage Mode Control");
  if (ctrl == kPeakCurrentMode) w.Text("<b>Control:</b> Peak Current Mode Control");
  if (ad == kAnalog) w.Text("<b>Technology:</b> Analog Control");
  if (ad == kDigital) w.Text("<b>Technology:</b> Digital Control");
  w.Value("Switching Frequency", s.Fs, 0);
  if (ad == kDigital) {
    w.Value("Sampling Frequency", s.Fsamp, 0);
    w.Value("Pure Time Delay (x Tsamp)", s.Td);
  }
  w.Value("Crossover Frequency", s.Fx, 0);
  w.Value("Phase Margin", s.Omd, 0);
  WriteAchievedLoop(w, s, verdict);
}

void WriteDutyCycles(SummaryWriter& w, const CSymbols& s) {
  const double limit = s.Dswitch_lim.value;
  w.Text(kBlank);
  w.Text("<h2>Duty Cycle Parameters (per switch)</h2>");
  w.Value("Maximum Duty Cycle", s.Dswitch_max, 0);
  if (s.Dswitch_max.value > limit) w.Text("<red>Warning:</red> Maximum duty cycle beyond limit.");
  w.Value("Nominal Duty Cycle", s.Dswitch, 0);
  if (s.Dswitch.value > limit) w.Text("<red>Warning:</red> Nominal duty cycle beyond limit.");
  w.Value("Minimum Duty Cycle", s.Dswitch_min, 0);
  if (s.Dswitch_min.value > limit) w.Text("<red>Warning:</red> Minimum duty cycle beyond limit.");
  w.Value("Duty Cycle Limit", s.Dswitch_lim, 0);
  w.Value("PWM Ramp Height", s.Vramp);
  w.Value("Error Amp O/P Limit", s.Vtrip);
}

void WriteSemiconductors(SummaryWriter& w, const CSymbols& s) {
  w.Text(kBlank);
  w.Text("<h2>Switch Parameters</h2>");
  if (s.mt.enumValue == 1) w.Value("Vce(sat)", s.Vswitch);
  if (s.mt.enumValue == 0)
    w.Values({{"\"On\" Resistance", &s.Rswitch},
              {"Rise Time", &s.SwitchTr},
              {"Fall Time", &s.SwitchTf},
              {"Coss Capacitance", &s.SwitchCoss}});
  w.Values({{"Peak Voltage", &s.SwitchVpk},
            {"Average Current", &s.SwitchIavg},
            {"RMS Current", &s.SwitchIrms},
            {"Peak Current", &s.SwitchIpk},
            {"Conduction Losses", &s.SwitchLoss},
            {"Switching Losses", &s.SwitchSwLoss}});
  w.Text(kBlank);
  w.Text("<h2>Diode Parameters</h2>");
  w.Values({{"Forward Voltage", &s.Vdiode},
            {"Peak Voltage", &s.DiodeVpk},
            {"Average Current", &s.DiodeIavg},
            {"RMS Current", &s.DiodeIrms},
            {"Peak Current", &s.DiodeIpk},
            {"Conduction Losses", &s.DiodeLoss}});
  w.Text(kBlank);
}

void WriteMagneticsAndFilter(SummaryWriter& w, const CSymbols& s) {
  const int top = s.top.enumValue;
  if (top != kBuck) {
    w.Text("<h2>Transformer Parameters</h2>");
    // The turns ratio is what the user sees on the page: the pinned number once they have set one.
    w.Text(CFormat("<b>Turns ratio (Np:1):</b> %1.3f:1", s.Np.ShownValue()));
    w.Values({{"Magnetising Inductance", &s.Lm},
              {"Maximum Volt-microsecond Product", &s.XfrmrVs},
              {"Minimum Saturation Current", &s.Im_sat},
              {"Primary Peak Current", &s.IpriPk},
              {"Primary RMS Current", &s.IpriRms},
              {"Secondary RMS Current", &s.IsecRms},
              {"Primary Winding Resistance", &s.Rxtp},
              {"Secondary Winding Resistance", &s.Rxts},
              {"Copper Losses", &s.XfrmrLoss_Cu},
              {"PLB Remaining (for core losses)", &s.XfrmrLoss}});
    w.Text(kBlank);
  }
  w.Text("<h2>Output Filter Inductor</h2>");
  if (HasNoOutputInductor(top)) {
    w.Text("Not applicable");
  } else {
    w.Values({{"L0 Inductance", &s.L0},
              {"L0 DCR", &s.Rdcr},
              {"Peak Current", &s.L0Ipk},
              {"RMS Current", &s.L0Irms},
              {"Ripple (AC) Current", &s.L0Iac},
              {"Percentage Ripple Current", &s.IL0_ripple_actual},
              {"Power Dissipation", &s.L0pd}});
  }
  w.Text(kBlank);
  w.Text("<h2>Output Filter Capacitor</h2>");
  w.Values({{"C0 Capacitance", &s.C0},
            {"C0 ESR", &s.Resr},
            {"Output Voltage Ripple (without second stage filter)", &s.Vr},
            {"Peak Current", &s.C0Ipk},
            {"RMS Current", &s.C0Irms},
            {"AC Current", &s.C0Iac},
            {"Peak Voltage", &s.C0Vpk},
            {"Power Dissipation", &s.C0pd}});
  w.Text(kBlank);
}

void WriteSlopeAndLosses(SummaryWriter& w, const CSymbols& s) {
  const int top = s.top.enumValue;
  if (s.ctrl.enumValue == kPeakCurrentMode) {
    w.Text("<h2>Slope Compensation</h2>");
    w.Value("Current Sense Gain", s.RI);
    if (top != kBuck) w.Value("Magnetising (\"Free\") Ramp", s.Ve_mag);
    w.Values({{"Optimal External Ramp", &s.Ve_opt},
              {"Amount of Ramp to Add", &s.Ve_ext},
              {"Voltage on Current Sense Pin", &s.Vsense}});
    w.Text(kBlank);
  }
  w.Text("<h2>Power Loss Budget Summary</h2>");
  w.Values({{"Demand efficiency", &s.nEff},
            {"Switch Conduction Losses", &s.SwitchLoss},
            {"Switch Switching Losses", &s.SwitchSwLoss},
            {"Output Capacitor Losses", &s.C0pd}});
  if (!HasNoOutputInductor(top)) w.Value("Output Inductor Losses", s.L0pd);
  if (top != kBuck) w.Value("Transformer Copper Losses", s.XfrmrLoss_Cu);
  w.Values({{"Total Power Loss Budget", &s.PLB_power},
            {"Total Power Loss Budget Used", &s.TotalLosses},
            {"Total Power Loss Budget Remaining", &s.XfrmrLoss}});
  w.Text(kBlank);
}

void WriteDesignedPolesZeros(SummaryWriter& w, const CSymbols& s) {
  const bool typeIII = s.type.enumValue == kTypeIII;
  w.Text("<h2>Calculated Controller Poles & Zeros</h2>");
  w.Values({{"Pole at the origin", &s.Fcp0}, {"First Pole", &s.Fcp1}});
  if (typeIII) w.Value("Second Pole", s.Fcp2);
  w.Value("First Zero", s.Fcz1);
  if (typeIII) w.Value("Second Zero", s.Fcz2);
  w.Text(kBlank);
}

void WriteDigitalController(SummaryWriter& w, const CSymbols& s) {
  const bool typeIII = s.type.enumValue == kTypeIII;
  w.Text("<h2>PWM, Sampling Divider and ADC</h2>");
  w.Values({{"PWM Master Clock Frequency", &s.Fclk},
            {"PWM Ticks", &s.PWMticks},
            {"ADC Bits", &s.nADC},
            {"ADC Range", &s.vADC},
            {"Pre-ADC Input Scaling", &s.Kpd},
            {"Voltage on ADC pin", &s.Vref}});
  w.Text(kBlank);
  if (s.ctrl.enumValue == kPeakCurrentMode) {
    w.Text("<h2>Digital Slope Compensation</h2>");
    w.Values({{"DAC Bits", &s.nDAC},
              {"DAC Range", &s.vDAC},
              {"Ramp Register Bits", &s.nRamp},
              {"Ramp Decrement", &s.RampDelta}});
    w.Text(kBlank);
  }
  w.Text("<h2>Controller Coefficients</h2>");
  w.Values({{"K", &s.K}, {"A1", &s.A1}, {"A2", &s.A2}}, 12);
  if (typeIII) w.Value("A3", s.A3, 12);
  w.Values({{"B0", &s.B0}, {"B1", &s.B1}, {"B2", &s.B2}}, 12);
  if (typeIII) w.Value("B3", s.B3, 12);
  w.Value("REF", s.REF, 1);
  w.Value("MIN", s.MIN, 0);
  w.Value("MAX", s.MAX, 0);
  w.Text(kEmpty);
  w.Text(
      "Note: Use \"Copy to Clipboard\" button on relevant digital coefficient tab to get coefficients in the required "
      "format.");
}

void WriteAnalogNetwork(SummaryWriter& w, const CSymbols& s) {
  const bool typeIII = s.type.enumValue == kTypeIII;
  const int isolated = s.isolated.enumValue;
  w.Text("<h2>Controller Component Values</h2>");
  if (isolated == kNonIsolated) w.Value("Reference Voltage", s.Vref);
  if (isolated == kIsolated) w.Value("Rled", s.Rled);
  w.Values({{"R1", &s.R1}, {"Rb", &s.Rb}, {"R2", &s.R2}});
  if (typeIII) w.Value("R3", s.R3);
  w.Value("C1", s.C1);
  if (isolated == kNonIsolated) {
    if (typeIII)
      w.Values({{"C2", &s.C2}, {"C3", &s.C3}});
    else
      w.Value("C3", s.C3);
  }
  if (isolated == kIsolated) {
    w.Value("C2", s.C2);
    w.Text(CFormat("(note: C2 is in parallel with Copto where Copto = %1.3fnF)", s.Copto.value / 1e-9));
    if (typeIII) w.Value("C3", s.C3);
  }
  w.Text(kBlank);
  if (isolated == kIsolated) {
    w.Text("<h2>Optocoupler Characteristics and Component Values</h2>");
    w.Text("Optocoupler Configuration: " + EscapePercent(OptocouplerConfiguration(s)));
    w.Values({{"CTR Max.", &s.CTRmax},
              {"CTR Nominal.", &s.CTR},
              {"CTR Min.", &s.CTRmin},
              {"Vpullup (Primary)", &s.Vpullup},
              {"Vce(sat) (Primary)", &s.Vce_sat},
              {"Copto (Primary)", &s.Copto},
              {"Actual Collector Current Ic (Primary)", &s.Ic_actual},
              {"Rpullup (Primary)", &s.Rpullup},
              {"Vf (Secondary)", &s.Vf},
              {"Calculated If (Secondary)", &s.If_max}});
    w.Text(kBlank);
    w.Text("<h2>Programmable Reference Characteristics and Component Values</h2>");
    w.Values({{"Reference Voltage", &s.Vref},
              {"Rbias", &s.Rbias},
              {"Actual bias current", &s.Ibias_actual},
              {"Max. Cathode Current", &s.Ika}});
    w.Text(kBlank);
    w.Text("<h2>Zener Characteristics and Component Values</h2>");
    w.Values({{"Vz", &s.Vz}, {"Rz", &s.Rz}, {"Actual Iz", &s.Iz_actual}});
    w.Text(kBlank);
  }
  w.Text("<h2>Actual Controller Poles & Zeros</h2>");
  w.Values({{"Actual pole at the origin", &s.Fcp0actual}, {"Actual first pole", &s.Fcp1actual}});
  if (typeIII) w.Value("Actual second pole", s.Fcp2actual);
  w.Value("Actual first zero", s.Fcz1actual);
  if (typeIII) w.Value("Actual second zero", s.Fcz2actual);
}

void WriteLegend(SummaryWriter& w) {
  w.Text(kEmpty);
  w.Text("<b>Bode plot legend:</b>");
  w.Text("<blue>Blue</blue> = Plant");
  w.Text("<red>Red</red> = Compensator");
  w.Text("<green>Green</green> = Loop");
  w.Text("<black>Black</black> = Imported Bode 100 Measurement");
}

}  // namespace

std::string SummaryValueLine(std::string_view label, const CSymbol& symbol, int decimals) {
  const std::string text(label);
  return CFormat("<b>%s:</b> %*.*f %s", text.c_str(), 1, decimals, symbol.value / symbol.scale, symbol.unit.c_str());
}

std::string SummaryTitleLine(std::string_view title) {
  return CFormat("<h1>Vek Converter Design Summary - %s</h1>", EscapePercent(title).c_str());
}

std::vector<std::string> SummaryMarkupLines(const CSymbols& s, std::string_view title) {
  std::vector<std::string> lines;
  SummaryWriter w(lines);
  w.Text(SummaryTitleLine(title));
  // The loop is judged once; the warnings and the achieved figures read the same verdict.
  const LoopVerdict verdict = JudgeLoop(s);
  WriteWarnings(w, s, verdict);
  WriteSpecification(w, s);
  WriteControl(w, s, verdict);
  WriteDutyCycles(w, s);
  WriteSemiconductors(w, s);
  WriteMagneticsAndFilter(w, s);
  WriteSlopeAndLosses(w, s);
  WriteDesignedPolesZeros(w, s);
  // The controller part depends on the technology; a technology outside the two known ones
  // (a damaged file) gets neither part rather than a wrong one.
  if (s.ad.enumValue == kDigital) WriteDigitalController(w, s);
  if (s.ad.enumValue == kAnalog) WriteAnalogNetwork(w, s);
  w.Text(kBlank);
  for (std::string& line : TransientSummaryLines(s)) w.Text(std::move(line));
  WriteLegend(w);
  return lines;
}

}  // namespace vek
