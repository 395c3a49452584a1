#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli_args.h"

namespace vek {
class CVekDoc;
}

namespace vek::cli {

// "--format KIND", "--hr-step PS", "--modulator NAME" and "-o DIR" of firmware at args[i] (i moves
// past a separate value). False with a one-line reason for a missing, repeated or unknown value.
bool ParseFirmwareOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error);
bool IsFirmwareOption(const std::string& arg);

// firmware: prints the resolution analysis and the quantised loop of the recalculated design in the
// format, then, with -o DIR, writes vek_controller.h and vek_controller.c into DIR. A format that
// cannot hold the controller is refused (exit 1, the coefficient named); a folder that cannot be
// written gets a message and keeps what it had (exit 2).
int RunFirmware(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

}  // namespace vek::cli
