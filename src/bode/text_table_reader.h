#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bode/column_roles.h"
#include "bode/measured_curve.h"

namespace vek {

// How a measurement table is written, as found in its first data line.
struct TableLayout {
  char delimiter = ',';  // '\t', ';', ',' or ' ' (any run of blanks)
  char decimal = '.';    // '.' or ','
  std::size_t columns = 0;
  std::size_t headerLine = 0;  // 1-based; 0 when the table has no header
  std::size_t firstDataLine = 0;
  std::vector<std::string> header;  // the header's names, empty without one
};

// What the column dialog shows before the user decides: the layout, the first rows as split and
// the roles the header gave (kIgnore where it gave none).
struct TablePreview {
  TableLayout layout;
  std::vector<std::vector<std::string>> rows;
  std::vector<ColumnRole> roles;
};

// Reads a delimited text table (comma, semicolon, tab or blanks; a decimal point or comma; "#" and
// "!" comment lines and blank lines anywhere; any title lines and one header line before the first
// line of numbers). The columns are those given or, without them, those the header clearly names;
// a table whose columns cannot be told gives needsColumns. Every curve is named "<source> <column>".
// A preview, when asked for, is filled whenever the layout could be found, also on failure.
MeasurementRead ReadTextTable(std::string_view text, const std::string& source,
                              const std::optional<std::vector<ColumnRole>>& columns, TablePreview* preview = nullptr);

}  // namespace vek
