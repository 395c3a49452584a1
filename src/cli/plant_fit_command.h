#pragma once

#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "model/vek_doc.h"

namespace vek::cli {

// The options of plant-fit and --extract-plant at args[i] (i moves past a separate value):
// --extract-plant, --fit-memory N, --from HZ, --to HZ, --hold-gain. False with a one-line reason.
bool IsPlantFitOption(CliCommand command, const std::string& a);
bool ParsePlantFitOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error);

// With --extract-plant after a measurement import: the plant is extracted from the displayed memory
// (the loop just imported) into the first free memory, which becomes the Generic plant's memory
// unless --plant-memory chose one. False with the reason.
bool ExtractPlantIntoDesign(CVekDoc& doc, const CliOptions& options, std::string& error);

// vek-cli plant-fit: fits the design's plant model to a memory (--fit-memory N, else the extracted
// plant, else the displayed memory) and prints the design's and the fitted values, the residual and,
// with --json, the fitted curve and residual point by point. Returns the exit code.
int RunPlantFit(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

}  // namespace vek::cli
