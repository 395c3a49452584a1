#include "tolerance/sample_results.h"

#include <cctype>
#include <cmath>

#include "model/ascii_text.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

struct ResultRow {
  std::string_view name;
  std::string_view unit;
  bool lowerIsWorse;
};

constexpr ResultRow kResultRows[kSampleResultCount] = {
    {"FxMin", "Hz", true},    {"FxMax", "Hz", false},    {"PmMin", "deg", true},
    {"GmMin", "dB", true},    {"Ripple", "V", false},    {"SwitchIpk", "A", false},
    {"DiodeIpk", "A", false}, {"TotalLoss", "W", false}, {"Efficiency", "%", true},
};

const ResultRow& Row(SampleResult r) {
  return kResultRows[static_cast<std::size_t>(r)];
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace

bool LowerIsWorse(SampleResult r) {
  return Row(r).lowerIsWorse;
}

std::string_view SampleResultName(SampleResult r) {
  return Row(r).name;
}

std::string_view SampleResultUnit(SampleResult r) {
  return Row(r).unit;
}

std::optional<SampleResult> FindSampleResult(std::string_view name) {
  for (int i = 0; i < kSampleResultCount; ++i)
    if (SameIgnoringCase(kResultRows[i].name, name)) return static_cast<SampleResult>(i);
  return std::nullopt;
}

SampleOutcome ReadSampleOutcome(const CSymbols& s) {
  SampleOutcome o;
  const double pout = s.Vout.value * s.Io.value;
  const double loss = s.TotalLosses.value;
  o.values = {s.FxMin,
              s.FxMax,
              s.PmMin,
              s.GmMin,
              s.Vr_actual.value,
              s.SwitchIpk.value,
              s.DiodeIpk.value,
              loss,
              100.0 * pout / (pout + loss)};

  // A built board is judged on what it does, not on what the design asked for: a margin below the
  // specified one is a figure (the yield limits judge it); a loop without a crossover, a compensator
  // whose poles or zeros are no longer real frequencies or results that are not numbers are failures.
  const auto fail = [&o](std::string reason) {
    o.failed = true;
    o.reason = std::move(reason);
    return o;
  };
  if (s.NominalResponse.size() == 0) return fail("the loop response could not be evaluated");
  if (!std::isfinite(s.Fx_calc.value)) return fail("the loop gain does not cross 0 dB at the nominal point");
  // An analog network is evaluated at its components' frequencies, a digital controller at its
  // placed ones.
  const bool analog = s.ad.enumValue == kAnalog;
  const std::array<const CSymbol*, 5> poles =
      analog ? std::array<const CSymbol*, 5>{&s.Fcp0actual, &s.Fcz1actual, &s.Fcp1actual, &s.Fcz2actual, &s.Fcp2actual}
             : std::array<const CSymbol*, 5>{&s.Fcp0, &s.Fcz1, &s.Fcp1, &s.Fcz2, &s.Fcp2};
  for (const CSymbol* c : poles) {
    if (c->active && !(c->value > 0 && std::isfinite(c->value)))
      return fail(c->name + " is " + CFormat("%g", c->value) + " Hz: the compensator has no such pole or zero");
  }
  for (int i = 0; i < kSampleResultCount; ++i) {
    const auto r = static_cast<SampleResult>(i);
    const double v = o.values[static_cast<std::size_t>(i)];
    // A loop whose phase never reaches -180 degrees has an infinite gain margin: a figure, not a fault.
    if (std::isnan(v) || (std::isinf(v) && r != SampleResult::kGmMin)) {
      o.failed = true;
      o.reason = std::string(SampleResultName(r)) + " is not a number";
      return o;
    }
  }
  return o;
}

}  // namespace vek
