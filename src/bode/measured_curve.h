#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vek {

// One frequency response read from a file other than the analyser's archive: a loop gain, a plant
// or any curve the user measured, point for point.
struct MeasuredCurve {
  std::string name;               // file name and column, shown in the memory lists
  std::vector<double> frequency;  // Hz, strictly increasing
  std::vector<double> gain;       // dB
  std::vector<double> phase;      // radians, continued across +-pi
};

// Fewer points than this cannot show a crossover or carry a fit.
inline constexpr std::size_t kMinCurvePoints = 5;

// What reading a measurement file gave: the curves, or why nothing was read.
struct MeasurementRead {
  std::vector<MeasuredCurve> curves;
  // Empty when the file was read; otherwise one line naming the line of the file at fault.
  std::string error;
  // The file is a table whose columns cannot be told from its header (or it has none): the window
  // asks for them, the command line wants --columns.
  bool needsColumns = false;
};

// Appends one point to curve, refusing (false, reason naming the 1-based line) a value that is not
// finite, a frequency that is not above zero or not above the one before.
bool AddCurvePoint(MeasuredCurve& curve, double frequency, double gainDb, double phaseRadians, std::size_t line,
                   std::string& error);

// Checks a finished curve has enough points and continues its phase across the +-pi jumps of a
// wrapped phase. False with the reason otherwise.
bool FinishCurve(MeasuredCurve& curve, std::string& error);

// Gain in dB and phase in radians of a complex value.
double ComplexGainDb(double re, double im);
double ComplexPhase(double re, double im);

}  // namespace vek
