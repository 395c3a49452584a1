#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tolerance/parallel_samples.h"

namespace vek {

class CSymbols;

// The loss items of the design's loss model, each as it enters the total.
enum class LossItem : int {
  kSwitchConduction,
  kSwitchSwitching,
  kDiode,
  kTransformerCopper,
  kCapacitor,
  kInductor,
  kSnubber
};
inline constexpr int kLossItemCount = 7;
std::string_view LossItemName(LossItem item);  // "SwitchConduction", ...

struct EfficiencyPoint {
  double loadFraction = 0.0;                   // of the design's Io
  double io = 0.0;                             // A
  double pout = 0.0;                           // W
  double totalLoss = 0.0;                      // W
  double efficiency = 0.0;                     // %
  std::array<double, kLossItemCount> items{};  // W
};

// One curve: the load points at one input voltage.
struct EfficiencyCurve {
  std::string label;  // "Vin_min", "Vin", "Vin_max", "calc"
  double vin = 0.0;   // NaN for the design's own point when it mixes input voltages (calc 0)
  std::vector<EfficiencyPoint> points;
};

inline constexpr int kDefaultEfficiencySteps = 10;
inline constexpr int kMaxEfficiencySteps = 1000;

inline constexpr std::size_t kEfficiencyCurveCount = 4;

// Losses and efficiency against load: `steps` points from 10 % to 100 % of Io (evenly spaced; one
// point is 100 % alone) at the minimum, nominal and maximum input voltage, and at the design's own
// calculation point (calc; its recommended setting puts conduction at the lowest input voltage and
// ripple and peaks at the highest). Each point is the built
// power stage (its parts held as for a tolerance sample) with the load as a user value and the loss
// budget's calculation point at that input voltage, so the switching point moves with the load and
// the 100 % point at an input voltage is what the design's loss budget gives there.
std::vector<EfficiencyCurve> ComputeEfficiencyCurves(const CSymbols& nominal, int steps = kDefaultEfficiencySteps,
                                                     const BatchControl& control = {});

}  // namespace vek
