#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "spice/asc_netlist.h"
#include "spice/spice_runner.h"

namespace vek {

class CSymbols;
class IReporter;
struct SpiceLoopResponse;

// The program started when the user names none: looked up in PATH.
inline constexpr const char* kDefaultNgspiceCommand = "ngspice";

// How far a simulation has got: sent as each ngspice run starts and as it ends.
struct NgspiceProgress {
  std::size_t run = 0;  // counted from 1
  std::size_t runs = 0;
  std::string step;  // the stepped parameter's setting ("freq=1000"), empty for an unstepped run
  bool finished = false;
  bool failed = false;          // finished without its waveforms
  double elapsedSeconds = 0.0;  // since the simulation started
};

// One line for the user: "ngspice run 3 of 16 (freq=1000) done, 12.3 s".
std::string DescribeNgspiceProgress(const NgspiceProgress& progress);

// How to simulate a schematic with ngspice.
struct NgspiceSimulation {
  std::string program = kDefaultNgspiceCommand;  // a name without '/' is looked up in PATH
  // Parameters set in place of the schematic's values, name and expression.
  std::vector<std::pair<std::string, std::string>> overrides;
  // ngspice runs at once for the steps of a stepped simulation; 0: one per processor.
  unsigned jobs = 0;
  // Told of every run's start and end, one call at a time, from the threads running ngspice.
  std::function<void(const NgspiceProgress&)> progress;
};

// What a simulation of a schematic gave.
struct NgspiceOutcome {
  bool simulated = false;             // every ngspice run needed finished and left its waveforms
  std::string logText;                // the results in the other simulator's log layout (see below)
  std::vector<std::string> warnings;  // wiring faults of the schematic, parts of it ngspice lacks
  std::string error;                  // the first thing that went wrong, one line; empty if none
};

// Simulates the schematic at ascPath (its symbol and library files beside it) with ngspice and
// writes what it measured as a log in the layout the LTspice log parser reads, so that one parser
// and one comparison serve both simulators: "name: AVG(expr)=value FROM a TO b" per measurement
// and, for a stepped run, ".step name=value" followed by the Fourier tables of that step. The
// deck ("<base>.cir") and ngspice's own output ("<base>.ngspice.log"), numbered per step
// ("<base>.step3.cir"), stay next to the schematic; the waveforms ngspice writes there are removed
// once read. Measurements of a stepped run are not written, as the other simulator's log lists
// them only in tables the parser does not read.
NgspiceOutcome SimulateWithNgspice(const std::string& ascPath, const NgspiceSimulation& simulation);

// Runs a design through ngspice as SpiceRunner runs it through LTspice: the schematic of the
// export in a private working folder, netlisted here and translated for ngspice, ngspice in batch
// mode, its results written as a log in LTspice's layout and read by the same parser, so that the
// comparison lines and the simulated loop response are those an LTspice run would give. The
// folder is removed afterwards.
class NgspiceRunner {
 public:
  explicit NgspiceRunner(SpiceLoopResponse& response) : m_response(response) {}

  std::string executable{kDefaultNgspiceCommand};
  IReporter* reporter = nullptr;  // receives the clean-up failures (may be null)
  SpiceRunner::DocumentAccess documentAccess;
  // When above 10: simulate this many switching periods (1/Fs each), the last ten of them
  // measured, in place of the length the directive block sets. For short checks.
  int periods = 0;
  unsigned jobs = 0;                                     // see NgspiceSimulation
  std::function<void(const NgspiceProgress&)> progress;  // see NgspiceSimulation

  // The files of the current (or last) run, as SpiceRunner names them.
  std::string tempFolder, basePath, ascPath, logPath, txtPath;
  // Wiring faults and translation notes of the last run.
  std::vector<std::string> warnings;

  // One simulation without user interaction at the given operating point; the comparison lines
  // are appended to resultText.
  SpiceRunResult RunSpiceBatch(bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                               std::vector<std::string>& resultText, double supplyVoltage, double dutyCycle);

  SpiceLoopResponse& response() { return m_response; }

 private:
  SpiceLoopResponse& m_response;
};

}  // namespace vek
