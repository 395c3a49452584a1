/*
 * Implements the number-text rules shared by the edit box and the value combo. Format divides by
 * the scale and trims the text, and FormatAndRemember also keeps the exact value that ReadEditText
 * returns for a text containing '#'. Both readers multiply LeadingNumber's result back by the
 * scale. CommitTyped and SetCommitted keep the committed and previous texts, and SetRange switches
 * OutOfRange on or off.
 */
#include "ui/controls/numeric_text.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "model/ascii_text.h"
#include "model/number_text.h"

namespace vek {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  // LeadingNumber only passes an index that is not past text.size(), so this unsigned difference
  // cannot wrap.
  if (text.size() - at < word.size()) return false;
  // Only the text side is lowered, so the word must be given in lowercase.
  for (std::size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(text[at + i]) != word[i]) return false;
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string TrimTrailingZeros(std::string text) {
  // Without a point, zeros are significant: "100" stays "100".
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const bool negative = i > start && text[start] == '-';

  // This also matches "infinity", because the rest of the word is never looked at once this
  // returns.
  if (StartsWithNoCase(text, i, "inf"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  // The sign is dropped for NaN, so "-nan" reads as a plain quiet NaN.
  if (StartsWithNoCase(text, i, "nan")) return std::numeric_limits<double>::quiet_NaN();

  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or point, such as "-" or ".", has no digits and reads 0 without calling
  // ParseDouble.
  if (digits == 0) return 0.0;
  // An exponent counts only when at least one digit follows it ("2e" reads 2).
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // The span starts at the sign, so "-2.5e3 V" hands "-2.5e3" to ParseDouble; if it parses
  // nothing, the result is 0.
  return ParseDouble(text.substr(start, i - start)).value_or(0.0);
}

std::string CEditExArg::Format(double value) const {
  const double shown = value / m_scale;
  // Example: value 2500, scale 1000 and decimals 3 give shown 2.5, then "2.500", which is trimmed
  // to "2.5".
  const std::string text = m_decimals < 0 ? CFormat("%f", shown) : CFormat("%.*f", m_decimals, shown);
  return TrimTrailingZeros(text);
}

std::string CEditExArg::FormatAndRemember(double value) {
  m_exact = value;
  return Format(value);
}

double CEditExArg::ReadEditText(std::string_view text) const {
  // The '#' test comes first, so any text containing '#' returns the remembered value whatever
  // digits surround it.
  if (text.find('#') != std::string_view::npos) return m_exact;
  return LeadingNumber(text) * m_scale;
}

double CEditExArg::ReadComboText(std::string_view text) const {
  const std::string_view t = Trimmed(text);
  if (t.starts_with("-1.#")) return -std::numeric_limits<double>::infinity();
  if (t.starts_with("1.#")) return std::numeric_limits<double>::infinity();
  return LeadingNumber(t) * m_scale;
}

bool CEditExArg::CommitTyped(const std::string& text) {
  if (notApplicable) return false;
  // Before the first commit, even a text equal to the empty m_committed counts as an entry.
  if (m_hasCommitted && text == m_committed) return false;
  SetCommitted(text);
  return true;
}

void CEditExArg::SetCommitted(const std::string& text) {
  // The old text moves to m_previous even when it equals the new one.
  m_previous = m_committed;
  m_committed = text;
  m_hasCommitted = true;
}

void CEditExArg::SetRange(double min, double max) {
  m_min = min;
  m_max = max;
  // Equal bounds, including the default 0 and 0, switch the check off.
  m_rangeCheck = min != max;
}

bool CEditExArg::OutOfRange(double value) const {
  // A NaN value fails both comparisons, so it is never reported out of range.
  return m_rangeCheck && (value < m_min || value > m_max);
}

}  // namespace vek
