#pragma once

#include <string>
#include <string_view>

#include "bode/measured_curve.h"

namespace vek {

// The simulator's text export of an AC plot starts with this word and a tab.
bool LooksLikeSimulatorExport(std::string_view text);

// Reads the simulator's text export of an AC plot (already decoded to UTF-8): a header
// "Freq.<TAB>V(out)<TAB>..." and lines of a frequency and one value per trace, each either
// "(-2.33e+001dB,-9.00e+001°)" (gain in dB and phase in degrees), "(1.2e+000,-9.00e+001°)" (linear
// magnitude and phase) or "1.2e+000,-3.4e-001" (real and imaginary parts). A stepped run's
// "Step Information: ..." lines start a new curve for every trace. Curves are named
// "<source> <trace>" (and the step).
MeasurementRead ReadSimulatorExport(std::string_view text, const std::string& source);

}  // namespace vek
