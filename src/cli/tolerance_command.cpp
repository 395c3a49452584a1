#include "cli/tolerance_command.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "cli/analysis_numbers.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/message_text.h"
#include "model/design_edits.h"
#include "model/file_replace.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/symbols.h"
#include "tolerance/built_design.h"
#include "tolerance/monte_carlo.h"
#include "tolerance/tolerance_report.h"
#include "tolerance/worst_case.h"

namespace vek::cli {

namespace {

int Fail(std::string& err, int code, const std::string& message) {
  err += "vek-cli: " + OneLine(message) + "\n";
  return code;
}

// The design's limits for the yield, with the options' changes.
std::optional<std::string> ReadLimits(const CSymbols& s, const AnalysisOptions& an, YieldLimits& limits) {
  limits = DefaultYieldLimits(s);
  if (an.pmLimit)
    if (auto r = ParseOptionNumber("--pm-min", *an.pmLimit, limits.minPhaseMargin)) return r;
  if (an.gmLimit)
    if (auto r = ParseOptionNumber("--gm-min", *an.gmLimit, limits.minGainMargin)) return r;
  if (an.rippleLimit)
    if (auto r = ParseOptionNumber("--ripple-max", *an.rippleLimit, limits.maxRipple)) return r;
  if (an.fxBand) {
    const std::size_t colon = an.fxBand->find(':');
    if (colon == std::string::npos) return "--fx-band expects LOW:HIGH in Hz, got " + Quoted(*an.fxBand);
    if (auto r = ParseOptionNumber("--fx-band", an.fxBand->substr(0, colon), limits.minCrossover)) return r;
    if (auto r = ParseOptionNumber("--fx-band", an.fxBand->substr(colon + 1), limits.maxCrossover)) return r;
  }
  return RefusedYieldLimits(limits);
}

void WriteOutcome(JsonWriter& w, const SampleOutcome& o) {
  w.BeginObject(JsonLayout::kInline);
  for (int k = 0; k < kSampleResultCount; ++k) {
    w.Key(SampleResultName(static_cast<SampleResult>(k)));
    w.Number(o.values[static_cast<std::size_t>(k)]);
  }
  w.Key("failed");
  w.Bool(o.failed);
  if (o.failed) {
    w.Key("reason");
    w.String(o.reason);
  }
  w.EndObject();
}

// The samples file: per sample every value it sets (held and varied symbols) and its results.
std::string SamplesCsv(const CSymbols& s, const CBuiltDesign& design, const MonteCarloResult& mc, std::uint64_t seed) {
  std::string text = "sample";
  const auto nominalAssignments = design.SampleAssignments(design.NominalValues());
  for (const auto& [ordinal, value] : nominalAssignments) text += "," + s[ordinal].name;
  for (int k = 0; k < kSampleResultCount; ++k)
    text += "," + std::string(SampleResultName(static_cast<SampleResult>(k)));
  text += ",failed,reason\n";
  for (std::size_t i = 0; i < mc.samples.size(); ++i) {
    const MonteCarloSample& sample = mc.samples[i];
    if (!sample.evaluated) continue;
    text += CFormat("%zu", i);
    for (const auto& [ordinal, value] : design.SampleAssignments(DrawSampleValues(design, seed, i)))
      text += "," + FormatExact(value);
    for (double v : sample.outcome.values) text += "," + FormatExact(v);
    text += sample.outcome.failed ? ",1," : ",0,";
    // A reason is prose: quoted, with its quotes doubled.
    std::string reason = OneLine(sample.outcome.reason);
    std::string quoted = "\"";
    for (char c : reason) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += (reason.empty() ? std::string() : quoted + "\"") + "\n";
  }
  return text;
}

}  // namespace

bool ApplyToleranceOptions(CVekDoc& doc, const AnalysisOptions& an, std::string& error) {
  ToleranceSet set = doc.tolerances();
  for (const std::string& text : an.tolerances) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
      error = "--tol expects ITEM=SPEC, got " + Quoted(text);
      return false;
    }
    const auto item = FindToleranceItem(text.substr(0, eq));
    if (!item) {
      error = "unknown tolerance item " + Quoted(text.substr(0, eq)) +
              " (L0, C0, Resr, Rdcr, RI, CompR, CompC, Vref, CTR, gm, Ramp or Fs)";
      return false;
    }
    if (auto refused = ParseTolerance(*item, std::string_view(text).substr(eq + 1), set[*item])) {
      error = *refused;
      return false;
    }
  }
  if (an.derating) {
    double v = 0.0;
    if (auto r = ParseOptionNumber("--derating", *an.derating, v)) {
      error = *r;
      return false;
    }
    if (auto r = RefusedDerating(v)) {
      error = *r;
      return false;
    }
    set.c0Derating = v;
  }
  if (auto refused = SetToleranceSet(doc, set)) {
    error = *refused;
    return false;
  }
  return true;
}

int RunTolerance(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  const AnalysisOptions& an = options.analysis;
  const CSymbols& s = doc.symbols();
  std::string error;

  // Every option is checked before anything runs.
  MonteCarloOptions mco;
  if (an.samples) {
    const auto n = ParseCount(*an.samples);
    if (!n) return Fail(err, kExitUsage, "--samples expects a whole number, got " + Quoted(*an.samples));
    mco.samples = static_cast<std::size_t>(std::min<std::uint64_t>(*n, kMaxSampleCount + 1));
    if (auto r = RefusedSampleCount(mco.samples))
      return Fail(err, kExitUsage,
                  *n > kMaxSampleCount ? "the number of samples must be at most 10000000, not " + *an.samples : *r);
  }
  if (an.seed) {
    const auto seed = ParseCount(*an.seed);
    if (!seed)
      return Fail(err, kExitUsage,
                  "--seed expects a whole number from 0 to 18446744073709551615, got " + Quoted(*an.seed));
    mco.seed = *seed;
  }
  if (an.threads) {
    const auto t = ParseCount(*an.threads);
    if (!t || *t == 0 || *t > 256)
      return Fail(err, kExitUsage, "--threads expects 1 to 256, got " + Quoted(*an.threads));
    mco.control.threads = static_cast<unsigned>(*t);
  }
  if (auto r = ReadLimits(s, an, mco.limits)) return Fail(err, kExitUsage, *r);
  std::optional<SampleResult> saveWorst;
  if (an.saveWorst) {
    saveWorst = FindSampleResult(*an.saveWorst);
    if (!saveWorst)
      return Fail(err, kExitUsage,
                  "unknown result " + Quoted(*an.saveWorst) +
                      " for --save-worst (FxMin, FxMax, PmMin, GmMin, Ripple, SwitchIpk, DiodeIpk, "
                      "TotalLoss or Efficiency)");
  }
  std::optional<std::size_t> saveSample;
  if (an.saveSample) {
    const auto k = ParseCount(*an.saveSample);
    if (!k || *k >= mco.samples)
      return Fail(err, kExitUsage,
                  CFormat("--save-sample expects a sample number from 0 to %zu, got ", mco.samples - 1) +
                      Quoted(*an.saveSample));
    saveSample = static_cast<std::size_t>(*k);
  }

  const CBuiltDesign design(s, doc.tolerances());
  JsonWriter w;
  if (options.json) {
    w.BeginObject();
    w.Key("held");
    w.BeginArray();
    for (int o : design.held()) w.String(s[o].name);
    w.EndArray();
    w.Key("varied");
    w.BeginArray(JsonLayout::kBlock);
    for (const VariedSymbol& v : design.varied()) {
      w.BeginObject(JsonLayout::kInline);
      w.Key("name");
      w.String(s[v.ordinal].name);
      w.Key("item");
      w.String(ToleranceItemName(v.item));
      w.Key("nominal");
      w.Number(v.nominal);
      w.Key("low");
      w.Number(v.nominal * v.lowFactor);
      w.Key("high");
      w.Number(v.nominal * v.highFactor);
      w.Key("distribution");
      w.String(DistributionName(v.distribution));
      w.EndObject();
    }
    w.EndArray();
  } else {
    out += HeldAndVariedText(s, design, doc.tolerances());
  }

  std::optional<WorstCaseResult> wc;
  if (an.worstCase) {
    wc = RunWorstCase(design, mco.control);
    if (options.json) {
      w.Key("worstCase");
      w.BeginObject();
      w.Key("evaluations");
      w.Integer(static_cast<long long>(wc->evaluations));
      w.Key("nominal");
      WriteOutcome(w, wc->nominal);
      for (const WorstCase& c : wc->worst) {
        w.Key(SampleResultName(c.result));
        w.BeginObject(JsonLayout::kInline);
        w.Key("value");
        w.Number(c.outcome[c.result]);
        w.Key("failed");
        w.Bool(c.outcome.failed);
        w.Key("combination");
        w.String(CombinationText(s, design, c));
        w.Key("values");
        w.BeginArray();
        for (double v : c.values) w.Number(v);
        w.EndArray();
        w.EndObject();
      }
      w.EndObject();
    } else {
      out += WorstCaseText(s, design, *wc);
    }
  }

  std::optional<MonteCarloResult> mc;
  if (an.monteCarlo) {
    mc = RunMonteCarlo(design, mco);
    if (options.json) {
      w.Key("monteCarlo");
      w.BeginObject();
      w.Key("samples");
      w.Integer(static_cast<long long>(mco.samples));
      w.Key("seed");
      w.String(CFormat("%llu", static_cast<unsigned long long>(mco.seed)));
      w.Key("failed");
      w.Integer(static_cast<long long>(mc->failed));
      w.Key("yield");
      w.Number(mc->yield);
      w.Key("limits");
      w.BeginObject(JsonLayout::kInline);
      for (int l = 0; l < kYieldLimitCount; ++l) {
        w.Key(YieldLimitText(mco.limits, static_cast<YieldLimit>(l)));
        w.Integer(static_cast<long long>(mc->violations[static_cast<std::size_t>(l)]));
      }
      w.EndObject();
      w.Key("statistics");
      w.BeginObject();
      for (int k = 0; k < kSampleResultCount; ++k) {
        const ResultStatistics& st = mc->statistics[static_cast<std::size_t>(k)];
        w.Key(SampleResultName(static_cast<SampleResult>(k)));
        w.BeginObject(JsonLayout::kInline);
        const std::pair<const char*, double> figures[] = {{"min", st.min}, {"p01", st.p01},   {"p05", st.p05},
                                                          {"p50", st.p50}, {"p95", st.p95},   {"p99", st.p99},
                                                          {"max", st.max}, {"mean", st.mean}, {"stddev", st.stddev}};
        for (const auto& [name, v] : figures) {
          w.Key(name);
          w.Number(v);
        }
        w.Key("histogram");
        w.BeginArray();
        for (std::size_t c : st.histogram) w.Integer(static_cast<long long>(c));
        w.EndArray();
        w.EndObject();
      }
      w.EndObject();
      w.Key("worst");
      w.BeginArray(JsonLayout::kBlock);
      for (std::size_t i = 0; i < mc->worst.size() && i < 10; ++i) {
        w.BeginObject(JsonLayout::kInline);
        w.Key("sample");
        w.Integer(static_cast<long long>(mc->worst[i]));
        w.Key("results");
        WriteOutcome(w, mc->samples[mc->worst[i]].outcome);
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    } else {
      out += MonteCarloText(*mc, mco);
    }
  }
  if (options.json) {
    w.EndObject();
    out += w.text() + "\n";
  }

  if (an.samplesCsv && mc) {
    if (const std::error_code ec = ReplaceFileContents(*an.samplesCsv, SamplesCsv(s, design, *mc, mco.seed)))
      return Fail(err, kExitFile, "Cannot write " + ShownPath(*an.samplesCsv) + ": " + ec.message());
  }
  if (saveSample || saveWorst) {
    CVekDoc copy;
    copy.symbols() = s;
    copy.SetTolerances(doc.tolerances());
    const std::vector<double> values = saveSample ? DrawSampleValues(design, mco.seed, *saveSample)
                                                  : wc->worst[static_cast<std::size_t>(*saveWorst)].values;
    design.ApplyToDocument(values, copy);
    error.clear();
    if (!copy.SaveDocument(options.outputPath, &error))
      return Fail(err, kExitFile, error.empty() ? "Cannot save " + ShownPath(options.outputPath) : error);
  }
  return kExitOk;
}

}  // namespace vek::cli
