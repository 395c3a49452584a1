#include "cli/response_command.h"

#include <cmath>

#include <algorithm>

#include "model/number_text.h"

namespace vek::cli {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

std::string ResponseText(const FrequencyResponse& r, bool csv) {
  // The arrays have equal length in every record the engine fills; a shorter one (a measured plant
  // cut short) ends the listing rather than reading past its end.
  const std::size_t n = std::min({r.Freq.size(), r.PlantGain.size(), r.PlantPhase.size(), r.CompGain.size(),
                                  r.CompPhase.size(), r.LoopGain.size(), r.LoopPhase.size()});
  std::string out;
  out.reserve((n + 1) * (csv ? 120 : 100));
  if (csv)
    out += "freq_hz,plant_gain_db,plant_phase_deg,comp_gain_db,comp_phase_deg,loop_gain_db,loop_phase_deg\n";
  else
    out += CFormat("%14s %12s %12s %12s %12s %12s %12s\n", "Freq (Hz)", "Plant (dB)", "Plant (deg)", "Comp (dB)",
                   "Comp (deg)", "Loop (dB)", "Loop (deg)");
  for (std::size_t i = 0; i < n; ++i) {
    const double row[7] = {r.Freq[i],
                           r.PlantGain[i],
                           r.PlantPhase[i] * kDegreesPerRadian,
                           r.CompGain[i],
                           r.CompPhase[i] * kDegreesPerRadian,
                           r.LoopGain[i],
                           r.LoopPhase[i] * kDegreesPerRadian};
    for (int k = 0; k < 7; ++k) {
      if (csv)
        out += (k ? "," : "") + FormatExact(row[k]);
      else
        out += CFormat(k == 0 ? "%14.6g" : " %12.6g", std::isnan(row[k]) ? std::fabs(row[k]) : row[k]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace vek::cli
