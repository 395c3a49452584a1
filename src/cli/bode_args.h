#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli_args.h"

namespace vek::cli {

// The measurement options of the design commands, at args[i], each as "--name VALUE" or
// "--name=VALUE" (i moves past a separate value): --bode FILE and --measurement FILE (the same: any
// measurement file), --plant-memory N, --memory N (where a table's curves go) and --columns ROLES.
// False with a one-line reason for a missing or repeated value, a memory outside 0 to 9 or roles
// that are no columns.
bool ParseBodeOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error);

// Whether a is one of the options ParseBodeOption takes; bode-import takes only --memory and --columns.
bool IsBodeOption(const std::string& a, bool importCommand);

// bode-import takes exactly one measurement file.
bool TakeImportPath(const std::vector<std::string>& positional, CliOptions& options, std::string& error);

}  // namespace vek::cli
