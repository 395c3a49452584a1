#pragma once

#include <string>

#include "cli/cli_args.h"
#include "model/vek_doc.h"

namespace vek::cli {

// --tol and --derating: each change of the design's tolerance set, checked by the engine's rules; a
// refused one leaves the set as it was and gives the reason.
bool ApplyToleranceOptions(CVekDoc& doc, const AnalysisOptions& options, std::string& error);

// vek-cli tolerance once the design is loaded and changed. Returns the exit code.
int RunTolerance(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

}  // namespace vek::cli
