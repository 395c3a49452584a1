#pragma once

#include <string>
#include <vector>

namespace vek {

// Small-signal (AC) runs of a circuit in ngspice for the cross-checks of the control models: the
// circuit is the independent judge of the formulas.

// True when ngspice can be started (checked once).
bool NgspiceAvailable();

// One frequency of an AC sweep: gain in dB and continuous phase in degrees of the probed transfer.
struct AcPoint {
  double freq = 0.0;
  double gainDb = 0.0;
  double phaseDeg = 0.0;
};

// Runs the circuit (element lines, models, no analysis and no .end) with an AC sweep from fStart to
// fStop, pointsPerDecade points a decade, and returns the complex ngspice expression probe (for
// example "-v(ctrl)/v(vout)") at each frequency, in a private working folder that is removed
// afterwards. Fails the calling test (and returns nothing) when ngspice does not run or gives no
// data; the run's log is printed then.
std::vector<AcPoint> RunAcSweep(const std::string& circuit, const std::string& probe, double fStart, double fStop,
                                int pointsPerDecade);

// Phase difference a - b in degrees, wrapped into (-180, 180].
double PhaseDifference(double a, double b);

}  // namespace vek
