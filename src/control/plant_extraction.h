#pragma once

#include <string>

#include "bode/measured_curve.h"

namespace vek {

class CSymbols;

// The plant behind a measured loop: when the analyser was injected into the running board's loop,
// the loop gain T is the plant (modulator and power stage, as the design's plant holds them) times
// the compensator, so the plant is T divided by the design's compensator at each measured
// frequency. loop holds T (its phase as shown, continuous). The result is named after the loop.
// False with the reason when the design has no compensator response at these frequencies.
bool ExtractPlant(const CSymbols& s, const MeasuredCurve& loop, MeasuredCurve& plant, std::string& error);

}  // namespace vek

namespace vek {

struct CBodeData;

// Extracts the plant from the loop in memory loop (its phase as shown) into memory target, named
// "<loop's name> plant", shown as computed (not turned) and with its margins measured. False with
// the reason, nothing changed, for an empty memory, a memory outside 0 to 9 or a failed extraction.
bool ExtractPlantToMemory(CBodeData& bode, const CSymbols& s, int loop, int target, std::string& error);

}  // namespace vek
