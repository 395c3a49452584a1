#include "bode/ltspice_text_reader.h"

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
constexpr std::string_view kHeaderWord = "Freq.";
constexpr std::string_view kStepWord = "Step Information:";

// Only spaces and tabs are stripped; any other character at either end stays.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number at the start of s; s moves past it. The simulator writes "-2.33e+001".
std::optional<double> TakeNumber(std::string_view& s) {
  // from_chars neither skips blanks nor accepts a leading '+', so both are removed first;
  // "+5e+000" parses as 5.
  s = Trim(s);
  std::string_view t = s;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // On failure s is left trimmed but not advanced.
  if (ec != std::errc() || end == t.data()) return std::nullopt;
  // s keeps what follows the number, so "-2.33e+001dB" leaves "dB" for the unit check in
  // ParseValue.
  s = t.substr(static_cast<std::size_t>(end - t.data()));
  return v;
}

struct TraceValue {
  double gainDb = 0;
  double phase = 0;  // radians
};

// One trace's value; nullopt when it is in none of the three forms.
std::optional<TraceValue> ParseValue(std::string_view v) {
  v = Trim(v);
  const bool polar = !v.empty() && v.front() == '(';
  if (polar) {
    // A polar value loses both parentheses, so "(1,2)" becomes "1,2".
    if (v.back() != ')') return std::nullopt;
    v = v.substr(1, v.size() - 2);
  }
  // The first comma separates the two numbers; a cell without one is no value.
  const std::size_t comma = v.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view a = v.substr(0, comma);
  std::string_view b = v.substr(comma + 1);
  const auto x = TakeNumber(a);
  const auto y = TakeNumber(b);
  if (!x || !y) return std::nullopt;
  a = Trim(a);
  b = Trim(b);
  if (!polar) {
    // In the rectangular form nothing may follow either number.
    if (!a.empty() || !b.empty()) return std::nullopt;
    // For example, re 0 and im 1 give hypot 1, that is 0 dB, and a phase of pi/2.
    return TraceValue{ComplexGainDb(*x, *y), ComplexPhase(*x, *y)};
  }
  // The phase ends with the degree sign in whatever the file's encoding made of it; anything
  // that is not part of a number is accepted there.
  if (!b.empty() && ((b.front() >= '0' && b.front() <= '9') || b.front() == '.')) return std::nullopt;
  // "(-2.33e+001dB,-9.00e+001°)" gives -23.3 dB and -pi/2 radians.
  if (a == "dB") return TraceValue{*x, *y * kRadiansPerDegree};
  // A linear magnitude of 10 gives 20 dB. A magnitude of 0 gives -inf, which AddCurvePoint then
  // refuses as not finite.
  if (a.empty()) return TraceValue{20 * std::log10(std::fabs(*x)), *y * kRadiansPerDegree};
  return std::nullopt;
}

// There is always at least one field, and two adjacent tabs yield an empty field; out is cleared
// so the caller can reuse it.
void SplitTabs(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
}

}  // namespace

bool LooksLikeSimulatorExport(std::string_view text) {
  // The header word must start the text at its first byte and be followed directly by a tab.
  return text.substr(0, kHeaderWord.size()) == kHeaderWord && text.size() > kHeaderWord.size() &&
         text[kHeaderWord.size()] == '\t';
}

MeasurementRead ReadSimulatorExport(std::string_view text, const std::string& source) {
  MeasurementRead result;
  std::vector<std::string_view> fields;
  std::vector<std::string> traces;
  std::string step;
  // Curves of the present run are result.curves[firstOfRun .. firstOfRun + traces.size() - 1].
  std::size_t firstOfRun = 0;  // index of the first curve of the present run
  // Every failure returns a result with no curves and only the reason.
  const auto fail = [&](std::string reason) {
    result.curves.clear();
    result.error = std::move(reason);
    return result;
  };
  CTextLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    const std::size_t number = lines.number();

    if (number == 1) {
      SplitTabs(line, fields);
      for (std::size_t i = 1; i < fields.size(); ++i) traces.emplace_back(Trim(fields[i]));
      if (traces.empty()) return fail("line 1: the header names no trace after \"Freq.\"");
      continue;
    }
    if (Trim(line).empty()) continue;
    if (line.substr(0, kStepWord.size()) == kStepWord) {
      // The step text is cut before "(Run", so the curve names carry only the part before it.
      step = std::string(Trim(line.substr(kStepWord.size())));
      const std::size_t run = step.find("(Run");
      if (run != std::string::npos) step = std::string(Trim(std::string_view(step).substr(0, run)));
      // The run's curves are not made here; a step line followed by no data adds none.
      firstOfRun = result.curves.size();
      continue;
    }
    // The first data line of a run creates one curve per trace. Before any step line the names get
    // no step suffix.
    if (result.curves.size() == firstOfRun) {
      for (const std::string& t : traces)
        result.curves.push_back(MeasuredCurve{source + " " + t + (step.empty() ? "" : " " + step), {}, {}, {}});
    }
    SplitTabs(line, fields);
    // A data line must hold exactly the frequency plus one cell per header trace.
    if (fields.size() != traces.size() + 1)
      return fail(CFormat("line %zu: %zu values, %zu expected", number, fields.size(), traces.size() + 1));
    std::string_view fText = fields[0];
    const auto f = TakeNumber(fText);
    // The whole first field must be the number; "1e3Hz" is refused.
    if (!f || !Trim(fText).empty()) return fail(CFormat("line %zu: the frequency is not a number", number));
    for (std::size_t t = 0; t < traces.size(); ++t) {
      const auto v = ParseValue(fields[t + 1]);
      if (!v) {
        // At most 40 bytes of the bad cell are shown in the message.
        const std::string shown(fields[t + 1].substr(0, 40));
        return fail(CFormat("line %zu: \"%s\" is no value of the form (gain dB,phase\xc2\xb0) or re,im", number,
                            shown.c_str()));
      }
      if (!AddCurvePoint(result.curves[firstOfRun + t], *f, v->gainDb, v->phase, number, result.error))
        return fail(result.error);
    }
  }
  // This is reached when the header is followed only by blank or step lines.
  if (result.curves.empty()) return fail("the file holds no points after its header");
  for (MeasuredCurve& c : result.curves)
    if (!FinishCurve(c, result.error)) return fail(result.error);
  return result;
}

}  // namespace vek
