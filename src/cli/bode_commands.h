#pragma once

#include <string>

#include "bode/bode_data.h"
#include "cli/cli_args.h"
#include "model/vek_doc.h"

namespace vek::cli {

// The trace a memory was filled from in the last import ("" when none, e.g. after loading a design).
std::string MemoryTraceName(const CBodeData& bode, int memory);

// The ten memories as a table: memory, name, trace, points and the measured Fx, Pm, Gm and slope.
std::string BodeMemoriesText(const CBodeData& bode);

// The ten memories as one JSON object:
//   {"memories": [{"index", "name", "traceName", "points", "measuredFx", "measuredPm", "measuredGm",
//   "measuredSlope", "minus180", "marginConvention"}, ... ten entries]}
// The margins are read from the phase as shown: minus180 says whether the memory's phase is turned
// by -180 degrees first (the analyser's archive), marginConvention says it in words ("" when empty).
// Numbers as in calc --json. Scripts depend on these keys: add new ones, never rename or remove.
std::string BodeMemoriesJson(const CBodeData& bode);

// The convention the margins of a memory were read in, in words ("" for an empty memory).
std::string MarginConvention(const CBodeData& bode, int memory);

// vek-cli bode-import FILE [--columns ROLES] [--memory N] [--json]: any measurement file. Returns
// the exit code.
int RunBodeImport(const CliOptions& options, std::string& out, std::string& err);

// calc and save with --bode: chooses the plant memory (--plant-memory, as the page's list does),
// then imports the file into the design as the import command does. False with a one-line reason
// when the file cannot be imported. Messages about working folders that could not be removed are
// appended to warnings.
bool ImportIntoDesign(CVekDoc& doc, const CliOptions& options, std::string& error, std::string& warnings);

}  // namespace vek::cli
