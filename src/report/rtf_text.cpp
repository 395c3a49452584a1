#include "report/rtf_text.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include "model/number_text.h"

namespace vek {

namespace {

// The length of the valid UTF-8 sequence at the start of s and its code point, or 0 when there is
// none (overlong forms, surrogates and values beyond U+10FFFF are not valid).
std::size_t DecodeUtf8(std::string_view s, char32_t& cp) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c0 = b(0);
  std::size_t len = 0;
  char32_t min = 0;
  if (c0 < 0x80) {
    cp = c0;
    return 1;
  } else if ((c0 & 0xE0) == 0xC0) {
    len = 2, cp = c0 & 0x1F, min = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    len = 3, cp = c0 & 0x0F, min = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    len = 4, cp = c0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUnicodeWord(std::string& out, unsigned unit) {
  // RTF's \u takes a signed 16-bit number.
  const int n = unit > 0x7FFF ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit);
  out += CFormat("\\u%d?", n);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "fonttbl",      "colortbl",  "stylesheet", "info",       "pict",      "object",
      "header",       "headerl",   "headerr",    "headerf",    "footer",    "footerl",
      "footerr",      "footerf",   "footnote",   "fldinst",    "listtable", "listoverridetable",
      "rsidtbl",      "revtbl",    "filetbl",    "xmlnstbl",   "themedata", "colorschememapping",
      "latentstyles", "datastore", "generator",  "nonshppict", "pntext",    "pntxta",
      "pntxtb"};
  for (std::string_view w : kWords) {
    if (w == word) return true;
  }
  return false;
}

// Reads an RTF stream and collects what it shows.
class PlainTextReader {
 public:
  explicit PlainTextReader(std::string_view rtf) : m_rtf(rtf) {}

  std::string Read() {
    while (m_pos < m_rtf.size()) {
      const char c = m_rtf[m_pos];
      if (c == '{') {
        ++m_pos;
        m_groups.push_back(m_state);
        m_skipFallback = 0;
      } else if (c == '}') {
        ++m_pos;
        if (!m_groups.empty()) {
          m_state = m_groups.back();
          m_groups.pop_back();
        }
        m_skipFallback = 0;
      } else if (c == '\\') {
        ++m_pos;
        ReadControl();
      } else if (c == '\r' || c == '\n') {
        ++m_pos;  // line ends in the stream are not text
      } else {
        ++m_pos;
        Char(Cp1252ToUnicode(static_cast<unsigned char>(c)));
      }
    }
    FlushSurrogate();
    return std::move(m_out);
  }

 private:
  struct State {
    bool skip = false;
    int uc = 1;
  };

  void ReadControl() {
    if (m_pos >= m_rtf.size()) return;
    const char c = m_rtf[m_pos];
    if (!IsAsciiLetter(c)) {
      ++m_pos;
      switch (c) {
        case '\\':
        case '{':
        case '}':
          Char(static_cast<unsigned char>(c));
          break;
        case '\'': {
          int v = -1;
          if (m_pos + 1 < m_rtf.size()) {
            const int hi = HexValue(m_rtf[m_pos]);
            const int lo = HexValue(m_rtf[m_pos + 1]);
            if (hi >= 0 && lo >= 0) v = hi * 16 + lo;
          }
          if (v >= 0) {
            m_pos += 2;
            Char(Cp1252ToUnicode(static_cast<unsigned char>(v)));
          }
          break;
        }
        case '~':
          Char(0x00A0);
          break;
        case '_':
          Char(0x2011);
          break;
        case '*':
          m_state.skip = true;
          break;
        case '\r':
        case '\n':
          Char('\n');
          break;
        default:  // \- (optional hyphen), \: and the like show nothing
          Consumed();
          break;
      }
      return;
    }
    const std::size_t start = m_pos;
    while (m_pos < m_rtf.size() && IsAsciiLetter(m_rtf[m_pos])) ++m_pos;
    const std::string_view word = m_rtf.substr(start, m_pos - start);
    bool hasParam = false;
    long param = 0;
    bool negative = false;
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
      negative = true;
      ++m_pos;
    }
    while (m_pos < m_rtf.size() && m_rtf[m_pos] >= '0' && m_rtf[m_pos] <= '9') {
      hasParam = true;
      if (param < 10000000) param = param * 10 + (m_rtf[m_pos] - '0');
      ++m_pos;
    }
    if (negative) param = -param;
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ') ++m_pos;
    Word(word, hasParam, param);
  }

  void Word(std::string_view word, bool hasParam, long param) {
    // A control word counts as one fallback character after \u.
    if (m_skipFallback > 0) {
      --m_skipFallback;
      return;
    }
    if (IsSkippedDestination(word)) {
      m_state.skip = true;
      return;
    }
    if (word == "u" && hasParam) {
      const unsigned unit = static_cast<unsigned>(param < 0 ? param + 0x10000 : param) & 0xFFFF;
      Unit(unit);
      m_skipFallback = m_state.uc;
      return;
    }
    if (word == "uc") {
      m_state.uc = hasParam && param >= 0 ? static_cast<int>(param) : 1;
      return;
    }
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      Char('\n');
    } else if (word == "tab" || word == "cell") {
      Char('\t');
    } else if (word == "emdash") {
      Char(0x2014);
    } else if (word == "endash") {
      Char(0x2013);
    } else if (word == "bullet") {
      Char(0x2022);
    } else if (word == "lquote") {
      Char(0x2018);
    } else if (word == "rquote") {
      Char(0x2019);
    } else if (word == "ldblquote") {
      Char(0x201C);
    } else if (word == "rdblquote") {
      Char(0x201D);
    } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
      Char(' ');
    }
  }

  // A control symbol that shows nothing still counts as one fallback character after \u.
  void Consumed() {
    if (m_skipFallback > 0) --m_skipFallback;
  }

  void Char(char32_t cp) {
    if (m_skipFallback > 0) {
      --m_skipFallback;
      return;
    }
    if (m_state.skip) return;
    FlushSurrogate();
    AppendUtf8(m_out, cp);
  }

  void Unit(unsigned unit) {
    if (m_state.skip) return;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      FlushSurrogate();
      m_highSurrogate = unit;
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF && m_highSurrogate != 0) {
      AppendUtf8(m_out, 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
      m_highSurrogate = 0;
      return;
    }
    FlushSurrogate();
    AppendUtf8(m_out, unit);
  }

  // A high surrogate without its low half shows as the replacement character.
  void FlushSurrogate() {
    if (m_highSurrogate != 0) AppendUtf8(m_out, 0xFFFD);
    m_highSurrogate = 0;
  }

  std::string_view m_rtf;
  std::size_t m_pos = 0;
  State m_state;
  std::vector<State> m_groups;
  int m_skipFallback = 0;
  char32_t m_highSurrogate = 0;
  std::string m_out;
};

}  // namespace

void AppendRtfText(std::string& out, std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(utf8.substr(i), cp);
    if (len == 0) {
      cp = static_cast<unsigned char>(utf8[i]);
      len = 1;
    }
    i += len;
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp == '\r' || cp == '\n' || (cp >= 0x20 && cp < 0x80)) {
      out += static_cast<char>(cp);
    } else if (cp < 0x10000) {
      AppendUnicodeWord(out, static_cast<unsigned>(cp));
    } else {
      const char32_t v = cp - 0x10000;
      AppendUnicodeWord(out, static_cast<unsigned>(0xD800 + (v >> 10)));
      AppendUnicodeWord(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    }
  }
}

std::string RtfPlainText(std::string_view rtf) {
  return PlainTextReader(rtf).Read();
}

}  // namespace vek
