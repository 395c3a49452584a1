#include "bode/bodex_trace_rewrite.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/errors.h"
#include "model/number_text.h"
#include "model/shown_text.h"

namespace vek {

namespace {

constexpr std::string_view kMemoryStylesOpen = "<MemoryStyles>";
constexpr std::string_view kMemoryStylesClose = "</MemoryStyles>";
constexpr std::string_view kMemoryDataClose = "</MemoryData>";
constexpr std::string_view kMemoryDataCountStart = "<MemoryData Count=\"";
constexpr std::string_view kCrLf = "\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// '<MemoryData Count="{[0-9]+}">' anywhere in the line.
bool HoldsMemoryDataCount(std::string_view line) {
  for (std::size_t at = line.find(kMemoryDataCountStart); at != std::string_view::npos;
       at = line.find(kMemoryDataCountStart, at + 1)) {
    std::size_t i = at + kMemoryDataCountStart.size();
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i > digits && line.substr(i, 2) == "\">") return true;
  }
  return false;
}

const char* TrueFalse(bool b) {
  return b ? "true" : "false";
}

void AppendMemoryStyles(std::string& out, const std::vector<CBodeMemoryTraceStyleSettings>& styles) {
  out += "    <MemoryStyles>";
  out += kCrLf;
  for (const CBodeMemoryTraceStyleSettings& m : styles) {
    out += "      <MemoryTraceStyleSettings>\r\n";
    out += "        <Title>" + XmlEscaped(m.Title) + "</Title>\r\n";
    out += "        <Color Value=\"" + XmlEscaped(m.Color) + "\" />\r\n";
    out += "        <Style>" + XmlEscaped(m.Style) + "</Style>\r\n";
    out += CFormat("        <Weight>%d</Weight>\r\n", m.Weight);
    out += CFormat("        <TraceId>%d</TraceId>\r\n", m.TraceId);
    out += CFormat("        <IsVisible>%s</IsVisible>\r\n", TrueFalse(m.IsVisible));
    out += CFormat("        <IsActive>%s</IsActive>\r\n", TrueFalse(m.IsActive));
    out += "        <DateTimeCreated>" + XmlEscaped(m.DateTimeCreated) + "</DateTimeCreated>\r\n";
    out += CFormat("        <MemoryId>%d</MemoryId>\r\n", m.MemoryId);
    out += "      </MemoryTraceStyleSettings>\r\n";
  }
}

void AppendMemorySlots(std::string& out, const std::vector<CBodeMemoryTraceStyleSettings>& styles) {
  out += CFormat("    <MemoryData Count=\"%zu\">\r\n", styles.size());
  for (const CBodeMemoryTraceStyleSettings& m : styles) {
    if (m.File.empty()) {
      out += "      <MemorySlot />\r\n";
    } else {
      out += "      <MemorySlot File=\"" + XmlEscaped(m.File) + "\" />\r\n";
    }
  }
}

// Splits a text into lines ended by LF, CR LF or CR; the last line may have no line end.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : m_text(text) {}

  // Moves to the next line; false at the end of the text.
  bool Next() {
    if (m_pos >= m_text.size()) return false;
    std::size_t end = m_text.find_first_of("\r\n", m_pos);
    std::size_t next = end;
    if (end == std::string_view::npos) {
      end = next = m_text.size();
    } else {
      next = end + (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n' ? 2 : 1);
    }
    line = m_text.substr(m_pos, end - m_pos);
    ended = next > end;
    m_pos = next;
    return true;
  }

  // The line as read, ended with CR LF when it had a line end.
  void AppendTo(std::string& out) const {
    out += line;
    if (ended) out += kCrLf;
  }

  std::string_view line;
  bool ended = false;

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

std::string ReadWholeFile(const std::string& path, const std::string& shownName) {
  const auto fail = [&](int err) {
    throw FileError(path, "the trace " + ShownText(shownName) + " cannot be read: " + std::strerror(err));
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) fail(errno);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail(err);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

TraceRewrite RewriteTraceText(std::string_view input, const std::vector<CBodeMemoryTraceStyleSettings>& styles) {
  const std::string sweepDataLine = "<SweepData Type=\"" + std::string(kGainPhaseCollectionType) + "\">";
  TraceRewrite r;
  std::string& out = r.text;
  out.reserve(input.size() + styles.size() * 512);
  int state = 1;
  int blocksDone = 0;
  for (LineReader lines(input); lines.Next();) {
    const std::string_view trimmed = Trimmed(lines.line);
    const auto copy = [&] { lines.AppendTo(out); };
    switch (state) {
      case 1:
        if (trimmed == kMemoryStylesOpen) {
          AppendMemoryStyles(out, styles);
          state = 2;
        } else {
          copy();
        }
        break;
      case 2:
        if (trimmed == kMemoryStylesClose) {
          copy();
          state = 3;
        }
        break;
      case 3:
        copy();
        if (trimmed == sweepDataLine) state = 4;
        break;
      case 4:
        if (HoldsMemoryDataCount(trimmed)) {
          AppendMemorySlots(out, styles);
          state = 5;
        } else {
          copy();
        }
        break;
      default:
        if (trimmed == kMemoryDataClose) {
          copy();
          state = 1;
          ++blocksDone;
        }
        break;
    }
  }

  r.complete = state == 1 && blocksDone > 0;
  if (r.complete) return r;
  switch (state) {
    case 1:
      r.problem = "no line holds <MemoryStyles> alone";
      break;
    case 2:
      r.problem = "no line holds </MemoryStyles> alone";
      break;
    case 3:
      r.problem = "no line holds " + sweepDataLine + " alone";
      break;
    case 4:
      r.problem = "no <MemoryData Count=\"n\"> line follows the sweep data";
      break;
    default:
      r.problem = "no line holds </MemoryData> alone";
      break;
  }
  // A file that is not recognised loses nothing: it is given back line for line.
  r.text.clear();
  for (LineReader lines(input); lines.Next();) lines.AppendTo(r.text);
  return r;
}

void RewriteTraceFile(const std::string& path, const std::string& shownName,
                      const std::vector<CBodeMemoryTraceStyleSettings>& styles) {
  const std::string input = ReadWholeFile(path, shownName);
  const TraceRewrite r = RewriteTraceText(input, styles);
  if (!r.complete) {
    throw FileError(path, "the trace " + ShownText(shownName) + " cannot be given the memories: " + r.problem);
  }
  std::string temp = path + "_tmpXXXXXX";
  const int fd = ::mkstemp(temp.data());
  const auto fail = [&](int err) {
    ::unlink(temp.c_str());
    throw FileError(path, "the trace " + ShownText(shownName) + " cannot be rewritten: " + std::strerror(err));
  };
  if (fd < 0) {
    const int err = errno;
    throw FileError(path, "the trace " + ShownText(shownName) + " cannot be rewritten: " + std::strerror(err));
  }
  const char* p = r.text.data();
  std::size_t left = r.text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail(err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) fail(errno);
  if (std::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
}

}  // namespace vek
