#include "cli/bode_args.h"

#include <string_view>

#include "bode/bode_data.h"
#include "cli/message_text.h"
#include "cli/option_value.h"
#include "model/number_text.h"

namespace vek::cli {

namespace {

std::string_view ValueHint(const std::string& name) {
  if (name == "--bode" || name == "--measurement") return " needs the measurement file FILE";
  if (name == "--columns") return " needs the columns, e.g. freq,db,deg";
  return " needs a memory number 0 to 9";
}

bool TakeMemory(const std::string& name, const std::string& value, std::optional<int>& target, std::string& error) {
  const auto memory = ParseInt(value);
  if (!memory || *memory < 0 || *memory >= kBodeMemories) {
    error = name + " expects a memory number 0 to 9, got " + Quoted(value);
    return false;
  }
  if (target) {
    error = name + " given twice";
    return false;
  }
  target = *memory;
  return true;
}

}  // namespace

bool IsBodeOption(const std::string& a, bool importCommand) {
  if (IsOptionNamed(a, "--memory") || IsOptionNamed(a, "--columns")) return true;
  return !importCommand &&
         (IsOptionNamed(a, "--bode") || IsOptionNamed(a, "--measurement") || IsOptionNamed(a, "--plant-memory"));
}

bool ParseBodeOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error) {
  std::string name;
  std::string value;
  if (!SplitOptionValue(args, i, name, value)) {
    error = name + std::string(ValueHint(name));
    return false;
  }
  if (name == "--bode" || name == "--measurement") {
    if (options.bodePath) {
      error = "only one measurement file can be given (--bode or --measurement)";
      return false;
    }
    if (value.empty()) {
      error = name + std::string(ValueHint(name));
      return false;
    }
    options.bodePath = value;
    return true;
  }
  if (name == "--columns") {
    if (options.columns) {
      error = "--columns given twice";
      return false;
    }
    std::string reason;
    options.columns = ParseColumnRoles(value, reason);
    if (!options.columns) {
      error = "--columns " + Quoted(value) + ": " + reason;
      return false;
    }
    return true;
  }
  if (name == "--memory") return TakeMemory(name, value, options.measurementMemory, error);
  return TakeMemory(name, value, options.plantMemory, error);
}

bool TakeImportPath(const std::vector<std::string>& positional, CliOptions& options, std::string& error) {
  if (positional.empty()) {
    error = "bode-import needs the analyser file or another measurement file: vek-cli bode-import FILE [--json]";
    return false;
  }
  if (positional.size() > 1) {
    error = "unexpected argument " + Quoted(positional[1]) + " (bode-import takes one measurement file)";
    return false;
  }
  options.importPath = positional[0];
  return true;
}

}  // namespace vek::cli
