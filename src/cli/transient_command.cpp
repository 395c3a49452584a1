#include "cli/transient_command.h"

#include <algorithm>
#include <cmath>

#include "cli/commands.h"
#include "cli/message_text.h"
#include "cli/option_value.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "report/transient_text.h"

namespace vek::cli {

namespace {

struct NumberOption {
  const char* name;
  std::optional<double> CliOptions::*field;
};

constexpr NumberOption kNumberOptions[] = {
    {"--from", &CliOptions::stepFrom},
    {"--to", &CliOptions::stepTo},
    {"--rise", &CliOptions::stepRise},
    {"--band", &CliOptions::stepBand},
};

}  // namespace

bool IsTransientOption(CliCommand command, const std::string& a) {
  if (command != CliCommand::kTransient) return false;
  if (a == "--step" || a.starts_with("--step=")) return true;
  for (const NumberOption& o : kNumberOptions) {
    const std::string name = o.name;
    if (a == name || a.starts_with(name + "=")) return true;
  }
  return false;
}

bool ParseTransientOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options,
                          std::string& error) {
  const std::string& a = args[i];
  std::string name;
  std::string value;
  if (!SplitOptionValue(args, i, name, value)) {
    error = name + " needs a value";
    return false;
  }
  if (name == "--step") {
    if (options.stepKind) {
      error = "--step given twice";
      return false;
    }
    if (value != "load" && value != "line") {
      error = "--step expects load or line, got " + Quoted(value);
      return false;
    }
    options.stepKind = value;
    return true;
  }
  for (const NumberOption& o : kNumberOptions) {
    if (name != o.name) continue;
    if (options.*(o.field)) {
      error = name + " given twice";
      return false;
    }
    const std::optional<double> v = ParseSiValue(value);
    if (!v || !std::isfinite(*v)) {
      error = name + " expects a number (base units, optional SI prefix), got " + Quoted(value);
      return false;
    }
    options.*(o.field) = *v;
    return true;
  }
  error = "unknown option " + Quoted(a);
  return false;
}

int RunTransient(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  const CSymbols& s = doc.symbols();
  StepRequest request;
  request.kind = options.stepKind && *options.stepKind == "line" ? StepKind::kLine : StepKind::kLoad;
  request.from = options.stepFrom;
  request.to = options.stepTo;
  request.rise = options.stepRise.value_or(0.0);
  request.band = options.stepBand;
  StepSpec spec;
  std::string error;
  if (!ResolveStep(s, request, spec, error)) {
    err += "vek-cli: " + OneLine(error) + "\n";
    return kExitUsage;
  }
  const TransientResult r = AnalyseTransient(s, spec);
  if (!r.problem.empty()) {
    err += "vek-cli: " + OneLine(r.problem) + "\n";
    return kExitUsage;
  }
  out += TransientText(r, options.csv);
  return kExitOk;
}

int RunImpedance(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  std::string problem;
  const std::vector<ClosedLoopCurves> curves = ClosedLoopCurvesAtCorners(doc.symbols(), problem);
  if (curves.empty()) {
    err += "vek-cli: " + OneLine(problem) + "\n";
    return kExitUsage;
  }
  out += ImpedanceText(curves, options.csv);
  return kExitOk;
}

}  // namespace vek::cli
