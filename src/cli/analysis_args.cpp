#include "cli/analysis_args.h"

#include <optional>

#include "cli/message_text.h"
#include "cli/option_value.h"

namespace vek::cli {

namespace {

using Field = std::optional<std::string> AnalysisOptions::*;

struct ValueOption {
  const char* name;
  Field field;
  bool tolerance;   // tolerance command
  bool efficiency;  // efficiency command
  bool sweep;       // sweep command
  bool save;        // save command
};

constexpr ValueOption kValueOptions[] = {
    {"--derating", &AnalysisOptions::derating, true, false, false, true},
    {"--samples", &AnalysisOptions::samples, true, false, false, false},
    {"--seed", &AnalysisOptions::seed, true, false, false, false},
    {"--threads", &AnalysisOptions::threads, true, true, true, false},
    {"--csv", &AnalysisOptions::samplesCsv, true, false, false, false},
    {"--pm-min", &AnalysisOptions::pmLimit, true, false, false, false},
    {"--gm-min", &AnalysisOptions::gmLimit, true, false, false, false},
    {"--fx-band", &AnalysisOptions::fxBand, true, false, false, false},
    {"--ripple-max", &AnalysisOptions::rippleLimit, true, false, false, false},
    {"--save-sample", &AnalysisOptions::saveSample, true, false, false, false},
    {"--save-worst", &AnalysisOptions::saveWorst, true, false, false, false},
    {"--steps", &AnalysisOptions::steps, false, true, false, false},
};

bool Applies(const ValueOption& o, CliCommand c) {
  return (o.tolerance && c == CliCommand::kTolerance) || (o.efficiency && c == CliCommand::kEfficiency) ||
         (o.sweep && c == CliCommand::kSweep) || (o.save && c == CliCommand::kSave);
}

}  // namespace

bool IsAnalysisOption(CliCommand c, const std::string& a) {
  for (const ValueOption& o : kValueOptions)
    if (Applies(o, c) && IsOptionNamed(a, o.name)) return true;
  if (IsOptionNamed(a, "--tol")) return c == CliCommand::kTolerance || c == CliCommand::kSave;
  if (a == "--worst-case") return c == CliCommand::kTolerance;
  if (IsOptionNamed(a, "--vary") || IsOptionNamed(a, "--result")) return c == CliCommand::kSweep;
  if (a == "-o" || IsOptionNamed(a, "--output")) return c == CliCommand::kTolerance;
  return false;
}

bool ParseAnalysisOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options,
                         std::string& error) {
  const std::string& a = args[i];
  if (a == "--worst-case") {
    options.analysis.worstCase = true;
    return true;
  }
  std::string name;
  std::string value;
  if (!SplitOptionValue(args, i, name, value)) {
    error = name + " needs a value";
    return false;
  }
  AnalysisOptions& an = options.analysis;
  if (name == "--tol") {
    an.tolerances.push_back(value);
    return true;
  }
  if (name == "--vary") {
    an.varies.push_back(value);
    return true;
  }
  if (name == "--result") {
    // Several names at once, separated by commas, or the option again.
    std::size_t start = 0;
    while (start <= value.size()) {
      const std::size_t comma = value.find(',', start);
      const std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!part.empty()) an.results.push_back(part);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return true;
  }
  if (name == "-o" || name == "--output") {
    if (!options.outputPath.empty()) {
      error = name + " given twice";
      return false;
    }
    options.outputPath = value;
    return true;
  }
  for (const ValueOption& o : kValueOptions) {
    if (name != o.name) continue;
    std::optional<std::string>& field = an.*(o.field);
    if (field) {
      error = name + " given twice";
      return false;
    }
    field = value;
    return true;
  }
  error = "unknown option " + Quoted(a);
  return false;
}

bool CheckAnalysisOptions(CliOptions& options, std::string& error) {
  AnalysisOptions& an = options.analysis;
  if (options.command == CliCommand::kSweep) {
    if (an.varies.empty()) {
      error = "sweep needs --vary NAME=FROM:TO:STEPS (once or twice)";
      return false;
    }
    if (an.results.empty()) {
      error =
          "sweep needs --result NAME[,NAME]... (a symbol or PmMin, GmMin, FxMin, FxMax, Ripple, SwitchIpk, "
          "DiodeIpk, TotalLoss, Efficiency)";
      return false;
    }
  }
  if (options.command == CliCommand::kTolerance) {
    const bool saving = an.saveSample || an.saveWorst;
    if (an.saveSample && an.saveWorst) {
      error = "--save-sample and --save-worst cannot be given together";
      return false;
    }
    if (saving && options.outputPath.empty()) {
      error = std::string(an.saveSample ? "--save-sample" : "--save-worst") + " needs -o OUT.vek";
      return false;
    }
    if (!saving && !options.outputPath.empty()) {
      error = "-o OUT.vek goes with --save-sample K or --save-worst RESULT";
      return false;
    }
    // Without --worst-case the Monte Carlo runs; with it, only when samples are asked for as well.
    an.monteCarlo = !an.worstCase || an.samples.has_value() || an.saveSample.has_value();
    if (an.saveWorst) an.worstCase = true;
  }
  return true;
}

}  // namespace vek::cli
