#include "cli/spice_export_command.h"

#include <string_view>

#include "cli/commands.h"
#include "cli/message_text.h"
#include "model/symbols.h"
#include "spice/spice_export.h"

namespace vek::cli {

namespace {

struct Named {
  std::string_view name;
  int value;
};

constexpr Named kKinds[] = {{"open", static_cast<int>(SpiceExportKind::kOpenLoop)},
                            {"closed", static_cast<int>(SpiceExportKind::kClosedLoop)},
                            {"freq", static_cast<int>(SpiceExportKind::kFrequencyResponse)}};
// The members of simRange.
constexpr Named kRanges[] = {{"min", 0}, {"nom", 1}, {"max", 2}};

template <std::size_t N>
const Named* FindNamed(const Named (&table)[N], std::string_view name) {
  for (const Named& n : table) {
    if (n.name == name) return &n;
  }
  return nullptr;
}

// The value of an option given as "NAME VALUE" or "NAME=VALUE"; false when it is missing.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value) {
  const std::string& a = args[i];
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
    value = a.substr(name.size() + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    return false;
  }
  return !value.empty();
}

}  // namespace

bool ParseSpiceExportOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options,
                            std::string& error) {
  const std::string& a = args[i];
  std::string value;
  if (a == "-o" || a == "--output" || a.starts_with("--output=")) {
    if (!OptionValue(args, i, "--output", value)) {
      error = "-o needs the output file OUT.asc";
      return false;
    }
    if (!options.outputPath.empty()) {
      error = "-o given twice";
      return false;
    }
    options.outputPath = value;
    return true;
  }
  const bool kind = a == "--kind" || a.starts_with("--kind=");
  const std::string_view name = kind ? "--kind" : "--range";
  if (!OptionValue(args, i, name, value)) {
    error = std::string(name) + (kind ? " needs one of: open, closed, freq" : " needs one of: min, nom, max");
    return false;
  }
  if (kind) {
    const Named* k = FindNamed(kKinds, value);
    if (k == nullptr) {
      error = "unknown simulation kind " + Quoted(value) + " (expected open, closed or freq)";
      return false;
    }
    if (options.spiceKind) {
      error = "--kind given twice";
      return false;
    }
    options.spiceKind = static_cast<SpiceExportKind>(k->value);
    return true;
  }
  const Named* r = FindNamed(kRanges, value);
  if (r == nullptr) {
    error = "unknown input-voltage range " + Quoted(value) + " (expected min, nom or max)";
    return false;
  }
  if (options.spiceRange) {
    error = "--range given twice";
    return false;
  }
  options.spiceRange = r->value;
  return true;
}

bool CheckSpiceExportOptions(const CliOptions& options, std::string& error) {
  if (!options.spiceKind) {
    error = "spice-export needs --kind open|closed|freq";
  } else if (!options.spiceRange) {
    error = "spice-export needs --range min|nom|max";
  } else if (options.outputPath.empty()) {
    error = "spice-export needs the output file: -o OUT.asc";
  } else {
    return true;
  }
  return false;
}

int RunSpiceExport(CVekDoc& doc, const CliOptions& options, std::string& /*out*/, std::string& err) {
  CSymbols& s = doc.symbols();
  const int range = *options.spiceRange;
  // The simulation page's range buttons set simRange without recalculating; the export reads it for
  // the range-dependent parameter names.
  s.simRange.SetCalculatedEnum(range);
  const double supply[] = {s.Vs_min.value, s.Vs.value, s.Vs_max.value};
  const double duty[] = {s.Dswitch_max.value, s.Dswitch.value, s.Dswitch_min.value};

  const SpiceExportKind kind = *options.spiceKind;
  const bool closedLoop = kind == SpiceExportKind::kClosedLoop;
  const bool frequencyResponse = kind == SpiceExportKind::kFrequencyResponse;
  // The support files go beside the schematic, where LTspice looks for them.
  const std::string& path = options.outputPath;
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string error;
  if (!WriteSpiceSchematic(closedLoop, frequencyResponse, s, path, folder, supply[range], duty[range], &error)) {
    err += "vek-cli: " + OneLine(error) + "\n";
    return kExitFile;
  }
  return kExitOk;
}

}  // namespace vek::cli
