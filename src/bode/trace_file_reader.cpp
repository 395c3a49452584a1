#include "bode/trace_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

#include "bode/bode_data.h"
#include "model/number_text.h"
#include "model/shown_text.h"

namespace vek {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::string_view kItemStart = "<item Index=\"";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Position of the first CR or LF, npos when there is none. (find_first_of would make a library
// call per character here.)
std::size_t LineBreak(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n' || t[i] == '\r') return i;
  return std::string_view::npos;
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

// End of the longest number [-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)? starting at pos, or npos. This is
// what a backtracking regular-expression search takes there: "12." gives "12", "1.5e" gives "1.5".
std::size_t NumberEnd(std::string_view s, std::size_t pos) {
  std::size_t p = pos;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
  const std::size_t digits = p;
  while (p < s.size() && IsDigit(s[p])) ++p;
  std::size_t end = std::string_view::npos;
  if (p < s.size() && s[p] == '.') {
    std::size_t q = p + 1;
    while (q < s.size() && IsDigit(s[q])) ++q;
    if (q > p + 1) end = q;
  }
  if (end == std::string_view::npos) {
    if (p == digits) return std::string_view::npos;
    end = p;
  }
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    std::size_t q = end + 1;
    if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
    const std::size_t exponentDigits = q;
    while (q < s.size() && IsDigit(s[q])) ++q;
    if (q > exponentDigits) end = q;
  }
  return end;
}

double NumberOrZero(std::string_view text) {
  return ParseDouble(text).value_or(0.0);
}

// The rest of the item pattern, after its opening text.
std::optional<TraceItem> MatchItemAfterStart(std::string_view s) {
  std::size_t p = 0;
  while (p < s.size() && IsDigit(s[p])) ++p;
  if (p == 0) return std::nullopt;
  constexpr std::string_view kFrequency = "\" Frequency=\"";
  if (s.substr(p, kFrequency.size()) != kFrequency) return std::nullopt;
  p += kFrequency.size();
  const std::size_t quote = s.find('"', p);
  if (quote == std::string_view::npos) return std::nullopt;
  const std::string_view frequency = s.substr(p, quote - p);
  p = quote;
  constexpr std::string_view kResult = "\" Result=\"";
  if (s.substr(p, kResult.size()) != kResult) return std::nullopt;
  p += kResult.size();
  // One character of any kind: the opening parenthesis of "(re, im)".
  if (p >= s.size()) return std::nullopt;
  ++p;
  const std::size_t reEnd = NumberEnd(s, p);
  if (reEnd == std::string_view::npos || s.substr(reEnd, 2) != ", ") return std::nullopt;
  const std::size_t imEnd = NumberEnd(s, reEnd + 2);
  if (imEnd == std::string_view::npos) return std::nullopt;
  TraceItem item;
  item.frequency = NumberOrZero(frequency);
  item.re = NumberOrZero(s.substr(p, reEnd - p));
  item.im = NumberOrZero(s.substr(reEnd + 2, imEnd - reEnd - 2));
  return item;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// An opening tag of the element on its own, "<Name>" or "<Name attributes>", not "<Name/>".
bool OpensElement(std::string_view line, std::string_view name) {
  if (line.size() < name.size() + 2 || line[0] != '<' || line.substr(1, name.size()) != name) return false;
  const char next = line[name.size() + 1];
  if (next != '>' && !IsBlank(next)) return false;
  return !(line.size() >= 2 && line.substr(line.size() - 2) == "/>");
}

// The text captured by "<Tag>{.*}</Tag" in line: between the first opening tag and the last closing
// text after it (the star takes as much as it can).
std::optional<std::string_view> Captured(std::string_view line, std::string_view open, std::string_view close) {
  const std::size_t start = line.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + open.size();
  const std::size_t end = line.rfind(close);
  if (end == std::string_view::npos || end < from) return std::nullopt;
  return line.substr(from, end - from);
}

// The state machine over the lines of one memory trace.
class TraceReader {
 public:
  explicit TraceReader(CBodeData& store) : m_store(store) {}

  // Feeds a chunk of the file; lines may continue across chunks.
  void Feed(std::string_view chunk) {
    while (!chunk.empty() && !m_done) {
      // The LF of a CR LF pair, possibly at the start of the next chunk, ends no further line.
      if (m_afterCarriageReturn && chunk.front() == '\n') {
        chunk.remove_prefix(1);
        m_afterCarriageReturn = false;
        continue;
      }
      m_afterCarriageReturn = false;
      const std::size_t end = LineBreak(chunk);
      const std::string_view piece = chunk.substr(0, end);
      if (m_pending.size() + piece.size() > kMaxTraceLineLength) {
        Refuse(CFormat("line %zu is longer than %zu characters", m_lineNumber + 1, kMaxTraceLineLength));
        return;
      }
      if (end == std::string_view::npos) {
        m_pending.append(piece);
        return;
      }
      if (m_pending.empty()) {
        Line(piece);
      } else {
        m_pending.append(piece);
        Line(m_pending);
        m_pending.clear();
      }
      m_afterCarriageReturn = chunk[end] == '\r';
      chunk.remove_prefix(end + 1);
    }
  }

  TraceReadResult Finish() {
    if (!m_done && !m_pending.empty()) Line(m_pending);
    m_pending.clear();
    if (m_store.dataLoaded) {
      m_store.UnwrapPhases();
      if (m_result.memory >= 0) m_store.MeasureMargins(m_result.memory);
    }
    if (!m_anyLine && m_result.problem.empty()) m_result.problem = "the file is empty";
    m_result.ok = m_anyLine && m_result.problem.empty();
    return m_result;
  }

  // True once the rest of the file no longer matters.
  bool done() const { return m_done; }

  void Refuse(std::string problem) {
    if (m_result.problem.empty()) m_result.problem = std::move(problem);
    m_done = true;
  }

 private:
  void Line(std::string_view raw) {
    ++m_lineNumber;
    m_anyLine = true;
    const std::string_view line = Trim(raw);
    switch (m_state) {
      case 0:
        if (const auto name = Captured(line, "<TraceName>", "</TraceName>")) {
          m_store.traceNames.emplace_back(*name);
          m_state = 1;
        }
        break;
      case 1:
        if (Captured(line, "<Position>", "</Position")) {
          // Traces fill the memories in the order they are read; the position written in the file
          // is the trace's place among all traces of the measurement, not a memory number.
          const int n = static_cast<int>(m_store.traceNames.size()) - 1;
          if (n >= kBodeMemories) {
            Refuse(CFormat("it would be memory trace number %d, but there are only %d memories", n + 1, kBodeMemories));
            m_state = 3;
            return;
          }
          m_store.traceMemory.push_back(n);
          m_result.memory = n;
          m_state = 2;
        }
        break;
      case 2:
        if (line == "</MemoryTrace>") {
          m_state = 3;
          m_done = true;  // nothing after the end of the trace is read
        } else if (OpensElement(line, "GainPhaseValues")) {
          m_inGainPhase = true;
        } else if (StartsWith(line, "</GainPhaseValues")) {
          m_inGainPhase = false;
        } else if (m_inGainPhase) {
          // Only gain-phase points belong to the curves; the impedance values that follow them use
          // the same item lines.
          if (const auto item = MatchItemLine(line)) Store(*item);
        }
        break;
      default:
        break;
    }
  }

  void Store(const TraceItem& item) {
    const auto n = static_cast<std::size_t>(m_result.memory);
    if (m_store.gain[n].size() >= kMaxMeasuredPoints) {
      Refuse(
          CFormat("the trace holds more than %zu measurement points, the most one memory takes", kMaxMeasuredPoints));
      return;
    }
    m_store.gain[n].push_back(ResultGain(item.re, item.im));
    m_store.gainFreq[n].push_back(item.frequency);
    m_store.phase[n].push_back(ResultPhase(item.re, item.im));
    m_store.phaseFreq[n].push_back(item.frequency);
    m_store.dataLoaded = true;
  }

  CBodeData& m_store;
  TraceReadResult m_result;
  std::string m_pending;
  std::size_t m_lineNumber = 0;
  int m_state = 0;
  bool m_inGainPhase = false;
  bool m_anyLine = false;
  bool m_done = false;
  bool m_afterCarriageReturn = false;
};

}  // namespace

std::optional<TraceItem> MatchItemLine(std::string_view line) {
  for (std::size_t pos = line.find(kItemStart); pos != std::string_view::npos; pos = line.find(kItemStart, pos + 1)) {
    if (auto item = MatchItemAfterStart(line.substr(pos + kItemStart.size()))) return item;
  }
  return std::nullopt;
}

double ResultGain(double re, double im) {
  // hypot does not overflow or underflow where squaring would: a result of 1e-200 is -4000 dB.
  return 20 * std::log10(std::hypot(re, im));
}

double ResultPhase(double re, double im) {
  if (re == 0 && im == 0) return 0.0;
  const double phase = std::atan2(im, re);
  // A result of "-0" on the negative real axis would otherwise give -pi.
  return phase == -kPi ? kPi : phase;
}

TraceReadResult ReadTraceText(std::string_view text, CBodeData& store) {
  TraceReader reader(store);
  reader.Feed(text);
  return reader.Finish();
}

TraceReadResult ReadTraceFile(const std::string& path, CBodeData& store) {
  TraceReadResult failed;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    failed.problem = "cannot open " + ShownPath(path) + ": " + std::strerror(errno);
    return failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    failed.problem = "cannot read " + ShownPath(path) + ": not a file";
    ::close(fd);
    return failed;
  }
  TraceReader reader(store);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reader.Refuse("cannot read " + ShownPath(path) + ": " + std::strerror(errno));
      break;
    }
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (reader.done()) break;
  }
  ::close(fd);
  return reader.Finish();
}

}  // namespace vek
