/*
 * Turns the tolerance analyses' results into plain text: the held and varied symbols, single
 * outcomes, worst-case tables, Monte Carlo summaries and efficiency tables. The higher-level texts
 * build on SampleResultText, SampleOutcomeText and CombinationText. Symbol names are looked up by
 * ordinal in the given CSymbols, and the varied list comes from the built design.
 */
#include "tolerance/tolerance_report.h"

#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

std::string HeldAndVariedText(const CSymbols& s, const CBuiltDesign& design, const ToleranceSet& set) {
  std::string out = "Held at their built values:";
  for (int o : design.held()) out += " " + s[o].name;
  out += "\n";
  out += CFormat("Varied (%zu):\n", design.varied().size());
  for (const VariedSymbol& v : design.varied()) {
    // Each limit is printed as a value, the nominal times each factor, beside the nominal.
    out += CFormat("  %-8s %-6s %.6g .. %.6g .. %.6g  ", s[v.ordinal].name.c_str(),
                   std::string(ToleranceItemName(v.item)).c_str(), v.nominal * v.lowFactor, v.nominal,
                   v.nominal * v.highFactor) +
           ToleranceText(set[v.item]) + "\n";
  }
  // The derating line appears only when C0 is actually derated.
  if (set.c0Derating != 1.0) out += CFormat("C0 derated to %g of its value\n", set.c0Derating);
  return out;
}

std::string SampleResultText(SampleResult r, double v) {
  return CFormat("%.6g %s", v, std::string(SampleResultUnit(r)).c_str());
}

std::string SampleOutcomeText(const SampleOutcome& o) {
  if (o.failed) return "failed: " + o.reason;
  std::string text;
  for (int k = 0; k < kSampleResultCount; ++k) {
    const auto r = static_cast<SampleResult>(k);
    // Results are joined with ", " after the first one, in enum order.
    text += (k ? ", " : "") + std::string(SampleResultName(r)) + " " + SampleResultText(r, o[r]);
  }
  return text;
}

std::string CombinationText(const CSymbols& s, const CBuiltDesign& design, const WorstCase& w) {
  std::string text;
  // ends holds one sign per varied symbol: -1 names the low limit, +1 the high one, and 0 leaves
  // the symbol out. The loop stops at the shorter of the two lists.
  for (std::size_t i = 0; i < w.ends.size() && i < design.varied().size(); ++i) {
    if (w.ends[i] == 0) continue;
    text += (text.empty() ? "" : " ") + s[design.varied()[i].ordinal].name + (w.ends[i] < 0 ? "-" : "+");
  }
  return text.empty() ? "nominal" : text;
}

std::string WorstCaseText(const CSymbols& s, const CBuiltDesign& design, const WorstCaseResult& wc) {
  // A cancelled run prints only this line, since its figures cover only part of the combinations.
  if (wc.cancelled) return "Worst case: cancelled\n";
  std::string out = CFormat("Worst case (%zu recalculations):\n", wc.evaluations);
  out += "  nominal: " + SampleOutcomeText(wc.nominal) + "\n";
  for (const WorstCase& c : wc.worst) {
    out += CFormat("  %-10s ", std::string(SampleResultName(c.result)).c_str()) +
           (c.outcome.failed ? "fails (" + c.outcome.reason + ")" : SampleResultText(c.result, c.outcome[c.result])) +
           "  at " + CombinationText(s, design, c) + "\n";
  }
  return out;
}

std::string MonteCarloText(const MonteCarloResult& mc, const MonteCarloOptions& options) {
  // The count shown is the evaluated samples, which after a Cancel is fewer than were asked for.
  std::string out =
      CFormat("Monte Carlo: %zu samples, seed %llu, %zu failed%s\n", mc.evaluated,
              static_cast<unsigned long long>(options.seed), mc.failed, mc.cancelled ? " (cancelled)" : "");
  out +=
      CFormat("  %-10s %12s %12s %12s %12s %12s %12s %12s\n", "result", "min", "1%", "5%", "50%", "95%", "99%", "max");
  for (int k = 0; k < kSampleResultCount; ++k) {
    const auto r = static_cast<SampleResult>(k);
    const ResultStatistics& st = mc.statistics[static_cast<std::size_t>(k)];
    out += CFormat("  %-10s %12.6g %12.6g %12.6g %12.6g %12.6g %12.6g %12.6g %s\n",
                   std::string(SampleResultName(r)).c_str(), st.min, st.p01, st.p05, st.p50, st.p95, st.p99, st.max,
                   std::string(SampleResultUnit(r)).c_str());
  }
  out += CFormat("Yield: %.2f %%\n", 100.0 * mc.yield);
  for (int l = 0; l < kYieldLimitCount; ++l)
    out += CFormat("  %zu samples break ", mc.violations[static_cast<std::size_t>(l)]) +
           YieldLimitText(options.limits, static_cast<YieldLimit>(l)) + "\n";
  out += "Worst samples:\n";
  // At most five worst samples are printed. Each entry is an index into mc.samples.
  for (std::size_t i = 0; i < mc.worst.size() && i < 5; ++i)
    out += CFormat("  #%zu: ", mc.worst[i]) + SampleOutcomeText(mc.samples[mc.worst[i]].outcome) + "\n";
  return out;
}

std::string EfficiencyText(const CSymbols& s, const std::vector<EfficiencyCurve>& curves) {
  std::string out;
  for (const EfficiencyCurve& c : curves) {
    // The curve labelled "calc" is the design's own calculation point; any other label is printed
    // with its input voltage.
    out += c.label == "calc" ? CFormat("At the design's calculation point (calc %d):\n", s.calc.enumValue)
                             : CFormat("At %s = %g V:\n", c.label.c_str(), c.vin);
    out += CFormat("  %6s %10s %10s %10s %10s\n", "load", "Io (A)", "Pout (W)", "loss (W)", "eff (%)");
    for (const EfficiencyPoint& p : c.points)
      out += CFormat("  %5.0f%% %10.4g %10.4g %10.4g %10.4f\n", 100.0 * p.loadFraction, p.io, p.pout, p.totalLoss,
                     p.efficiency);
  }
  return out;
}

}  // namespace vek
