#pragma once

#include <array>
#include <string>
#include <vector>

#include "tolerance/built_design.h"
#include "tolerance/parallel_samples.h"
#include "tolerance/sample_results.h"

namespace vek {

// How far each result moves when one varied symbol goes to its lower or upper tolerance limit with
// every other symbol at its nominal value.
struct Sensitivity {
  std::array<double, kSampleResultCount> atLow{};   // the result with the symbol at its lower limit
  std::array<double, kSampleResultCount> atHigh{};  // and at its upper one
  bool lowFailed = false;
  bool highFailed = false;
};

// The worst combination found for one result.
struct WorstCase {
  SampleResult result = SampleResult::kPmMin;
  SampleOutcome outcome;       // the figures of that combination
  std::vector<double> values;  // the varied symbols' values, in CBuiltDesign::varied() order
  std::vector<int> ends;       // per varied symbol: -1 lower limit, 0 nominal, +1 upper limit
};

struct WorstCaseResult {
  SampleOutcome nominal;
  std::vector<Sensitivity> sensitivities;  // one per varied symbol
  std::array<WorstCase, kSampleResultCount> worst{};
  std::size_t evaluations = 0;
  bool cancelled = false;
};

// How many of the most sensitive symbols are tried in every combination of their limits; the rest
// sit at the limit that was worse on its own. 2^5 combinations per result keep the analysis within
// a few hundred recalculations.
inline constexpr int kWorstCaseExhaustive = 5;

// Worst case by sensitivities and extreme-value combinations: the nominal built design, then each
// varied symbol at each limit alone (2N + 1 recalculations); for each result the symbols that move it
// are ranked by how far, the kWorstCaseExhaustive most sensitive are tried at every combination of
// their limits and the others at the limit that was worse on its own. A combination that fails is the
// worst of all for every result.
WorstCaseResult RunWorstCase(const CBuiltDesign& design, const BatchControl& control);

}  // namespace vek
