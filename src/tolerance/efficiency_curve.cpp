#include "tolerance/efficiency_curve.h"

#include <algorithm>
#include <cmath>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "tolerance/held_symbols.h"

namespace vek {

namespace {

// The members of calc that put every voltage and current at one input voltage.
constexpr int kCalcAtMaximum = 1;
constexpr int kCalcAtNominal = 2;
constexpr int kCalcAtMinimum = 3;

constexpr std::string_view kLossNames[kLossItemCount] = {
    "SwitchConduction", "SwitchSwitching", "Diode", "TransformerCopper", "Capacitor", "Inductor", "Snubber"};

EfficiencyPoint ReadPoint(const CSymbols& s, double fraction) {
  EfficiencyPoint p;
  p.loadFraction = fraction;
  p.io = s.Io.value;
  p.pout = s.Vout.value * s.Io.value;
  p.totalLoss = s.TotalLosses.value;
  p.efficiency = 100.0 * p.pout / (p.pout + p.totalLoss);
  const int top = s.top.enumValue;
  const bool snubber = top == kFlybackDcm || top == kFlybackCcm || top == kInvertingBuckBoost;
  // As the loss budget adds them up.
  p.items = {s.numSwitchesOn.value * s.SwitchLoss.value,
             s.numSwitchesOn.value * s.SwitchSwLoss.value,
             s.numDiodesOn.value * s.DiodeLoss.value,
             s.XfrmrLoss_Cu.value,
             s.C0pd.value,
             s.L0pd.value,
             snubber ? s.Psnb.value : 0.0};
  return p;
}

}  // namespace

std::string_view LossItemName(LossItem item) {
  return kLossNames[static_cast<std::size_t>(item)];
}

std::vector<EfficiencyCurve> ComputeEfficiencyCurves(const CSymbols& nominal, int steps, const BatchControl& control) {
  steps = std::clamp(steps, 1, kMaxEfficiencySteps);
  CSymbols pinned = nominal;
  for (int ordinal : HeldSymbols(nominal)) pinned[ordinal].SetByUser(nominal[ordinal].value);
  const double io = nominal.Io.value;

  struct Setting {
    const char* label;
    int calc;
    double vin;
  };
  const int own = nominal.calc.enumValue;
  const double ownVin = own == kCalcAtMinimum   ? nominal.Vin_min.value
                        : own == kCalcAtNominal ? nominal.Vin.value
                        : own == kCalcAtMaximum ? nominal.Vin_max.value
                                                : std::nan("");
  const Setting settings[kEfficiencyCurveCount] = {{"Vin_min", kCalcAtMinimum, nominal.Vin_min.value},
                                                   {"Vin", kCalcAtNominal, nominal.Vin.value},
                                                   {"Vin_max", kCalcAtMaximum, nominal.Vin_max.value},
                                                   {"calc", own, ownVin}};
  std::vector<EfficiencyCurve> curves(kEfficiencyCurveCount);
  for (std::size_t c = 0; c < kEfficiencyCurveCount; ++c) {
    curves[c].label = settings[c].label;
    curves[c].vin = settings[c].vin;
    curves[c].points.resize(static_cast<std::size_t>(steps));
  }
  const auto fractionAt = [steps](std::size_t k) {
    if (steps == 1 || k + 1 == static_cast<std::size_t>(steps)) return 1.0;
    return 0.1 + 0.9 * static_cast<double>(k) / static_cast<double>(steps - 1);
  };
  const std::size_t perCurve = static_cast<std::size_t>(steps);
  RunParallel(kEfficiencyCurveCount * perCurve, control, [&](std::size_t i, CSymbols& work) {
    const std::size_t c = i / perCurve;
    const std::size_t k = i % perCurve;
    const double fraction = fractionAt(k);
    work = pinned;
    work.calc.SetByUser(settings[c].calc);
    // The full load is the design's own Io, bit for bit.
    work.Io.SetByUser(k + 1 == perCurve ? io : fraction * io);
    CVekDoc::RecalculateSymbols(work);
    curves[c].points[k] = ReadPoint(work, fraction);
  });
  return curves;
}

}  // namespace vek
