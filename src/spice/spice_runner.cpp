/*
 * Runs LTspice on a schematic written from the document and reads its log back into the symbols
 * and result text. Run makes a temporary work folder and derives every file path from its tmp_sim
 * base. It writes the schematic through the document access, then starts LTspice, either
 * interactively on the .asc or in batch, first making the netlist and then simulating it. The log
 * is parsed whatever happened before, and the folder is removed last. StartLtspice checks the
 * chosen executable and runs it directly or through Wine. The first error met is the one reported.
 */
#include "spice/spice_runner.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "bode/bode_data.h"
#include "bode/work_folder.h"
#include "model/errors.h"
#include "model/shown_text.h"
#include "model/symbols.h"
#include "spice/log_parser.h"
#include "spice/program_start.h"
#include "spice/spice_export.h"

namespace vek {

namespace fs = std::filesystem;

SpiceRunResult SpiceRunner::RunSpiceInteractive(bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                                                std::vector<std::string>& resultText, double supplyVoltage,
                                                double dutyCycle) {
  // The interactive and batch entry points differ only in the batch flag passed to Run.
  return Run(false, closedLoop, frequencyResponse, symbols, resultText, supplyVoltage, dutyCycle);
}

SpiceRunResult SpiceRunner::RunSpiceBatch(bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                                          std::vector<std::string>& resultText, double supplyVoltage,
                                          double dutyCycle) {
  return Run(true, closedLoop, frequencyResponse, symbols, resultText, supplyVoltage, dutyCycle);
}

void RunWithDocument(const SpiceRunner::DocumentAccess& access, const std::function<void()>& work) {
  // When access is set, work is handed to it; otherwise work is called directly.
  if (access) {
    access(work);
  } else {
    work();
  }
}

void ParseRunLog(const SpiceRunner::DocumentAccess& access, const std::string& logPath, const std::string& txtPath,
                 CSymbols& symbols, SpiceLoopResponse& response, std::vector<std::string>& resultText,
                 SpiceRunResult& result) {
  RunWithDocument(access, [&] {
    SpiceLogResult parsed;
    std::string error;
    // Parsed lines are appended to resultText, never replacing it. A parse error is kept only when
    // no earlier step already failed.
    result.logRead = ParseSpiceLogFile(logPath, txtPath, symbols, symbols.simRange.enumValue, response, parsed, &error);
    if (!result.logRead && result.error.empty()) result.error = error;
    result.loopReplaced = parsed.loopReplaced;
    resultText.insert(resultText.end(), parsed.lines.begin(), parsed.lines.end());
  });
}

bool SpiceRunner::StartLtspice(const std::string& option, const std::string& file, std::string& error) const {
  if (executable.empty()) {
    error = "No LTspice program has been chosen";
    return false;
  }
  std::error_code ec;
  const fs::file_status status = fs::status(executable, ec);
  // Anything not a regular file is refused, with a reason telling a missing path apart from a
  // folder.
  if (!fs::is_regular_file(status)) {
    const char* why = status.type() == fs::file_type::not_found || status.type() == fs::file_type::none
                          ? "it does not exist"
                      : status.type() == fs::file_type::directory ? "it is a folder, not the program"
                                                                  : "it is not a regular file";
    error = "Cannot start LTspice " + ShownPath(executable) + ": " + why;
    return false;
  }
  // An absolute path, so that a bare file name means the file here and not a program in PATH.
  const std::string program = fs::absolute(executable, ec).lexically_normal().string();
  if (ec) {
    error = "Cannot start LTspice " + ShownPath(executable) + ": " + ec.message();
    return false;
  }
  ProgramOutcome outcome;
  // A Windows program is run through wineCommand, with the file path converted by WineFilePath.
  if (IsWindowsProgram(program)) {
    outcome = RunProgramAndWait({wineCommand, program, option, WineFilePath(file)}, true);
    if (!outcome.started) {
      error = "Cannot start LTspice through Wine (" + ShownText(wineCommand) + "): " + outcome.error;
      return false;
    }
  } else {
    outcome = RunProgramAndWait({program, option, file}, false);
    if (!outcome.started) {
      error = "Cannot start LTspice " + ShownPath(program) + ": " + outcome.error;
      return false;
    }
  }
  // LTspice's exit status says nothing reliable about the simulation; the log tells what it did.
  return true;
}

SpiceRunResult SpiceRunner::Run(bool batch, bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                                std::vector<std::string>& resultText, double supplyVoltage, double dutyCycle) {
  SpiceRunResult result;
  // Only the first failure is kept, so later steps cannot hide the cause.
  const auto fail = [&result](const std::string& why) {
    if (result.error.empty()) result.error = why;
  };

  std::unique_ptr<CWorkFolder> folder;
  try {
    // When the folder cannot be made, the result returns with every flag false and no paths set.
    folder = std::make_unique<CWorkFolder>("vek-spice-", reporter);
  } catch (const FileError& e) {
    result.error = e.what();
    return result;
  }
  tempFolder = folder->path();
  basePath = tempFolder + "tmp_sim";
  ascPath = basePath + ".asc";
  logPath = basePath + ".log";
  txtPath = basePath + ".txt";
  rawPath = basePath + ".raw";
  netPath = basePath + ".net";
  opRawPath = basePath + ".op" + ".raw";

  std::string writeError;
  RunWithDocument(documentAccess, [&] {
    result.schematicWritten = WriteSpiceSchematic(closedLoop, frequencyResponse, symbols, ascPath, tempFolder,
                                                  supplyVoltage, dutyCycle, &writeError);
  });

  if (!result.schematicWritten) {
    fail(writeError);
  } else {
    std::string error;
    if (batch) {
      // The batch run reads the netlist at netPath, the .asc's base name with .net. Because of &&,
      // the simulation is not started when the netlist step fails.
      result.ltspiceStarted = StartLtspice("-netlist", ascPath, error) && StartLtspice("-b", netPath, error);
    } else {
      result.ltspiceStarted = StartLtspice("-Run", ascPath, error);
    }
    if (!result.ltspiceStarted) fail(error);
  }

  // The log is parsed even after a failed start; any error it reports is kept only when none came
  // earlier.
  ParseRunLog(documentAccess, logPath, txtPath, symbols, m_response, resultText, result);

  // Removal comes after parsing, so the log and text files are read before they go. The path
  // members still name the removed files.
  folder->Remove();
  return result;
}

}  // namespace vek
