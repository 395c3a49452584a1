#pragma once

#include <optional>

#include <QString>

namespace vek {

// The decisions of the input view that depend only on a few enumeration values, kept apart from the
// widgets so that they can be checked directly.

// The four technology pages, in tab order after the five fixed pages.
enum TechnologyPage : int {
  kAnalogIsolatedPage = 0,
  kAnalogNonIsolatedPage = 1,
  kDigitalIsolatedPage = 2,
  kDigitalNonIsolatedPage = 3,
};

// The technology page to show. A buck has no transformer, so it always counts as non-isolated even
// while its isolation choice still says otherwise; anything unexpected falls back to the first page.
TechnologyPage ShownTechnologyPage(int top, int ad, int isolated);

// The technology page refreshed with the other pages: the one matching ad and isolated exactly, or
// none for values outside the two choices.
std::optional<TechnologyPage> RefreshedTechnologyPage(int ad, int isolated);

// The tab texts that follow the topology; none for the Generic entry (the text stays as it was).
std::optional<QString> TransformerTabText(int top);
std::optional<QString> OutputFilterTabText(int top);

// The line telling at which input voltage the power-stage pages show currents and voltages; none for
// a value outside 0..3 (the line keeps its text).
std::optional<QString> CalculationPointText(int calc);

// The Toggle command's step: Recommended, Minimum, Nominal, Maximum, Recommended, ...; none for a
// value outside 0..3.
std::optional<int> NextCalculationPoint(int calc);

// The compensator type that suits the topology in the control mode; none where any type is accepted.
std::optional<int> IdealCompensatorType(int ctrl, int top);

// The text of the capacitor-sizing line of the output filter page for the sizing method ur; none for
// a value outside the two methods.
std::optional<QString> CapacitorBasisText(int ur);

// The two compensator pictures for the compensator type: its transfer function and its asymptotic
// magnitude sketch.
int CompensatorFunctionPicture(int type);
int CompensatorSketchPicture(int type);

}  // namespace vek
