#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "control/closed_loop.h"
#include "control/step_response.h"
#include "model/vek_doc.h"

namespace vek::cli {

// The options of transient at args[i]: --step load|line, --from X, --to Y, --rise T, --band V (each
// also as --name=value; numbers in base units with an optional SI prefix). i moves past a separate
// value. False with a one-line reason for a missing, repeated or malformed value.
bool IsTransientOption(CliCommand command, const std::string& arg);
bool ParseTransientOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options,
                          std::string& error);

// vek-cli transient and vek-cli impedance once the design is loaded and changed. Return the exit code.
int RunTransient(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);
int RunImpedance(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

}  // namespace vek::cli
