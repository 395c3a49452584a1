/*
 * Pure functions that map topology, analog/digital, isolation, calculation-point, control-mode and
 * sizing-method enumeration values to pages, tab texts, line texts and picture numbers. Each is a
 * chain of comparisons ending in a fallback: a default page, a fixed picture, or an empty optional
 * for values outside the handled cases.
 */
#include "ui/input/input_rules.h"

#include "model/enumerations.h"

namespace vek {

TechnologyPage ShownTechnologyPage(int top, int ad, int isolated) {
  // Example: top kBuck, ad kDigital and isolated kIsolated give iso kNonIsolated, and so
  // kDigitalNonIsolatedPage.
  const int iso = top == kBuck ? kNonIsolated : isolated;
  if (ad == kAnalog && iso == kIsolated) return kAnalogIsolatedPage;
  if (ad == kAnalog && iso == kNonIsolated) return kAnalogNonIsolatedPage;
  if (ad == kDigital && iso == kIsolated) return kDigitalIsolatedPage;
  if (ad == kDigital && iso == kNonIsolated) return kDigitalNonIsolatedPage;
  return kAnalogIsolatedPage;
}

// Unlike ShownTechnologyPage, there is no buck override and no fallback page, so for a buck with
// isolated set to kIsolated this names a different page from ShownTechnologyPage.
std::optional<TechnologyPage> RefreshedTechnologyPage(int ad, int isolated) {
  if (ad == kDigital && isolated == kNonIsolated) return kDigitalNonIsolatedPage;
  if (ad == kDigital && isolated == kIsolated) return kDigitalIsolatedPage;
  if (ad == kAnalog && isolated == kNonIsolated) return kAnalogNonIsolatedPage;
  if (ad == kAnalog && isolated == kIsolated) return kAnalogIsolatedPage;
  return std::nullopt;
}

std::optional<QString> TransformerTabText(int top) {
  // The two single-topology texts are tested before the range test, so they take precedence if
  // their values fall inside that range.
  if (top == kInvertingBuckBoost) return QStringLiteral("Inductor");
  if (top == kSepic) return QStringLiteral("Coupled Inductor/Cap");
  if (top >= kBuck && top <= kBoostDcm) return QStringLiteral("Transformer");
  return std::nullopt;
}

std::optional<QString> OutputFilterTabText(int top) {
  if (top >= kBuck && top <= kPushPull) return QStringLiteral("Output Filter");
  if (top == kFlybackDcm || top == kFlybackCcm || top == kInvertingBuckBoost || top == kSepic)
    return QStringLiteral("Output Capacitor");
  if (top == kBoostCcm || top == kBoostDcm) return QStringLiteral("Input Inductor");
  return std::nullopt;
}

std::optional<QString> CalculationPointText(int calc) {
  switch (calc) {
    case 0:
      return QStringLiteral("Recommended values for calculations");
    case 1:
      return QStringLiteral("Values displayed at maximum input voltage");
    case 2:
      return QStringLiteral("Values displayed at nominal input voltage");
    case 3:
      return QStringLiteral("Values displayed at minimum input voltage");
    default:
      return std::nullopt;
  }
}

// Cycles 0 → 3 → 2 → 1 → 0, so four toggles return to the starting point.
std::optional<int> NextCalculationPoint(int calc) {
  switch (calc) {
    case 0:
      return 3;
    case 3:
      return 2;
    case 2:
      return 1;
    case 1:
      return 0;
    default:
      return std::nullopt;
  }
}

// Any control mode other than the two tested, and any topology outside the listed ones, yields no
// ideal type.
std::optional<int> IdealCompensatorType(int ctrl, int top) {
  if (ctrl == kVoltageMode) {
    if (top >= kBuck && top <= kPushPull) return kTypeIII;
    if (top == kFlybackDcm || top == kFlybackCcm || top == kInvertingBuckBoost) return kTypeII;
    return std::nullopt;
  }
  if (ctrl == kPeakCurrentMode) {
    if ((top >= kBuck && top <= kFlybackCcm) || top == kInvertingBuckBoost) return kTypeII;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> CapacitorBasisText(int ur) {
  if (ur == 0)
    return QStringLiteral(
        "Calculated capacitance is based on the overshoot requirement to meet both overshoot and voltage ripple "
        "specifications (without second stage filter).");
  if (ur == 1)
    return QStringLiteral(
        "Calculated capacitance is based on the voltage ripple requirement to meet both overshoot and voltage "
        "ripple specifications (without second stage filter).");
  return std::nullopt;
}

// kTypeII selects one picture; any other value, including an unexpected one, gets the other.
int CompensatorFunctionPicture(int type) {
  return type == kTypeII ? 142 : 141;
}

int CompensatorSketchPicture(int type) {
  return type == kTypeII ? 167 : 168;
}

}  // namespace vek
