#include "cli/option_value.h"

namespace vek::cli {

bool IsOptionNamed(const std::string& arg, std::string_view name) {
  return arg == name || (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=');
}

bool SplitOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string& name, std::string& value) {
  const std::string& a = args[i];
  const std::size_t eq = a.find('=');
  name = a.substr(0, eq);
  if (eq != std::string::npos) {
    value = a.substr(eq + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    value.clear();
    return false;
  }
  return true;
}

}  // namespace vek::cli
