#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tolerance/built_design.h"
#include "tolerance/parallel_samples.h"
#include "tolerance/sample_results.h"
#include "tolerance/yield_limits.h"

namespace vek {

inline constexpr std::size_t kDefaultSampleCount = 2000;
inline constexpr std::size_t kMaxSampleCount = 10'000'000;
inline constexpr std::uint64_t kDefaultSeed = 1;

struct MonteCarloOptions {
  std::size_t samples = kDefaultSampleCount;
  std::uint64_t seed = kDefaultSeed;
  YieldLimits limits;
  BatchControl control;
};

// Why the sample count cannot be run: none, or more than the program allows.
std::optional<std::string> RefusedSampleCount(std::size_t samples);

// The spread of one result over the samples that did not fail.
struct ResultStatistics {
  std::size_t count = 0;  // samples with a figure (infinities count, NaN does not)
  double min = 0.0, max = 0.0;
  double mean = 0.0, stddev = 0.0;  // of the finite figures
  double p01 = 0.0, p05 = 0.0, p50 = 0.0, p95 = 0.0, p99 = 0.0;
  // Equal-width bins over the finite figures, from histogramFrom to histogramTo; empty without any.
  std::vector<std::size_t> histogram;
  double histogramFrom = 0.0;
  double histogramTo = 0.0;
};

// A sample's values are not kept: DrawSampleValues gives them again, exactly.
struct MonteCarloSample {
  SampleOutcome outcome;
  bool evaluated = false;  // false for the samples a Cancel left out
};

struct MonteCarloResult {
  std::vector<MonteCarloSample> samples;
  std::size_t evaluated = 0;
  std::size_t failed = 0;
  bool cancelled = false;
  std::array<ResultStatistics, kSampleResultCount> statistics{};
  // Samples meeting every limit, as a fraction of the evaluated ones (failed samples fail the limits).
  double yield = 0.0;
  // How many evaluated samples break each limit.
  std::array<std::size_t, kYieldLimitCount> violations{};
  // Sample numbers, worst first: the failed samples, then by the lowest phase margin.
  std::vector<std::size_t> worst;
};

// Draws the samples' values (sample i from its own stream of the seed) and evaluates every one.
// The numbers depend on the seed, the sample count, the design and the tolerance set only.
MonteCarloResult RunMonteCarlo(const CBuiltDesign& design, const MonteCarloOptions& options);

// Counts, yield, violations, statistics and the worst list from the samples' outcomes (a Cancel leaves
// some not evaluated; they count nowhere). Failed samples break every limit and stay out of the
// statistics; they head the worst list.
void SummariseSamples(MonteCarloResult& r, const YieldLimits& limits);

// The values of sample i, as RunMonteCarlo draws them.
std::vector<double> DrawSampleValues(const CBuiltDesign& design, std::uint64_t seed, std::uint64_t sample);

// Min, max, percentiles (linear between order statistics) over the values that are not NaN; mean,
// standard deviation and a histogram of `bins` equal-width bins over the finite ones.
ResultStatistics ComputeStatistics(std::vector<double> values, std::size_t bins = 20);

}  // namespace vek
