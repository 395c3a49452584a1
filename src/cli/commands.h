#pragma once

#include <string>
#include <vector>

namespace vek::cli {

// Exit codes of vek-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;        // unknown command, option, symbol name, malformed value
inline constexpr int kExitFile = 2;         // a design that cannot be opened or saved, unwritable output
inline constexpr int kExitInternal = 3;     // a bug or resource exhaustion
inline constexpr int kExitInvalidLoop = 4;  // --strict: the designed loop is invalid or unstable

// Runs one command line (the arguments after the program name). What goes to stdout is appended
// to out; an error is one line (with its line break) appended to err. Returns the exit code.
int RunCli(const std::vector<std::string>& args, std::string& out, std::string& err);

// The whole program: RunCli, then writes out and err to the standard streams. Never throws.
int CliMain(int argc, char** argv);

}  // namespace vek::cli
