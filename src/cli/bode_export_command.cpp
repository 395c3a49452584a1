#include "cli/bode_export_command.h"

#include "bode/bodex_export.h"
#include "cli/commands.h"
#include "cli/message_text.h"
#include "model/reporter.h"
#include "model/shown_text.h"
#include "model/vek_doc.h"

namespace vek::cli {

namespace {

constexpr const char* kExportUsage = "vek-cli bode-export DESIGN.vek FILE.bodex";

}  // namespace

bool TakeExportPaths(const std::vector<std::string>& positional, CliOptions& options, std::string& error) {
  if (positional.size() < 2) {
    error = std::string("bode-export needs the design and the analyser file: ") + kExportUsage;
    return false;
  }
  if (positional.size() > 2) {
    error = "unexpected argument " + Quoted(positional[2]) + " (bode-export takes DESIGN.vek and FILE.bodex)";
    return false;
  }
  options.designPath = positional[0];
  options.exportPath = positional[1];
  return true;
}

int RunBodeExport(const CliOptions& options, std::string& out, std::string& err) {
  CVekDoc doc;
  std::string error;
  CollectingReporter repairs;
  const bool opened = doc.OpenDocument(*options.designPath, &error, &repairs);
  AppendWarnings(repairs, err);
  if (!opened) {
    // The archive's reasons name the file; should one not, the path is put in front.
    const std::string& path = *options.designPath;
    if (error.empty()) error = "Cannot open " + ShownPath(path);
    if (error.find(path) == std::string::npos) error = ShownPath(path) + ": " + error;
    err += "vek-cli: " + OneLine(error) + "\n";
    return kExitFile;
  }
  CollectingReporter reporter;
  const BodexExportResult r = ExportBodex(options.exportPath, doc.symbols(), &reporter);
  for (const std::string& m : reporter.messages) err += "vek-cli: warning: " + OneLine(m) + "\n";
  if (!r.ok) {
    err += "vek-cli: " + OneLine(r.message + ": " + r.reason) + "\n";
    return kExitFile;
  }
  out += r.message + "\n";
  return kExitOk;
}

}  // namespace vek::cli
