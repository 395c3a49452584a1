#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// What one column of a measurement table holds.
enum class ColumnRole {
  kIgnore,
  kFrequency,     // Hz
  kGainDb,        // dB
  kGainLinear,    // magnitude, V/V
  kPhaseDegrees,  // degrees
  kPhaseRadians,  // radians
  kReal,          // real part of the complex response
  kImaginary,     // its imaginary part
};

// The columns of one curve: a gain column with the next phase column, or a real column with the
// next imaginary column.
struct CurveColumns {
  std::size_t first = 0;   // the gain or real column
  std::size_t second = 0;  // the phase or imaginary column
};

// The curves of a table: the one frequency column and, in order, the column pairs of each curve.
struct TablePlan {
  std::size_t frequency = 0;
  std::vector<CurveColumns> curves;
};

// The roles as the user gives them, one word per column in order, separated by commas:
// freq (or f, hz), db, mag (or lin), deg, rad, re (or real), im (or imag), skip (or -).
// "freq,db,deg" is a Bode table; "freq,re,im" a complex one; "freq,skip,db,deg,db,deg" two curves.
std::optional<std::vector<ColumnRole>> ParseColumnRoles(std::string_view text, std::string& error);

// The roles written back in the same words ("freq,db,deg").
std::string ColumnRolesText(const std::vector<ColumnRole>& roles);

// The role a header name clearly names, kIgnore for a name that names none (a column of other
// data). A gain without a unit is taken as dB and a phase without one as degrees: analysers write
// these unless they say otherwise.
ColumnRole RoleFromHeaderName(std::string_view name);

// Pairs the roles into curves. False with the reason when there is not exactly one frequency
// column, a gain has no phase after it, a real part no imaginary part, or there is no curve.
bool PlanCurves(const std::vector<ColumnRole>& roles, TablePlan& plan, std::string& error);

}  // namespace vek
