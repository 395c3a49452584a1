#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

// How a toleranced quantity spreads between its limits: evenly, or as a normal distribution whose
// limits are three standard deviations (cut there, as a part outside its tolerance is not shipped).
enum class Distribution { kUniform, kNormal };

// The groups of parts and parameters a built board differs in. Each holds one tolerance; a group of
// several parts (the compensator's resistors) samples each part on its own.
enum class ToleranceItem : int {
  kL0,     // output filter inductance
  kC0,     // output filter capacitance
  kResr,   // output capacitor ESR
  kRdcr,   // output inductor DC resistance
  kRI,     // current-sense gain (the sense resistor follows it)
  kCompR,  // every compensator resistor
  kCompC,  // every compensator capacitor
  kVref,   // reference voltage
  kCTR,    // optocoupler current transfer ratio
  kGm,     // transconductance of an OTA error amplifier
  kRamp,   // PWM ramp height (voltage mode) or slope-compensation ramp (peak current mode)
  kFs,     // switching frequency
};
inline constexpr int kToleranceItemCount = 12;

// One tolerance: how far below and above its built value a part may lie, in percent of that value.
// minusPercent 20 and plusPercent 20 is ±20 %; an asymmetric one (ESR: -50 %/+100 %) differs.
struct Tolerance {
  double minusPercent = 0.0;
  double plusPercent = 0.0;
  Distribution distribution = Distribution::kUniform;
  // The optocoupler's limits come from the design's own CTRmin and CTRmax until the user enters
  // percentages of his own.
  bool fromDesignLimits = false;

  bool operator==(const Tolerance&) const = default;
};

// The tolerance set of a design: one tolerance per item and the DC-bias derating of a ceramic output
// capacitor (its effective capacitance at the working voltage as a fraction of the rated one).
struct ToleranceSet {
  std::array<Tolerance, kToleranceItemCount> items{};
  double c0Derating = 1.0;

  Tolerance& operator[](ToleranceItem item) { return items[static_cast<std::size_t>(item)]; }
  const Tolerance& operator[](ToleranceItem item) const { return items[static_cast<std::size_t>(item)]; }
  bool operator==(const ToleranceSet&) const = default;
};

// The set a design starts with (and an archive without a tolerance section loads with).
ToleranceSet DefaultToleranceSet();

// The item's name as the files, vek-cli and the window write it ("L0", "CompR", ...) and a line
// that says what it covers.
std::string_view ToleranceItemName(ToleranceItem item);
std::string_view ToleranceItemDescription(ToleranceItem item);
// The item with that name ignoring letter case; nothing when there is none.
std::optional<ToleranceItem> FindToleranceItem(std::string_view name);

std::string_view DistributionName(Distribution d);  // "uniform", "normal"
std::optional<Distribution> FindDistribution(std::string_view name);

// Why the tolerance cannot be taken, or nothing when it can: each side a finite percentage from 0 to
// 100 (a part cannot lose more than all of its value, and a tolerance beyond doubling it describes a
// different part).
std::optional<std::string> RefusedTolerance(ToleranceItem item, const Tolerance& t);
// Why the derating cannot be taken: a fraction above 0 and at most 1.
std::optional<std::string> RefusedDerating(double fraction);

// A tolerance as a user types it: "20" (±20 %), "-50:+100" or "50:100" (minus then plus), each
// optionally followed by ":uniform" or ":normal"; the distribution stays as in current when not
// named. Returns the reason when the text is no tolerance or the tolerance is refused.
std::optional<std::string> ParseTolerance(ToleranceItem item, std::string_view text, Tolerance& current);

// "±20 % uniform", "-50/+100 % normal", "CTRmin to CTRmax uniform".
std::string ToleranceText(const Tolerance& t);

}  // namespace vek
