/*
 * Runs ngspice on a schematic and turns its waveforms into a log in LTspice's layout.
 * SimulateWithNgspice netlists the schematic, builds one deck, or one per step value with that
 * value as an extra override, and gives each Run its own deck, raw and output files. Worker
 * threads take runs from a shared atomic counter and call Simulate, which writes the deck, starts
 * ngspice in batch mode, reads the raw file and turns the waveforms into measurement lines or
 * Fourier tables. The runs' lines are joined in run order afterwards, whichever thread finished
 * first. NgspiceRunner::RunSpiceBatch wraps this in a temporary work folder and feeds the log to
 * the shared log parser.
 */
#include "spice/ngspice_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "bode/bode_data.h"
#include "bode/work_folder.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/symbols.h"
#include "spice/log_parser.h"
#include "spice/ngspice_netlist.h"
#include "spice/ngspice_raw.h"
#include "spice/program_start.h"
#include "spice/spice_export.h"
#include "spice/spice_measure.h"

namespace vek {

namespace {

namespace fs = std::filesystem;

// One ngspice run: its deck and files, and how it went.
struct Run {
  NgspiceDeck deck;
  std::string deckPath, rawPath, outputPath;
  std::string stepLine;  // ".step name=value", empty for an unstepped run
  ProgramOutcome outcome;
  // Empty while the run has gone well; Simulate sets it at the first failure and stops there.
  std::string error;
  std::vector<std::string> logLines;
};

bool WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps the text's line ends as they are.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The stream is checked after closing, so a failed flush counts as a failure too.
  out.close();
  return !out.fail();
}

// The first error ngspice reported in its output, with the lines that explain it, as one line.
std::string NgspiceError(const std::string& outputPath) {
  std::ifstream in(outputPath, std::ios::binary);
  std::string line;
  std::string found;
  int more = 0;
  // Progress lines end in a bare CR, so a CR ends a line too.
  while (std::getline(in, line, '\n')) {
    std::size_t cr;
    while ((cr = line.find('\r')) != std::string::npos && cr + 1 < line.size()) line.erase(0, cr + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = line;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    if (found.empty()) {
      // "rror" matches both "Error" and "error"; once found, the next two non-empty lines are
      // appended to it.
      if (trimmed.find("rror") != std::string::npos || trimmed.find("too small") != std::string::npos) {
        found = trimmed;
        more = 2;
      }
    } else if (more > 0 && !trimmed.empty()) {
      found += " " + trimmed;
      --more;
    }
    if (!found.empty() && more == 0) break;
  }
  return found;
}

void Simulate(Run& run, const std::string& program) {
  if (!WriteText(run.deckPath, run.deck.text)) {
    run.error = "Cannot write the ngspice deck " + ShownPath(run.deckPath);
    return;
  }
  std::error_code ec;
  // Removing any earlier raw file makes sure a run that writes none is not read from stale
  // waveforms.
  fs::remove(run.rawPath, ec);
  const bool searchPath = program.find('/') == std::string::npos;
  run.outcome =
      RunProgramWithOutputFile({program, "-n", "-b", "-r", run.rawPath, run.deckPath}, searchPath, run.outputPath);
  if (!run.outcome.started) {
    run.error = "Cannot start ngspice (" + ShownText(program) + "): " + run.outcome.error;
    return;
  }
  if (run.outcome.exitCode != 0) {
    const std::string why = NgspiceError(run.outputPath);
    run.error = "ngspice failed on " + ShownPath(run.deckPath) + (why.empty() ? "" : ": " + ShownText(why, 300));
    return;
  }
  NgspiceRawData raw;
  try {
    raw = ReadNgspiceRaw(run.rawPath);
  } catch (const FileError& e) {
    run.error = e.what();
    return;
  }
  // A stepped run leaves a raw file of tens of megabytes per step; once read it is not needed.
  fs::remove(run.rawPath, ec);
  const std::vector<double>* time = raw.Find("time");
  const SpiceTransient& tr = run.deck.transient;
  // The deck runs a little past stop, so a complete run passes; the 1e-9 relative slack allows for
  // rounding of the last time point.
  if (!time || time->empty() || time->back() < tr.stop * (1.0 - 1e-9)) {
    const std::string why = NgspiceError(run.outputPath);
    run.error = "ngspice stopped before the end of the run " + ShownPath(run.deckPath) +
                (why.empty() ? "" : ": " + ShownText(why, 300));
    return;
  }
  SpiceWaveforms waves;
  waves.time = *time;
  const NgspiceDeck& deck = run.deck;
  // These lookups capture raw and deck by reference, so waves is only usable inside this function.
  waves.voltage = [&](std::string_view node) -> const std::vector<double>* {
    const auto it = deck.voltageVectors.find(std::string(node));
    return it == deck.voltageVectors.end() ? nullptr : raw.Find(it->second);
  };
  waves.current = [&](std::string_view element) -> const std::vector<double>* {
    const auto it = deck.currentVectors.find(std::string(element));
    return it == deck.currentVectors.end() ? nullptr : raw.Find(it->second);
  };
  // Measurements are only logged for an unstepped run; a stepped run gets its ".step" line
  // followed by its Fourier tables.
  if (run.stepLine.empty()) {
    std::vector<SpiceMeasure> measures;
    for (const std::string& d : deck.measurements)
      if (std::optional<SpiceMeasure> m = ParseSpiceMeasure(d)) measures.push_back(*m);
    run.logLines = SpiceMeasurementLog(measures, waves, deck.parameters);
  } else {
    run.logLines.push_back(run.stepLine);
  }
  for (const std::string& d : deck.fourier) {
    if (std::optional<SpiceFourier> f = ParseSpiceFourier(d)) {
      const std::vector<std::string> table = SpiceFourierLog(*f, waves, deck.parameters, tr.stop);
      run.logLines.insert(run.logLines.end(), table.begin(), table.end());
    }
  }
}

}  // namespace

std::string DescribeNgspiceProgress(const NgspiceProgress& p) {
  std::string line = CFormat("ngspice run %zu of %zu", p.run, p.runs);
  if (!p.step.empty()) line += " (" + p.step + ")";
  // An unfinished run always reads "started"; failed only shows once it has finished.
  line += !p.finished ? " started" : p.failed ? " failed" : " done";
  return line + CFormat(", %.1f s", p.elapsedSeconds);
}

NgspiceOutcome SimulateWithNgspice(const std::string& ascPath, const NgspiceSimulation& simulation) {
  NgspiceOutcome outcome;
  SpiceNetlist netlist;
  try {
    netlist = NetlistSchematicFile(ascPath);
  } catch (const FileError& e) {
    outcome.error = e.what();
    return outcome;
  }
  for (const NetlistProblem& p : netlist.problems) outcome.warnings.push_back(DescribeNetlistProblem(p));

  const fs::path asc(ascPath);
  // A bare file name gives the folder "."; base keeps the folder and stem, so "a/b.asc" gives
  // "a/b" and the deck "a/b.cir".
  const std::string folder = asc.parent_path().empty() ? std::string(".") : asc.parent_path().string();
  const std::string base = (asc.parent_path() / asc.stem()).string();
  NgspiceDeckOptions options;
  options.fileFolder = folder;
  options.overrides = simulation.overrides;
  // This deck, with only the given overrides, decides whether there is a transient and a step; in
  // a stepped simulation its own text is never run.
  const NgspiceDeck first = MakeNgspiceDeck(netlist, options);
  outcome.warnings.insert(outcome.warnings.end(), first.warnings.begin(), first.warnings.end());
  if (!first.hasTransient) {
    outcome.error = "The schematic " + ShownPath(ascPath) + " asks for no transient analysis ngspice can run";
    return outcome;
  }

  std::vector<Run> runs;
  if (first.step) {
    // Each step is a run of its own with the stepped parameter set.
    for (std::size_t k = 0; k < first.step->values.size(); ++k) {
      NgspiceDeckOptions o = options;
      const double v = first.step->values[k];
      // The step value is added after the caller's overrides for this run only.
      o.overrides.emplace_back(first.step->parameter, FormatExact(v));
      Run run;
      run.deck = MakeNgspiceDeck(netlist, o);
      const std::string n = std::to_string(k + 1);
      run.deckPath = base + ".step" + n + ".cir";
      run.rawPath = base + ".step" + n + ".raw";
      run.outputPath = base + ".step" + n + ".ngspice.log";
      run.stepLine = ".step " + first.step->parameter + "=" + CFormat("%.15g", v);
      runs.push_back(std::move(run));
    }
  } else {
    Run run;
    run.deck = first;
    run.deckPath = base + ".cir";
    run.rawPath = base + ".raw";
    run.outputPath = base + ".ngspice.log";
    runs.push_back(std::move(run));
  }

  // hardware_concurrency may return 0, hence the max with 1; the cap at the number of runs leaves
  // no thread without work.
  unsigned jobs = simulation.jobs != 0 ? simulation.jobs : std::max(1u, std::thread::hardware_concurrency());
  jobs = std::min<unsigned>(jobs, static_cast<unsigned>(runs.size()));
  std::atomic<std::size_t> next{0};
  const auto started = std::chrono::steady_clock::now();
  std::mutex progressLock;
  // Each runs[k] is only written by the worker that took k, and the lock lets only one progress
  // call run at a time.
  const auto tell = [&](std::size_t k, bool finished) {
    if (!simulation.progress) return;
    NgspiceProgress p;
    p.run = k + 1;
    p.runs = runs.size();
    if (!runs[k].stepLine.empty()) p.step = runs[k].stepLine.substr(6);  // after ".step "
    p.finished = finished;
    p.failed = finished && !runs[k].error.empty();
    p.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::lock_guard<std::mutex> lock(progressLock);
    simulation.progress(p);
  };
  const auto worker = [&] {
    // The atomic post-increment hands every index to exactly one worker, which stops once the
    // indices run past the end.
    for (std::size_t k = next++; k < runs.size(); k = next++) {
      tell(k, false);
      Simulate(runs[k], simulation.program);
      tell(k, true);
    }
  };
  // A single job runs on the calling thread, with no thread started.
  if (jobs <= 1) {
    worker();
  } else {
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
  }

  std::string log = "Circuit: " + ascPath + "\nSimulator: ngspice, batch mode\n\n";
  outcome.simulated = true;
  // simulated stays true only if no run failed; the first failing run in run order gives the
  // error, and failed runs add no lines while the others still do.
  for (const Run& run : runs) {
    if (!run.error.empty()) {
      outcome.simulated = false;
      if (outcome.error.empty()) outcome.error = run.error;
      continue;
    }
    for (const std::string& l : run.logLines) log += l + "\n";
  }
  outcome.logText = log;
  return outcome;
}

SpiceRunResult NgspiceRunner::RunSpiceBatch(bool closedLoop, bool frequencyResponse, CSymbols& symbols,
                                            std::vector<std::string>& resultText, double supplyVoltage,
                                            double dutyCycle) {
  SpiceRunResult result;
  warnings.clear();
  // Keeps the first failure; later ones are dropped.
  const auto fail = [&result](const std::string& why) {
    if (result.error.empty()) result.error = why;
  };
  std::unique_ptr<CWorkFolder> folder;
  try {
    folder = std::make_unique<CWorkFolder>("vek-ngspice-", reporter);
  } catch (const FileError& e) {
    result.error = e.what();
    return result;
  }
  tempFolder = folder->path();
  basePath = tempFolder + "tmp_sim";
  ascPath = basePath + ".asc";
  logPath = basePath + ".log";
  txtPath = basePath + ".txt";

  NgspiceSimulation simulation;
  simulation.program = executable.empty() ? std::string(kDefaultNgspiceCommand) : executable;
  simulation.jobs = jobs;
  simulation.progress = progress;
  RunWithDocument(documentAccess, [&] {
    result.schematicWritten =
        WriteSpiceSchematic(closedLoop, frequencyResponse, symbols, ascPath, tempFolder, supplyVoltage, dutyCycle);
    // For example periods = 50 at Fs = 100 kHz: ts = 10 µs, VekargTsim = 500 µs and VekargTstart =
    // 400 µs.
    if (periods > 10) {
      // The directive blocks measure the last ten switching periods of the run.
      const double ts = 1.0 / symbols.Fs.value;
      simulation.overrides.emplace_back("VekargTsim", FormatExact(periods * ts));
      simulation.overrides.emplace_back("VekargTstart", FormatExact((periods - 10) * ts));
    }
  });

  if (!result.schematicWritten) {
    fail("Cannot write the schematic " + ShownPath(ascPath));
  } else {
    const NgspiceOutcome outcome = SimulateWithNgspice(ascPath, simulation);
    warnings = outcome.warnings;
    // Set from whether every ngspice run left its waveforms.
    result.ltspiceStarted = outcome.simulated;
    if (!outcome.error.empty()) fail(outcome.error);
    // The log is written even when some runs failed, so the parser still reads the lines of those
    // that succeeded.
    if (!outcome.logText.empty() && !WriteText(logPath, outcome.logText))
      fail("Cannot write the simulation log " + ShownPath(logPath));
  }

  // Reached on every path after the folder was made, including a schematic that could not be
  // written.
  ParseRunLog(documentAccess, logPath, txtPath, symbols, m_response, resultText, result);

  folder->Remove();
  return result;
}

}  // namespace vek
