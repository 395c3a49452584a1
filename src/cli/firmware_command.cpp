#include "cli/firmware_command.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "cli/commands.h"
#include "cli/message_text.h"
#include "coefficients/controller_c_code.h"
#include "coefficients/firmware_controller.h"
#include "coefficients/resolution_check.h"
#include "control/digital_loop.h"
#include "model/number_text.h"
#include "model/vek_doc.h"

namespace vek::cli {

namespace {

// The value of "--name VALUE" or "--name=VALUE" at args[i].
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name, std::string& value,
               std::string& error) {
  const std::string& a = args[i];
  if (a == name) {
    if (i + 1 >= args.size()) {
      error = std::string(name) + " needs a value";
      return false;
    }
    value = args[++i];
    return true;
  }
  value = a.substr(name.size() + 1);
  return true;
}

bool Matches(const std::string& a, std::string_view name) {
  return a == name || (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

std::string ResolutionText(const ResolutionReport& r) {
  if (!r.applies) return "resolution: no plant model to judge the output steps\n";
  std::string t;
  const char* step = r.currentMode ? "DAC count" : (r.highResolution ? "high-resolution PWM step" : "PWM count");
  t += CFormat(
      "resolution: one %s moves the output by %.4g mV at %.4g V and %.4g mV at %.4g V; one ADC count is "
      "%.4g mV at the output\n",
      step, r.modulatorStepLow * 1e3, r.vinLow, r.modulatorStepHigh * 1e3, r.vinHigh, r.adcStep * 1e3);
  t += CFormat("integrator: %.4g modulator steps per sample for a one-count error\n", r.integratorGain);
  if (!r.limitCycleText.empty()) t += "warning: " + r.limitCycleText + "\n";
  if (!r.integratorText.empty()) t += "warning: " + r.integratorText + "\n";
  return t;
}

}  // namespace

bool IsFirmwareOption(const std::string& a) {
  return Matches(a, "--format") || Matches(a, "--hr-step") || Matches(a, "--modulator") || a == "-o" ||
         Matches(a, "--output");
}

bool ParseFirmwareOption(const std::vector<std::string>& args, std::size_t& i, CliOptions& options,
                         std::string& error) {
  const std::string a = args[i];
  std::string value;
  if (Matches(a, "--format")) {
    if (!TakeValue(args, i, "--format", value, error)) return false;
    if (options.firmwareFormat) {
      error = "--format given twice";
      return false;
    }
    if (!FindFirmwareFormat(value)) {
      error = "unknown format " + Quoted(value) + " (expected one of: " + FirmwareFormatList() + ")";
      return false;
    }
    options.firmwareFormat = value;
    return true;
  }
  if (Matches(a, "--hr-step")) {
    if (!TakeValue(args, i, "--hr-step", value, error)) return false;
    const std::optional<double> parsed = ParseDouble(value);
    const double ps = parsed.value_or(-1.0);
    if (!parsed || !std::isfinite(ps) || ps < 0.0) {
      error = "--hr-step needs the high-resolution PWM step in picoseconds, a number 0 or above, not " + Quoted(value);
      return false;
    }
    options.hrStep = ps * 1e-12;
    return true;
  }
  if (Matches(a, "--modulator")) {
    if (!TakeValue(args, i, "--modulator", value, error)) return false;
    ModulatorSampling m;
    if (!FindModulatorSampling(value, m)) {
      error = "unknown modulator " + Quoted(value) + " (expected aligned, trailing, leading or symmetric)";
      return false;
    }
    options.modulator = value;
    return true;
  }
  const std::string_view name = a == "-o" ? "-o" : "--output";
  if (!TakeValue(args, i, name, value, error)) return false;
  if (options.firmwareFolder) {
    error = "-o given twice";
    return false;
  }
  options.firmwareFolder = value;
  return true;
}

int RunFirmware(const CVekDoc& doc, const CliOptions& options, std::string& out, std::string& err) {
  const CSymbols& s = doc.symbols();
  const FirmwareFormat format = *FindFirmwareFormat(*options.firmwareFormat);
  std::string error;
  const auto controller = BuildFirmwareController(s, format, error);
  if (!controller) {
    err += "vek-cli: " + OneLine(std::string(FirmwareFormatName(format)) + ": " + error) + "\n";
    return kExitUsage;
  }
  ModulatorSampling modulator = ModulatorSampling::kAligned;
  if (options.modulator) FindModulatorSampling(*options.modulator, modulator);

  // The files first: a folder that cannot be written fails the command before anything is printed.
  std::string written;
  if (options.firmwareFolder) {
    const std::string name = options.designPath ? *options.designPath : std::string("a new design");
    const std::string problem = WriteControllerCode(GenerateControllerCode(*controller, name), *options.firmwareFolder);
    if (!problem.empty()) {
      err += "vek-cli: " + OneLine(problem) + "\n";
      return kExitFile;
    }
    written = "wrote " + std::string(kControllerHeaderName) + " and " + kControllerSourceName + " into " +
              *options.firmwareFolder + "\n";
  }

  out +=
      "format: " + std::string(FirmwareFormatName(format)) + " (" + std::string(FirmwareFormatCaption(format)) + ")\n";
  out += ResolutionText(AnalyseResolution(s, options.hrStep.value_or(0.0)));
  out += "modulator: " + std::string(ModulatorSamplingName(modulator)) + "\n";
  out += DigitalLoopText(AnalyseDigitalLoop(s, &*controller, modulator));
  out += written;
  return kExitOk;
}

}  // namespace vek::cli
