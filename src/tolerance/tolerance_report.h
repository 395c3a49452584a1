#pragma once

#include <string>

#include "tolerance/built_design.h"
#include "tolerance/efficiency_curve.h"
#include "tolerance/monte_carlo.h"
#include "tolerance/worst_case.h"

namespace vek {

// The texts of the tolerance analyses, the same in the window and in vek-cli.

// "Held at their built values: ..." and one line per varied symbol with its limits and tolerance.
std::string HeldAndVariedText(const CSymbols& s, const CBuiltDesign& design, const ToleranceSet& set);
// A result with its unit, "47.24 deg".
std::string SampleResultText(SampleResult r, double v);
// Every figure of a sample on one line, or "failed: reason".
std::string SampleOutcomeText(const SampleOutcome& o);
// The limits a worst case sits at: "Lm- C0+ CTR-", "nominal" when none moved.
std::string CombinationText(const CSymbols& s, const CBuiltDesign& design, const WorstCase& w);
// The worst-case table: the nominal figures, then each result's worst value and its combination.
std::string WorstCaseText(const CSymbols& s, const CBuiltDesign& design, const WorstCaseResult& wc);
// The Monte Carlo summary: percentiles of each result, the yield and its limits, the worst samples.
std::string MonteCarloText(const MonteCarloResult& mc, const MonteCarloOptions& options);
// The efficiency tables, one per curve.
std::string EfficiencyText(const CSymbols& s, const std::vector<EfficiencyCurve>& curves);

}  // namespace vek
