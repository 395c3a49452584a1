#pragma once

#include <cstddef>
#include <string_view>

namespace vek {

// Walks the lines of a text ending with LF, CR LF or CR (the last one may have none), counting them
// from 1 so that a message can name the line.
class CTextLines {
 public:
  explicit CTextLines(std::string_view text) : m_text(text) {}

  bool Next(std::string_view& line) {
    if (m_pos >= m_text.size()) return false;
    std::size_t end = m_text.find_first_of("\r\n", m_pos);
    if (end == std::string_view::npos) end = m_text.size();
    line = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    if (m_pos < m_text.size() && m_text[m_pos] == '\r') ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
    ++m_number;
    return true;
  }
  std::size_t number() const { return m_number; }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_number = 0;
};

}  // namespace vek
