/*
 * Validates, parses and runs parameter sweeps over one or two symbols. Axes and quantities come
 * from text through ParseSweepAxis and ParseSweepQuantity, and each passes RefusedSweepAxis on the
 * way. RunParameterSweep then decodes each grid index into one value per axis, sets those values
 * on a fresh copy of the nominal symbols, recalculates the copy and reads the requested
 * quantities. The points go through RunParallel, so each index writes only its own preallocated
 * point.
 */
#include "tolerance/parameter_sweep.h"

#include "model/number_text.h"
#include "model/symbol_entry.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "tolerance/sample_results.h"

namespace vek {

double SweepAxis::ValueAt(int k) const {
  // One step, or a non-positive count, gives `from` alone.
  if (steps <= 1) return from;
  // The last step returns `to` exactly rather than a rounded sum. For example, from 1 to 2 in 5
  // steps, k = 1 gives 1.25.
  if (k == steps - 1) return to;
  return from + (to - from) * static_cast<double>(k) / static_cast<double>(steps - 1);
}

std::optional<std::string> RefusedSweepSymbol(const CSymbols& s, int ordinal) {
  // CSymbols::size() is the fixed symbol count, so a negative or too-large ordinal is rejected
  // before it can index the table.
  if (ordinal < 0 || ordinal >= CSymbols::size()) return std::string("no such symbol");
  const CSymbol& c = s[ordinal];
  if (c.IsEnum()) return c.name + " is a choice among members, not a value that can be swept; set it with --set";
  if (ordinal == s.TestComp.ordinal) return c.name + " is the program's own flag and cannot be varied";
  return std::nullopt;
}

std::optional<std::string> RefusedSweepAxis(const CSymbols& s, const SweepAxis& axis) {
  if (auto r = RefusedSweepSymbol(s, axis.ordinal)) return r;
  const CSymbol& c = s[axis.ordinal];
  if (axis.steps < 1)
    return CFormat("the sweep of %s needs a step count of 1 or more, not %d", c.name.c_str(), axis.steps);
  if (axis.steps > kMaxSweepPoints)
    return CFormat("the sweep of %s may have at most %d steps, not %d", c.name.c_str(), kMaxSweepPoints, axis.steps);
  if (auto r = RefusedEntry(c, axis.from)) return r;
  if (auto r = RefusedEntry(c, axis.to)) return r;
  return std::nullopt;
}

std::optional<std::string> RefusedSweep(const std::vector<SweepAxis>& axes) {
  if (axes.empty()) return std::string("a sweep needs a symbol to vary");
  if (axes.size() > kMaxSweepAxes) return CFormat("a sweep varies at most %d symbols", kMaxSweepAxes);
  if (axes.size() == 2 && axes[0].ordinal == axes[1].ordinal) return std::string("a sweep varies each symbol once");
  // The product is taken in double so that it cannot wrap. Two axes of 1 000 000 steps give 1e12,
  // which is refused by the comparison.
  double points = 1.0;
  for (const SweepAxis& a : axes) points *= a.steps;
  if (points > kMaxSweepPoints) return CFormat("a sweep may have at most %d points, not %.0f", kMaxSweepPoints, points);
  return std::nullopt;
}

std::optional<std::string> ParseSweepAxis(const CSymbols& s, std::string_view text, SweepAxis& axis) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return "a sweep is written NAME=FROM:TO:STEPS, not " + std::string(text);
  const std::string_view name = text.substr(0, eq);
  const std::string_view range = text.substr(eq + 1);
  SweepAxis a;
  a.ordinal = s.FindByName(name);
  if (a.ordinal < 0) return "unknown symbol to sweep: " + std::string(name);
  const std::size_t c1 = range.find(':');
  // Exactly two colons are needed. With one colon, or none, c2 is npos; a third colon is also
  // rejected.
  const std::size_t c2 = c1 == std::string_view::npos ? c1 : range.find(':', c1 + 1);
  if (c2 == std::string_view::npos || range.find(':', c2 + 1) != std::string_view::npos)
    return "a sweep is written NAME=FROM:TO:STEPS, not " + std::string(text);
  const auto from = ParseSiValue(range.substr(0, c1));
  const auto to = ParseSiValue(range.substr(c1 + 1, c2 - c1 - 1));
  const auto steps = ParseInt(range.substr(c2 + 1));
  if (!from || !to)
    return "the range of the sweep of " + std::string(name) + " is not two numbers: " + std::string(range);
  if (!steps)
    return "the step count of the sweep of " + std::string(name) +
           " is not an integer: " + std::string(range.substr(c2 + 1));
  a.from = *from;
  a.to = *to;
  a.steps = *steps;
  // The parsed axis is also checked against the symbol's own limits, and `axis` is written only
  // after every check passes.
  if (auto r = RefusedSweepAxis(s, a)) return r;
  axis = a;
  return std::nullopt;
}

std::optional<std::string> ParseSweepQuantity(const CSymbols& s, std::string_view name, SweepQuantity& q) {
  // Tolerance result names are tried first, so one matching a symbol name, ignoring case, hides
  // that symbol.
  if (const auto r = FindSampleResult(name)) {
    q = {std::string(SampleResultName(*r)), -1, static_cast<int>(*r)};
    return std::nullopt;
  }
  const int ordinal = s.FindByName(name);
  if (ordinal < 0) return "unknown result: " + std::string(name);
  q = {s[ordinal].name, ordinal, -1};
  return std::nullopt;
}

SweepResult RunParameterSweep(const CSymbols& nominal, const std::vector<SweepAxis>& axes,
                              const std::vector<SweepQuantity>& quantities, const BatchControl& control) {
  SweepResult r;
  std::size_t total = 1;
  for (const SweepAxis& a : axes) total *= static_cast<std::size_t>(a.steps);
  // Points are sized before the threads start, so each evaluation only fills the slot of its own
  // index.
  r.points.resize(total);
  r.cancelled = !RunParallel(total, control, [&](std::size_t i, CSymbols& work) {
    SweepPoint& p = r.points[i];
    // The thread's table still holds the previous point, so it is reset to the nominal symbols
    // first.
    work = nominal;
    std::size_t rest = i;
    p.inputs.assign(axes.size(), 0.0);
    // The last axis varies fastest.
    for (std::size_t k = axes.size(); k-- > 0;) {
      const auto n = static_cast<std::size_t>(axes[k].steps);
      p.inputs[k] = axes[k].ValueAt(static_cast<int>(rest % n));
      rest /= n;
      work[axes[k].ordinal].SetByUser(p.inputs[k]);
    }
    CVekDoc::RecalculateSymbols(work);
    const SampleOutcome o = ReadSampleOutcome(work);
    p.failed = o.failed;
    p.reason = o.reason;
    p.results.reserve(quantities.size());
    for (const SweepQuantity& q : quantities)
      p.results.push_back(q.ordinal >= 0 ? work[q.ordinal].value : o.values[static_cast<std::size_t>(q.sampleResult)]);
  });
  return r;
}

}  // namespace vek
