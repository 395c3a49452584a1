#include "ui/frame/plb_status.h"

#include <climits>
#include <cmath>

#include "model/number_text.h"

namespace vek {

namespace {

// Truncation towards zero. Converting a non-finite or huge double to int is undefined, so an
// infinite or oversized overspend saturates (and still shows the warning); NaN shows no progress.
int TruncatedPercent(double fraction) {
  const double percent = fraction * 100.0;
  if (std::isnan(percent)) return 0;
  if (percent >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (percent <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(percent);
}

}  // namespace

PlbStatus ComputePlbStatus(double totalLosses, double plbPower, double plbFraction, double outputPower,
                           double demandedEfficiency) {
  PlbStatus status;
  status.percent = TruncatedPercent(plbFraction);
  const int position = status.percent < 100 ? status.percent : 100;
  status.gaugePosition = position < 1 ? 1 : position;
  status.gaugeShown = status.percent <= 100;
  if (!status.gaugeShown) status.gaugeText = kPlbExceededText;
  status.nearLimit = status.percent >= 90;
  status.lossText = CFormat("Power Loss Budget: %2.1f W used of %2.1f W allowed", totalLosses, plbPower);
  const double implied = outputPower / (outputPower + totalLosses);
  if (outputPower > 0 && std::isfinite(implied) && demandedEfficiency > 0)
    status.lossText += CFormat(" (efficiency %.1f %%, demanded %.1f %%)", 100 * implied, 100 * demandedEfficiency);
  return status;
}

}  // namespace vek
