#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vek {

class CSymbols;

// Stability margins at the nominal point and over the corners of the operating range: evaluates
// NominalResponse, measures crossover, slope, phase and gain margin with their warnings, sets the
// Bode axis limits, then re-evaluates the unchanged design at every corner (CornerResponse) to find
// the extremes and the range of the right-half-plane zero. Vin, Io and CTR are restored exactly and
// the power stage, plant, actual frequencies and stresses rerun at the nominal point afterwards.
// TestComp is 0 when it returns. Never throws on bad numbers: inf/NaN flow into the results.
void AnalyseLoop(CSymbols& s);

// Crossover, slope, phase and gain margin of NominalResponse, the indices and the nominal warnings.
// A loop without a gain crossover gets NaN figures with a message saying so, never the figures of
// an earlier design; a loop whose phase never reaches -180 degrees has no gain margin (+inf).
void CheckNominalStability(CSymbols& s);

// Widens the sweep extremes with the corner held in CornerResponse and sets the corner warnings.
void CheckCornerStability(CSymbols& s);

// The grid index nearest 0 dB: a running minimum starts at the signed first gain and is replaced by
// |g[i]| wherever it is strictly greater, so a loop that starts below 0 dB, or whose nearest point
// to 0 dB is the first one, gives 0 (no crossover) and ties keep the lower index.
std::size_t FindCrossoverIndex(const std::vector<double>& loopGain);

// The grid point where the loop phase passes -180 degrees, seen from the gain crossover k: when the
// phase at k is above -180 degrees, the first passage after k (the usual gain margin); when it is
// already below (an unstable loop), the nearest passage before k, where the gain is above 0 dB and
// the margin negative. Of the two points around the passage the one nearer -180 degrees is taken
// (ties: the lower). 0 when the phase does not pass -180 degrees there (no gain margin), also for k
// beyond the array.
std::size_t FindPhaseCrossoverIndex(const std::vector<double>& loopPhase, std::size_t k);

// The gain margin as the pages write it: "none" when the loop has none (+inf), else whole dB.
std::string GainMarginText(double gainMarginDb);
// The sweep's range the same way: "12 / 40dB", "12dB / none", "none".
std::string GainMarginRangeText(double minDb, double maxDb);

// True when the array is not empty and one of its entries 0 .. n-1 lies below -pi.
bool ReachesMinus180Before(const std::vector<double>& phase, std::size_t n);

// Calls visit first at the nominal point and then at every corner of the operating sweep, with the
// design held fixed exactly as the stability analysis holds it (TestComp = 1). vin or io, when
// given, replace that quantity at the nominal point and at every corner (a step's start point);
// corners that then coincide are visited once. The label names the corner's limits ("Vin_min,
// Io_max"), "nominal" for the first call. Vin, Io, CTR and TestComp are restored exactly and the
// nominal point recomputed afterwards, as after the analysis.
using CornerVisitor = std::function<void(const CSymbols& s, const std::string& label)>;
void ForEachOperatingCorner(CSymbols& s, std::optional<double> vin, std::optional<double> io,
                            const CornerVisitor& visit);

}  // namespace vek
