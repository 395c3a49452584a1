/*
 * Holds the tolerance items' names, descriptions and defaults, and parses, validates and prints
 * tolerances. Each item's row is found by its enum value in one table, which also serves lookup by
 * name ignoring case. ParseTolerance starts from the item's current tolerance, overlays what the
 * text gives and then passes the result through RefusedTolerance before storing it. Tolerances are
 * percentages below and above nominal plus a distribution. CTR alone defaults to taking its range
 * from the design's own limits.
 */
#include "tolerance/tolerance_set.h"

#include <cctype>
#include <cmath>

#include "model/ascii_text.h"
#include "model/number_text.h"

namespace vek {

namespace {

struct ItemRow {
  ToleranceItem item;
  std::string_view name;
  std::string_view description;
  Tolerance initial;
};

// The defaults are what a board built from ordinary parts shows: power inductors and electrolytic or
// ceramic capacitors ±20 %, an ESR that halves when warm and doubles when cold or aged, 1 % resistors,
// 5 % C0G/film capacitors in the network, a 1 % reference, an oscillator within 5 %.
constexpr ItemRow kRows[kToleranceItemCount] = {
    {ToleranceItem::kL0, "L0", "Output filter inductance L0", {20, 20, Distribution::kUniform, false}},
    {ToleranceItem::kC0,
     "C0",
     "Output filter capacitance C0 (after the DC-bias derating)",
     {20, 20, Distribution::kUniform, false}},
    {ToleranceItem::kResr, "Resr", "Output capacitor ESR Resr", {50, 100, Distribution::kUniform, false}},
    {ToleranceItem::kRdcr, "Rdcr", "Output inductor resistance Rdcr", {10, 10, Distribution::kUniform, false}},
    {ToleranceItem::kRI,
     "RI",
     "Current-sense gain RI (the sense resistor Rsense follows it)",
     {1, 1, Distribution::kUniform, false}},
    {ToleranceItem::kCompR,
     "CompR",
     "Every compensator resistor, each on its own",
     {1, 1, Distribution::kUniform, false}},
    {ToleranceItem::kCompC,
     "CompC",
     "Every compensator capacitor, each on its own",
     {5, 5, Distribution::kUniform, false}},
    {ToleranceItem::kVref, "Vref", "Reference voltage Vref", {1, 1, Distribution::kUniform, false}},
    {ToleranceItem::kCTR, "CTR", "Optocoupler current transfer ratio CTR", {0, 0, Distribution::kUniform, true}},
    {ToleranceItem::kGm, "gm", "Error amplifier transconductance gm", {20, 20, Distribution::kUniform, false}},
    {ToleranceItem::kRamp,
     "Ramp",
     "PWM ramp height Vramp (voltage mode) or slope ramp Ve_ext (peak current mode)",
     {10, 10, Distribution::kUniform, false}},
    {ToleranceItem::kFs, "Fs", "Switching frequency Fs", {5, 5, Distribution::kUniform, false}},
};

// The table is indexed by the enum's value, so kRows must list the items in enum order.
const ItemRow& Row(ToleranceItem item) {
  return kRows[static_cast<std::size_t>(item)];
}

char Lower(char c) {
  return AsciiLower(c);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Spaces and tabs are stripped at both ends and trailing '%' signs at the end, so "20 %" and "20%"
// both parse as 20.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '%')) t.remove_suffix(1);
  return t;
}

}  // namespace

ToleranceSet DefaultToleranceSet() {
  ToleranceSet set;
  for (const ItemRow& r : kRows) set[r.item] = r.initial;
  // A derating of 1 keeps C0's full value.
  set.c0Derating = 1.0;
  return set;
}

std::string_view ToleranceItemName(ToleranceItem item) {
  return Row(item).name;
}

std::string_view ToleranceItemDescription(ToleranceItem item) {
  return Row(item).description;
}

std::optional<ToleranceItem> FindToleranceItem(std::string_view name) {
  for (const ItemRow& r : kRows)
    if (SameIgnoringCase(r.name, name)) return r.item;
  return std::nullopt;
}

std::string_view DistributionName(Distribution d) {
  switch (d) {
    case Distribution::kUniform:
      return "uniform";
    case Distribution::kNormal:
      return "normal";
  }
  // An out-of-range enum value falls back to the uniform name.
  return "uniform";
}

std::optional<Distribution> FindDistribution(std::string_view name) {
  if (SameIgnoringCase(name, "uniform")) return Distribution::kUniform;
  if (SameIgnoringCase(name, "normal")) return Distribution::kNormal;
  return std::nullopt;
}

std::optional<std::string> RefusedTolerance(ToleranceItem item, const Tolerance& t) {
  const std::string name(ToleranceItemName(item));
  const auto side = [&name](const char* which, double v) -> std::optional<std::string> {
    if (!std::isfinite(v) || v < 0.0 || v > 100.0)
      return "the " + std::string(which) + " tolerance of " + name + " must lie from 0 to 100 %, not " +
             FormatExact(v) + " %";
    return std::nullopt;
  };
  // A tolerance that follows the design limits carries no percentages, so neither side is checked.
  if (t.fromDesignLimits) return std::nullopt;
  // The lower side is checked first, so its message wins when both sides are out of range.
  // isfinite also rejects NaN.
  if (auto r = side("lower", t.minusPercent)) return r;
  return side("upper", t.plusPercent);
}

std::optional<std::string> RefusedDerating(double fraction) {
  // A NaN fraction fails every comparison and so reaches the message.
  if (std::isfinite(fraction) && fraction > 0.0 && fraction <= 1.0) return std::nullopt;
  return "the DC-bias derating of C0 is the fraction of its capacitance left at the working voltage, above 0 and "
         "at most 1, not " +
         FormatExact(fraction);
}

std::optional<std::string> ParseTolerance(ToleranceItem item, std::string_view text, Tolerance& current) {
  const std::string name(ToleranceItemName(item));
  std::string_view rest = text;
  std::string_view parts[3];
  int count = 0;
  // The text is split at colons into at most three trimmed parts. A colon after the third part
  // means there is a fourth.
  while (count < 3) {
    const std::size_t colon = rest.find(':');
    parts[count++] = Trim(rest.substr(0, colon));
    if (colon == std::string_view::npos) {
      rest = {};
      break;
    }
    rest.remove_prefix(colon + 1);
    // For example, "1:2:3:4", or "1:2:normal:" with a trailing colon, is refused here.
    if (count == 3) return "the tolerance of " + name + " has more than three parts: " + std::string(text);
  }
  // Fields the text does not give, such as the distribution, keep their current values.
  Tolerance t = current;
  t.fromDesignLimits = false;
  // The last part may name the distribution.
  if (count > 1) {
    // For example, "10:normal" names the distribution and leaves one part, a symmetric 10 %.
    // "5:10" has no distribution, so it is 5 % below and 10 % above.
    if (const auto d = FindDistribution(parts[count - 1])) {
      t.distribution = *d;
      --count;
    } else if (count == 3) {
      return "the tolerance of " + name + " names no distribution (uniform or normal): " + std::string(parts[2]);
    }
  }
  const auto number = [&](std::string_view p, double& out, bool lower) -> std::optional<std::string> {
    const std::optional<double> v = ParseDouble(p);
    if (!v) return "the tolerance of " + name + " is not a percentage: " + std::string(p);
    // A lower limit may be written with its sign ("-50"); an upper one with "+" or none.
    if (lower && *v < 0.0) {
      // A lower limit of "-50" and one of "50" both give 50.
      out = -*v;
    } else if (!lower && *v < 0.0) {
      return "the upper tolerance of " + name + " must lie from 0 to 100 %, not " + std::string(p) + " %";
    } else {
      out = *v;
    }
    return std::nullopt;
  };
  // A single figure sets both sides, so "5" means 5 % each way.
  if (count == 1) {
    double v = 0.0;
    const std::optional<double> parsed = ParseDouble(parts[0]);
    if (!parsed) return "the tolerance of " + name + " is not a percentage: " + std::string(parts[0]);
    v = *parsed;
    if (v < 0.0) return "a symmetric tolerance of " + name + " is written without a sign, not " + std::string(parts[0]);
    t.minusPercent = v;
    t.plusPercent = v;
  } else {
    if (auto r = number(parts[0], t.minusPercent, true)) return r;
    if (auto r = number(parts[1], t.plusPercent, false)) return r;
  }
  if (auto r = RefusedTolerance(item, t)) return r;
  // current is changed only when the whole text is accepted.
  current = t;
  return std::nullopt;
}

std::string ToleranceText(const Tolerance& t) {
  const std::string dist(DistributionName(t.distribution));
  // A tolerance from the design limits prints the CTR range names instead of percentages.
  if (t.fromDesignLimits) return "CTRmin to CTRmax " + dist;
  // A symmetric tolerance prints a single figure; otherwise both sides are shown as "-a/+b %".
  if (t.minusPercent == t.plusPercent) return CFormat("\xC2\xB1%g %% ", t.minusPercent) + dist;
  return CFormat("-%g/+%g %% ", t.minusPercent, t.plusPercent) + dist;
}

}  // namespace vek
