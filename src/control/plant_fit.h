#pragma once

#include <limits>
#include <string>
#include <vector>

#include "bode/measured_curve.h"

namespace vek {

class CSymbols;

// The plant models a measured plant can be fitted to.
enum class PlantFitModel {
  // voltage mode, buck family: the output filter L0, C0, Resr, Rdcr behind the modulator gain; Rdcr
  // stands for all series resistance of the power path (copper, switches and diode averaged)
  kLcFilter,
  kCurrentMode  // peak current mode, buck family: gain, load pole, ESR zero, sampling double pole
};

// One parameter of a fit beside the design's value.
struct FitParameter {
  std::string name;
  std::string unit;
  double fitted = 0.0;
  double design = 0.0;
  bool held = false;  // kept at the design's value
};

struct PlantFitOptions {
  double fromHz = 0.0;  // the frequency range fitted; the whole curve by default
  double toHz = std::numeric_limits<double>::infinity();
  // A plant curve shows only the product of the modulator gain and R / (R + Rdcr): one of the two
  // must be held. By default the series resistance keeps the design's value and the modulator gain
  // is fitted (the gain carries any error of the ramp amplitude); false holds the gain instead.
  bool holdSeriesResistance = true;
};

struct PlantFitResult {
  PlantFitModel model = PlantFitModel::kLcFilter;
  std::vector<FitParameter> parameters;
  // The fitted model and the residual (measured minus fitted) at the measured points in the range.
  std::vector<double> frequency;  // Hz
  std::vector<double> gain;       // dB
  std::vector<double> phase;      // degrees
  std::vector<double> residualGainDb;
  std::vector<double> residualPhaseDeg;
  double rmsGainDb = 0.0;
  double rmsPhaseDeg = 0.0;
  int iterations = 0;
};

// Fits the design's plant model to a measured (or extracted) plant by least squares on the
// complex error relative to the measurement, (model - measured) / measured, over the chosen range,
// starting from the design's values. The load R = Vout / Io is the design's. False with the reason
// for a design without such a model (only the buck family in voltage or peak current mode has
// one), fewer than 8 points in the range or a fit that does not converge to finite values.
bool FitPlantModel(const CSymbols& s, const MeasuredCurve& plant, const PlantFitOptions& options,
                   PlantFitResult& result, std::string& error);

}  // namespace vek
