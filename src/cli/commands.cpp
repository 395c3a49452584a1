#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "cli/bode_commands.h"
#include "cli/bode_export_command.h"
#include "cli/cli_args.h"
#include "cli/coeffs_command.h"
#include "cli/design_json.h"
#include "cli/efficiency_command.h"
#include "cli/firmware_command.h"
#include "cli/message_text.h"
#include "cli/plant_fit_command.h"
#include "cli/response_command.h"
#include "cli/spice_commands.h"
#include "cli/spice_export_command.h"
#include "cli/summary_command.h"
#include "cli/symbol_assignment.h"
#include "cli/symbol_table_print.h"
#include "cli/tolerance_command.h"
#include "cli/transient_command.h"
#include "control/loop_verdict.h"
#include "model/design_edits.h"
#include "model/reporter.h"
#include "model/shown_text.h"
#include "model/vek_doc.h"

namespace vek::cli {

namespace {

int Fail(std::string& err, int code, const std::string& message) {
  err += "vek-cli: " + OneLine(message) + "\n";
  return code;
}

// The document's reason for a failed open or save. The archive names the file; should a reason
// not do so, the path is put in front so the user knows which file is meant.
std::string FileErrorText(const std::string& path, const std::string& reason) {
  if (reason.empty()) return "Cannot open " + ShownPath(path);
  if (!path.empty() && reason.find(path) != std::string::npos) return reason;
  return ShownPath(path) + ": " + reason;
}

// An invalid or unstable loop is reported on standard error with its reasons and every active
// warning of the design, whatever the command prints; --strict turns it into a failure so that a
// build script can refuse such coefficients. Returns the exit status the command should end with.
int ReportLoopVerdict(const CVekDoc& doc, const CliOptions& options, std::string& err, int status) {
  const LoopVerdict verdict = JudgeLoop(doc.symbols());
  if (verdict.ok()) return status;
  err += std::string("vek-cli: warning: the designed loop is ") + (verdict.invalid ? "invalid" : "unstable") + ":\n";
  for (const std::string& reason : verdict.reasons) err += "vek-cli: warning:   " + OneLine(reason) + "\n";
  for (const std::string& line : ActiveWarnings(doc.symbols())) err += "vek-cli: warning: " + OneLine(line) + "\n";
  return options.strict && status == kExitOk ? kExitInvalidLoop : status;
}

bool WriteAll(std::FILE* stream, const std::string& text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
  return std::fflush(stream) == 0;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::string& out, std::string& err) {
  CliOptions options;
  std::string error;
  if (!ParseCliArgs(args, options, error)) return Fail(err, kExitUsage, error);
  if (options.command == CliCommand::kHelp) {
    out += UsageText();
    return kExitOk;
  }
  if (options.command == CliCommand::kBodeImport) return RunBodeImport(options, out, err);
  if (options.command == CliCommand::kBodeExport) return RunBodeExport(options, out, err);

  CVekDoc doc;  // a new design

  // Every --set is checked before any file is touched, so a typo never leads to a saved design
  // that lacks some of the requested changes.
  std::vector<SymbolAssignment> assignments;
  for (const SetArgument& set : options.sets) {
    SymbolAssignment a;
    if (!ResolveAssignment(doc.symbols(), set, a, error)) return Fail(err, kExitUsage, error);
    assignments.push_back(a);
  }

  if (options.designPath) {
    error.clear();
    CollectingReporter repairs;
    const bool opened = doc.OpenDocument(*options.designPath, &error, &repairs);
    AppendWarnings(repairs, err);
    if (!opened) return Fail(err, kExitFile, FileErrorText(*options.designPath, error));
  }

  if (options.bodePath) {
    error.clear();
    if (!ImportIntoDesign(doc, options, error, err)) return Fail(err, kExitFile, error);
    if (!ExtractPlantIntoDesign(doc, options, error)) return Fail(err, kExitFile, error);
  }

  // Each --set is the user's action in the window: a number entered, or an enumeration's member
  // chosen with its rules (the same operations the pages use).
  for (const SymbolAssignment& a : assignments)
    if (const auto refused = EnterValue(doc, a.ordinal, a.value)) return Fail(err, kExitUsage, *refused);

  if (options.command == CliCommand::kCoeffs) {
    std::string block;
    if (!CoefficientBlock(doc.symbols(), *options.kind, block, error)) return Fail(err, kExitUsage, error);
    out += block;  // exactly the block: a build script writes it into a header as it is
    return ReportLoopVerdict(doc, options, err, kExitOk);
  }

  if (options.command == CliCommand::kFirmware) return RunFirmware(doc, options, out, err);

  if (options.command == CliCommand::kResponse) {
    out += ResponseText(doc.symbols().NominalResponse, options.csv);
    return kExitOk;
  }
  if (options.command == CliCommand::kSummary)
    return ReportLoopVerdict(doc, options, err, RunSummary(doc, options, out, err));
  if (options.command == CliCommand::kTransient) return RunTransient(doc, options, out, err);
  if (options.command == CliCommand::kImpedance) return RunImpedance(doc, options, out, err);
  if (options.command == CliCommand::kPlantFit) return RunPlantFit(doc, options, out, err);
  if (options.command == CliCommand::kSpiceExport) return RunSpiceExport(doc, options, out, err);
  if (options.command == CliCommand::kSpiceParse) return RunSpiceParse(doc, options, out, err);
  if (options.command == CliCommand::kSpiceRun) return RunSpiceRun(doc, options, out, err);

  if (!options.analysis.tolerances.empty() || options.analysis.derating) {
    error.clear();
    if (!ApplyToleranceOptions(doc, options.analysis, error)) return Fail(err, kExitUsage, error);
  }
  if (options.command == CliCommand::kTolerance) return RunTolerance(doc, options, out, err);
  if (options.command == CliCommand::kEfficiency) return RunEfficiency(doc, options, out, err);
  if (options.command == CliCommand::kSweep) return RunSweep(doc, options, out, err);

  if (options.command == CliCommand::kSave) {
    error.clear();
    if (!doc.SaveDocument(options.outputPath, &error))
      return Fail(err, kExitFile, FileErrorText(options.outputPath, error));
    return kExitOk;
  }

  out += options.json ? DesignJson(doc.symbols()) : SymbolTableText(doc.symbols());
  return ReportLoopVerdict(doc, options, err, kExitOk);
}

int CliMain(int argc, char** argv) {
  std::string out;
  std::string err;
  int code = kExitInternal;
  try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    code = RunCli(args, out, err);
  } catch (const std::bad_alloc&) {
    out.clear();
    err = "vek-cli: out of memory\n";
  } catch (const std::exception& e) {
    out.clear();
    err = std::string("vek-cli: internal error: ") + OneLine(e.what()) + "\n";
  }
  if (!WriteAll(stdout, out)) {
    const int cause = errno;
    std::fprintf(stderr, "vek-cli: cannot write the output: %s\n", std::strerror(cause));
    return code == kExitOk ? kExitFile : code;
  }
  WriteAll(stderr, err);
  return code;
}

}  // namespace vek::cli
