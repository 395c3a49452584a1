/*
 * Parses ".meas" and ".four" directives and turns them, together with the saved waveforms of one
 * transient run, into the log lines the log parser reads. CWaveform binds one expression to the
 * saved vectors and parameters and evaluates it at a chosen sample index. Window cuts those
 * samples to an interval whose ends are interpolated. SpiceMeasurementLog integrates or takes
 * extremes over that window for each measurement in order, and feeds each result back as a
 * parameter for later PARAM measurements. SpiceFourierLog projects each trace over its last
 * periods onto the cosine and sine of each harmonic.
 */
#include "spice/spice_measure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "spice/spice_expression.h"

namespace vek {

namespace {

// Turns the fundamental frequency into angular frequency and the phase from radians into degrees.
constexpr double kPi = 3.14159265358979323846;

// Whether token is the keyword key, alone or followed by "=value" (the value goes to value).
bool Keyword(const std::string& token, std::string_view key, std::string* value) {
  // The token is lowered but the value is cut from the original token, so its case is kept:
  // "To=5m" with key "to" gives value "5m". The key itself must be lower case, and "tox" does not
  // match "to" because the next character must be '='.
  const std::string low = SpiceLower(token);
  if (low == key) return true;
  if (low.size() > key.size() && low.compare(0, key.size(), key) == 0 && low[key.size()] == '=') {
    if (value) *value = token.substr(key.size() + 1);
    return true;
  }
  return false;
}

// Reads "KEY[=]value" starting at tokens[i]; i moves past it.
std::string KeywordValue(const std::vector<std::string>& t, std::size_t& i, std::string_view key) {
  // This accepts "FROM=1" in one token, "FROM = 1" with a separate "=" token, "FROM =1" and "FROM
  // 1". When the keyword is the last token, the value stays empty.
  std::string value;
  Keyword(t[i], key, &value);
  ++i;
  if (value.empty() && i < t.size()) {
    if (t[i] == "=") ++i;
    if (i < t.size()) {
      value = t[i][0] == '=' ? t[i].substr(1) : t[i];
      ++i;
    }
  }
  return value;
}

// One waveform expression evaluated point by point.
class CWaveform {
 public:
  // The context callbacks capture this, so a CWaveform must stay where it was built.
  CWaveform(const std::string& expression, const SpiceWaveforms& waves, const CSpiceParameters& parameters)
      : m_expression(expression) {
    // Every vector the expression reads must have been saved, else the measurement fails as a
    // whole rather than reading zeros.
    for (const std::string& n : m_expression.Nodes()) {
      // Ground is never looked up; Node reads it as zero.
      if (n == "0") continue;
      const std::vector<double>* v = waves.voltage ? waves.voltage(n) : nullptr;
      if (!v) m_ok = false;
      // A null pointer is stored as well, so Node finds the entry and reads zero. Callers test
      // ok() before evaluating, so such a zero never reaches a result.
      m_voltages[n] = v;
    }
    for (const std::string& e : m_expression.Elements()) {
      const std::vector<double>* v = waves.current ? waves.current(e) : nullptr;
      if (!v) m_ok = false;
      m_currents[e] = v;
    }
    for (const std::string& n : m_expression.Names()) {
      const std::optional<double> p = parameters.Value(n);
      if (!p) m_ok = false;
      // An unknown parameter is stored as zero, but m_ok is already false.
      m_names[n] = p.value_or(0.0);
    }
    m_ctx.voltage = [this](std::string_view a, std::string_view b) -> std::optional<double> {
      // V(a,b) is Node(a) - Node(b), and V(a) is measured against ground.
      return Node(a) - (b.empty() ? 0.0 : Node(b));
    };
    m_ctx.current = [this](std::string_view e) -> std::optional<double> {
      const auto it = m_currents.find(std::string(e));
      // An unsaved element gives none, so Evaluate gives none as well.
      if (it == m_currents.end() || !it->second) return std::nullopt;
      return (*it->second)[m_index];
    };
    m_ctx.name = [this](std::string_view n) -> std::optional<double> {
      const auto it = m_names.find(std::string(n));
      if (it == m_names.end()) return std::nullopt;
      return it->second;
    };
  }

  bool ok() const { return m_ok; }

  std::optional<double> At(std::size_t index) {
    // The callbacks read m_index. The index must lie inside every saved vector, and nothing here
    // checks that.
    m_index = index;
    return m_expression.Evaluate(m_ctx);
  }

 private:
  double Node(std::string_view n) const {
    if (n == "0") return 0.0;
    const auto it = m_voltages.find(std::string(n));
    if (it == m_voltages.end() || !it->second) return 0.0;
    return (*it->second)[m_index];
  }

  CSpiceExpression m_expression;
  bool m_ok = true;
  std::size_t m_index = 0;
  std::map<std::string, const std::vector<double>*> m_voltages, m_currents;
  std::map<std::string, double> m_names;
  SpiceExpressionContext m_ctx;
};

// The samples of a waveform over [from, to] with the ends interpolated: times and values.
bool Window(CWaveform& w, const std::vector<double>& time, double from, double to, std::vector<double>& t,
            std::vector<double>& x) {
  // Clearing keeps earlier windows out. A false return can still leave part of a window behind.
  t.clear();
  x.clear();
  if (time.size() < 2) return false;
  // The interval is clamped to the saved run: for a run from 0 to 10 ms, FROM -1 TO 20m becomes
  // [0, 10 ms]. An interval wholly outside the run ends up with from >= to and fails.
  from = std::max(from, time.front());
  to = std::min(to, time.back());
  if (!(from < to)) return false;
  const auto value = [&](std::size_t i) { return w.At(i); };
  const auto interpolate = [&](double at) -> std::optional<double> {
    // upper_bound finds the first sample strictly after the given time. With times {0,1,2}, at =
    // 1.5 gives lo = 1 and hi = 2, halfway between their values. At = 2 finds the end, so hi is
    // clamped to 2 and the value is that of sample 2.
    auto it = std::upper_bound(time.begin(), time.end(), at);
    std::size_t hi = static_cast<std::size_t>(it - time.begin());
    if (hi >= time.size()) hi = time.size() - 1;
    const std::size_t lo = hi == 0 ? 0 : hi - 1;
    const std::optional<double> a = value(lo);
    const std::optional<double> b = value(hi);
    if (!a || !b) return std::nullopt;
    const double span = time[hi] - time[lo];
    // Two samples at the same time (zero span) give the later value.
    if (!(span > 0.0)) return *b;
    return *a + (*b - *a) * (at - time[lo]) / span;
  };
  const std::optional<double> first = interpolate(from);
  if (!first) return false;
  t.push_back(from);
  x.push_back(*first);
  for (std::size_t i = 0; i < time.size(); ++i) {
    // Samples that lie exactly on an end are skipped because the interpolated end stands for them,
    // so no time appears twice.
    if (time[i] <= from || time[i] >= to) continue;
    const std::optional<double> v = value(i);
    if (!v) return false;
    t.push_back(time[i]);
    x.push_back(*v);
  }
  const std::optional<double> last = interpolate(to);
  if (!last) return false;
  t.push_back(to);
  x.push_back(*last);
  return true;
}

std::string Number(double v) {
  // "%.12g" gives the twelve significant digits of the log format, without trailing zeros.
  return CFormat("%.12g", v);
}

const char* KindName(SpiceMeasureKind k) {
  switch (k) {
    case SpiceMeasureKind::kAvg:
      return "AVG";
    case SpiceMeasureKind::kRms:
      return "RMS";
    case SpiceMeasureKind::kPp:
      return "PP";
    case SpiceMeasureKind::kMax:
      return "MAX";
    case SpiceMeasureKind::kMin:
      return "MIN";
    case SpiceMeasureKind::kParam:
      break;
  }
  // PARAM lines show the bare expression, so that kind has no name.
  return "";
}

}  // namespace

std::optional<SpiceMeasure> ParseSpiceMeasure(std::string_view directive) {
  const std::vector<std::string> t = SpiceTokens(directive);
  if (t.empty()) return std::nullopt;
  const std::string head = SpiceLower(t[0]);
  if (head != ".meas" && head != ".measure") return std::nullopt;
  std::size_t i = 1;
  // An optional analysis word: ac, dc, op and noise are refused, and tran is skipped. Any other
  // word is taken as the measurement name.
  if (i < t.size()) {
    const std::string a = SpiceLower(t[i]);
    if (a == "ac" || a == "dc" || a == "op" || a == "noise") return std::nullopt;
    if (a == "tran") ++i;
  }
  // There must be at least a name and a kind.
  if (i + 2 > t.size()) return std::nullopt;
  SpiceMeasure m;
  m.name = t[i++];
  const std::string kind = SpiceLower(t[i++]);
  static const std::map<std::string, SpiceMeasureKind> kinds = {
      {"avg", SpiceMeasureKind::kAvg}, {"rms", SpiceMeasureKind::kRms}, {"pp", SpiceMeasureKind::kPp},
      {"max", SpiceMeasureKind::kMax}, {"min", SpiceMeasureKind::kMin}, {"param", SpiceMeasureKind::kParam}};
  const auto k = kinds.find(kind);
  if (k == kinds.end()) return std::nullopt;
  m.kind = k->second;
  std::string expression;
  // For PARAM, words such as "from" belong to the expression. For the other kinds, FROM and TO may
  // stand anywhere, and a repeated one overrides the earlier one. All other tokens are joined with
  // single blanks.
  while (i < t.size()) {
    if (m.kind != SpiceMeasureKind::kParam && Keyword(t[i], "from", nullptr)) {
      m.from = KeywordValue(t, i, "from");
    } else if (m.kind != SpiceMeasureKind::kParam && Keyword(t[i], "to", nullptr)) {
      m.to = KeywordValue(t, i, "to");
    } else {
      if (!expression.empty()) expression += ' ';
      expression += t[i++];
    }
  }
  if (expression.empty()) return std::nullopt;
  m.expression = expression;
  return m;
}

std::optional<SpiceFourier> ParseSpiceFourier(std::string_view directive) {
  const std::vector<std::string> t = SpiceTokens(directive);
  // The directive needs a frequency and at least one more token.
  if (t.size() < 3 || SpiceLower(t[0]) != ".four") return std::nullopt;
  SpiceFourier f;
  f.frequency = t[1];
  std::size_t i = 2;
  // Up to two plain integers: the number of harmonics and of periods.
  for (int* field : {&f.harmonics, &f.periods}) {
    if (i >= t.size()) break;
    const std::optional<int> n = ParseInt(t[i]);
    if (!n) break;
    if (*n < 1) return std::nullopt;
    *field = *n;
    ++i;
  }
  for (; i < t.size(); ++i) f.traces.push_back(t[i]);
  if (f.traces.empty()) return std::nullopt;
  return f;
}

std::vector<std::string> SpiceMeasurementLog(const std::vector<SpiceMeasure>& measures, const SpiceWaveforms& waves,
                                             const CSpiceParameters& parameters) {
  std::vector<std::string> lines;
  // Results are names for the later PARAM measurements.
  CSpiceParameters scope = parameters;
  for (const SpiceMeasure& m : measures) {
    const std::string name = SpiceLower(m.name);
    std::optional<double> result;
    std::string shown = SpiceLower(m.expression);
    // These stay zero unless the window succeeds, and they are printed only then.
    double from = 0.0, to = 0.0;
    try {
      if (m.kind == SpiceMeasureKind::kParam) {
        result = scope.Evaluate(m.expression);
      } else {
        shown = std::string(KindName(m.kind)) + "(" + shown + ")";
        // By default the window covers the whole run. It becomes unknown when no time points were
        // saved or an interval expression cannot be evaluated.
        bool known = !waves.time.empty();
        double f = known ? waves.time.front() : 0.0;
        double e = known ? waves.time.back() : 0.0;
        if (!m.from.empty()) {
          const std::optional<double> v = scope.Evaluate(m.from);
          known = known && v.has_value();
          f = v.value_or(0.0);
        }
        if (!m.to.empty()) {
          const std::optional<double> v = scope.Evaluate(m.to);
          known = known && v.has_value();
          e = v.value_or(0.0);
        }
        // The constructor may throw FileError for an invalid expression, which the catch below
        // turns into a failure.
        CWaveform w(m.expression, waves, scope);
        std::vector<double> t, x;
        // The printed FROM and TO are the requested ends, not the clamped window: FROM 0 TO 20m on
        // a 10 ms run prints TO 0.02, while the integration stops at 10 ms.
        if (known && w.ok() && Window(w, waves.time, f, e, t, x)) {
          from = f;
          to = e;
          // This is positive, because Window succeeds only when from < to.
          const double span = t.back() - t.front();
          double sum = 0.0;
          double squares = 0.0;
          for (std::size_t i = 1; i < t.size(); ++i) {
            const double h = t[i] - t[i - 1];
            // The trapezoid rule is exact for the piecewise-linear waveform.
            sum += 0.5 * h * (x[i] + x[i - 1]);
            // The square of a straight piece integrates exactly to h (a^2 + ab + b^2) / 3.
            squares += h * (x[i - 1] * x[i - 1] + x[i - 1] * x[i] + x[i] * x[i]) / 3.0;
          }
          // x holds at least the two interpolated ends, so both iterators are valid.
          const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
          switch (m.kind) {
            case SpiceMeasureKind::kAvg:
              // For a ramp from 0 to 2 over the window, sum is span, so AVG is 1. squares is 4
              // span / 3, so RMS is sqrt(4/3), about 1.155.
              result = sum / span;
              break;
            case SpiceMeasureKind::kRms:
              result = std::sqrt(squares / span);
              break;
            case SpiceMeasureKind::kPp:
              result = *hi - *lo;
              break;
            case SpiceMeasureKind::kMax:
              result = *hi;
              break;
            case SpiceMeasureKind::kMin:
              result = *lo;
              break;
            case SpiceMeasureKind::kParam:
              break;
          }
        }
      }
    } catch (const FileError&) {
      result = std::nullopt;  // an expression the reader does not understand fails like a missing vector
    }
    if (!result) {
      // A failed measurement defines no name, so a later PARAM that uses it fails too, unless the
      // parameters already define that name.
      lines.push_back(name + ": FAIL'ed");
      continue;
    }
    // The result joins the scope under its lower-case name, for later PARAM expressions.
    scope.Set(name, FormatExact(*result));
    std::string line = name + ": " + shown + "=" + Number(*result);
    if (m.kind != SpiceMeasureKind::kParam) line += " FROM " + Number(from) + " TO " + Number(to);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> SpiceFourierLog(const SpiceFourier& four, const SpiceWaveforms& waves,
                                         const CSpiceParameters& parameters, std::optional<double> runEnd) {
  std::vector<std::string> lines;
  const std::optional<double> f = parameters.Evaluate(four.frequency);
  // Nothing is logged when the frequency cannot be evaluated or is not positive, or when fewer
  // than two samples exist.
  if (!f || !(*f > 0.0) || waves.time.size() < 2) return lines;
  // A requested end before the last saved point wins.
  const double end = runEnd && *runEnd < waves.time.back() ? *runEnd : waves.time.back();
  // With f = 1 kHz, two periods and end = 10 ms, the window starts at 8 ms.
  const double start = end - four.periods / *f;
  // The first saved point lies up to one time step after the start of saving.
  if (start < waves.time.front() - 1e-3 * (end - start)) return lines;
  const double w = 2.0 * kPi * *f;
  for (const std::string& trace : four.traces) {
    std::vector<double> t, x;
    try {
      CWaveform wave(trace, waves, parameters);
      // A trace that is unsaved, unknown or unparsable gives no table and does not stop the other
      // traces.
      if (!wave.ok() || !Window(wave, waves.time, start, end, t, x)) continue;
    } catch (const FileError&) {
      continue;
    }
    const double span = t.back() - t.front();
    double dc = 0.0;
    // The DC component is the trapezoid mean over the window.
    for (std::size_t i = 1; i < t.size(); ++i) dc += 0.5 * (t[i] - t[i - 1]) * (x[i] + x[i - 1]);
    dc /= span;
    std::vector<double> amplitude, phase;
    for (int k = 1; k <= four.harmonics; ++k) {
      double a = 0.0, b = 0.0;
      for (std::size_t i = 1; i < t.size(); ++i) {
        const double h = t[i] - t[i - 1];
        // Absolute time is used, not time since the window start. a is the cosine coefficient and
        // b the sine coefficient, both taken by the trapezoid rule.
        a += 0.5 * h * (x[i] * std::cos(k * w * t[i]) + x[i - 1] * std::cos(k * w * t[i - 1]));
        b += 0.5 * h * (x[i] * std::sin(k * w * t[i]) + x[i - 1] * std::sin(k * w * t[i - 1]));
      }
      a *= 2.0 / span;
      b *= 2.0 / span;
      amplitude.push_back(std::hypot(a, b));
      // atan2(a, b) makes sin(wt) read 0 degrees and cos(wt) read 90 degrees.
      phase.push_back(std::atan2(a, b) * 180.0 / kPi);
    }
    std::string shownTrace = trace;
    // "v(OUT)" is shown as "V(out)". Any other trace is shown as written.
    if (shownTrace.size() > 2 &&
        (shownTrace[0] == 'V' || shownTrace[0] == 'v' || shownTrace[0] == 'I' || shownTrace[0] == 'i') &&
        shownTrace[1] == '(')
      shownTrace = std::string(1, AsciiUpper(shownTrace[0])) + SpiceLower(shownTrace.substr(1));
    lines.push_back(CFormat("N-Period=%d", four.periods));
    lines.push_back("Fourier components of " + shownTrace);
    lines.push_back("DC component:" + CFormat("%.12g", dc));
    lines.push_back("");
    lines.push_back("Harmonic\tFrequency\t Fourier \tNormalized\t Phase  \tNormalized");
    lines.push_back(" Number \t  [Hz]   \tComponent\t Component\t[degree]\tPhase [deg]");
    double distortion = 0.0;
    for (int k = 1; k <= four.harmonics; ++k) {
      const double amp = amplitude[k - 1];
      const double ph = phase[k - 1];
      const double normalised = amp / amplitude[0];
      // THD is 100 times the root sum of squares of harmonics 2 and up, normalised to the
      // fundamental: harmonic 3 at 0.1 and the others at zero give 10%.
      if (k > 1) distortion += normalised * normalised;
      lines.push_back(
          CFormat("    %d   \t %.6e\t %.6e\t %.6e\t %10.4f\t %10.4f", k, k * *f, amp, normalised, ph, ph - phase[0]));
    }
    lines.push_back(CFormat("Total Harmonic Distortion: %f%%", 100.0 * std::sqrt(distortion)));
    lines.push_back("");
  }
  return lines;
}

}  // namespace vek
