#pragma once

#include <functional>
#include <string>
#include <vector>

#include "spice/ltspice_location.h"

namespace vek {

class CSymbols;
class IReporter;
struct SpiceLoopResponse;

// How one simulation run went.
struct SpiceRunResult {
  bool schematicWritten = false;
  bool ltspiceStarted = false;  // every start of LTspice the run needed succeeded
  bool logRead = false;         // the log existed and was parsed
  bool loopReplaced = false;    // it was a stepped frequency-response log: the loop response is new
  std::string error;            // the first thing that went wrong, one line naming the file; empty if none
};

// Runs a design through LTspice: writes it as a schematic into a private working folder, starts
// LTspice on it and waits until LTspice has ended, parses the log LTspice wrote there (comparing its
// measurements with the design and, for a frequency-response run, replacing the document's
// simulated loop response), and removes the folder again with everything in it.
//
// Each run gets its own folder (unique, unpredictable name, readable by the user alone) rather than
// fixed names in the shared temporary folder, so runs of several users or programs cannot read,
// replace or delete each other's files.
//
// LTspice is started with an argument vector, never through a shell. A program whose name ends in
// ".exe" runs through Wine (wineCommand, looked up in PATH), with the files named as Wine sees them.
class SpiceRunner {
 public:
  // Runs a piece of work on the document with nothing else changing it at the same time. The GUI
  // runs it on the thread that owns the document and waits; by default it runs right away.
  using DocumentAccess = std::function<void(const std::function<void()>& work)>;

  // response: the document's simulated loop response, which frequency-response runs replace.
  explicit SpiceRunner(SpiceLoopResponse& response) : m_response(response) {}

  // The LTspice program as the user named it. Empty until one has been accepted.
  std::string executable;
  std::string wineCommand{kDefaultWineCommand};
  // Receives the folder-removal failures of the clean-up (may be null).
  IReporter* reporter = nullptr;
  DocumentAccess documentAccess;

  // The files of the current (or last) run: the working folder (ending in '/'), the base name in it
  // and the schematic, log, result text, waveform, netlist and operating-point files LTspice writes.
  std::string tempFolder;
  std::string basePath;
  std::string ascPath, logPath, txtPath, rawPath, netPath, opRawPath;

  // A run at one input voltage in LTspice's own window: returns after the user has closed LTspice.
  // The comparison lines are appended to resultText as markup lines.
  SpiceRunResult RunSpiceInteractive(bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                                     std::vector<std::string>& resultText, double supplyVoltage, double dutyCycle);
  // The same without user interaction: LTspice turns the schematic into a netlist, then simulates
  // that in batch mode.
  SpiceRunResult RunSpiceBatch(bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                               std::vector<std::string>& resultText, double supplyVoltage, double dutyCycle);

  SpiceLoopResponse& response() { return m_response; }

 private:
  SpiceRunResult Run(bool batch, bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                     std::vector<std::string>& resultText, double supplyVoltage, double dutyCycle);
  // Starts LTspice with one option and one file and waits for it; false with the reason in error.
  bool StartLtspice(const std::string& option, const std::string& file, std::string& error) const;

  SpiceLoopResponse& m_response;
};

// The steps every simulator's run shares.
// Runs work through access (the document's guard), or right away when there is none.
void RunWithDocument(const SpiceRunner::DocumentAccess& access, const std::function<void()>& work);
// Reads the run's log through access, whether or not the simulator ran (without a log this only
// puts calc back as it was), appends its comparison lines to resultText and records in result
// whether it was read; a failure's reason becomes result.error unless an earlier one is there.
void ParseRunLog(const SpiceRunner::DocumentAccess& access, const std::string& logPath, const std::string& txtPath,
                 CSymbols& symbols, SpiceLoopResponse& response, std::vector<std::string>& resultText,
                 SpiceRunResult& result);

}  // namespace vek
