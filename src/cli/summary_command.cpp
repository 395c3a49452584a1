#include "cli/summary_command.h"

#include "cli/commands.h"
#include "cli/message_text.h"
#include "model/shown_text.h"
#include "report/markup_document.h"
#include "report/summary_report.h"
#include "report/summary_text.h"

namespace vek::cli {

namespace {

ISummaryPictureSource* g_pictureSource = nullptr;

bool Conflict(const CliOptions& options, std::string& error) {
  if (options.rtfPath && options.markup) {
    error = "summary takes either --rtf OUT.rtf or --markup, not both";
    return true;
  }
  return false;
}

}  // namespace

bool ParseSummaryOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error) {
  const std::string& a = args[i];
  if (a == "--markup") {
    options.markup = true;
    return !Conflict(options, error);
  }
  std::string value;
  if (a.starts_with("--rtf=")) {
    value = a.substr(6);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    error = "--rtf needs the output file OUT.rtf";
    return false;
  }
  if (options.rtfPath) {
    error = "--rtf given twice";
    return false;
  }
  if (value.empty()) {
    error = "--rtf needs the output file OUT.rtf";
    return false;
  }
  options.rtfPath = value;
  return !Conflict(options, error);
}

int RunSummary(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  if (!options.rtfPath) {
    for (const std::string& line : SummaryMarkupLines(doc.symbols(), doc.title())) {
      out += line;
      out += '\n';
    }
    return kExitOk;
  }
  CMarkupDocument box;
  CSummaryReport report(g_pictureSource);
  report.Build(doc, box);
  std::string error;
  if (!box.SaveAsRtf(*options.rtfPath, &error)) {
    if (error.empty()) error = "Cannot write " + ShownPath(*options.rtfPath);
    err += "vek-cli: " + OneLine(error) + "\n";
    return kExitFile;
  }
  return kExitOk;
}

void SetSummaryPictureSource(ISummaryPictureSource* source) {
  g_pictureSource = source;
}

}  // namespace vek::cli
