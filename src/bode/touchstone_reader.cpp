/*
 * Reads Touchstone network files line by line and keeps only the forward transmission of two-port
 * data. The first option line sets the frequency unit and value format through ParseOptions.
 * Bracketed keywords check the port count and set whether S12 comes before S21. Data words are
 * gathered across lines until nine values make one point, whose S21 pair is turned into dB and
 * radians and passed to AddCurvePoint. Reading stops at a noise block or end keyword, and
 * FinishCurve closes the curve. LooksLikeTouchstone applies the same option parsing to the first
 * meaningful line.
 */
#include "bode/touchstone_reader.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "bode/text_lines.h"
#include "model/number_text.h"

namespace vek {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr std::size_t kValuesPerPoint = 9;  // frequency and four complex parameters

enum class Format { kDb, kMa, kRi };

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Splits only at blanks and tabs; quotes are not treated specially.
void Words(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
}

std::string_view WithoutComment(std::string_view line) {
  const std::size_t bang = line.find('!');
  return bang == std::string_view::npos ? line : line.substr(0, bang);
}

// The defaults apply when the option line leaves a word out: GHz, magnitude-angle and
// S-parameters.
struct Options {
  double unit = 1e9;
  Format format = Format::kMa;
  bool scattering = true;
  std::string parameter = "s";
};

// Skips the first character (the "#"). The words may come in any order and a later word overrides
// an earlier one. A single unknown word refuses the whole line.
bool ParseOptions(std::string_view line, Options& o) {
  std::vector<std::string_view> words;
  Words(line.substr(1), words);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string w = Lower(words[i]);
    if (w == "hz")
      o.unit = 1;
    else if (w == "khz")
      o.unit = 1e3;
    else if (w == "mhz")
      o.unit = 1e6;
    else if (w == "ghz")
      o.unit = 1e9;
    else if (w == "db")
      o.format = Format::kDb;
    else if (w == "ma")
      o.format = Format::kMa;
    else if (w == "ri")
      o.format = Format::kRi;
    else if (w == "s")
      o.scattering = true;
    else if (w == "y" || w == "z" || w == "h" || w == "g") {
      o.scattering = false;
      o.parameter = w;
    } else if (w == "r") {
      ++i;  // the reference resistance follows; it does not change S21 as measured
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool LooksLikeTouchstone(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    // After a CR LF pair the LF starts an empty line, which is skipped below.
    pos = end + 1;
    std::string_view line = WithoutComment(raw);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) continue;
    if (line.front() == '[') continue;  // version 2 keywords come before the option line
    // The first line that is neither blank, comment nor keyword decides.
    if (line.front() != '#') return false;
    Options o;
    std::vector<std::string_view> words;
    Words(line.substr(1), words);
    // A "#" with no words after it is no option line.
    return !words.empty() && ParseOptions(line, o);
  }
  return false;
}

MeasurementRead ReadTouchstone(std::string_view text, const std::string& source) {
  MeasurementRead result;
  Options options;
  bool optionsSeen = false;
  bool s12First = false;  // version 2 may store the off-diagonal pair as 12_21
  std::vector<std::string_view> words;
  std::vector<double> values;
  std::size_t pointLine = 0;
  MeasuredCurve curve;
  curve.name = source + " S21";
  // Clears the curves, keeps the reason and returns the result by value for "return fail(...)".
  const auto fail = [&](std::string reason) {
    result.curves.clear();
    result.error = std::move(reason);
    return result;
  };
  CTextLines lines(text);
  std::string_view raw;
  while (lines.Next(raw)) {
    const std::size_t number = lines.number();
    std::string_view line = WithoutComment(raw);
    Words(line, words);
    if (words.empty()) continue;
    if (words[0].front() == '#') {
      if (optionsSeen) continue;  // only the first option line counts
      optionsSeen = true;
      // Starts at the "#", since words[0] begins with it once blanks are passed.
      if (!ParseOptions(line.substr(line.find('#')), options))
        return fail(CFormat("line %zu: the option line is not understood", number));
      if (!options.scattering)
        return fail(
            CFormat("line %zu: %s-parameters cannot be read, only S-parameters", number, options.parameter.c_str()));
      continue;
    }
    if (words[0].front() == '[') {
      const std::string keyword = Lower(line);
      // "[Number of Ports] 2" splits into four words, so words[3] is the count. Any count other
      // than 2 is refused.
      if (keyword.find("[number of ports]") != std::string::npos && words.size() >= 4 && words[3] != "2")
        return fail(CFormat("line %zu: a %s-port file; only two-port files (S21) are read", number,
                            std::string(words[3]).c_str()));
      if (keyword.find("[two-port data order]") != std::string::npos)
        s12First = keyword.find("12_21") != std::string::npos;
      // The noise block and the end keyword end the reading; anything after them is not read.
      if (keyword.find("[noise data]") != std::string::npos || keyword.find("[end]") != std::string::npos) break;
      continue;
    }
    // A point may spread over several lines, so messages name the line where it began.
    if (values.empty()) pointLine = number;
    for (std::string_view w : words) {
      const auto v = ParseDouble(w);
      if (!v) {
        const std::string shown(w.substr(0, 40));
        return fail(CFormat("line %zu: \"%s\" is not a number", number, shown.c_str()));
      }
      values.push_back(*v);
    }
    // A version 1 noise block: five values a line, its frequencies starting again from the lowest.
    if (values.size() == 5 && !curve.frequency.empty() && values[0] * options.unit <= curve.frequency.back()) {
      values.clear();
      break;
    }
    // More than nine gathered values means the line breaks do not fit a point.
    if (values.size() > kValuesPerPoint)
      return fail(CFormat("line %zu: %zu values for one frequency, a two-port point has 9", number, values.size()));
    if (values.size() < kValuesPerPoint) continue;

    const double f = values[0] * options.unit;
    // Version 1 writes S11, S21, S12, S22; version 2 says when S12 comes before S21.
    const std::size_t k = s12First ? 5 : 3;
    const double a = values[k];
    const double b = values[k + 1];
    double gainDb = 0;
    double phase = 0;
    switch (options.format) {
      case Format::kDb:
        gainDb = a;
        phase = b * kRadiansPerDegree;
        break;
      case Format::kMa:
        // A magnitude of 0.1 gives -20 dB.
        gainDb = 20 * std::log10(a);
        phase = b * kRadiansPerDegree;
        break;
      case Format::kRi:
        gainDb = ComplexGainDb(a, b);
        phase = ComplexPhase(a, b);
        break;
    }
    if (!AddCurvePoint(curve, f, gainDb, phase, pointLine, result.error)) return fail(result.error);
    values.clear();
  }
  // Values left over mean the text ended partway through a point.
  if (!values.empty()) return fail(CFormat("line %zu: the last point is incomplete", pointLine));
  if (!FinishCurve(curve, result.error)) return fail(result.error);
  result.curves.push_back(std::move(curve));
  return result;
}

}  // namespace vek
