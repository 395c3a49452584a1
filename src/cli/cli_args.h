#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bode/column_roles.h"
#include "coefficients/coefficient_text.h"

namespace vek::cli {

enum class CliCommand {
  kHelp,
  kCalc,
  kSave,
  kBodeImport,
  kCoeffs,
  kSummary,
  kBodeExport,
  kSpiceExport,
  kSpiceParse,
  kSpiceRun,
  kResponse,
  kFirmware,
  kTransient,
  kImpedance,
  kPlantFit,
  kTolerance,
  kEfficiency,
  kSweep
};

// The kinds of LTspice simulation: open loop, closed loop, closed loop with loop-gain injection.
enum class SpiceExportKind { kOpenLoop, kClosedLoop, kFrequencyResponse };

// One "--set NAME=VALUE" exactly as typed; resolved against the symbol table later.
struct SetArgument {
  std::string name;
  std::string value;
};

// The options of tolerance, efficiency and sweep (and --tol, --derating of save), as typed; the
// engine checks each when the design is loaded.
struct AnalysisOptions {
  std::vector<std::string> tolerances;     // --tol ITEM=SPEC
  std::optional<std::string> derating;     // --derating FRACTION
  std::optional<std::string> samples;      // --samples N
  std::optional<std::string> seed;         // --seed S
  std::optional<std::string> threads;      // --threads N
  bool worstCase = false;                  // --worst-case
  bool monteCarlo = false;                 // set when --samples is given, or without --worst-case
  std::optional<std::string> samplesCsv;   // --csv SAMPLES.csv (tolerance)
  std::optional<std::string> pmLimit;      // --pm-min DEG
  std::optional<std::string> gmLimit;      // --gm-min DB
  std::optional<std::string> fxBand;       // --fx-band LOW:HIGH
  std::optional<std::string> rippleLimit;  // --ripple-max V
  std::optional<std::string> saveSample;   // --save-sample K (with -o OUT.vek)
  std::optional<std::string> saveWorst;    // --save-worst RESULT (with -o OUT.vek)
  std::optional<std::string> steps;        // efficiency: --steps N
  std::vector<std::string> varies;         // sweep: --vary NAME=FROM:TO:STEPS
  std::vector<std::string> results;        // sweep: --result NAME[,NAME]...
};

struct CliOptions {
  CliCommand command = CliCommand::kHelp;
  std::optional<std::string> designPath;  // none: start a new design
  std::string outputPath;                 // save; spice-export: -o OUT.asc
  std::vector<SetArgument> sets;
  bool json = false;                               // calc and bode-import
  bool strict = false;                             // calc, coeffs, summary: an invalid or unstable loop fails
  bool csv = false;                                // response: comma-separated instead of a table
  std::string importPath;                          // bode-import: the analyser file
  std::string exportPath;                          // bode-export: the analyser sweep file (.bodex)
  std::optional<std::string> bodePath;             // design commands: --bode FILE.bode3 or --measurement FILE
  std::optional<int> measurementMemory;            // with a measurement: --memory N, the first memory of a table
  std::optional<std::vector<ColumnRole>> columns;  // a table's columns: --columns freq,db,deg
  bool extractPlant = false;                       // design commands: --extract-plant
  std::optional<int> csvMemory;                    // bode-import: --csv N prints memory N as CSV
  std::optional<int> fitMemory;                    // plant-fit: --fit-memory N
  double fitFrom = 0;                              // plant-fit: --from HZ
  double fitTo = 0;                                // plant-fit: --to HZ (0: the whole curve)
  bool holdGain = false;                           // plant-fit: --hold-gain
  std::optional<int> plantMemory;                  // calc and save: --plant-memory N (0 to 9)
  std::optional<CoeffTextKind> kind;               // coeffs: --kind KIND
  std::optional<std::string> rtfPath;              // summary: --rtf OUT.rtf
  bool markup = false;                             // summary: --markup (also the default)
  std::optional<SpiceExportKind> spiceKind;        // spice-export, spice-run: --kind open|closed|freq
  std::optional<int> spiceRange;                   // spice-export, spice-parse, spice-run: --range min|nom|max as
                                                   // simRange 0, 1, 2; spice-run also full (3)
  std::string spiceLogPath;                        // spice-parse: the LTspice log
  std::optional<std::string> ltspicePath;          // spice-run: --ltspice PATH
  std::optional<std::string> wineCommand;          // spice-run: --wine CMD
  bool spiceBatch = false;                         // spice-run: --batch
  std::optional<std::string> simulator;            // spice-run: --simulator ltspice|ngspice
  std::optional<std::string> ngspicePath;          // spice-run: --ngspice PATH
  std::optional<std::string> firmwareFormat;       // firmware: --format KIND
  std::optional<double> hrStep;                    // firmware: --hr-step PS, in seconds
  std::optional<std::string> modulator;            // firmware: --modulator aligned|trailing|leading|symmetric
  std::optional<std::string> firmwareFolder;       // firmware: -o DIR
  // transient: the step as given (--step, --from, --to, --rise, --band); unset values take the
  // design's defaults.
  std::optional<std::string> stepKind;
  std::optional<double> stepFrom;
  std::optional<double> stepTo;
  std::optional<double> stepRise;
  std::optional<double> stepBand;
  AnalysisOptions analysis;
};

// Parses the arguments after the program name. Returns false with a one-line reason for a usage
// error (unknown command or option, missing or surplus argument, a --set without NAME=VALUE).
// No arguments, "help", "-h" or "--help" anywhere before "--" select the help text.
bool ParseCliArgs(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The usage text printed by --help.
const std::string& UsageText();

}  // namespace vek::cli
