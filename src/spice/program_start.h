#pragma once

#include <string>
#include <vector>

namespace vek {

// How a started program ended.
struct ProgramOutcome {
  bool started = false;
  int exitCode = -1;  // 128 + the signal number when a signal ended it
  std::string error;  // why it could not be started (one line)
};

// Starts argv[0] with the arguments argv (argv[0] included, as the program sees it) and waits,
// without a time limit, until it has ended. No shell is involved: the arguments reach the program
// exactly as given. With searchPath a name without a slash is looked up in PATH; otherwise argv[0]
// is the file to run. The program inherits the environment, the working folder and standard error;
// its standard input is empty and its standard output goes to standard error.
ProgramOutcome RunProgramAndWait(const std::vector<std::string>& argv, bool searchPath);

// As RunProgramAndWait, but everything the program prints (standard output and standard error)
// goes into the file outputPath, created or truncated, readable by the user alone. For programs
// whose chatter belongs in a log rather than on this program's own output.
ProgramOutcome RunProgramWithOutputFile(const std::vector<std::string>& argv, bool searchPath,
                                        const std::string& outputPath);

}  // namespace vek
