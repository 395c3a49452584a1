#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "model/vek_doc.h"
#include "report/summary_report.h"

namespace vek::cli {

// The options of summary at args[i]: "--markup", "--rtf OUT.rtf" or "--rtf=OUT.rtf" (i moves past a
// separate value). False with a one-line reason for a missing or repeated file, or for --rtf together
// with --markup.
bool ParseSummaryOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options, std::string& error);

// vek-cli summary, once the design is loaded and changed: the summary's markup lines on stdout, one
// per line exactly as the report's rich-text converter receives them (so a percent sign reads
// "%%"), or with --rtf the rich text written to the file, printing nothing. The --rtf file embeds
// the plots and the circuit diagram when a picture source is installed (the program built with the
// desktop libraries renders them off-screen); without one it holds the text alone. Returns the exit
// code.
int RunSummary(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err);

// The source of the summary's pictures for --rtf; null (the default) writes the text alone.
void SetSummaryPictureSource(ISummaryPictureSource* source);

}  // namespace vek::cli
