#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

class CSymbols;

// The figures judged on every sample: the loop over all operating corners (the lowest and highest
// crossover, the lowest phase and gain margin) and the power stage at its calculation point.
enum class SampleResult : int {
  kFxMin,       // lowest crossover frequency over the corners (Hz)
  kFxMax,       // highest crossover frequency over the corners (Hz)
  kPmMin,       // lowest phase margin over the corners (degrees)
  kGmMin,       // lowest gain margin over the corners (dB; +inf when the phase never reaches -180)
  kRipple,      // output voltage ripple, peak to peak (V)
  kSwitchIpk,   // switch peak current (A)
  kDiodeIpk,    // rectifier peak current (A)
  kTotalLoss,   // total losses (W)
  kEfficiency,  // Vout Io / (Vout Io + losses)
};
inline constexpr int kSampleResultCount = 9;

// Whether a lower value of the result is the worse one (margins, the lowest crossover, efficiency).
bool LowerIsWorse(SampleResult r);
std::string_view SampleResultName(SampleResult r);  // "PmMin", "Ripple", ...
std::string_view SampleResultUnit(SampleResult r);  // "Hz", "deg", "dB", "V", "A", "W", "%"
std::optional<SampleResult> FindSampleResult(std::string_view name);

// One evaluated design. A design that cannot be built as calculated (no gain crossover, a component
// or result that is not a number) is a failed sample with its reason; its figures are not used.
struct SampleOutcome {
  std::array<double, kSampleResultCount> values{};
  bool failed = false;
  std::string reason;

  double operator[](SampleResult r) const { return values[static_cast<std::size_t>(r)]; }
};

// The figures of a recalculated design, judged as above.
SampleOutcome ReadSampleOutcome(const CSymbols& s);

}  // namespace vek
