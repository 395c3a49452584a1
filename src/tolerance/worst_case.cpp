/*
 * Finds, for each sample result, the combination of varied-symbol limits that drives that result
 * furthest the wrong way, in two evaluated batches. The first batch holds the nominal point and
 * each symbol alone at its low and high limit. From those outcomes the symbols that worsen each
 * result are ranked by how far they move it. The second batch tries every limit combination of the
 * top ones, with the rest at their worse single limit. Both batches go through RunParallel, and a
 * stopped batch returns at once with cancelled set.
 */
#include "tolerance/worst_case.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vek {

namespace {

// Whether a is worse than b for the result (a failed outcome is worse than any figure).
bool Worse(const SampleOutcome& a, const SampleOutcome& b, SampleResult r) {
  // Failure decides first; when both failed neither counts as worse, so callers keep the point
  // they already hold.
  if (a.failed != b.failed) return a.failed;
  if (a.failed) return false;
  return LowerIsWorse(r) ? a[r] < b[r] : a[r] > b[r];
}

// ends[i] belongs to design.varied()[i], so ends must not be longer than varied(). Example:
// nominal 10 with lowFactor 0.8 gives 8 for -1 and 10 for 0.
std::vector<double> ValuesAt(const CBuiltDesign& design, const std::vector<int>& ends) {
  std::vector<double> v;
  v.reserve(ends.size());
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const VariedSymbol& s = design.varied()[i];
    v.push_back(ends[i] < 0 ? s.nominal * s.lowFactor : ends[i] > 0 ? s.nominal * s.highFactor : s.nominal);
  }
  return v;
}

}  // namespace

WorstCaseResult RunWorstCase(const CBuiltDesign& design, const BatchControl& control) {
  WorstCaseResult r;
  const std::size_t n = design.varied().size();

  // Stage 1: nominal and every symbol alone at each limit.
  std::vector<std::vector<int>> combos;
  // The order here is relied on later: index 0 is nominal, 1 + 2i is symbol i low, and 2 + 2i is
  // symbol i high. Three symbols give 7 combinations.
  combos.emplace_back(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<int> low(n, 0);
    low[i] = -1;
    combos.push_back(low);
    std::vector<int> high(n, 0);
    high[i] = +1;
    combos.push_back(high);
  }
  std::vector<SampleOutcome> outcomes(combos.size());
  const auto evaluateAll = [&](const std::vector<std::vector<int>>& list, std::vector<SampleOutcome>& out) {
    out.assign(list.size(), {});
    const bool done = RunParallel(list.size(), control, [&](std::size_t k, CSymbols& work) {
      out[k] = design.Evaluate(ValuesAt(design, list[k]), work);
    });
    r.evaluations += list.size();
    return done;
  };
  if (!evaluateAll(combos, outcomes)) {
    r.cancelled = true;
    return r;
  }
  r.nominal = outcomes[0];
  r.sensitivities.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const SampleOutcome& lo = outcomes[1 + 2 * i];
    const SampleOutcome& hi = outcomes[2 + 2 * i];
    r.sensitivities[i] = {lo.values, hi.values, lo.failed, hi.failed};
  }

  // Stage 2: per result, the combinations of the most sensitive symbols' limits.
  std::vector<std::vector<int>> stage2;
  std::array<std::pair<std::size_t, std::size_t>, kSampleResultCount> ranges{};
  for (int k = 0; k < kSampleResultCount; ++k) {
    const auto res = static_cast<SampleResult>(k);
    std::vector<int> base(n, 0);
    std::vector<std::pair<double, std::size_t>> moved;
    for (std::size_t i = 0; i < n; ++i) {
      const SampleOutcome& lo = outcomes[1 + 2 * i];
      const SampleOutcome& hi = outcomes[2 + 2 * i];
      const bool loWorse = Worse(lo, r.nominal, res);
      const bool hiWorse = Worse(hi, r.nominal, res);
      if (!loWorse && !hiWorse) continue;
      // When both limits are worse than nominal, the one worse than the other is taken; if neither
      // beats the other, +1 is used.
      base[i] = loWorse && (!hiWorse || Worse(lo, hi, res)) ? -1 : +1;
      // A limit that makes the design fail outranks any finite movement.
      const double span = lo.failed || hi.failed ? INFINITY : std::fabs(hi[res] - lo[res]);
      // A NaN difference, such as from a NaN figure, is ranked like a failure, at the top.
      moved.emplace_back(std::isnan(span) ? INFINITY : span, i);
    }
    // Stable sort keeps varied() order among equal spans, so ties favour the earlier symbol.
    std::stable_sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::size_t exhaustive = std::min<std::size_t>(moved.size(), kWorstCaseExhaustive);
    const std::size_t first = stage2.size();
    // Bit b of mask sets moved[b]'s symbol to +1 when set and -1 when clear. Five ranked symbols
    // give 32 combinations; none gives the single combination base, all at nominal.
    for (std::size_t mask = 0; mask < (std::size_t{1} << exhaustive); ++mask) {
      std::vector<int> c = base;
      for (std::size_t b = 0; b < exhaustive; ++b) c[moved[b].second] = (mask >> b) & 1 ? +1 : -1;
      stage2.push_back(std::move(c));
    }
    // All results share one batch, so each result remembers its own slice of stage2.
    ranges[static_cast<std::size_t>(k)] = {first, stage2.size()};
  }
  std::vector<SampleOutcome> outcomes2;
  if (!evaluateAll(stage2, outcomes2)) {
    r.cancelled = true;
    return r;
  }

  for (int k = 0; k < kSampleResultCount; ++k) {
    const auto res = static_cast<SampleResult>(k);
    WorstCase& w = r.worst[static_cast<std::size_t>(k)];
    w.result = res;
    // The nominal design and the single-limit ones count too: a combination is never reported better
    // than a point already seen.
    const SampleOutcome* best = &outcomes[0];
    const std::vector<int>* bestEnds = &combos[0];
    // Strictly worse replaces, so among equal outcomes the earliest point (nominal first) is
    // reported.
    for (std::size_t c = 1; c < outcomes.size(); ++c) {
      if (Worse(outcomes[c], *best, res)) {
        best = &outcomes[c];
        bestEnds = &combos[c];
      }
    }
    const auto [from, to] = ranges[static_cast<std::size_t>(k)];
    for (std::size_t c = from; c < to; ++c) {
      if (Worse(outcomes2[c], *best, res)) {
        best = &outcomes2[c];
        bestEnds = &stage2[c];
      }
    }
    w.outcome = *best;
    w.ends = *bestEnds;
    // Values are rebuilt from the chosen ends rather than kept from the evaluation.
    w.values = ValuesAt(design, w.ends);
  }
  return r;
}

}  // namespace vek
