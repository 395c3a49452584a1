#include "report/transient_text.h"

#include <algorithm>
#include <cmath>

#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

// A name usable as a CSV column: the corner's limits joined by '/'.
std::string ColumnName(const std::string& label) {
  std::string out;
  for (char c : label) {
    if (c == ',') continue;
    out += c == ' ' ? '/' : c;
  }
  return out;
}

std::string Micro(double seconds) {
  if (std::isnan(seconds)) return "-";
  return CFormat("%.4g", seconds * 1e6);
}

}  // namespace

std::string TransientText(const TransientResult& r, bool csv) {
  std::string out;
  const StepSpec& s = r.spec;
  const bool load = s.kind == StepKind::kLoad;
  if (csv) {
    out += "time_s";
    for (const StepWaveform& w : r.waveforms) {
      if (!w.ok()) continue;
      const std::string c = ColumnName(w.label);
      out += ",vout_v_" + c + ",current_a_" + c + ",duty_" + c;
    }
    out += '\n';
    for (std::size_t k = 0; k < r.time.size(); ++k) {
      out += FormatExact(r.time[k]);
      for (const StepWaveform& w : r.waveforms) {
        if (!w.ok()) continue;
        out += ',' + FormatExact(w.vout[k]) + ',' + FormatExact(w.current[k]) + ',' + FormatExact(w.duty[k]);
      }
      out += '\n';
    }
    return out;
  }
  out += CFormat("%s step from %.4g %s to %.4g %s, rise %.4g us, settling band +/-%.4g mV\n",
                 load ? "Load" : "Input voltage", s.from, load ? "A" : "V", s.to, load ? "A" : "V", s.rise * 1e6,
                 s.band * 1e3);
  out += CFormat("%-26s %11s %9s %11s %11s %10s %10s %9s %9s %12s\n", "Operating point", "Peak (mV)", "At (us)",
                 "Settle (us)", "Final (mV)", "I0 (A)", "I1 (A)", "Dmin (%)", "Dmax (%)", "D limit at");
  for (const StepWaveform& w : r.waveforms) {
    if (!w.ok()) {
      out += CFormat("%-26s %s\n", w.label.c_str(), w.problem.c_str());
      continue;
    }
    out += CFormat("%-26s %11.4g %9s %11s %11.4g %10.4g %10.4g %9.4g %9.4g %12s\n", w.label.c_str(),
                   w.peakDeviation * 1e3, Micro(w.peakTime).c_str(), Micro(w.settlingTime).c_str(),
                   std::fabs(w.finalDeviation) < 1e-9 ? 0.0 : w.finalDeviation * 1e3, w.startCurrent, w.finalCurrent,
                   w.dutyMin * 100, w.dutyMax * 100, w.dutyLimited() ? (Micro(w.dutyLimitTime) + " us").c_str() : "-");
  }
  if (!r.waveforms.empty()) {
    const StepWaveform& wp = r.waveforms[r.worstPeak];
    const StepWaveform& ws = r.waveforms[r.worstSettling];
    if (wp.ok()) out += CFormat("Largest deviation: %.4g mV at %s\n", wp.peakDeviation * 1e3, wp.label.c_str());
    if (ws.ok()) out += "Longest settling: " + Micro(ws.settlingTime) + " us at " + ws.label + "\n";
  }
  out += "Current: " + r.currentName + "\n";
  for (const StepWaveform& w : r.waveforms) {
    if (!w.ok() || !w.dutyLimited()) continue;
    out += CFormat(
        "Note: at %s the step needs a duty cycle of %.3g %% to %.3g %% (the modulator gives 0 %% to %.3g %%) from "
        "%s us; the converter saturates there and the linear waveform no longer holds after that time.\n",
        w.label.c_str(), w.dutyMin * 100, w.dutyMax * 100, w.dutyLimit * 100, Micro(w.dutyLimitTime).c_str());
  }
  for (const StepWaveform& w : r.waveforms) {
    if (w.ok() && std::isnan(w.settlingTime))
      out += "Note: at " + w.label + " the output does not settle within the band in the " + Micro(r.time.back()) +
             " us shown.\n";
  }
  return out;
}

std::string ImpedanceText(const std::vector<ClosedLoopCurves>& curves, bool csv) {
  std::string out;
  if (csv) {
    out += "freq_hz";
    for (const ClosedLoopCurves& c : curves) {
      const std::string n = ColumnName(c.label);
      out += ",zout_ohm_" + n + ",zout_deg_" + n + ",audio_db_" + n + ",audio_deg_" + n + ",reference_db_" + n +
             ",reference_deg_" + n;
    }
    out += '\n';
    const std::size_t n = curves.front().freq.size();
    for (std::size_t i = 0; i < n; ++i) {
      out += FormatExact(curves.front().freq[i]);
      for (const ClosedLoopCurves& c : curves) {
        for (const std::vector<double>* v :
             {&c.impedance, &c.impedancePhase, &c.audio, &c.audioPhase, &c.reference, &c.referencePhase})
          out += ',' + FormatExact(i < v->size() ? (*v)[i] : std::nan(""));
      }
      out += '\n';
    }
    return out;
  }
  for (const ClosedLoopCurves& c : curves) {
    if (c.impedance.empty()) continue;
    const auto peak = std::max_element(c.impedance.begin(), c.impedance.end());
    const std::size_t k = static_cast<std::size_t>(peak - c.impedance.begin());
    out += CFormat("%-26s peak |Zout| %.4g mOhm at %.4g Hz; |Zout| %.4g mOhm at %.4g Hz\n", c.label.c_str(),
                   *peak * 1e3, c.freq[k], c.impedance.front() * 1e3, c.freq.front());
  }
  const ClosedLoopCurves& c = curves.front();
  out += CFormat("%14s %14s %12s %12s %12s %12s %12s\n", "Freq (Hz)", "|Zout| (Ohm)", "Zout (deg)", "Audio (dB)",
                 "Audio (deg)", "Ref (dB)", "Ref (deg)");
  for (std::size_t i = 0; i < c.freq.size(); ++i) {
    out += CFormat("%14.6g %14.6g %12.6g %12.6g %12.6g %12.6g %12.6g\n", c.freq[i], c.impedance[i], c.impedancePhase[i],
                   c.audio[i], c.audioPhase[i], c.reference[i], c.referencePhase[i]);
  }
  return out;
}

std::vector<std::string> TransientSummaryLines(const CSymbols& s) {
  std::vector<std::string> lines{"<h2>Transient Response</h2>"};
  StepSpec spec;
  std::string error;
  if (!ResolveStep(s, StepRequest{}, spec, error)) {
    lines.push_back("No load-step prediction: " + error + ".");
    lines.emplace_back(" ");
    return lines;
  }
  const TransientResult r = AnalyseTransient(s, spec);
  if (!r.problem.empty()) {
    lines.push_back("No load-step prediction: " + r.problem);
    lines.emplace_back(" ");
    return lines;
  }
  lines.push_back(CFormat("<b>Load Step:</b> %.3f A to %.3f A (ideal step), settling band +/- %.3f mV", spec.from,
                          spec.to, spec.band * 1e3));
  const auto settling = [](const StepWaveform& w) {
    return std::isnan(w.settlingTime) ? std::string("not settled in the window")
                                      : CFormat("%.3f us", w.settlingTime * 1e6);
  };
  const StepWaveform& n = r.waveforms[0];
  lines.push_back(
      CFormat("<b>Peak Deviation (nominal):</b> %.3f mV at %.3f us", n.peakDeviation * 1e3, n.peakTime * 1e6));
  lines.push_back("<b>Settling Time (nominal):</b> " + settling(n));
  const StepWaveform& wp = r.waveforms[r.worstPeak];
  const StepWaveform& ws = r.waveforms[r.worstSettling];
  if (wp.ok())
    lines.push_back(CFormat("<b>Peak Deviation (worst corner, %s):</b> %.3f mV at %.3f us", wp.label.c_str(),
                            wp.peakDeviation * 1e3, wp.peakTime * 1e6));
  if (ws.ok()) lines.push_back("<b>Settling Time (worst corner, " + ws.label + "):</b> " + settling(ws));
  for (const StepWaveform& w : r.waveforms) {
    if (!w.ok()) {
      lines.push_back("<red>Warning:</red> " + w.label + ": " + w.problem);
    } else if (w.dutyLimited()) {
      lines.push_back(
          CFormat("<red>Warning:</red> %s: the step needs a duty cycle outside 0 to %.1f %%%% from %.3f us; "
                  "the converter saturates and the prediction does not hold after that.",
                  w.label.c_str(), w.dutyLimit * 100, w.dutyLimitTime * 1e6));
    }
  }
  lines.emplace_back(" ");
  return lines;
}

}  // namespace vek
