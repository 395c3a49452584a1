#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

class CSpiceParameters;

// A ".meas TRAN" directive of the kinds the directive blocks use.
enum class SpiceMeasureKind { kAvg, kRms, kPp, kMax, kMin, kParam };

struct SpiceMeasure {
  std::string name;  // as written
  SpiceMeasureKind kind = SpiceMeasureKind::kParam;
  std::string expression;  // the waveform expression, or the parameter expression
  std::string from, to;    // interval expressions; empty for the whole run
};

// ".meas [TRAN] name AVG|RMS|PP|MAX|MIN expression [FROM[=]a] [TO[=]b]" or ".meas [TRAN] name
// PARAM expression" (keywords in any case). None for anything else.
std::optional<SpiceMeasure> ParseSpiceMeasure(std::string_view directive);

// ".four frequency [harmonics [periods]] trace...": the Fourier components of each trace over the
// last periods periods of the run.
struct SpiceFourier {
  std::string frequency;  // an expression
  int harmonics = 9;
  int periods = 1;
  std::vector<std::string> traces;  // expressions, as written
};
std::optional<SpiceFourier> ParseSpiceFourier(std::string_view directive);

// The saved waveforms of one transient run: the time points and, by name, the values at them.
struct SpiceWaveforms {
  std::vector<double> time;
  // V(node) and I(element) by the names the expressions use (lower case); null when not saved.
  std::function<const std::vector<double>*(std::string_view node)> voltage;
  std::function<const std::vector<double>*(std::string_view element)> current;
};

// The log lines the measurements give, in the form the log parser reads: "name: AVG(expr)=value
// FROM a TO b", "name: expr=value" for PARAM, names and expressions in lower case, values with
// twelve significant digits; "name: FAIL'ed" when a measurement cannot be taken (a waveform that
// was not saved, an interval without data). AVG and RMS integrate the piecewise-linear waveform
// over the interval, whose ends are interpolated; PP, MAX and MIN take the samples inside it and
// the interpolated ends. PARAM expressions may use the parameters and the earlier results.
std::vector<std::string> SpiceMeasurementLog(const std::vector<SpiceMeasure>& measures, const SpiceWaveforms& waves,
                                             const CSpiceParameters& parameters);

// The Fourier tables, one per trace, in the log's layout: "N-Period=", "Fourier components of
// V(...)", the DC component, the heading "Harmonic Frequency Fourier Normalized Phase Normalized" /
// "Number [Hz] Component Component [degree] Phase [deg]" and one row per harmonic (number,
// frequency, amplitude, normalised amplitude, phase and normalised phase in degrees, the phase of
// a sine of the fundamental being zero). The components integrate the waveform (trapezoidal rule
// over the saved points) over the last periods periods. Empty when the run is shorter than that.
// end: the end of the run as the schematic asks for it (the waveforms may go on a little);
// none for the last saved point.
std::vector<std::string> SpiceFourierLog(const SpiceFourier& four, const SpiceWaveforms& waves,
                                         const CSpiceParameters& parameters, std::optional<double> end = std::nullopt);

}  // namespace vek
