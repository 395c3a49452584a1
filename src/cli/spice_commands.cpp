#include "cli/spice_commands.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "bode/bode_data.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/message_text.h"
#include "cli/spice_export_command.h"
#include "model/number_text.h"
#include "model/reporter.h"
#include "model/symbols.h"
#include "spice/log_parser.h"
#include "spice/ltspice_location.h"
#include "spice/ngspice_runner.h"
#include "spice/spice_runner.h"

namespace vek::cli {

namespace {

constexpr int kFullRange = 3;

std::string_view OptionName(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  return std::string_view(arg).substr(0, eq);
}

bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value,
               std::string& error, const char* what) {
  const std::string& a = args[i];
  if (a.size() > name.size() && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    value.clear();
  }
  if (value.empty()) {
    error = std::string(name) + " needs " + what;
    return false;
  }
  return true;
}

bool Twice(bool given, std::string_view name, std::string& error) {
  if (given) error = std::string(name) + " given twice";
  return given;
}

// The comparison lines and the loop points as text: one markup line per line, then (for a
// frequency-response log) a table of the points, numbers in round-trip form.
std::string ResultText(const std::vector<std::string>& lines, const SpiceLoopResponse* loop) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  if (loop) {
    out += "Freq [Hz]\tGain [dB]\tPhase [deg]\n";
    for (std::size_t k = 0; k < loop->spiceFrequency.size(); ++k)
      out += FormatExact(loop->spiceFrequency[k]) + "\t" + FormatExact(loop->spiceGain[k]) + "\t" +
             FormatExact(loop->spicePhase[k]) + "\n";
  }
  return out;
}

std::string ResultJson(const std::vector<std::string>& lines, const SpiceLoopResponse* loop) {
  JsonWriter w;
  w.BeginObject();
  w.Key("lines");
  w.BeginArray(JsonLayout::kBlock);
  for (const std::string& line : lines) w.String(line);
  w.EndArray();
  w.Key("loop");
  w.BeginObject();
  const SpiceLoopResponse none;
  const SpiceLoopResponse& l = loop ? *loop : none;
  const std::pair<const char*, const std::vector<double>*> series[] = {
      {"Freq", &l.spiceFrequency}, {"Gain", &l.spiceGain}, {"Phase", &l.spicePhase}};
  for (const auto& [key, values] : series) {
    w.Key(key);
    w.BeginArray();
    for (double v : *values) w.Number(v);
    w.EndArray();
  }
  w.EndObject();
  w.EndObject();
  return w.text() + "\n";
}

std::string Output(const CliOptions& options, const std::vector<std::string>& lines, const SpiceLoopResponse* loop) {
  return options.json ? ResultJson(lines, loop) : ResultText(lines, loop);
}

// The operating point the simulation page passes for a range: supply voltage and switch duty.
struct RangePoint {
  double supply;
  double duty;
};
RangePoint PointOf(const CSymbols& s, int range) {
  if (range == 0) return {s.Vs_min.value, s.Dswitch_max.value};
  if (range == 2) return {s.Vs_max.value, s.Dswitch_min.value};
  return {s.Vs.value, s.Dswitch.value};
}

// The heading of one run of a full-range simulation.
std::string FullRangeHeading(int range, const RangePoint& p) {
  if (range == 2) return CFormat("<h1>VIN_MAX: %2.1f   Dswitch: %2.3f</h1>", p.supply, p.duty);
  if (range == 1) return CFormat("<h1>VIN_NOM: %2.1f   Dswitch: %2.3f</h1>", p.supply, p.duty);
  return CFormat("<h1>VIN_MIN: %2.1f   Dswitch: %2.3f</h1>", p.supply, p.duty);
}

}  // namespace

bool IsSpiceCommand(CliCommand command) {
  return command == CliCommand::kSpiceParse || command == CliCommand::kSpiceRun;
}

bool IsSpiceOption(CliCommand command, const std::string& arg) {
  if (!IsSpiceCommand(command)) return false;
  const std::string_view name = OptionName(arg);
  if (name == "--range" || arg == "--json") return true;
  if (command != CliCommand::kSpiceRun) return false;
  return name == "--kind" || name == "--ltspice" || name == "--wine" || arg == "--batch" || name == "--simulator" ||
         name == "--ngspice";
}

bool ParseSpiceOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error) {
  const std::string& a = args[i];
  const std::string_view name = OptionName(a);
  if (a == "--json") {
    if (Twice(options.json, name, error)) return false;
    options.json = true;
    return true;
  }
  if (a == "--batch") {
    if (Twice(options.spiceBatch, name, error)) return false;
    options.spiceBatch = true;
    return true;
  }
  // The simulation kind reads as spice-export reads it.
  if (name == "--kind") return ParseSpiceExportOption(args, i, options, error);
  std::string value;
  if (name == "--range") {
    const bool run = options.command == CliCommand::kSpiceRun;
    const char* choices = run ? "min, nom, max or full" : "min, nom or max";
    if (Twice(options.spiceRange.has_value(), name, error) || !TakeValue(args, i, name, value, error, choices))
      return false;
    if (value == "min") {
      options.spiceRange = 0;
    } else if (value == "nom") {
      options.spiceRange = 1;
    } else if (value == "max") {
      options.spiceRange = 2;
    } else if (value == "full" && run) {
      options.spiceRange = kFullRange;
    } else {
      error = "unknown input-voltage range " + Quoted(value) + " (expected " + choices + ")";
      return false;
    }
    return true;
  }
  if (name == "--ltspice") {
    if (Twice(options.ltspicePath.has_value(), name, error) ||
        !TakeValue(args, i, name, value, error, "the LTspice program PATH"))
      return false;
    options.ltspicePath = value;
    return true;
  }
  if (name == "--simulator") {
    if (Twice(options.simulator.has_value(), name, error) ||
        !TakeValue(args, i, name, value, error, "ltspice or ngspice"))
      return false;
    if (value != "ltspice" && value != "ngspice") {
      error = "unknown simulator " + Quoted(value) + " (expected ltspice or ngspice)";
      return false;
    }
    options.simulator = value;
    return true;
  }
  if (name == "--ngspice") {
    if (Twice(options.ngspicePath.has_value(), name, error) ||
        !TakeValue(args, i, name, value, error, "the ngspice program PATH"))
      return false;
    options.ngspicePath = value;
    return true;
  }
  if (name == "--wine") {
    if (Twice(options.wineCommand.has_value(), name, error) ||
        !TakeValue(args, i, name, value, error, "the Wine command"))
      return false;
    options.wineCommand = value;
    return true;
  }
  error = "unknown option " + Quoted(a);
  return false;
}

bool FinishSpiceArgs(std::vector<std::string>& positional, CliOptions& options, std::string& error) {
  if (options.command == CliCommand::kSpiceParse) {
    if (positional.empty()) {
      error = "spice-parse needs the LTspice log: vek-cli spice-parse [DESIGN.vek] LOGFILE --range min|nom|max";
      return false;
    }
    options.spiceLogPath = positional.back();
    positional.pop_back();
  }
  if (options.command == CliCommand::kSpiceRun && !options.spiceKind) {
    error = "spice-run needs --kind open|closed|freq";
    return false;
  }
  if (options.command == CliCommand::kSpiceRun) {
    // Each program's options belong to it; given to the other they would silently do nothing.
    const bool ngspice = options.simulator.value_or("ltspice") == "ngspice";
    if (ngspice && (options.ltspicePath || options.wineCommand)) {
      error = std::string(options.ltspicePath ? "--ltspice" : "--wine") + " needs --simulator ltspice";
      return false;
    }
    if (!ngspice && options.ngspicePath) {
      error = "--ngspice needs --simulator ngspice";
      return false;
    }
  }
  if (!options.spiceRange) {
    error = options.command == CliCommand::kSpiceRun ? "spice-run needs --range min|nom|max|full"
                                                     : "spice-parse needs --range min|nom|max";
    return false;
  }
  return true;
}

int RunSpiceParse(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  SpiceLogResult result;
  std::string error;
  if (!ParseSpiceLogFile(options.spiceLogPath, "", doc.symbols(), *options.spiceRange, doc.spiceResponse(), result,
                         &error)) {
    err += "vek-cli: " + OneLine(error) + "\n";
    return kExitFile;
  }
  out += Output(options, result.lines, result.loopReplaced ? &doc.spiceResponse() : nullptr);
  return kExitOk;
}

int RunSpiceRun(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  CSymbols& s = doc.symbols();
  const int range = *options.spiceRange;
  // The range is chosen the way the simulation page's buttons choose it, which a value the user
  // has fixed for simRange overrides; say so rather than simulate another voltage than asked for.
  if (s.simRange.userSet && (range == kFullRange || s.simRange.enumValue != range)) {
    err += CFormat("vek-cli: the design fixes simRange at %d, which --range cannot change\n", s.simRange.enumValue);
    return kExitUsage;
  }

  const bool ngspice = options.simulator.value_or("ltspice") == "ngspice";
  SpiceRunner runner(doc.spiceResponse());
  runner.executable = options.ltspicePath ? *options.ltspicePath : DefaultLtspicePath();
  if (options.wineCommand) runner.wineCommand = *options.wineCommand;
  NgspiceRunner ngspiceRunner(doc.spiceResponse());
  if (options.ngspicePath) ngspiceRunner.executable = *options.ngspicePath;
  CollectingReporter reporter;
  runner.reporter = &reporter;
  ngspiceRunner.reporter = &reporter;
  const bool closedLoop = *options.spiceKind == SpiceExportKind::kClosedLoop;
  const bool frequencyResponse = *options.spiceKind == SpiceExportKind::kFrequencyResponse;

  std::vector<std::string> lines;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  bool loopReplaced = false;
  // ngspice runs take seconds to minutes: each run's start and end go to stderr as they happen,
  // not with the messages collected for the end.
  static constexpr const char* kRangeNames[] = {"VIN_MIN", "VIN_NOM", "VIN_MAX"};
  int progressRange = range;
  ngspiceRunner.progress = [&progressRange](const NgspiceProgress& p) {
    const char* name = progressRange >= 0 && progressRange <= 2 ? kRangeNames[progressRange] : "";
    std::fprintf(stderr, "vek-cli: %s: %s\n", name, DescribeNgspiceProgress(p).c_str());
    std::fflush(stderr);
  };
  const auto run = [&](bool batch, int r) {
    progressRange = r;
    const RangePoint p = PointOf(s, r);
    SpiceRunResult result;
    if (ngspice) {
      // ngspice has no window of its own: every run is a batch run.
      result = ngspiceRunner.RunSpiceBatch(closedLoop, frequencyResponse, s, lines, p.supply, p.duty);
      for (const std::string& w : ngspiceRunner.warnings)
        if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
    } else {
      result = batch ? runner.RunSpiceBatch(closedLoop, frequencyResponse, s, lines, p.supply, p.duty)
                     : runner.RunSpiceInteractive(closedLoop, frequencyResponse, s, lines, p.supply, p.duty);
    }
    if (!result.error.empty()) errors.push_back(result.error);
    loopReplaced = loopReplaced || result.loopReplaced;
  };

  if (range == kFullRange) {
    // Maximum, nominal and minimum input voltage, each simulated without a window.
    for (int r : {2, 1, 0}) {
      s.simRange.SetCalculatedEnum(r);
      lines.push_back(FullRangeHeading(r, PointOf(s, r)));
      run(true, r);
      lines.push_back(" ");
    }
    s.simRange.SetCalculatedEnum(kFullRange);
  } else {
    static constexpr const char* kHeadings[] = {"<h1>VIN_MIN:</h1>", "<h1>VIN_NOM:</h1>", "<h1>VIN_MAX:</h1>"};
    s.simRange.SetCalculatedEnum(range);
    lines.push_back(kHeadings[range]);
    run(options.spiceBatch, range);
  }

  out += Output(options, lines, loopReplaced ? &doc.spiceResponse() : nullptr);
  for (const std::string& w : warnings) err += "vek-cli: warning: " + OneLine(w) + "\n";
  for (const std::string& m : reporter.messages) err += "vek-cli: warning: " + OneLine(m) + "\n";
  for (const std::string& e : errors) err += "vek-cli: " + OneLine(e) + "\n";
  return errors.empty() ? kExitOk : kExitFile;
}

}  // namespace vek::cli
