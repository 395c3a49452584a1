#pragma once

#include <string>
#include <vector>

#include "spice/program_start.h"

namespace vek {

// As RunProgramAndWait, but everything the program prints (standard output and standard error)
// goes into the file outputPath, created or truncated, readable by the user alone. For programs
// whose chatter belongs in a log rather than on this program's own output.
ProgramOutcome RunProgramWithOutputFile(const std::vector<std::string>& argv, bool searchPath,
                                        const std::string& outputPath);

}  // namespace vek
