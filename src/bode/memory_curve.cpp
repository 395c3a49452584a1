/*
 * Exports memories. CurveOfMemory copies a memory's points into a MeasuredCurve with the memory's
 * half-turn choice applied to the phase. CurveCsv writes parallel arrays as three-column CSV text,
 * and WriteTextFile stores text through ReplaceFileContents.
 */
#include "bode/memory_curve.h"

#include <algorithm>
#include <numbers>

#include "bode/bode_data.h"
#include "model/file_replace.h"
#include "model/number_text.h"
#include "model/shown_text.h"

namespace vek {

MeasuredCurve CurveOfMemory(const CBodeData& bode, int memory) {
  MeasuredCurve c;
  // An out-of-range or empty memory gives a curve with no name and no points.
  if (memory < 0 || memory >= kBodeMemories || bode.IsEmpty(memory)) return c;
  const auto i = static_cast<std::size_t>(memory);
  c.name = bode.memoryName[i];
  // Only the common length of the three arrays is copied, so a longer array is cut.
  const std::size_t n = std::min({bode.gainFreq[i].size(), bode.gain[i].size(), bode.phase[i].size()});
  // -pi radians is the -180 degrees of the minus180 choice.
  const double turn = bode.minus180[i] ? -std::numbers::pi : 0.0;
  c.frequency.assign(bode.gainFreq[i].begin(), bode.gainFreq[i].begin() + static_cast<std::ptrdiff_t>(n));
  c.gain.assign(bode.gain[i].begin(), bode.gain[i].begin() + static_cast<std::ptrdiff_t>(n));
  c.phase.reserve(n);
  for (std::size_t k = 0; k < n; ++k) c.phase.push_back(bode.phase[i][k] + turn);
  return c;
}

std::string CurveCsv(const std::vector<double>& frequency, const std::vector<double>& gainDb,
                     const std::vector<double>& phaseDegrees) {
  // The phase column takes degrees, while CurveOfMemory holds radians.
  std::string out = "frequency_Hz,gain_dB,phase_deg\n";
  const std::size_t n = std::min({frequency.size(), gainDb.size(), phaseDegrees.size()});
  // 48 bytes per row is only a size estimate for the reserve.
  out.reserve(out.size() + n * 48);
  // %.10g keeps ten significant digits of each value.
  for (std::size_t k = 0; k < n; ++k) out += CFormat("%.10g,%.10g,%.10g\n", frequency[k], gainDb[k], phaseDegrees[k]);
  return out;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  // An empty error code means the file was written.
  const std::error_code ec = ReplaceFileContents(path, text);
  if (!ec) return true;
  error = "Cannot write " + ShownPath(path) + ": " + ec.message();
  return false;
}

}  // namespace vek
