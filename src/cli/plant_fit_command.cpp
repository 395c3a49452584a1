#include "cli/plant_fit_command.h"

#include <cmath>

#include "bode/bode_data.h"
#include "bode/measurement_import.h"
#include "bode/memory_curve.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/message_text.h"
#include "cli/option_value.h"
#include "control/plant_extraction.h"
#include "control/plant_fit.h"
#include "model/design_edits.h"
#include "model/enumerations.h"
#include "model/number_text.h"

namespace vek::cli {

namespace {

void NumberArray(JsonWriter& w, const char* key, const std::vector<double>& v) {
  w.Key(key);
  w.BeginArray(JsonLayout::kInline);
  for (const double x : v) w.Number(x);
  w.EndArray();
}

}  // namespace

bool IsPlantFitOption(CliCommand command, const std::string& a) {
  if (command == CliCommand::kBodeImport || command == CliCommand::kBodeExport) return false;
  if (a == "--extract-plant") return true;
  if (command != CliCommand::kPlantFit) return false;
  return a == "--hold-gain" || IsOptionNamed(a, "--fit-memory") || IsOptionNamed(a, "--from") ||
         IsOptionNamed(a, "--to");
}

bool ParsePlantFitOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options,
                         std::string& error) {
  const std::string& a = args[i];
  if (a == "--extract-plant") {
    options.extractPlant = true;
    return true;
  }
  if (a == "--hold-gain") {
    options.holdGain = true;
    return true;
  }
  std::string name;
  std::string value;
  if (!SplitOptionValue(args, i, name, value)) {
    error = name + (name == "--fit-memory" ? " needs a memory number 0 to 9" : " needs a frequency in Hz");
    return false;
  }
  if (name == "--fit-memory") {
    const auto m = ParseInt(value);
    if (!m || *m < 0 || *m >= kBodeMemories) {
      error = "--fit-memory expects a memory number 0 to 9, got " + Quoted(value);
      return false;
    }
    options.fitMemory = *m;
    return true;
  }
  const auto f = ParseSiValue(value);
  if (!f || !(*f > 0) || !std::isfinite(*f)) {
    error = name + " expects a frequency in Hz above zero, got " + Quoted(value);
    return false;
  }
  (name == "--from" ? options.fitFrom : options.fitTo) = *f;
  return true;
}

bool ExtractPlantIntoDesign(CVekDoc& doc, const CliOptions& options, std::string& error) {
  if (!options.extractPlant) return true;
  // The same operation as the window's "Extract plant": the plant memory (unless --plant-memory
  // chose one) is the extracted plant as computed, not turned.
  if (ExtractPlant(doc, doc.symbols().measurement_disp.enumValue, options.plantMemory.has_value(), error) >= 0)
    return true;
  error = "--extract-plant: " + error;
  return false;
}

int RunPlantFit(CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  const CSymbols& s = doc.symbols();
  int memory = s.measurement_disp.enumValue;
  if (options.extractPlant) memory = s.plant_measurement_disp.enumValue;
  if (options.fitMemory) memory = *options.fitMemory;
  const CBodeData& bode = doc.bodeData();
  if (memory < 0 || memory >= kBodeMemories || bode.IsEmpty(memory)) {
    err += CFormat("vek-cli: plant-fit: memory %d holds no curve (import one with --measurement FILE)\n", memory);
    return kExitUsage;
  }
  PlantFitOptions how;
  how.fromHz = options.fitFrom;
  if (options.fitTo > 0) how.toHz = options.fitTo;
  how.holdSeriesResistance = !options.holdGain;
  PlantFitResult fit;
  std::string error;
  if (!FitPlantModel(s, CurveOfMemory(bode, memory), how, fit, error)) {
    err += "vek-cli: plant-fit: " + OneLine(error) + "\n";
    return kExitFile;
  }
  if (options.json) {
    JsonWriter w;
    w.BeginObject();
    w.Key("memory");
    w.Integer(memory);
    w.Key("model");
    w.String(fit.model == PlantFitModel::kLcFilter ? "lc-filter" : "current-mode");
    w.Key("parameters");
    w.BeginArray(JsonLayout::kBlock);
    for (const FitParameter& p : fit.parameters) {
      w.BeginObject(JsonLayout::kInline);
      w.Key("name");
      w.String(p.name);
      w.Key("unit");
      w.String(p.unit);
      w.Key("design");
      w.Number(p.design);
      w.Key("fitted");
      w.Number(p.fitted);
      w.Key("held");
      w.Bool(p.held);
      w.EndObject();
    }
    w.EndArray();
    w.Key("rmsGainDb");
    w.Number(fit.rmsGainDb);
    w.Key("rmsPhaseDeg");
    w.Number(fit.rmsPhaseDeg);
    w.Key("iterations");
    w.Integer(fit.iterations);
    NumberArray(w, "frequency", fit.frequency);
    NumberArray(w, "gain", fit.gain);
    NumberArray(w, "phase", fit.phase);
    NumberArray(w, "residualGainDb", fit.residualGainDb);
    NumberArray(w, "residualPhaseDeg", fit.residualPhaseDeg);
    w.EndObject();
    out += w.text() + "\n";
    return kExitOk;
  }
  out += CFormat("Plant fit of memory %d (%s), %zu points from %.6g Hz to %.6g Hz\n", memory,
                 OneLine(bode.memoryName[static_cast<std::size_t>(memory)]).c_str(), fit.frequency.size(),
                 fit.frequency.front(), fit.frequency.back());
  out += CFormat("%-6s  %-4s  %14s  %14s  %s\n", "Name", "Unit", "Design", "Fitted", "");
  for (const FitParameter& p : fit.parameters)
    out += CFormat("%-6s  %-4s  %14.6g  %14.6g  %s\n", p.name.c_str(), p.unit.c_str(), p.design, p.fitted,
                   p.held ? "held" : "");
  out += CFormat("Residual (rms): %.3g dB, %.3g deg\n", fit.rmsGainDb, fit.rmsPhaseDeg);
  return kExitOk;
}

}  // namespace vek::cli
