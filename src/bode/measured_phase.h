#pragma once

namespace vek {

// A measured phase (stored in radians) as the plots show it: degrees, turned by half a circle when
// asked, and brought back inside one turn either way — into (0, 360] from above and [-360, 0) from
// below, as repeated turns would — because an analyser may continue its curve beyond one turn.
// Folding is one step, so a damaged file's 1e300 cannot stall a refresh; non-finite values stay as
// they are for the plot's skip rule.
double MeasuredPhaseDegrees(double radians, bool minus180);

}  // namespace vek
