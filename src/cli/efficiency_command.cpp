#include "cli/efficiency_command.h"

#include "cli/analysis_numbers.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/message_text.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "tolerance/efficiency_curve.h"
#include "tolerance/parameter_sweep.h"
#include "tolerance/tolerance_report.h"

namespace vek::cli {

namespace {

int Fail(std::string& err, int code, const std::string& message) {
  err += "vek-cli: " + OneLine(message) + "\n";
  return code;
}

std::optional<std::string> ReadThreads(const AnalysisOptions& an, BatchControl& control) {
  if (!an.threads) return std::nullopt;
  const auto t = ParseCount(*an.threads);
  if (!t || *t == 0 || *t > 256) return "--threads expects 1 to 256, got " + Quoted(*an.threads);
  control.threads = static_cast<unsigned>(*t);
  return std::nullopt;
}

}  // namespace

int RunEfficiency(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  const AnalysisOptions& an = options.analysis;
  int steps = kDefaultEfficiencySteps;
  if (an.steps) {
    const auto n = ParseCount(*an.steps);
    if (!n || *n < 1 || *n > static_cast<std::uint64_t>(kMaxEfficiencySteps))
      return Fail(err, kExitUsage,
                  CFormat("--steps expects 1 to %d points, got ", kMaxEfficiencySteps) + Quoted(*an.steps));
    steps = static_cast<int>(*n);
  }
  BatchControl control;
  if (auto r = ReadThreads(an, control)) return Fail(err, kExitUsage, *r);

  const std::vector<EfficiencyCurve> curves = ComputeEfficiencyCurves(doc.symbols(), steps, control);
  if (options.json) {
    JsonWriter w;
    w.BeginObject();
    w.Key("curves");
    w.BeginArray(JsonLayout::kBlock);
    for (const EfficiencyCurve& c : curves) {
      w.BeginObject();
      w.Key("label");
      w.String(c.label);
      w.Key("Vin");
      w.Number(c.vin);
      w.Key("points");
      w.BeginArray(JsonLayout::kBlock);
      for (const EfficiencyPoint& p : c.points) {
        w.BeginObject(JsonLayout::kInline);
        w.Key("load");
        w.Number(p.loadFraction);
        w.Key("Io");
        w.Number(p.io);
        w.Key("Pout");
        w.Number(p.pout);
        w.Key("TotalLoss");
        w.Number(p.totalLoss);
        w.Key("Efficiency");
        w.Number(p.efficiency);
        for (int k = 0; k < kLossItemCount; ++k) {
          w.Key(LossItemName(static_cast<LossItem>(k)));
          w.Number(p.items[static_cast<std::size_t>(k)]);
        }
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    out += w.text() + "\n";
    return kExitOk;
  }
  if (options.csv) {
    out += "curve,Vin,load,Io,Pout,TotalLoss,Efficiency";
    for (int k = 0; k < kLossItemCount; ++k) out += "," + std::string(LossItemName(static_cast<LossItem>(k)));
    out += "\n";
    for (const EfficiencyCurve& c : curves) {
      for (const EfficiencyPoint& p : c.points) {
        out += c.label + "," + FormatExact(c.vin) + "," + FormatExact(p.loadFraction) + "," + FormatExact(p.io) + "," +
               FormatExact(p.pout) + "," + FormatExact(p.totalLoss) + "," + FormatExact(p.efficiency);
        for (double v : p.items) out += "," + FormatExact(v);
        out += "\n";
      }
    }
    return kExitOk;
  }
  out += EfficiencyText(doc.symbols(), curves);
  return kExitOk;
}

int RunSweep(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  const AnalysisOptions& an = options.analysis;
  const CSymbols& s = doc.symbols();
  std::vector<SweepAxis> axes;
  for (const std::string& text : an.varies) {
    SweepAxis a;
    if (auto r = ParseSweepAxis(s, text, a)) return Fail(err, kExitUsage, *r);
    axes.push_back(a);
  }
  if (auto r = RefusedSweep(axes)) return Fail(err, kExitUsage, *r);
  std::vector<SweepQuantity> quantities;
  for (const std::string& name : an.results) {
    SweepQuantity q;
    if (auto r = ParseSweepQuantity(s, name, q)) return Fail(err, kExitUsage, *r);
    quantities.push_back(q);
  }
  BatchControl control;
  if (auto r = ReadThreads(an, control)) return Fail(err, kExitUsage, *r);

  const SweepResult result = RunParameterSweep(s, axes, quantities, control);
  if (options.json) {
    JsonWriter w;
    w.BeginObject();
    w.Key("inputs");
    w.BeginArray();
    for (const SweepAxis& a : axes) w.String(s[a.ordinal].name);
    w.EndArray();
    w.Key("results");
    w.BeginArray();
    for (const SweepQuantity& q : quantities) w.String(q.name);
    w.EndArray();
    w.Key("points");
    w.BeginArray(JsonLayout::kBlock);
    for (const SweepPoint& p : result.points) {
      w.BeginObject(JsonLayout::kInline);
      w.Key("inputs");
      w.BeginArray();
      for (double v : p.inputs) w.Number(v);
      w.EndArray();
      w.Key("results");
      w.BeginArray();
      for (double v : p.results) w.Number(v);
      w.EndArray();
      w.Key("failed");
      w.Bool(p.failed);
      if (p.failed) {
        w.Key("reason");
        w.String(p.reason);
      }
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    out += w.text() + "\n";
    return kExitOk;
  }
  const char* sep = options.csv ? "," : "  ";
  std::string header;
  for (const SweepAxis& a : axes) header += (header.empty() ? "" : sep) + s[a.ordinal].name;
  for (const SweepQuantity& q : quantities) header += sep + q.name;
  out += header + sep + "failed" + "\n";
  for (const SweepPoint& p : result.points) {
    std::string line;
    for (double v : p.inputs) line += (line.empty() ? "" : sep) + (options.csv ? FormatExact(v) : CFormat("%.6g", v));
    for (double v : p.results) line += sep + (options.csv ? FormatExact(v) : CFormat("%.6g", v));
    line +=
        sep + std::string(p.failed ? (options.csv ? "1" : "failed: " + OneLine(p.reason)) : (options.csv ? "0" : ""));
    out += line + "\n";
  }
  return kExitOk;
}

}  // namespace vek::cli
