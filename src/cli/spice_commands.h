#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "model/vek_doc.h"

namespace vek::cli {

// spice-parse and spice-run.
bool IsSpiceCommand(CliCommand command);

// Whether args[i] is an option of the simulation commands ("--kind", "--range", "--ltspice", "--wine",
// "--batch", "--simulator", "--ngspice", "--json", each value separate or after "="). Only then
// ParseSpiceOption reads it.
bool IsSpiceOption(CliCommand command, const std::string& arg);
// Reads the option at args[i] (i moves past a separate value). False with a one-line reason for an
// unknown or missing value, or an option given twice.
bool ParseSpiceOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error);

// After all arguments: spice-parse takes its LOGFILE from the end of positional (leaving an optional
// DESIGN.vek in front of it); both commands need --range, spice-run also --kind, and the program
// options of the simulator it does not use are refused.
bool FinishSpiceArgs(std::vector<std::string>& positional, CliOptions& options, std::string& error);

// vek-cli spice-parse, once the design is loaded and changed: reads the log at the chosen input
// voltage and prints the comparison lines and the loop response points of a frequency-response log,
// or both as one JSON object with --json. Returns the exit code.
int RunSpiceParse(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

// vek-cli spice-run: writes the schematic, runs LTspice on it (through Wine for a Windows program)
// or, with --simulator ngspice, netlists it and runs ngspice in batch mode, parses the log and
// prints as spice-parse does, with the range headings of the simulation page.
int RunSpiceRun(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

}  // namespace vek::cli
