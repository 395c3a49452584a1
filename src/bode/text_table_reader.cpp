/*
 * Reads a delimited text table into measured curves. It first finds the first line that splits
 * into two or more numbers under one delimiter and decimal candidate, and takes the last text line
 * before it as the header when the field counts agree. Roles, either given or derived from the
 * header, go to PlanCurves, which picks the frequency column and the column pairs for each curve.
 * An optional preview then gets the first rows. Finally every data line is parsed, converted to dB
 * and radians and passed to AddCurvePoint. FinishCurve then closes each curve. Any failure clears
 * all curves and leaves one message naming the text line.
 */
#include "bode/text_table_reader.h"

#include <array>
#include <cmath>
#include <numbers>

#include "bode/text_lines.h"
#include "model/number_text.h"

namespace vek {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// Title lines an instrument writes above its table; more than this before any number is no table.
constexpr std::size_t kMaxLinesBeforeData = 200;
constexpr std::size_t kPreviewRows = 8;
// The most non-skipped lines read after the first data line while deciding the decimal sign.
constexpr int kDecimalLookAhead = 1000;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Blanks and quotes are stripped together at both ends, so ` "1.5" ` gives 1.5.
std::string_view TrimField(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '"')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '"')) s.remove_suffix(1);
  return s;
}

// A comment ("#", "!") or blank line.
bool IsSkipped(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i == line.size() || line[i] == '#' || line[i] == '!';
}

// Splits a line at the delimiter into fields (trimmed of blanks and quotes). With ' ' any run of
// blanks (and tabs) separates and leading or trailing blanks give no field.
void Split(std::string_view line, char delimiter, std::vector<std::string_view>& fields) {
  fields.clear();
  if (delimiter == ' ') {
    std::size_t i = 0;
    while (true) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i >= line.size()) break;
      std::size_t j = i;
      while (j < line.size() && !IsBlank(line[j])) ++j;
      fields.push_back(TrimField(line.substr(i, j - i)));
      i = j;
    }
    return;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(delimiter, start);
    // An empty field between two delimiters is kept, so "1,,3" gives three fields with the middle
    // one empty.
    fields.push_back(TrimField(line.substr(start, end == std::string_view::npos ? line.npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A delimiter at the end of the line (some programs write one) adds no column.
  if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
}

// For a decimal comma the field is copied into a 64-byte buffer with commas turned into points, so
// "-3,25" parses as -3.25. Longer fields are refused, which keeps the copy inside the buffer.
std::optional<double> ParseField(std::string_view field, char decimal) {
  if (decimal == '.') return ParseDouble(field);
  if (field.size() > 64) return std::nullopt;
  std::array<char, 64> buffer{};
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '.') return std::nullopt;  // "1.234,5": thousands separators are no number here
    buffer[i] = c == ',' ? '.' : c;
  }
  return ParseDouble(std::string_view(buffer.data(), field.size()));
}

struct Candidate {
  char delimiter;
  char decimal;
};

// The first candidate that fits wins. Tab and semicolon are tried before comma, and a
// comma-separated table is only tried with a decimal point.
constexpr std::array<Candidate, 7> kCandidates = {
    {{'\t', '.'}, {'\t', ','}, {';', '.'}, {';', ','}, {',', '.'}, {' ', '.'}, {' ', ','}}};

// The first candidate under which the line is two or more numbers.
std::optional<Candidate> NumericLayout(std::string_view line, std::vector<std::string_view>& fields) {
  for (const Candidate& c : kCandidates) {
    Split(line, c.delimiter, fields);
    if (fields.size() < 2) continue;
    bool numbers = true;
    for (std::string_view f : fields) {
      if (!ParseField(f, c.decimal)) {
        numbers = false;
        break;
      }
    }
    if (numbers) return c;
  }
  return std::nullopt;
}

// Falls back to the 1-based "column N" when the header gives no name.
std::string ColumnName(const TableLayout& layout, std::size_t column) {
  if (column < layout.header.size() && !layout.header[column].empty()) return layout.header[column];
  return CFormat("column %zu", column + 1);
}

}  // namespace

MeasurementRead ReadTextTable(std::string_view text, const std::string& source,
                              const std::optional<std::vector<ColumnRole>>& columns, TablePreview* preview) {
  MeasurementRead result;
  CTextLines reader(text);
  std::string_view line;
  std::vector<std::string_view> fields;

  // Find the first line of numbers; the last text line before it is the header when it has as
  // many fields.
  TableLayout layout;
  std::string_view lastText;
  std::size_t lastTextLine = 0;
  std::optional<Candidate> found;
  while (reader.Next(line)) {
    if (IsSkipped(line)) continue;
    found = NumericLayout(line, fields);
    if (found) break;
    lastText = line;
    lastTextLine = reader.number();
    // More than 200 text lines stop the search with found still empty, so the table is refused.
    if (lastTextLine > kMaxLinesBeforeData) break;
  }
  if (!found) {
    result.error =
        "no table of numbers found (a line of two or more numbers separated by commas, semicolons, "
        "tabs or blanks)";
    return result;
  }
  layout.delimiter = found->delimiter;
  layout.decimal = found->decimal;
  // A first line of whole numbers reads under either decimal sign; the lines after it tell (a comma
  // inside a field of a table not separated by commas is a decimal comma).
  if (layout.decimal == '.' && layout.delimiter != ',') {
    // A copy, so that looking ahead consumes no lines of the main reading.
    CTextLines ahead = reader;
    std::string_view next;
    for (int n = 0; n < kDecimalLookAhead && ahead.Next(next);) {
      if (IsSkipped(next)) continue;
      ++n;
      // A comma with no point means a decimal comma, and a point settles on a point. Lines of
      // whole numbers settle nothing and the search goes on. For example, "10\t20" followed by
      // "100\t-3,5" gives ','.
      if (next.find(',') != std::string_view::npos && next.find('.') == std::string_view::npos) {
        layout.decimal = ',';
        break;
      }
      if (next.find('.') != std::string_view::npos) break;
    }
  }
  // fields still holds the first data line as split under the found candidate. Changing the
  // decimal sign leaves its count alone.
  layout.columns = fields.size();
  layout.firstDataLine = reader.number();
  if (lastTextLine != 0) {
    std::vector<std::string_view> names;
    Split(lastText, layout.delimiter, names);
    // A last text line whose split has another count is no header, and headerLine stays 0.
    if (names.size() == layout.columns) {
      layout.headerLine = lastTextLine;
      for (std::string_view n : names) layout.header.emplace_back(n);
    }
  }

  std::vector<ColumnRole> headerRoles(layout.columns, ColumnRole::kIgnore);
  for (std::size_t i = 0; i < layout.header.size(); ++i) headerRoles[i] = RoleFromHeaderName(layout.header[i]);
  if (preview) {
    preview->layout = layout;
    preview->roles = headerRoles;
    preview->rows.clear();
    CTextLines rows(text);
    std::string_view l;
    while (rows.Next(l) && preview->rows.size() < kPreviewRows) {
      // Rows start at the first data line, and skipped lines are left out.
      if (rows.number() < layout.firstDataLine || IsSkipped(l)) continue;
      Split(l, layout.delimiter, fields);
      preview->rows.emplace_back(fields.begin(), fields.end());
    }
    Split(line, layout.delimiter, fields);
  }

  std::vector<ColumnRole> roles;
  TablePlan plan;
  if (columns) {
    roles = *columns;
    // More roles than columns are refused, while fewer are accepted.
    if (roles.size() > layout.columns) {
      result.error =
          CFormat("%zu columns given, but line %zu has %zu", roles.size(), layout.firstDataLine, layout.columns);
      return result;
    }
    if (!PlanCurves(roles, plan, result.error)) return result;
  } else {
    std::string reason;
    // Without given columns, the header must exist and its roles must plan. Otherwise needsColumns
    // lets the caller ask for them.
    if (layout.header.empty() || !PlanCurves(headerRoles, plan, reason)) {
      result.needsColumns = true;
      result.error = layout.header.empty()
                         ? "the table has no header naming its columns; give them, e.g. --columns freq,db,deg"
                         : "the header does not say which columns hold what (" + reason +
                               "); give them, e.g. --columns freq,db,deg";
      return result;
    }
    roles = headerRoles;
  }

  result.curves.resize(plan.curves.size());
  for (std::size_t c = 0; c < plan.curves.size(); ++c) {
    result.curves[c].name = source + " " + ColumnName(layout, plan.curves[c].first);
    result.curves[c].frequency.reserve(text.size() / 32);
    result.curves[c].gain.reserve(text.size() / 32);
    result.curves[c].phase.reserve(text.size() / 32);
  }
  // One past the highest column the plan uses. For example, frequency 0 with pairs (1,2) and (4,5)
  // needs 6 fields on every line.
  std::size_t needed = plan.frequency + 1;
  for (const CurveColumns& c : plan.curves) needed = std::max(needed, c.second + 1);

  // The line found above is the first data line; go on from there.
  bool first = true;
  // line still holds the first data line, which already passed IsSkipped. A continue jumps to
  // reader.Next.
  do {
    if (!first && IsSkipped(line)) continue;
    first = false;
    const std::size_t number = reader.number();
    Split(line, layout.delimiter, fields);
    if (fields.size() < needed) {
      result.error = CFormat("line %zu: %zu fields, %zu expected", number, fields.size(), needed);
      result.curves.clear();
      return result;
    }
    const auto value = [&](std::size_t column) -> std::optional<double> {
      const auto v = ParseField(fields[column], layout.decimal);
      if (!v) {
        std::string shown(fields[column].substr(0, 40));
        // Quotes at most 40 characters of the field and names the column 1-based.
        result.error = CFormat("line %zu: \"%s\" in column %zu is not a number", number, shown.c_str(), column + 1);
      }
      return v;
    };
    const auto f = value(plan.frequency);
    if (!f) {
      result.curves.clear();
      return result;
    }
    for (std::size_t c = 0; c < plan.curves.size(); ++c) {
      const auto a = value(plan.curves[c].first);
      // The second value is only parsed when the first was, so the message names the first bad
      // field.
      const auto b = a ? value(plan.curves[c].second) : std::nullopt;
      if (!a || !b) {
        result.curves.clear();
        return result;
      }
      double gainDb = *a;
      double phase = *b;
      switch (roles[plan.curves[c].first]) {
        case ColumnRole::kGainLinear:
          // A linear gain of 0.5 gives 20·log10(0.5) ≈ -6.02 dB.
          gainDb = 20 * std::log10(std::fabs(*a));
          break;
        case ColumnRole::kReal:
          gainDb = ComplexGainDb(*a, *b);
          phase = ComplexPhase(*a, *b);
          break;
        default:
          break;
      }
      if (roles[plan.curves[c].second] == ColumnRole::kPhaseDegrees) phase = *b * kRadiansPerDegree;
      if (!AddCurvePoint(result.curves[c], *f, gainDb, phase, number, result.error)) {
        result.curves.clear();
        return result;
      }
    }
  } while (reader.Next(line));

  // Curves are only finished after every line has been read, and the first failure clears them
  // all.
  for (MeasuredCurve& curve : result.curves) {
    if (!FinishCurve(curve, result.error)) {
      result.curves.clear();
      return result;
    }
  }
  return result;
}

}  // namespace vek
