#include "cli/bode_commands.h"

#include <algorithm>
#include <numbers>

#include "bode/bode3_import.h"
#include "bode/measured_margins.h"
#include "bode/measurement_import.h"
#include "bode/memory_curve.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/message_text.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/reporter.h"

namespace vek::cli {

namespace {

// The reason names the file and the cause ("Cannot import "x.bode3": ...").
std::string ImportFailure(const MeasurementImportResult& r) {
  return r.error.empty() ? std::string(kBodeImportFailedMessage) : r.error;
}

std::string Shown(double v) {
  return CFormat("%.6g", v);
}

}  // namespace

std::string MemoryTraceName(const CBodeData& bode, int memory) {
  // A trace's memory number is its place in traceNames.
  const bool recorded = std::find(bode.traceMemory.begin(), bode.traceMemory.end(), memory) != bode.traceMemory.end();
  if (!recorded || memory < 0 || static_cast<std::size_t>(memory) >= bode.traceNames.size()) return {};
  return bode.traceNames[static_cast<std::size_t>(memory)];
}

std::string BodeMemoriesText(const CBodeData& b) {
  std::string out = CFormat("%-6s  %-12s  %-20s  %6s  %14s  %10s  %10s  %14s\n", "Memory", "Name", "Trace", "Points",
                            "Fx [Hz]", "Pm [deg]", "Gm [dB]", "Slope [dB/dec]");
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    out += CFormat("%-6d  %-12s  %-20s  %6zu  %14s  %10s  %10s  %14s\n", m, OneLine(b.memoryName[i]).c_str(),
                   OneLine(MemoryTraceName(b, m)).c_str(), b.gainFreq[i].size(), Shown(b.measuredFx[i]).c_str(),
                   Shown(b.measuredPm[i]).c_str(), Shown(b.measuredGm[i]).c_str(), Shown(b.measuredSlope[i]).c_str());
  }
  return out;
}

std::string BodeMemoriesJson(const CBodeData& b) {
  JsonWriter w;
  w.BeginObject();
  w.Key("memories");
  w.BeginArray(JsonLayout::kBlock);
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    w.BeginObject(JsonLayout::kInline);
    w.Key("index");
    w.Integer(m);
    w.Key("name");
    w.String(b.memoryName[i]);
    w.Key("traceName");
    w.String(MemoryTraceName(b, m));
    w.Key("points");
    w.Integer(static_cast<long long>(b.gainFreq[i].size()));
    w.Key("measuredFx");
    w.Number(b.measuredFx[i]);
    w.Key("measuredPm");
    w.Number(b.measuredPm[i]);
    w.Key("measuredGm");
    w.Number(b.measuredGm[i]);
    w.Key("measuredSlope");
    w.Number(b.measuredSlope[i]);
    // How the margins above were read: from the phase as shown, turned by -180 degrees or not.
    w.Key("minus180");
    w.Bool(b.minus180[i]);
    w.Key("marginConvention");
    w.String(MarginConvention(b, m));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  std::string out = w.text();
  out += '\n';
  return out;
}

std::string MarginConvention(const CBodeData& b, int memory) {
  const auto i = static_cast<std::size_t>(memory);
  if (b.IsEmpty(memory)) return "";
  return b.minus180[i] ? "180 + (measured phase - 180), the analyser's phase turned by -180 degrees"
                       : "180 + measured phase, the loop gain as written";
}

int RunBodeImport(const CliOptions& options, std::string& out, std::string& err) {
  CBodeData bode;
  CollectingReporter reporter;
  MeasurementImportOptions how;
  how.columns = options.columns;
  how.memory = options.measurementMemory;
  // A new design's "-180 ph" box is ticked: the analyser's memories are shown turned.
  const MeasurementImportResult r = ImportMeasurement(bode, options.importPath, how, true, &reporter);
  AppendWarnings(reporter, err);
  if (!r.ok) {
    err += "vek-cli: " + OneLine(ImportFailure(r)) + "\n";
    return kExitFile;
  }
  if (options.csvMemory) {
    const MeasuredCurve c = CurveOfMemory(bode, *options.csvMemory);
    if (c.frequency.empty()) {
      err += CFormat("vek-cli: memory %d is empty\n", *options.csvMemory);
      return kExitUsage;
    }
    std::vector<double> degrees;
    for (const double p : c.phase) degrees.push_back(p * 180 / std::numbers::pi);
    out += CurveCsv(c.frequency, c.gain, degrees);
    return kExitOk;
  }
  out += options.json ? BodeMemoriesJson(bode) : BodeMemoriesText(bode);
  return kExitOk;
}

bool ImportIntoDesign(CVekDoc& doc, const CliOptions& options, std::string& error, std::string& warnings) {
  if (!options.bodePath) return true;
  if (options.plantMemory) {
    // As the page's plant list stores its choice: a calculated value, the user's override cleared.
    CSymbol& choice = doc.symbols().plant_measurement_disp;
    choice.userSet = false;
    choice.SetCalculatedEnum(*options.plantMemory);
  }
  CollectingReporter reporter;
  MeasurementImportOptions how;
  how.columns = options.columns;
  how.memory = options.measurementMemory;
  const MeasurementImportResult r = ImportMeasurementIntoDocument(doc, *options.bodePath, how, &reporter);
  AppendWarnings(reporter, warnings);
  if (!r.ok) error = ImportFailure(r);
  return r.ok;
}

}  // namespace vek::cli
