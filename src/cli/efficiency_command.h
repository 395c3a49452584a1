#pragma once

#include <string>

#include "cli/cli_args.h"
#include "model/vek_doc.h"

namespace vek::cli {

// vek-cli efficiency and vek-cli sweep once the design is loaded and changed. Return the exit code.
int RunEfficiency(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);
int RunSweep(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

}  // namespace vek::cli
