#pragma once

namespace vek {

struct CBodeData;

// The phase margin belonging to a loop phase as shown (degrees): 180 degrees plus that phase,
// brought into (-180, 180] so that a margin never reads as more than half a turn.
double MarginFromShownPhase(double shownDegrees);

// The margins of a memory read from a table, interpolated between its points: the crossover is
// the first fall of the gain through 0 dB (frequency interpolated on the logarithmic axis, the phase
// linearly along it), the slope that of the two points around it; the gain margin is minus the gain
// where the phase as shown (the memory's minus180 choice applied) first passes -180 degrees (or a
// whole turn from it) at or after the crossover, and +inf when it never does. False, with nothing
// stored, when the gain never falls through 0 dB.
bool MeasureTableMargins(CBodeData& bode, int memory);

}  // namespace vek

namespace vek {

// The page's "-180 ph" box (the design's m180) for every memory read from the analyser's archive:
// sets their choice and measures their margins again. Memories read from tables keep their own.
void ApplyAnalyserMinus180(CBodeData& bode, bool minus180);

}  // namespace vek
