#pragma once

#include <string>
#include <vector>

#include "bode/measured_curve.h"

namespace vek {

struct CBodeData;

// A memory as the curve it stands for: its points with the phase as shown (the memory's "-180 ph"
// choice applied, in radians, continuous), named after the memory. Empty for an empty or unknown
// memory.
MeasuredCurve CurveOfMemory(const CBodeData& bode, int memory);

// A curve as CSV: a header line "frequency_Hz,gain_dB,phase_deg" and one line per point, numbers
// in the C locale with 10 significant digits, LF line ends.
std::string CurveCsv(const std::vector<double>& frequency, const std::vector<double>& gainDb,
                     const std::vector<double>& phaseDegrees);

// Writes text to path as a complete new file (a temporary beside it, then renamed), so that a
// failure leaves any file there as it was. False with the reason naming the file.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace vek
