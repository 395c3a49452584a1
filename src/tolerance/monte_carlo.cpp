#include "tolerance/monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "model/number_text.h"
#include "tolerance/sample_random.h"

namespace vek {

namespace {

// The value at fraction q of the sorted values, linear between neighbouring order statistics.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return std::nan("");
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(pos));
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  const double fraction = pos - static_cast<double>(lo);
  // Written so that an infinite neighbour gives infinity only when the quantile lies beyond the last
  // finite value, never inf - inf.
  if (fraction == 0.0 || sorted[hi] == sorted[lo]) return sorted[lo];
  return sorted[lo] + fraction * (sorted[hi] - sorted[lo]);
}

}  // namespace

std::optional<std::string> RefusedSampleCount(std::size_t samples) {
  if (samples == 0) return std::string("the number of samples must be at least 1");
  if (samples > kMaxSampleCount)
    return CFormat("the number of samples must be at most %zu, not %zu", kMaxSampleCount, samples);
  return std::nullopt;
}

std::vector<double> DrawSampleValues(const CBuiltDesign& design, std::uint64_t seed, std::uint64_t sample) {
  CSampleRandom random(seed, sample);
  std::vector<double> values;
  values.reserve(design.varied().size());
  for (const VariedSymbol& v : design.varied())
    values.push_back(v.nominal * random.Factor(v.lowFactor, v.highFactor, v.distribution));
  return values;
}

ResultStatistics ComputeStatistics(std::vector<double> values, std::size_t bins) {
  ResultStatistics st;
  // NaN is no figure; an infinity is one (a loop that never reaches -180 degrees has an infinite gain
  // margin) and takes part in the order statistics, not in the mean or the histogram.
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
  st.count = values.size();
  if (values.empty()) {
    st.min = st.max = st.mean = st.stddev = st.p01 = st.p05 = st.p50 = st.p95 = st.p99 = std::nan("");
    return st;
  }
  std::sort(values.begin(), values.end());
  st.min = values.front();
  st.max = values.back();
  // Summed in sorted order, so the figures do not depend on the order the samples finished in.
  const auto finiteBegin = std::find_if(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  const auto finiteEnd = std::find_if(finiteBegin, values.end(), [](double v) { return !std::isfinite(v); });
  const auto finite = static_cast<std::size_t>(finiteEnd - finiteBegin);
  st.mean = finite > 0 ? std::accumulate(finiteBegin, finiteEnd, 0.0) / static_cast<double>(finite) : std::nan("");
  double squares = 0.0;
  for (auto it = finiteBegin; it != finiteEnd; ++it) squares += (*it - st.mean) * (*it - st.mean);
  st.stddev = finite > 1 ? std::sqrt(squares / static_cast<double>(finite - 1)) : 0.0;
  st.p01 = Quantile(values, 0.01);
  st.p05 = Quantile(values, 0.05);
  st.p50 = Quantile(values, 0.50);
  st.p95 = Quantile(values, 0.95);
  st.p99 = Quantile(values, 0.99);
  if (bins > 0 && finite > 0) {
    st.histogramFrom = *finiteBegin;
    st.histogramTo = *(finiteEnd - 1);
    st.histogram.assign(bins, 0);
    const double width = (st.histogramTo - st.histogramFrom) / static_cast<double>(bins);
    for (auto it = finiteBegin; it != finiteEnd; ++it) {
      const double v = *it;
      std::size_t b = width > 0.0 ? static_cast<std::size_t>((v - st.histogramFrom) / width) : 0;
      st.histogram[std::min(b, bins - 1)]++;
    }
  }
  return st;
}

MonteCarloResult RunMonteCarlo(const CBuiltDesign& design, const MonteCarloOptions& options) {
  MonteCarloResult r;
  const std::size_t n = options.samples;
  r.samples.resize(n);
  r.cancelled = !RunParallel(n, options.control, [&](std::size_t i, CSymbols& work) {
    MonteCarloSample& s = r.samples[i];
    s.outcome = design.Evaluate(DrawSampleValues(design, options.seed, i), work);
    s.evaluated = true;
  });
  SummariseSamples(r, options.limits);
  return r;
}

void SummariseSamples(MonteCarloResult& r, const YieldLimits& limits) {
  const std::size_t n = r.samples.size();
  r.evaluated = 0;
  r.failed = 0;
  r.violations = {};
  r.worst.clear();
  std::size_t passed = 0;
  for (const MonteCarloSample& s : r.samples) {
    if (!s.evaluated) continue;
    ++r.evaluated;
    if (s.outcome.failed) ++r.failed;
    bool ok = !s.outcome.failed;
    for (int l = 0; l < kYieldLimitCount; ++l) {
      if (BreaksLimit(s.outcome, limits, static_cast<YieldLimit>(l))) {
        ++r.violations[static_cast<std::size_t>(l)];
        ok = false;
      }
    }
    if (ok) ++passed;
  }
  r.yield = r.evaluated > 0 ? static_cast<double>(passed) / static_cast<double>(r.evaluated) : std::nan("");

  for (int k = 0; k < kSampleResultCount; ++k) {
    std::vector<double> column;
    column.reserve(r.evaluated);
    for (const MonteCarloSample& s : r.samples)
      if (s.evaluated && !s.outcome.failed) column.push_back(s.outcome.values[static_cast<std::size_t>(k)]);
    r.statistics[static_cast<std::size_t>(k)] = ComputeStatistics(std::move(column));
  }

  for (std::size_t i = 0; i < n; ++i)
    if (r.samples[i].evaluated) r.worst.push_back(i);
  // Failed samples first, then the lowest phase margin; ties by sample number keep the list stable.
  std::stable_sort(r.worst.begin(), r.worst.end(), [&r](std::size_t a, std::size_t b) {
    const SampleOutcome& x = r.samples[a].outcome;
    const SampleOutcome& y = r.samples[b].outcome;
    if (x.failed != y.failed) return x.failed;
    if (x.failed) return false;
    return x[SampleResult::kPmMin] < y[SampleResult::kPmMin];
  });
}

}  // namespace vek
