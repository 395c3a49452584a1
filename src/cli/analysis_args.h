#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli_args.h"

namespace vek::cli {

// The options of tolerance, efficiency and sweep at args[i] (and --tol, --derating of save), each
// also as --name=value; i moves past a separate value. False with a one-line reason for a missing or
// repeated value. The values are checked against the design when the command runs.
bool IsAnalysisOption(CliCommand command, const std::string& arg);
bool ParseAnalysisOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error);
// After all arguments: what the command needs (sweep: --vary and --result) and which options go
// together (-o with --save-sample or --save-worst).
bool CheckAnalysisOptions(CliOptions& options, std::string& error);

}  // namespace vek::cli
