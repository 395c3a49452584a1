#pragma once

#include <string>
#include <vector>

#include "bode/bodex_trace_styles.h"
#include "model/engine_values.h"

namespace vek {

class IReporter;

// One predicted point as the analyser stores it: the complex response.
struct ComplexPoint {
  double re = 0.0;
  double im = 0.0;
};

// The point of a gain (dB) and phase (radians) of the given source (kSourceLoop, ...). The loop and
// the compensator are turned by half a turn into the analyser's phase convention; the plant is taken
// as it is.
ComplexPoint PredictedPoint(double gainDb, double phase, int source);

// The data file of an added memory, byte for byte: the XML declaration, "<Data Name=... Count=...>",
// one "<Complex .../>" line per frequency of the record and "</Data>", each line ended by a line feed.
// r must hold one point per frequency. Throws FileError when a point is not finite: the analyser
// cannot read "nan" or "inf", and a memory with made-up points would be worse than none.
std::string DataFileText(const CBodeMemoryTraceStyleSettings& memory, const FrequencyResponse& r);

// Writes the data file of every memory of styles that has exportData set, in order, into its
// dataFolder (created when the sweep has none yet), replacing a file of that name. Throws FileError
// when a file cannot be written, so that no memory slot ever names a missing or stale data file.
// A file that cannot be removed first is reported as "Cannot remove "PATH": CAUSE".
void WriteDataFiles(const std::vector<CBodeMemoryTraceStyleSettings>& styles, const FrequencyResponse& r,
                    IReporter* reporter);

}  // namespace vek
