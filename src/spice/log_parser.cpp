#include "spice/log_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "bode/bode_data.h"
#include "model/ascii_text.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/symbols.h"
#include "powerstage/stresses.h"
#include "spice/log_decoding.h"
#include "spice/text_pattern.h"

namespace vek {

namespace {

// The lines of the log that are read, as the simulator writes them. A measurement prints as
// "name: expression=value [FROM a TO b | at t]", the name in lower case; the value is what follows
// the last "=" up to the next blank.
const CTextPattern& MeasurementPattern() {
  static const CTextPattern p("vekres{[^:]*}:.+={[^ ]*}");
  return p;
}
const CTextPattern& StepPattern() {
  static const CTextPattern p(".step freq={[^ ]*}");
  return p;
}
const CTextPattern& FourierHeadingPattern() {
  static const CTextPattern p("{Number.*Component.*Component.*Phase}");
  return p;
}
// Frequency, Fourier component, normalised component, phase in degrees.
const CTextPattern& FourierRowPattern() {
  static const CTextPattern p(
      "{[-]?[\\+]?[0-9]+.?[0-9]+[e]?[\\+]?[-]?[0-9]+}\\b+{[-]?[\\+]?[0-9]+.?[0-9]+[e]?[\\+]?[-]?[0-9]+}\\b+"
      "{[-]?[\\+]?[0-9]+.?[0-9]+[e]?[\\+]?[-]?[0-9]+}\\b+{[-]?[\\+]?[0-9]+.?[0-9]+[e]?[\\+]?[-]?[0-9]+}");
  return p;
}

// The decimal number at the start of text (after blanks), with an optional exponent; what follows
// it (a unit, a degree sign) is ignored. None when the text does not start with a number.
std::optional<double> LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  const auto isDigit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  while (isDigit(i)) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (isDigit(i)) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (isDigit(j)) {
      while (isDigit(j)) ++j;
      i = j;
    }
  }
  return ParseDouble(text.substr(begin, i - begin));
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool NearScale(double scale, double reference) {
  return std::fabs(scale - reference) <= 1e-9 * reference;
}

// Walks the log's lines and keeps the state of the Fourier tables between them.
class CLogWalker {
 public:
  CLogWalker(const CSymbols& s, int simRange, SpiceLoopResponse& response, SpiceLogResult& result)
      : m_s(s), m_simRange(simRange), m_response(response), m_result(result) {}

  void Line(std::string_view line) {
    // No line LTspice writes comes near this length; the pattern searches on a line of hundreds of
    // megabytes would take time growing with its square, so such a line is passed over.
    if (line.size() > kMaxSpiceLogLineLength) {
      m_awaitingRow = false;
      return;
    }
    if (m_awaitingRow) {
      // Only the line right after a table heading is a candidate row; whatever it is, the next
      // line is read normally again.
      m_awaitingRow = false;
      Row(line);
      return;
    }
    if (Measurement(line)) return;
    if (Step(line)) return;
    // The literal checks only skip the pattern search on lines that cannot match it.
    if (line.find("Number") != std::string_view::npos && FourierHeadingPattern().Search(line)) m_awaitingRow = true;
  }

  // A run cut short (LTspice closed before the last step finished) leaves frequencies without their
  // tables; the three sequences must stay the same length, because every reader takes their n-th
  // entries together.
  void Finish() {
    if (!m_result.loopReplaced) return;
    const std::size_t n =
        std::min({m_response.spiceFrequency.size(), m_response.spiceGain.size(), m_response.spicePhase.size()});
    m_response.spiceFrequency.resize(n);
    m_response.spiceGain.resize(n);
    m_response.spicePhase.resize(n);
  }

 private:
  bool Measurement(std::string_view line) {
    if (line.find("vekres") == std::string_view::npos) return false;
    const CTextPattern::Match m = MeasurementPattern().Search(line);
    if (!m || !m.Has(0) || !m.Has(1)) return false;
    const std::string_view name = m.Group(0);
    // A value that is no number (a failed measurement) has nothing to compare; reading it as 0
    // would give a verdict about a value nobody measured.
    const std::optional<double> lt = LeadingNumber(m.Group(1));
    if (!lt) return true;
    const int ordinal = SpiceMeasurementSymbol(m_s, name, m_simRange);
    if (ordinal < 0) return true;
    const CSymbol& sym = m_s[ordinal];
    m_result.lines.push_back(SpiceResultLine(name, sym.value, *lt, sym.scale));
    return true;
  }

  bool Step(std::string_view line) {
    if (line.find("step freq=") == std::string_view::npos) return false;
    const CTextPattern::Match m = StepPattern().Search(line);
    if (!m) return false;
    if (m_firstStep) {
      // From the first step on, this run's points replace those of the last one.
      m_response.Clear();
      m_firstStep = false;
      m_result.loopReplaced = true;
    }
    // A step whose frequency is no number still counts, so that the tables after it stay paired
    // with their step; it is read as 0 Hz.
    m_response.spiceFrequency.push_back(LeadingNumber(m.Group(0)).value_or(0.0));
    m_stepSeen = true;
    return true;
  }

  void Row(std::string_view line) {
    const CTextPattern::Match m = FourierRowPattern().Search(line);
    if (!m) return;
    const std::optional<double> amplitude = LeadingNumber(m.Group(1));
    const std::optional<double> phase = LeadingNumber(m.Group(3));
    if (!amplitude || !phase) return;
    if (m_stepSeen && !m_firstHeld) {
      // The first table after a step is that of V(VOUT).
      m_heldAmplitude = *amplitude;
      m_heldPhase = *phase;
      m_firstHeld = true;
    } else if (m_firstHeld) {
      // The second is V(VOUTINJ): the loop gain is |V(VOUT)| / |V(VOUTINJ)|, the loop phase their
      // difference brought into -180..180 and turned by -180 degrees.
      m_response.spiceGain.push_back(20.0 * std::log10(m_heldAmplitude / *amplitude));
      double d = m_heldPhase - *phase;
      if (d < -180.0) d += 360.0;
      if (d > 180.0) d -= 360.0;
      m_response.spicePhase.push_back(d - 180.0);
      m_stepSeen = false;
      m_firstHeld = false;
    }
    // A table with no step before it belongs to no frequency of the loop response (a Fourier
    // analysis in a run that is not stepped); it is not paired with anything.
  }

  const CSymbols& m_s;
  int m_simRange;
  SpiceLoopResponse& m_response;
  SpiceLogResult& m_result;
  bool m_awaitingRow = false;
  bool m_stepSeen = false;
  bool m_firstHeld = false;
  bool m_firstStep = true;
  double m_heldAmplitude = 0.0;
  double m_heldPhase = 0.0;
};

// Reads the whole file; false with errno's reason on failure or when it is larger than the limit.
bool ReadLog(const std::string& path, std::string& bytes, std::string& reason) {
  // Non-blocking, so that a FIFO or a device named by mistake cannot hang the program; only a
  // regular file is read, and its size is checked before a byte of it is.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
    return false;
  }
  const auto tooLarge = [&] {
    reason = "the file is larger than " + std::to_string(kMaxSpiceLogBytes >> 20) + " MB";
    return false;
  };
  if (static_cast<std::uint64_t>(st.st_size) > kMaxSpiceLogBytes) return tooLarge();
  bytes.clear();
  // One buffer of the file's size: the text is held once while it is read.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    // The file may be growing while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxSpiceLogBytes) return tooLarge();
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes.empty()) {
    reason = "the file is empty";
    return false;
  }
  return true;
}

// The result lines as the single-byte text file beside the log: written to a temporary name first
// and renamed, so the file is either the previous one or complete. Failures are ignored: the file is
// a by-product of the parse.
void WriteResultText(const std::string& txtPath, const std::vector<std::string>& lines) {
  const std::string tmp = txtPath + "_tmp";
  if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
    bool ok = true;
    for (const std::string& line : lines) {
      std::string bytes = Utf8ToCp1252(line);
      if (bytes.size() > 2047) bytes.resize(2047);
      bytes += '\n';
      ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::remove(tmp.c_str());
      return;
    }
  }
  std::rename(tmp.c_str(), txtPath.c_str());
}

}  // namespace

std::string_view SpiceScaleSuffix(double scale) {
  if (NearScale(scale, 1e-12)) return "p";
  if (NearScale(scale, 1e-9)) return "n";
  if (NearScale(scale, 1e-6)) return "u";
  if (NearScale(scale, 1e-3)) return "m";
  if (NearScale(scale, 1e3)) return "k";
  if (NearScale(scale, 1e6)) return "Meg";
  return "";
}

bool SpiceValuesAgree(double vekValue, double ltValue) {
  const bool relative = 0.95 * ltValue < vekValue && vekValue < 1.05 * ltValue;
  const bool absolute = ltValue - 0.005 < vekValue && vekValue < ltValue + 0.005;
  return relative || absolute;
}

std::string SpiceResultLine(std::string_view ltName, double vekValue, double ltValue, double scale) {
  const std::string lower = Lower(ltName);
  const std::string name(ltName);
  const std::string suffix(SpiceScaleSuffix(scale));
  const char* u = suffix.c_str();
  const double v = vekValue / scale;
  const double l = ltValue / scale;
  const char* verdict = SpiceValuesAgree(vekValue, ltValue) ? "<ok>MATCH</ok>" : "<err>ERROR</err>";
  if (lower == "io" || lower == "im" || lower == "vin")
    return CFormat("<b>%s</b>         \t\t Vek: %4.4f%s \t LT: %4.4f%s \t <b>%s<b/>", name.c_str(), v, u, l, u,
                   verdict);
  if (lower == "xfrmrloss_cu")
    return CFormat("<b>%s</b>        Vek: %4.4f%s \t LT: %4.4f%s \t <b>%s<b/>", name.c_str(), v, u, l, u, verdict);
  return CFormat("<b>%s</b>         \t Vek: %4.4f%s \t LT: %4.4f%s \t <b>%s<b/>", name.c_str(), v, u, l, u, verdict);
}

int SpiceMeasurementSymbol(const CSymbols& s, std::string_view ltName, int simRange) {
  const std::string lower = Lower(ltName);
  if (simRange >= 0 && simRange <= 2) {
    static constexpr const char* kVin[] = {"Vin_min", "Vin", "Vin_max"};
    static constexpr const char* kDswitch[] = {"Dswitch_max", "Dswitch", "Dswitch_min"};
    if (lower == "vin") return s.FindByName(kVin[simRange]);
    if (lower == "dswitch") return s.FindByName(kDswitch[simRange]);
  }
  return s.FindByName(ltName);
}

SpiceLogResult ParseSpiceLogText(std::string_view text, const CSymbols& s, int simRange, SpiceLoopResponse& response) {
  SpiceLogResult result;
  // The new loop response is built aside and takes the place of the old one only when the whole log
  // has been read, so that whatever happens on the way the document never holds half of one.
  SpiceLoopResponse fresh;
  CLogWalker walker(s, simRange, fresh, result);
  ForEachLine(text, [&](std::string_view line) { walker.Line(line); });
  walker.Finish();
  if (result.loopReplaced) response = std::move(fresh);
  return result;
}

bool ParseSpiceLogFile(const std::string& logPath, const std::string& txtPath, CSymbols& s, int simRange,
                       SpiceLoopResponse& response, SpiceLogResult& result, std::string* error) {
  result = SpiceLogResult{};
  // Compare with the stresses at the input voltage that was simulated.
  const int previousCalc = s.calc.enumValue;
  if (simRange >= 0 && simRange <= 2) {
    s.calc.SetCalculatedEnum(3 - simRange);
    ComputeStresses(s);
  }

  std::string bytes;
  std::string reason;
  bool read = false;
  try {
    read = ReadLog(logPath, bytes, reason);
    if (read) {
      const std::string text = DecodeLogText(bytes);
      bytes.clear();
      bytes.shrink_to_fit();
      // A log is text: a NUL left after decoding means a binary file (a raw file, an image) was
      // named, which would otherwise parse to nothing without a word.
      if (text.find('\0') != std::string::npos) {
        read = false;
        if (error) *error = "Cannot read the LTspice log " + ShownPath(logPath) + ": it is not a text file";
      } else {
        result = ParseSpiceLogText(text, s, simRange, response);
        if (!txtPath.empty()) WriteResultText(txtPath, result.lines);
      }
    } else if (error) {
      *error = "Cannot read the LTspice log " + ShownPath(logPath) + ": " + reason;
    }
  } catch (...) {
    // Out of memory on a huge log: the design still gets its calculation point back.
    s.calc.SetCalculatedEnum(previousCalc);
    ComputeStresses(s);
    throw;
  }

  s.calc.SetCalculatedEnum(previousCalc);
  ComputeStresses(s);
  return read;
}

}  // namespace vek
