#pragma once

#include <span>
#include <string>

namespace vek {

// The paragraphs of markup the simulation page shows when it opens: what the three kinds of
// simulation do. A paragraph of one blank is an empty line.
std::span<const char* const> SimulationIntroduction();

// The supply voltage and switch duty the simulation passes for an input-voltage range (simRange
// 0 minimum, 1 nominal, 2 maximum).
struct SimulationPoint {
  double supplyVoltage = 0.0;
  double dutyCycle = 0.0;
};
class CSymbols;
SimulationPoint SimulationPointOf(const CSymbols& s, int range);

// The heading appended before a run at one input voltage ("<h1>VIN_NOM:</h1>").
const char* SimulationHeading(int range);
// The heading of one run of a full-range simulation, with its supply voltage and duty cycle.
std::string FullRangeHeading(int range, const SimulationPoint& point);

}  // namespace vek
