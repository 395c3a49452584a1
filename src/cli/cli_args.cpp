#include "cli/cli_args.h"

#include <string_view>

#include "bode/bode_data.h"
#include "cli/analysis_args.h"
#include "cli/bode_args.h"
#include "cli/bode_export_command.h"
#include "cli/coeffs_command.h"
#include "cli/firmware_command.h"
#include "cli/message_text.h"
#include "cli/plant_fit_command.h"
#include "cli/spice_commands.h"
#include "cli/spice_export_command.h"
#include "cli/summary_command.h"
#include "cli/transient_command.h"
#include "coefficients/firmware_controller.h"
#include "model/number_text.h"

namespace vek::cli {

namespace {

// The coefficient kinds for the usage text, wrapped under the option descriptions.
std::string CoeffTextKindListWrapped() {
  constexpr std::size_t kIndent = 20;
  constexpr std::size_t kWidth = 92;
  std::string text;
  std::size_t column = kIndent;
  for (CoeffTextKind kind : AllCoeffTextKinds()) {
    const std::string_view name = CoeffTextKindName(kind);
    if (column > kIndent && column + 1 + name.size() > kWidth) {
      text += "\n" + std::string(kIndent, ' ');
      column = kIndent;
    } else if (column > kIndent) {
      text += ' ';
      ++column;
    }
    text += name;
    column += name.size();
  }
  return text;
}

bool ParseSetArgument(std::string_view text, SetArgument& set, std::string& error) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) {
    error = "--set expects NAME=VALUE, got " + Quoted(text);
    return false;
  }
  if (eq == 0) {
    error = "--set expects NAME=VALUE, the symbol name is missing in " + Quoted(text);
    return false;
  }
  set.name = std::string(text.substr(0, eq));
  set.value = std::string(text.substr(eq + 1));
  return true;
}

}  // namespace

const std::string& UsageText() {
  static const std::string kUsage =
      "Usage:\n"
      "  vek-cli calc [DESIGN.vek] [--set NAME=VALUE]... [--json] [--strict]\n"
      "  vek-cli response [DESIGN.vek] [--set NAME=VALUE]... [--csv]\n"
      "  vek-cli save OUT.vek [DESIGN.vek] [--set NAME=VALUE]... [--tol ITEM=SPEC]... [--derating F]\n"
      "  vek-cli bode-import FILE [--columns ROLES] [--memory N] [--json | --csv N]\n"
      "  vek-cli plant-fit [DESIGN.vek] [--set NAME=VALUE]... --measurement FILE [--extract-plant]\n"
      "                    [--fit-memory N] [--from HZ] [--to HZ] [--hold-gain] [--json]\n"
      "  vek-cli bode-export DESIGN.vek FILE.bodex\n"
      "  vek-cli coeffs [DESIGN.vek] [--set NAME=VALUE]... --kind KIND [--strict]\n"
      "  vek-cli firmware [DESIGN.vek] [--set NAME=VALUE]... --format KIND [-o DIR]\n"
      "                   [--hr-step PS] [--modulator aligned|trailing|leading|symmetric]\n"
      "  vek-cli summary [DESIGN.vek] [--set NAME=VALUE]... [--rtf OUT.rtf | --markup] [--strict]\n"
      "  vek-cli spice-export [DESIGN.vek] [--set NAME=VALUE]... --kind open|closed|freq\n"
      "                       --range min|nom|max -o OUT.asc\n"
      "  vek-cli spice-parse [DESIGN.vek] [--set NAME=VALUE]... LOGFILE --range min|nom|max\n"
      "                      [--json]\n"
      "  vek-cli spice-run [DESIGN.vek] [--set NAME=VALUE]... --kind open|closed|freq\n"
      "                    --range min|nom|max|full [--ltspice PATH] [--wine CMD] [--batch] [--json]\n"
      "  vek-cli spice-run --simulator ngspice [DESIGN.vek] [--set NAME=VALUE]...\n"
      "                    --kind open|closed|freq --range min|nom|max|full [--ngspice PATH] [--json]\n"
      "  vek-cli transient [DESIGN.vek] [--set NAME=VALUE]... [--step load|line] [--from X --to Y]\n"
      "                    [--rise T] [--band V] [--csv]\n"
      "  vek-cli impedance [DESIGN.vek] [--set NAME=VALUE]... [--csv]\n"
      "  vek-cli tolerance [DESIGN.vek] [--set NAME=VALUE]... [--tol ITEM=SPEC]... [--derating F]\n"
      "                    [--samples N] [--seed S] [--worst-case] [--threads N] [--json]\n"
      "                    [--csv SAMPLES.csv] [--pm-min DEG] [--gm-min DB] [--fx-band LOW:HIGH]\n"
      "                    [--ripple-max V] [--save-sample K | --save-worst RESULT] [-o OUT.vek]\n"
      "  vek-cli efficiency [DESIGN.vek] [--set NAME=VALUE]... [--steps N] [--json | --csv]\n"
      "  vek-cli sweep [DESIGN.vek] [--set NAME=VALUE]... --vary NAME=FROM:TO:STEPS [--vary ...]\n"
      "                --result NAME[,NAME]... [--json | --csv]\n"
      "  vek-cli --help\n"
      "\n"
      "Commands:\n"
      "  calc   Start a new design (or open DESIGN.vek), apply each --set in the order given,\n"
      "         recalculating after each, and print every symbol as a table, or as one JSON\n"
      "         object with --json.\n"
      "  response\n"
      "         As calc, then print the nominal frequency response: frequency (Hz), plant,\n"
      "         compensator and loop gain (dB) and phase (degrees), one row per point; with\n"
      "         --csv as comma-separated values with a header row, for plotting elsewhere.\n"
      "  save   The same without printing, then write the design to OUT.vek (replaced only by a\n"
      "         complete new file). Prints nothing on success.\n"
      "  bode-import\n"
      "         Read a measurement file (analyser archive .bode3, text table, LTspice AC plot\n"
      "         export or Touchstone .s2p) and print the ten memories: name, trace name,\n"
      "         number of points and the margins measured from the phase as shown\n"
      "         (crossover Fx in Hz, phase margin Pm in degrees, gain margin Gm in dB, slope\n"
      "         at crossover in dB/decade), as a table or, with --json, as one JSON object;\n"
      "         with --csv N memory N as CSV (frequency in Hz, gain in dB, phase in degrees\n"
      "         as shown).\n"
      "  plant-fit\n"
      "         As calc, then fit the design's plant model (buck family: in voltage mode L0, C0,\n"
      "         Resr and the modulator gain with Rdcr held, or Rdcr with the gain held by\n"
      "         --hold-gain; in peak current mode the DC gain, load pole, ESR zero and sampling\n"
      "         double pole) to a memory by least squares over --from..--to, and print the\n"
      "         design's and the fitted values and the residual; --json adds the fitted curve\n"
      "         and the residual point by point.\n"
      "  bode-export\n"
      "         Write the predicted loop, plant and compensator responses of DESIGN.vek,\n"
      "         evaluated at the measurement's frequencies, into the analyser sweep file as\n"
      "         memories 6, 7 and 8 of its gain and phase traces. The file is replaced only by\n"
      "         a complete new file; on any error it stays as it was.\n"
      "  coeffs As calc, then print the digital coefficients as one block of C #define lines\n"
      "         exactly as the coefficient pages copy it (CR LF line ends, no line end after\n"
      "         the last line except in the normalised peak-current-mode blocks). An analog\n"
      "         design (ad=0) has no coefficients: exit status 1.\n"
      "  firmware\n"
      "         As calc, then print what the firmware really does in the numeric format KIND\n"
      "         (float, ti-iq, mchp-q15, mchp-iq, ifx-iq or generic): the output step of one\n"
      "         PWM count (or --hr-step PS, a high-resolution PWM step in picoseconds) against\n"
      "         one ADC count with the no-limit-cycle warning, the crossover and margins of the\n"
      "         loop with the controller as the format holds it, and of the sampled-data loop\n"
      "         (hold and delay; --modulator adds the modulator's delay). With -o DIR, write\n"
      "         the controller as portable C99 into DIR/vek_controller.h and vek_controller.c\n"
      "         (each replaced only by a complete new file; both or neither). A format that\n"
      "         cannot hold a coefficient: exit status 1, the coefficient named.\n"
      "  summary\n"
      "         As calc, then print the design summary as markup lines, one paragraph a\n"
      "         line, exactly as the report's rich-text converter takes them (tags such as\n"
      "         <h2>, <b> and <red>; a percent sign written %%), or write it as rich text to\n"
      "         OUT.rtf with --rtf (replaced only by a complete new file; prints nothing).\n"
      "         The file carries the Bode plots and the circuit diagram, drawn off-screen as\n"
      "         the Summary page draws them (when vek-cli is built with the desktop libraries).\n"
      "  spice-export\n"
      "         As calc, then write the design as an LTspice schematic OUT.asc for an open-loop,\n"
      "         closed-loop or loop-gain (freq) simulation at the minimum, nominal or maximum\n"
      "         input voltage (sets simRange), with the support files it needs (shunt-reference\n"
      "         symbol and isolated.lib, ZOH.asy and ZOH.asc) written beside it. Each file is\n"
      "         replaced only by a complete new file. Prints nothing.\n"
      "  spice-parse\n"
      "         As calc, then read LOGFILE, the log of an LTspice run of the design at the\n"
      "         minimum, nominal or maximum input voltage, and print one markup line per\n"
      "         measurement comparing the calculated value (at that input voltage) with the\n"
      "         simulated one: MATCH when within 5 % or within 0.005, else ERROR. A\n"
      "         frequency-response log adds its loop response: frequency in Hz, gain in dB,\n"
      "         phase in degrees, one point a line. With --json one object {\"lines\": [...],\n"
      "         \"loop\": {\"Freq\": [...], \"Gain\": [...], \"Phase\": [...]}}.\n"
      "  spice-run\n"
      "         As calc, then write the design as an LTspice schematic into a private temporary\n"
      "         folder, run LTspice on it and print what spice-parse prints, after a heading per\n"
      "         input voltage; the folder is removed afterwards. LTspice runs in its own window\n"
      "         until it is closed, or without one with --batch; --range full runs the maximum,\n"
      "         nominal and minimum input voltage one after the other, without a window. A\n"
      "         program ending in .exe runs through Wine (--wine CMD, default wine). Without\n"
      "         --ltspice the usual install folders inside the Wine prefix are searched.\n"
      "         With --simulator ngspice (default ltspice) the same schematic is netlisted\n"
      "         here and simulated by ngspice in batch mode (--ngspice PATH, default ngspice\n"
      "         from PATH); its results are compared and printed exactly as LTspice's are.\n"
      "  transient\n"
      "         As calc, then step the closed loop at the nominal point and at every corner of\n"
      "         the operating sweep (the step's start in place of that quantity) and print per\n"
      "         operating point the peak output deviation (mV) and its time, the settling time\n"
      "         into +/-V (--band, default 1 % of Vout), the DC regulation, the shown current\n"
      "         before and after and the duty cycle the waveform needs, with a note where that\n"
      "         leaves 0 .. Dlim (the linear prediction no longer holds there). --step load\n"
      "         (default) runs from --from A (default Io) to --to A (default Io_step_per Io),\n"
      "         at most 2 Io; --step line from Vin_min to Vin_max or the given volts inside that\n"
      "         range. --rise T is the ramp time in seconds (0, the default, is an ideal step).\n"
      "         With --csv the waveforms: time (s), then output voltage, current and duty cycle\n"
      "         of each operating point.\n"
      "  impedance\n"
      "         As calc, then print the closed-loop output impedance |Zout| (Ohm) and its\n"
      "         phase, the audio susceptibility (dB, degrees) and the reference-to-output\n"
      "         response over the design's frequency grid at the nominal point, after each\n"
      "         operating point's impedance peak; with --csv every operating point's curves.\n"
      "  tolerance\n"
      "         As calc, then vary the design as built within its tolerance set (saved with\n"
      "         the design; --tol ITEM=SPEC changes one item: SPEC is 20 for +/-20 %, -50:+100\n"
      "         for -50 %/+100 %, optionally ending :uniform or :normal, where normal puts the\n"
      "         limits at 3 sigma; items L0 C0 Resr Rdcr RI CompR CompC Vref CTR gm Ramp Fs;\n"
      "         --derating F is C0's DC-bias derating, the fraction left at the working\n"
      "         voltage). Each sample holds the power stage's parts and the compensator as\n"
      "         built (components, or the digital controller's poles, zeros and coefficients)\n"
      "         and lets the design's rules recalculate the rest at every operating corner.\n"
      "         Prints the held and varied symbols, with --worst-case the worst phase and\n"
      "         gain margin, crossover range, ripple, peak currents, loss and efficiency from\n"
      "         sensitivities and limit combinations, and the Monte Carlo run: N samples\n"
      "         (default 2000, at most 10000000) from seed S (default 1; the same seed gives\n"
      "         the same numbers on any number of threads), percentiles of each result and\n"
      "         the yield against the limits (default: phase margin >= 45 deg, gain margin\n"
      "         >= 10 dB, crossover from Fx/2 to 2 Fx, ripple <= Vr). --csv writes every\n"
      "         sample: the values it sets (17 significant digits; calc with each as --set\n"
      "         reproduces the sample) and its results. --save-sample K or --save-worst RESULT\n"
      "         with -o OUT.vek saves that sample or worst-case combination as a design.\n"
      "  efficiency\n"
      "         As calc, then print the total loss, efficiency and loss items against load\n"
      "         from 10 % to 100 % of Io (--steps N points, default 10) at the minimum,\n"
      "         nominal and maximum input voltage and at the design's own calculation point,\n"
      "         with the power stage as built; --csv one row per point.\n"
      "  sweep  As calc, then re-design at every point of one or two symbols' ranges (STEPS\n"
      "         evenly spaced points from FROM to TO, base SI units) and print the results\n"
      "         named by --result: any symbol, or PmMin, GmMin, FxMin, FxMax (over the\n"
      "         operating corners), Ripple, SwitchIpk, DiodeIpk, TotalLoss, Efficiency;\n"
      "         a point whose design cannot be built is marked with its reason.\n"
      "\n"
      "Options:\n"
      "  --set NAME=VALUE  Enter a value as the user would; the symbol keeps it through the\n"
      "                    recalculation. NAME is a symbol name, letter case ignored.\n"
      "                    VALUE is in base SI units (V, A, Ohm, H, F, Hz, s, W; percentages\n"
      "                    as fractions, except Vr_per in percent) and may end in one SI\n"
      "                    prefix: p n u \xC2\xB5 m k M G (4.7u is 4.7e-6, 200k is 200000).\n"
      "                    Enumerations (top, ctrl, type, ...) take the integer of a member.\n"
      "  --json            calc, bode-import, spice-parse and spice-run: print JSON (numbers\n"
      "                    with 17 significant digits; NaN and infinities as the strings\n"
      "                    \"nan\", \"inf\", \"-inf\").\n"
      "  --strict          calc, coeffs and summary: when the designed loop is invalid or\n"
      "                    unstable, exit with status 4 (the output is written all the same).\n"
      "                    Without it the status stays 0; either way the reasons and every\n"
      "                    active warning of such a design are printed on standard error.\n"
      "  --kind KIND       coeffs: the block to print, one of\n"
      "                    " +
      CoeffTextKindListWrapped() +
      "\n"
      "  --measurement FILE, --bode FILE\n"
      "                    calc, save, response, plant-fit, coeffs, firmware, summary,\n"
      "                    spice-export, spice-parse, spice-run, transient and impedance: import\n"
      "                    a measurement file (as bode-import reads it) into the design's memories\n"
      "                    before the --set changes; with top=12 (Generic) the chosen memory is\n"
      "                    the measured plant.\n"
      "  --memory N        with a table, LTspice or Touchstone file: its first curve goes to memory\n"
      "                    N (0 to 9), the next ones after it (default: the first empty memory).\n"
      "  --columns ROLES   with a table whose header does not name its columns: one word per\n"
      "                    column, comma-separated: freq, db, mag, deg, rad, re, im or skip\n"
      "                    (e.g. freq,db,deg or freq,re,im).\n"
      "  --extract-plant   with a measurement of the running board's loop: divide the loop (the\n"
      "                    displayed memory) by the design's compensator and store the plant in\n"
      "                    the first free memory, which becomes the Generic plant.\n"
      "  --plant-memory N  with --measurement: the memory (0 to 9) used as the Generic plant;\n"
      "                    an empty memory falls back to the first one that holds data.\n"
      "  -h, --help        Show this text.\n"
      "  --                Treat every later argument as a file name.\n"
      "\n"
      "Table columns: ordinal, name, shown value and calculated value in display units, unit,\n"
      "flags (A active, U set by user) and the symbol's message.\n"
      "\n"
      "Exit status: 0 success; 1 usage error (unknown command, option, symbol name or a\n"
      "malformed value); 2 file error (the design or the analyser file could not be opened,\n"
      "imported or saved, or the output could not be written); 3 internal error; 4 with\n"
      "--strict: the designed loop is invalid or unstable.\n";
  return kUsage;
}

bool ParseCliArgs(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
  options = CliOptions{};
  error.clear();
  if (args.empty()) return true;

  // Help wins wherever it appears, so "vek-cli calc --help" does not complain about other arguments.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--help") return true;
  }

  const std::string& command = args[0];
  if (command == "help") return true;
  if (command == "calc") {
    options.command = CliCommand::kCalc;
  } else if (command == "save") {
    options.command = CliCommand::kSave;
  } else if (command == "response") {
    options.command = CliCommand::kResponse;
  } else if (command == "plant-fit") {
    options.command = CliCommand::kPlantFit;
  } else if (command == "bode-import") {
    options.command = CliCommand::kBodeImport;
  } else if (command == "coeffs") {
    options.command = CliCommand::kCoeffs;
  } else if (command == "summary") {
    options.command = CliCommand::kSummary;
  } else if (command == "bode-export") {
    options.command = CliCommand::kBodeExport;
  } else if (command == "spice-export") {
    options.command = CliCommand::kSpiceExport;
  } else if (command == "spice-parse") {
    options.command = CliCommand::kSpiceParse;
  } else if (command == "spice-run") {
    options.command = CliCommand::kSpiceRun;
  } else if (command == "firmware") {
    options.command = CliCommand::kFirmware;
  } else if (command == "transient") {
    options.command = CliCommand::kTransient;
  } else if (command == "impedance") {
    options.command = CliCommand::kImpedance;
  } else if (command == "tolerance") {
    options.command = CliCommand::kTolerance;
  } else if (command == "efficiency") {
    options.command = CliCommand::kEfficiency;
  } else if (command == "sweep") {
    options.command = CliCommand::kSweep;
  } else {
    error = "unknown command " + Quoted(command) +
            " (expected calc, save, response, bode-import, bode-export, plant-fit, coeffs, firmware, summary, "
            "spice-export, spice-parse, spice-run, transient, impedance, tolerance, efficiency or sweep; see vek-cli "
            "--help)";
    return false;
  }

  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool isOption = !optionsEnded && a.size() > 1 && a[0] == '-';
    if (!isOption) {
      positional.push_back(a);
      continue;
    }
    const bool designCommand = options.command != CliCommand::kBodeImport;
    if (a == "--") {
      optionsEnded = true;
    } else if (options.command == CliCommand::kBodeExport) {
      error = "unknown option " + Quoted(a) + " for " + command + " (see vek-cli --help)";
      return false;
    } else if (IsPlantFitOption(options.command, a)) {
      if (!ParsePlantFitOption(args, i, options, error)) return false;
    } else if (options.command == CliCommand::kBodeImport && (a == "--csv" || a.starts_with("--csv="))) {
      const std::size_t eq = a.find('=');
      const std::string value = eq != std::string::npos ? a.substr(eq + 1) : i + 1 < args.size() ? args[++i] : "";
      const auto memory = ParseInt(value);
      if (!memory || *memory < 0 || *memory >= kBodeMemories) {
        error = "--csv expects a memory number 0 to 9, got " + Quoted(value);
        return false;
      }
      options.csvMemory = *memory;
    } else if (IsBodeOption(a, !designCommand)) {
      if (!ParseBodeOption(args, i, options, error)) return false;
    } else if (!designCommand && (a == "--set" || a.starts_with("--set="))) {
      error = "unknown option " + Quoted(a) + " for " + command + " (see vek-cli --help)";
      return false;
    } else if (a == "--set") {
      if (i + 1 >= args.size()) {
        error = "--set needs an argument NAME=VALUE";
        return false;
      }
      SetArgument set;
      if (!ParseSetArgument(args[++i], set, error)) return false;
      options.sets.push_back(std::move(set));
    } else if (a.starts_with("--set=")) {
      SetArgument set;
      if (!ParseSetArgument(std::string_view(a).substr(6), set, error)) return false;
      options.sets.push_back(std::move(set));
    } else if (options.command == CliCommand::kCoeffs && (a == "--kind" || a.starts_with("--kind="))) {
      if (!ParseKindOption(args, i, options, error)) return false;
    } else if (options.command == CliCommand::kFirmware && IsFirmwareOption(a)) {
      if (!ParseFirmwareOption(args, i, options, error)) return false;
    } else if (options.command == CliCommand::kSummary &&
               (a == "--markup" || a == "--rtf" || a.starts_with("--rtf="))) {
      if (!ParseSummaryOption(args, i, options, error)) return false;
    } else if (options.command == CliCommand::kSpiceExport &&
               (a == "--kind" || a.starts_with("--kind=") || a == "--range" || a.starts_with("--range=") || a == "-o" ||
                a == "--output" || a.starts_with("--output="))) {
      if (!ParseSpiceExportOption(args, i, options, error)) return false;
    } else if (IsSpiceOption(options.command, a)) {
      if (!ParseSpiceOption(args, i, options, error)) return false;
    } else if (a == "--strict" && (options.command == CliCommand::kCalc || options.command == CliCommand::kCoeffs ||
                                   options.command == CliCommand::kSummary)) {
      options.strict = true;
    } else if (IsTransientOption(options.command, a)) {
      if (!ParseTransientOption(args, i, options, error)) return false;
    } else if (IsAnalysisOption(options.command, a)) {
      if (!ParseAnalysisOption(args, i, options, error)) return false;
    } else if (a == "--csv" && (options.command == CliCommand::kResponse || options.command == CliCommand::kTransient ||
                                options.command == CliCommand::kImpedance ||
                                options.command == CliCommand::kEfficiency || options.command == CliCommand::kSweep)) {
      options.csv = true;
    } else if (a == "--json" &&
               (options.command == CliCommand::kCalc || options.command == CliCommand::kPlantFit ||
                options.command == CliCommand::kTolerance || options.command == CliCommand::kEfficiency ||
                options.command == CliCommand::kSweep || !designCommand)) {
      options.json = true;
    } else {
      error = "unknown option " + Quoted(a) + " for " + command + " (see vek-cli --help)";
      return false;
    }
  }

  if (options.command != CliCommand::kBodeImport) {
    for (const auto& [given, name] :
         {std::pair{options.plantMemory.has_value(), "--plant-memory"},
          std::pair{options.measurementMemory.has_value(), "--memory"},
          std::pair{options.columns.has_value(), "--columns"}, std::pair{options.extractPlant, "--extract-plant"}}) {
      if (given && !options.bodePath) {
        error = std::string(name) + " needs --bode FILE or --measurement FILE";
        return false;
      }
    }
  }
  if (options.command == CliCommand::kBodeImport) return TakeImportPath(positional, options, error);
  if (options.command == CliCommand::kBodeExport) return TakeExportPaths(positional, options, error);
  if (options.command == CliCommand::kSpiceExport && !CheckSpiceExportOptions(options, error)) return false;
  if (IsSpiceCommand(options.command) && !FinishSpiceArgs(positional, options, error)) return false;
  if (options.command == CliCommand::kFirmware && !options.firmwareFormat) {
    error = "firmware needs --format KIND, one of: " + FirmwareFormatList();
    return false;
  }
  if (!CheckAnalysisOptions(options, error)) return false;
  if ((options.command == CliCommand::kEfficiency || options.command == CliCommand::kSweep) && options.json &&
      options.csv) {
    error = "--json and --csv cannot be given together";
    return false;
  }
  if (options.command == CliCommand::kCoeffs && !options.kind) {
    error = "coeffs needs --kind KIND, one of: " + CoeffTextKindList();
    return false;
  }

  std::size_t next = 0;
  if (options.command == CliCommand::kSave) {
    if (positional.empty()) {
      error = "save needs the output file: vek-cli save OUT.vek [DESIGN.vek] [--set NAME=VALUE]...";
      return false;
    }
    options.outputPath = positional[next++];
  }
  if (next < positional.size()) options.designPath = positional[next++];
  if (next < positional.size()) {
    error = "unexpected argument " + Quoted(positional[next]) + " (" + command + " takes " +
            (options.command == CliCommand::kSave ? "OUT.vek and at most one DESIGN.vek" : "at most one DESIGN.vek") +
            ")";
    return false;
  }
  return true;
}

}  // namespace vek::cli
