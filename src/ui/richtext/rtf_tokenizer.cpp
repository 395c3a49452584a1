#include "ui/richtext/rtf_tokenizer.h"

#include <algorithm>

namespace vek {

namespace {

// Control words are at most 32 letters and their numbers at most 10 digits; longer runs are read as
// further text so that a hostile input cannot grow one token without bound.
constexpr int kMaxWordLength = 32;
constexpr int kMaxDigits = 10;

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RtfToken CRtfTokenizer::Next() {
  RtfToken token;
  while (m_pos < m_data.size()) {
    const char c = m_data[m_pos];
    if (c == '{') {
      ++m_pos;
      token.kind = RtfToken::Kind::kGroupStart;
      return token;
    }
    if (c == '}') {
      ++m_pos;
      token.kind = RtfToken::Kind::kGroupEnd;
      return token;
    }
    if (c == '\\') return ReadControl();
    if (c == '\r' || c == '\n' || c == '\0') {
      ++m_pos;
      continue;
    }
    const qsizetype start = m_pos;
    while (m_pos < m_data.size()) {
      const char t = m_data[m_pos];
      if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n' || t == '\0') break;
      ++m_pos;
    }
    token.kind = RtfToken::Kind::kText;
    token.text = m_data.mid(start, m_pos - start);
    return token;
  }
  return token;
}

RtfToken CRtfTokenizer::ReadControl() {
  RtfToken token;
  ++m_pos;  // the backslash
  if (m_pos >= m_data.size()) {
    // A backslash at the very end names nothing; take it as the escaped backslash it most likely
    // was meant to be cut from.
    token.kind = RtfToken::Kind::kControlSymbol;
    token.word = "\\";
    return token;
  }
  const char first = m_data[m_pos];
  if (!IsLetter(first)) {
    ++m_pos;
    token.kind = RtfToken::Kind::kControlSymbol;
    if (first == '\r' || first == '\n') {
      // A backslash before a line break is a paragraph mark.
      token.kind = RtfToken::Kind::kControlWord;
      token.word = "par";
      if (first == '\r' && m_pos < m_data.size() && m_data[m_pos] == '\n') ++m_pos;
      return token;
    }
    token.word = QByteArray(1, first);
    if (first == '\'') {
      token.hasParam = true;
      const int high = m_pos < m_data.size() ? HexValue(m_data[m_pos]) : -1;
      const int low = m_pos + 1 < m_data.size() ? HexValue(m_data[m_pos + 1]) : -1;
      if (high < 0 || low < 0) {
        token.param = -1;
        if (high >= 0) ++m_pos;
      } else {
        token.param = high * 16 + low;
        m_pos += 2;
      }
    }
    return token;
  }

  token.kind = RtfToken::Kind::kControlWord;
  const qsizetype start = m_pos;
  while (m_pos < m_data.size() && IsLetter(m_data[m_pos]) && m_pos - start < kMaxWordLength) ++m_pos;
  token.word = m_data.mid(start, m_pos - start);

  bool negative = false;
  if (m_pos + 1 < m_data.size() && m_data[m_pos] == '-' && IsDigit(m_data[m_pos + 1])) {
    negative = true;
    ++m_pos;
  }
  if (m_pos < m_data.size() && IsDigit(m_data[m_pos])) {
    long long value = 0;
    int digits = 0;
    while (m_pos < m_data.size() && IsDigit(m_data[m_pos]) && digits < kMaxDigits) {
      value = value * 10 + (m_data[m_pos] - '0');
      ++m_pos;
      ++digits;
    }
    if (negative) value = -value;
    value = std::clamp<long long>(value, -2147483647LL, 2147483647LL);
    token.hasParam = true;
    token.param = static_cast<int>(value);
  }
  // One blank after a control word belongs to it.
  if (m_pos < m_data.size() && m_data[m_pos] == ' ') ++m_pos;
  return token;
}

QByteArray CRtfTokenizer::ReadBinary(qsizetype n) {
  const qsizetype count = std::clamp<qsizetype>(n, 0, m_data.size() - m_pos);
  QByteArray bytes = m_data.mid(m_pos, count);
  m_pos += count;
  return bytes;
}

}  // namespace vek
