#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolerance/parallel_samples.h"

namespace vek {

class CSymbols;

// One swept input: the symbol and its values, from `from` to `to` in `steps` evenly spaced points
// (one point: `from` alone).
struct SweepAxis {
  int ordinal = -1;
  double from = 0.0;
  double to = 0.0;
  int steps = 0;

  double ValueAt(int k) const;
};

inline constexpr int kMaxSweepAxes = 2;
inline constexpr int kMaxSweepPoints = 1'000'000;

// A result a sweep reports: a symbol's value, or one of the tolerance results (the lowest phase
// margin over the corners, the efficiency, ...), looked up by name ignoring case.
struct SweepQuantity {
  std::string name;
  int ordinal = -1;       // a symbol, or
  int sampleResult = -1;  // a SampleResult
};

// Why a symbol cannot be swept: an enumeration (its members are no range) or the engine's own flag.
std::optional<std::string> RefusedSweepSymbol(const CSymbols& s, int ordinal);
// Why an axis cannot be swept: the symbol, a step count below 1, a bound that is not a value the
// symbol can take.
std::optional<std::string> RefusedSweepAxis(const CSymbols& s, const SweepAxis& axis);
// Why the axes cannot be swept together: none, more than two, one symbol twice, or more points than
// a sweep may have.
std::optional<std::string> RefusedSweep(const std::vector<SweepAxis>& axes);
// Parses "NAME=FROM:TO:STEPS" (numbers in base SI units, optionally with an SI prefix). Returns the
// reason when the text is not a sweep the design can run.
std::optional<std::string> ParseSweepAxis(const CSymbols& s, std::string_view text, SweepAxis& axis);
// Finds a result by name: a tolerance result first (PmMin, Efficiency, ...), then a symbol.
std::optional<std::string> ParseSweepQuantity(const CSymbols& s, std::string_view name, SweepQuantity& q);

struct SweepPoint {
  std::vector<double> inputs;   // one per axis
  std::vector<double> results;  // one per quantity
  bool failed = false;          // the design cannot be built there (the results still say what it gives)
  std::string reason;
};

struct SweepResult {
  std::vector<SweepPoint> points;  // the first axis varies slowest
  bool cancelled = false;
};

// The design re-done at every point of the grid: each axis's symbol set as a user value and the
// whole design recalculated by its own rules (components, compensator and all), so the map shows the
// design space, not one built board.
SweepResult RunParameterSweep(const CSymbols& nominal, const std::vector<SweepAxis>& axes,
                              const std::vector<SweepQuantity>& quantities, const BatchControl& control = {});

}  // namespace vek
