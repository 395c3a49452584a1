#pragma once

#include <string>
#include <vector>

#include "control/closed_loop.h"
#include "control/step_response.h"

namespace vek {

class CSymbols;

// The step's figures per operating point as a table (and its notes), or with csv the waveforms:
// time, then output voltage, shown current and duty cycle of each operating point.
std::string TransientText(const TransientResult& r, bool csv);

// |Zout|, audio susceptibility and reference-to-output of the nominal point as a table with the
// corners' impedance peaks, or with csv every operating point's curves side by side.
std::string ImpedanceText(const std::vector<ClosedLoopCurves>& curves, bool csv);

// The summary's "Transient Response" block for the design's default load step: the peak deviation
// with its time and the settling time at the nominal point and at the worst corner, or the reason
// there is no step response. Markup lines (a percent sign written %%), ending in a blank paragraph.
std::vector<std::string> TransientSummaryLines(const CSymbols& s);

}  // namespace vek
