#pragma once

#include <QByteArray>

namespace vek {

// One lexical element of an RTF stream.
struct RtfToken {
  enum class Kind {
    kEnd,            // no more input
    kGroupStart,     // "{"
    kGroupEnd,       // "}"
    kControlWord,    // "\word" or "\wordN"; `word` holds the letters
    kControlSymbol,  // "\" and one other character, held in `word`; "\'hh" has the byte in `param`
    kText,           // a run of ordinary bytes (line breaks, which RTF ignores, are dropped)
  };

  Kind kind = Kind::kEnd;
  QByteArray word;
  bool hasParam = false;
  int param = 0;
  QByteArray text;
};

// Splits RTF into tokens. It never fails: whatever follows a backslash is some token, a number too
// long for an int is clamped, and a "\'" without two hex digits gives param -1 (the reader notes the
// damage). Every call consumes at least one byte until kEnd, so a loop over Next() always ends.
class CRtfTokenizer {
 public:
  explicit CRtfTokenizer(const QByteArray& rtf) : m_data(rtf) {}

  RtfToken Next();

  // The raw bytes after "\binN": at most n (fewer when the input ends first), consumed.
  QByteArray ReadBinary(qsizetype n);

  bool AtEnd() const { return m_pos >= m_data.size(); }

 private:
  RtfToken ReadControl();

  const QByteArray& m_data;
  qsizetype m_pos = 0;
};

}  // namespace vek
