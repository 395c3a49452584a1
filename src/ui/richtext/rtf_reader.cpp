/*
 * Reads an RTF byte stream into a QTextDocument. It keeps text, character formats, paragraph
 * alignment, indents and spacing, table cells as tab-separated text, and PNG or JPEG pictures.
 * CRtfReader pulls tokens from CRtfTokenizer and keeps a stack of group states: each opening brace
 * copies the top state and each closing brace restores the previous one. Control words pass
 * through the destination, table, picture, special-character, character and paragraph handlers in
 * that order. Text collects in a pending run of one character format and is inserted only when the
 * format, the paragraph or the group changes. Damage sets a flag, but reading goes on and whatever
 * was understood stays in the document.
 */
#include "ui/richtext/rtf_reader.h"

#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "model/utf8_text.h"
#include "ui/richtext/rtf_tokenizer.h"

namespace vek {

namespace {

// RTF lengths are twips (1440 to the inch); the document lays out at 96 pixels to the inch.
constexpr double kTwipsPerPixel = 15.0;
// RTF's default font size when a document sets none: 12 points.
constexpr int kDefaultHalfPoints = 24;

// The group's destination decides where text and control words go. A new group starts with its
// parent's destination.
enum class Destination {
  kText,        // shown text
  kSkip,        // everything inside is dropped
  kFontTable,   // \fonttbl
  kColorTable,  // \colortbl
  kPicture,     // \pict
};

// EmitText compares the whole struct, so a change in any field ends the pending run and starts a
// new one.
struct CharState {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int verticalAlign = 0;  // 0 normal, 1 superscript, -1 subscript
  int halfPoints = kDefaultHalfPoints;
  int font = -1;       // number in the font table, -1 for none (the document's default)
  int colour = 0;      // number in the colour table, 0 for automatic
  int background = 0;  // number in the colour table, 0 for none

  bool operator==(const CharState&) const = default;
};

// Lengths are in twips; ApplyBlockFormat converts them at 15 twips per pixel when a block is
// written.
struct ParaState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int leftIndent = 0;  // twips
  int rightIndent = 0;
  int firstIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  bool inTable = false;

  bool operator==(const ParaState&) const = default;
};

struct GroupState {
  Destination destination = Destination::kText;
  CharState chars;
  ParaState para;
  int unicodeSkip = 1;  // \ucN: fallback characters after each \uN
};

// Filled while a \pict group is open, from hex text or \bin bytes, and turned into an image when
// that group closes.
struct Picture {
  enum class Kind { kNone, kPng, kJpeg, kOther };
  Kind kind = Kind::kNone;
  int width = 0;  // \picw, \pich: pixels for PNG and JPEG
  int height = 0;
  int goalWidth = 0;  // \picwgoal, \pichgoal: twips
  int goalHeight = 0;
  // Scale factors are percentages; 100 leaves the size unchanged.
  int scaleX = 100;
  int scaleY = 100;
  QByteArray hex;
  QByteArray binary;
};

class CRtfReader {
 public:
  CRtfReader(QTextDocument& doc, const QByteArray& rtf) : m_doc(doc), m_tokens(rtf), m_cursor(&doc) {}

  bool Read();

 private:
  void OnToken(const RtfToken& token);
  void OnGroupStart();
  void OnGroupEnd();
  void OnControlWord(const RtfToken& token);
  void OnControlSymbol(const RtfToken& token);
  void OnText(const QByteArray& bytes);

  bool HandleDestination(const QByteArray& word);
  bool HandleCharacterWord(const QByteArray& word, bool hasParam, int param);
  bool HandleParagraphWord(const QByteArray& word, bool hasParam, int param);
  bool HandleSpecialCharacter(const QByteArray& word);
  void HandleFontTableWord(const QByteArray& word, bool hasParam, int param);
  void HandleColorTableWord(const QByteArray& word, int param);
  void HandlePictureWord(const QByteArray& word, bool hasParam, int param);

  // The stack is never empty once Read has pushed the base state, because OnGroupEnd refuses to
  // pop the last entry.
  GroupState& state() { return m_stack.back(); }

  void EmitText(const QString& text);
  void EmitChar(char32_t ch);
  void EmitByte(unsigned char byte);
  void ParagraphBreak();
  void Flush();
  void ApplyBlockFormat();
  void FinishPicture();
  void FinishFontEntry();
  QTextCharFormat MakeCharFormat(const CharState& chars) const;
  // A byte of the Windows-1252 code page, the usual one of RTF files.
  static QChar DecodeByte(unsigned char byte);

  QTextDocument& m_doc;
  CRtfTokenizer m_tokens;
  QTextCursor m_cursor;
  // Entry 0 is the state outside every group; the document's own group is entry 1.
  std::vector<GroupState> m_stack;

  // A "\*" was read: the next control word names a destination that may be skipped when unknown.
  bool m_ignorableNext = false;
  // \uN fallback characters still to be skipped.
  int m_skipFallback = 0;
  // The high half of a surrogate pair waiting for its low half.
  char16_t m_highSurrogate = 0;

  // The tables.
  int m_defaultFont = -1;
  // MakeCharFormat looks entries up by number with a linear search. A repeated number replaces the
  // earlier name.
  std::vector<std::pair<int, QString>> m_fonts;  // number, face name
  // Holds -1 while no \f entry is open in the font table.
  int m_fontEntry = -1;
  QByteArray m_fontName;
  // The vector index is the colour number; nullopt marks an automatic entry.
  std::vector<std::optional<QColor>> m_colours;
  // A value of -1 means that component was not given since the last semicolon.
  int m_red = -1, m_green = -1, m_blue = -1;
  int m_codePage = 1252;
  std::optional<QStringDecoder> m_decoder;  // for code pages other than 1252

  // Text waiting to be inserted, all in one format.
  QString m_pending;
  CharState m_pendingChars;
  bool m_cellPending = false;  // a table cell ended; the next text of the row starts after a tab

  Picture m_picture;
  // This is the stack index of the group that holds \pict, or -1. The picture ends only when that
  // exact group closes, so nested groups inside it do not end it.
  int m_pictureGroupDepth = -1;
  // Numbers the image resource names, starting at 1 for each read.
  int m_imageCount = 0;

  bool m_lastWasBreak = false;  // the last thing written ended a paragraph
  bool m_damaged = false;
  bool m_finished = false;  // the document's outermost group has closed
};

void CRtfReader::OnToken(const RtfToken& token) {
  switch (token.kind) {
    case RtfToken::Kind::kGroupStart:
      OnGroupStart();
      break;
    case RtfToken::Kind::kGroupEnd:
      OnGroupEnd();
      break;
    case RtfToken::Kind::kControlWord:
      if (token.word == "bin") {
        // Raw bytes follow, in any destination; they must never be read as RTF.
        const QByteArray bytes = m_tokens.ReadBinary(token.hasParam ? token.param : 0);
        // \bin bytes outside a picture are read past and dropped. Without a parameter, no bytes
        // are read.
        if (state().destination == Destination::kPicture) m_picture.binary += bytes;
        break;
      }
      OnControlWord(token);
      break;
    case RtfToken::Kind::kControlSymbol:
      OnControlSymbol(token);
      break;
    case RtfToken::Kind::kText:
      OnText(token.text);
      break;
    case RtfToken::Kind::kEnd:
      break;
  }
}

bool CRtfReader::Read() {
  m_doc.clear();
  m_cursor = QTextCursor(&m_doc);
  // The base state lies outside every group, so the document's opening brace pushes entry 1.
  m_stack.push_back(GroupState{});

  RtfToken first = m_tokens.Next();
  RtfToken second = m_tokens.Next();
  // Plain text without the RTF header is marked damaged but still shown, since its tokens go
  // through the usual text path.
  const bool header =
      first.kind == RtfToken::Kind::kGroupStart && second.kind == RtfToken::Kind::kControlWord && second.word == "rtf";
  if (!header) m_damaged = true;
  // Whatever the first two tokens were, they are read like the rest.
  OnToken(first);
  OnToken(second);
  // The loop stops when the outermost group closes, so anything after the document's final brace
  // is ignored.
  while (!m_finished) {
    const RtfToken token = m_tokens.Next();
    if (token.kind == RtfToken::Kind::kEnd) break;
    OnToken(token);
  }
  // Groups left open at the end: the input was cut short.
  if (!m_finished) m_damaged = true;
  if (m_pictureGroupDepth >= 0) {
    // A picture cut off mid-way is not shown; its hex data is incomplete.
    m_damaged = true;
    m_pictureGroupDepth = -1;
  }
  // Pending text is inserted before the trailing-paragraph check, so the check sees the document's
  // real last block.
  Flush();
  // Every paragraph ends with \par, so the document's end leaves one empty paragraph behind that a
  // word processor does not show.
  if (m_lastWasBreak && m_doc.blockCount() > 1 && m_doc.lastBlock().length() <= 1) {
    m_cursor.movePosition(QTextCursor::End);
    m_cursor.deletePreviousChar();
  }
  return !m_damaged;
}

void CRtfReader::OnGroupStart() {
  // Pending text is flushed before the push, so it is inserted under the enclosing group's
  // paragraph format.
  Flush();
  m_skipFallback = 0;
  GroupState copy = m_stack.back();
  m_stack.push_back(copy);
}

void CRtfReader::OnGroupEnd() {
  m_skipFallback = 0;
  // A \* that no control word followed inside the group is forgotten here.
  m_ignorableNext = false;
  if (m_stack.size() <= 1) {
    // A closing brace without its opening one.
    m_damaged = true;
    return;
  }
  const Destination closing = state().destination;
  // A font entry that ends without a semicolon is still recorded when the table closes.
  if (closing == Destination::kFontTable) FinishFontEntry();
  // Text is flushed before the pop so it gets the paragraph format of the group it was written in.
  Flush();
  if (closing == Destination::kPicture && static_cast<int>(m_stack.size()) - 1 == m_pictureGroupDepth) {
    m_stack.pop_back();
    m_pictureGroupDepth = -1;
    // FinishPicture runs after the pop, so the picture's block takes the enclosing group's
    // paragraph format.
    FinishPicture();
  } else {
    m_stack.pop_back();
  }
  // A stack size of 1 after the pop means entry 1, the document's group, has just closed.
  if (m_stack.size() == 1) m_finished = true;  // the document's own group has closed
}

void CRtfReader::OnControlWord(const RtfToken& token) {
  // The marker is read and cleared first, so it applies only to the very next control word.
  const bool ignorable = m_ignorableNext;
  m_ignorableNext = false;
  const QByteArray& word = token.word;
  Destination dest = state().destination;

  // Inside a skipped group every word, including destination words, is ignored until the group's
  // end restores the parent state.
  if (dest == Destination::kSkip) return;
  // Known destinations are recognised in any destination, for example \pict nested inside
  // \shppict.
  if (HandleDestination(word)) return;
  // Only a word that is not a known destination reaches this point with the marker set.
  if (ignorable) {
    // An unknown destination marked as skippable.
    state().destination = Destination::kSkip;
    return;
  }
  if (dest == Destination::kFontTable) {
    HandleFontTableWord(word, token.hasParam, token.param);
    return;
  }
  if (dest == Destination::kColorTable) {
    HandleColorTableWord(word, token.param);
    return;
  }
  if (dest == Destination::kPicture) {
    HandlePictureWord(word, token.hasParam, token.param);
    return;
  }

  if (word == "u" && token.hasParam) {
    int value = token.param;
    if (value < 0) value += 65536;
    const auto unit = static_cast<char16_t>(value & 0xFFFF);
    // A high surrogate waits for its low half. A high one followed by any other unit is dropped,
    // and that unit is emitted alone.
    if (QChar::isHighSurrogate(unit)) {
      m_highSurrogate = unit;
    } else if (QChar::isLowSurrogate(unit) && m_highSurrogate) {
      EmitChar(QChar::surrogateToUcs4(m_highSurrogate, unit));
      m_highSurrogate = 0;
    } else {
      m_highSurrogate = 0;
      EmitChar(unit);
    }
    // The fallback count is set even after a high surrogate, so the fallback that follows each
    // half is skipped.
    m_skipFallback = state().unicodeSkip;
    return;
  }
  if (m_skipFallback > 0) {
    // A control word standing in as the fallback of a \uN counts as one character.
    --m_skipFallback;
    return;
  }
  if (word == "uc") {
    state().unicodeSkip = token.hasParam ? std::clamp(token.param, 0, 16) : 1;
    return;
  }
  if (word == "ansicpg" && token.hasParam) {
    m_codePage = token.param;
    m_decoder.reset();
    // Code page 1252 uses the built-in table. Other pages use a Qt decoder named windows-N; if Qt
    // does not know that name, bytes still go through the 1252 table.
    if (m_codePage != 1252) {
      QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(m_codePage));
      if (decoder.isValid()) m_decoder.emplace(std::move(decoder));
    }
    return;
  }
  if (word == "deff" && token.hasParam) {
    m_defaultFont = token.param;
    return;
  }
  if (HandleSpecialCharacter(word)) return;
  if (HandleCharacterWord(word, token.hasParam, token.param)) return;
  HandleParagraphWord(word, token.hasParam, token.param);
  // Anything else (page layout, revision marks, style numbers, list numbering) does not change
  // what is shown here.
}

// Returns true when the word names a destination, changing only the current group's state.
bool CRtfReader::HandleDestination(const QByteArray& word) {
  // Groups whose content is never shown.
  static const std::array<const char*, 37> kSkipped = {
      "stylesheet", "info",     "header",  "headerl",  "headerr",    "headerf",  "footer",
      "footerl",    "footerr",  "footerf", "footnote", "annotation", "atnid",    "atnauthor",
      "author",     "operator", "title",   "subject",  "comment",    "keywords", "doccomm",
      "xe",         "tc",       "txe",     "private",  "objdata",    "objclass", "objname",
      "listtable",  "revtbl",   "filetbl", "fldinst",  "nonshppict", "pn",       "listoverridetable",
      "bkmkstart",  "bkmkend"};
  GroupState& s = state();
  if (word == "fonttbl") {
    s.destination = Destination::kFontTable;
    m_fontEntry = -1;
    m_fontName.clear();
    return true;
  }
  if (word == "colortbl") {
    s.destination = Destination::kColorTable;
    // A second colour table replaces the first rather than appending to it.
    m_colours.clear();
    m_red = m_green = m_blue = -1;
    return true;
  }
  if (word == "pict") {
    // Pending text is flushed first so it comes before the picture in the document.
    Flush();
    s.destination = Destination::kPicture;
    m_picture = Picture{};
    // Records the picture group's stack index for OnGroupEnd to match against.
    m_pictureGroupDepth = static_cast<int>(m_stack.size()) - 1;
    return true;
  }
  // Groups whose content is shown as ordinary text: a field's result, the newer picture form, and
  // a shape's own fallback.
  if (word == "fldrslt" || word == "shppict" || word == "shprslt" || word == "field") return true;
  for (const char* skipped : kSkipped) {
    if (word == skipped) {
      s.destination = Destination::kSkip;
      return true;
    }
  }
  return false;
}

void CRtfReader::HandleFontTableWord(const QByteArray& word, bool hasParam, int param) {
  // Each \f starts a new entry and finishes the previous one, even without a semicolon.
  if (word == "f" && hasParam) {
    FinishFontEntry();
    m_fontEntry = param;
    m_fontName.clear();
  }
  // \fnil, \fswiss, \fcharset, \fprq and the like describe the face; the name is enough here.
}

void CRtfReader::FinishFontEntry() {
  if (m_fontEntry < 0) return;
  // The name is read as Latin-1 and trimmed. An entry with an empty name is not stored.
  QString name = QString::fromLatin1(m_fontName).trimmed();
  if (!name.isEmpty()) {
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const auto& f) { return f.first == m_fontEntry; });
    if (it == m_fonts.end())
      m_fonts.emplace_back(m_fontEntry, name);
    else
      it->second = name;
  }
  m_fontEntry = -1;
  m_fontName.clear();
}

void CRtfReader::HandleColorTableWord(const QByteArray& word, int param) {
  // The value is clamped to 0–255; colour words other than red, green and blue are ignored.
  const int value = std::clamp(param, 0, 255);
  if (word == "red")
    m_red = value;
  else if (word == "green")
    m_green = value;
  else if (word == "blue")
    m_blue = value;
}

void CRtfReader::HandlePictureWord(const QByteArray& word, bool hasParam, int param) {
  // Format words are taken with or without a parameter; any other word without a parameter is
  // ignored.
  if (word == "pngblip")
    m_picture.kind = Picture::Kind::kPng;
  else if (word == "jpegblip")
    m_picture.kind = Picture::Kind::kJpeg;
  else if (word == "wmetafile" || word == "emfblip" || word == "macpict" || word == "dibitmap" || word == "wbitmap")
    m_picture.kind = Picture::Kind::kOther;
  else if (!hasParam)
    return;
  else if (word == "picw")
    m_picture.width = param;
  else if (word == "pich")
    m_picture.height = param;
  else if (word == "picwgoal")
    m_picture.goalWidth = param;
  else if (word == "pichgoal")
    m_picture.goalHeight = param;
  else if (word == "picscalex")
    m_picture.scaleX = param;
  else if (word == "picscaley")
    m_picture.scaleY = param;
}

void CRtfReader::FinishPicture() {
  // The picture is taken out and reset first, so every return path leaves a fresh one.
  Picture pict = std::move(m_picture);
  m_picture = Picture{};
  // Pictures other than PNG or JPEG are dropped without marking damage.
  if (pict.kind != Picture::Kind::kPng && pict.kind != Picture::Kind::kJpeg) return;

  // \bin bytes take precedence over hex text when both were collected.
  QByteArray data = pict.binary;
  if (data.isEmpty()) {
    QByteArray digits;
    digits.reserve(pict.hex.size());
    // Non-hex characters such as line breaks are skipped. An odd digit count marks damage and
    // drops the last digit, so "abcde" is read as "abcd".
    for (char c : pict.hex)
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() % 2 != 0) {
      m_damaged = true;
      digits.chop(1);
    }
    data = QByteArray::fromHex(digits);
  }
  QImage image;
  if (!image.loadFromData(data, pict.kind == Picture::Kind::kPng ? "PNG" : "JPEG")) {
    m_damaged = true;
    return;
  }

  double width = image.width();
  double height = image.height();
  // A goal size in twips replaces the pixel size only when both goal dimensions are given;
  // 1440×720 twips gives 96×48 px.
  if (pict.goalWidth > 0 && pict.goalHeight > 0) {
    width = pict.goalWidth / kTwipsPerPixel;
    height = pict.goalHeight / kTwipsPerPixel;
  }
  // Scale is clamped to 1–10000 percent. For example, \picscalex50 on 96 px gives 48 px, and zero
  // cannot collapse the image.
  width *= std::clamp(pict.scaleX, 1, 10000) / 100.0;
  height *= std::clamp(pict.scaleY, 1, 10000) / 100.0;

  const QString name = QStringLiteral("rtfimage://%1").arg(++m_imageCount);
  m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
  // The picture is inserted into a block that carries the current paragraph format.
  ApplyBlockFormat();
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(width);
  format.setHeight(height);
  m_cursor.insertImage(format);
  // An image counts as content, so Read does not trim a paragraph that ends after it.
  m_lastWasBreak = false;
}

bool CRtfReader::HandleSpecialCharacter(const QByteArray& word) {
  struct Special {
    const char* word;
    char16_t ch;
  };
  static constexpr std::array<Special, 12> kSpecials = {{{"tab", u'\t'},
                                                         {"emdash", 0x2014},
                                                         {"endash", 0x2013},
                                                         {"bullet", 0x2022},
                                                         {"lquote", 0x2018},
                                                         {"rquote", 0x2019},
                                                         {"ldblquote", 0x201C},
                                                         {"rdblquote", 0x201D},
                                                         {"emspace", 0x2003},
                                                         {"enspace", 0x2002},
                                                         {"qmspace", 0x2005},
                                                         {"line", 0x2028}}};
  for (const Special& s : kSpecials) {
    if (word == s.word) {
      EmitChar(s.ch);
      return true;
    }
  }
  // A page break becomes an ordinary paragraph break.
  if (word == "par" || word == "page") {
    ParagraphBreak();
    return true;
  }
  if (word == "cell" || word == "nestcell") {
    // \cell only marks the cell's end. The tab is added when the row's next text arrives, so the
    // last cell before \row adds no trailing tab.
    m_cellPending = true;
    return true;
  }
  if (word == "row" || word == "nestrow") {
    m_cellPending = false;
    ParagraphBreak();
    return true;
  }
  return false;
}

bool CRtfReader::HandleCharacterWord(const QByteArray& word, bool hasParam, int param) {
  CharState& c = state().chars;
  // A toggle word without a number switches on; with 0, off.
  const bool on = !hasParam || param != 0;
  if (word == "plain") {
    // \plain resets every character property to its default, including font -1.
    c = CharState{};
  } else if (word == "b") {
    c.bold = on;
  } else if (word == "i") {
    c.italic = on;
  } else if (word == "ul" || word == "uld" || word == "uldash" || word == "uldb" || word == "ulth" || word == "ulw" ||
             word == "ulwave") {
    c.underline = on;
  } else if (word == "ulnone") {
    c.underline = false;
  } else if (word == "strike") {
    c.strike = on;
  } else if (word == "super") {
    c.verticalAlign = 1;
  } else if (word == "sub") {
    c.verticalAlign = -1;
  } else if (word == "nosupersub") {
    c.verticalAlign = 0;
  } else if (word == "fs") {
    // A missing or non-positive size gives 24 half points, and the value is capped at 3276, which
    // is 1638 pt.
    c.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : kDefaultHalfPoints;
  } else if (word == "f") {
    c.font = hasParam ? param : -1;
  } else if (word == "cf") {
    // A negative colour number becomes 0, the automatic colour.
    c.colour = hasParam ? std::max(param, 0) : 0;
  } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
    // Highlight, \cb and \chcbpat all set the same background.
    c.background = hasParam ? std::max(param, 0) : 0;
  } else {
    return false;
  }
  return true;
}

bool CRtfReader::HandleParagraphWord(const QByteArray& word, bool hasParam, int param) {
  ParaState& p = state().para;
  const int value = hasParam ? std::clamp(param, -31680, 31680) : 0;  // at most 22 inches
  if (word == "pard")
    p = ParaState{};
  else if (word == "ql")
    p.alignment = Qt::AlignLeft;
  else if (word == "qc")
    p.alignment = Qt::AlignHCenter;
  else if (word == "qr")
    p.alignment = Qt::AlignRight;
  else if (word == "qj")
    p.alignment = Qt::AlignJustify;
  else if (word == "li")
    p.leftIndent = value;
  else if (word == "ri")
    p.rightIndent = value;
  else if (word == "fi")
    p.firstIndent = value;
  else if (word == "sb")
    p.spaceBefore = value;
  else if (word == "sa")
    p.spaceAfter = value;
  else if (word == "intbl")
    p.inTable = true;
  else
    return false;
  return true;
}

void CRtfReader::OnControlSymbol(const RtfToken& token) {
  // The symbol is the first byte of the token's word; \' carries its byte in param.
  const char symbol = token.word.isEmpty() ? '\0' : token.word[0];
  if (symbol == '*') {
    m_ignorableNext = true;
    return;
  }
  m_ignorableNext = false;
  const Destination dest = state().destination;
  if (dest == Destination::kSkip) return;
  if (symbol == '\'') {
    // A negative \' value marks damage and produces no character.
    if (token.param < 0) {
      m_damaged = true;
      return;
    }
    if (dest == Destination::kFontTable) {
      // In the font table, \' bytes go into the name as raw bytes.
      m_fontName += static_cast<char>(token.param);
      return;
    }
    if (dest != Destination::kText) return;
    if (m_skipFallback > 0) {
      --m_skipFallback;
      return;
    }
    EmitByte(static_cast<unsigned char>(token.param));
    return;
  }
  if (dest != Destination::kText) return;
  if (m_skipFallback > 0) {
    --m_skipFallback;
    return;
  }
  switch (symbol) {
    case '\\':
    case '{':
    case '}':
      // Escaped braces and backslashes are emitted as literal characters.
      EmitChar(static_cast<char32_t>(symbol));
      break;
    case '~':
      EmitChar(0x00A0);
      break;
    case '_':
      EmitChar(0x2011);
      break;
    case '-':  // an optional hyphen: shown only where a word processor breaks the word
    default:
      break;
  }
}

void CRtfReader::OnText(const QByteArray& bytes) {
  // Text cancels a pending \* marker.
  m_ignorableNext = false;
  const Destination dest = state().destination;
  switch (dest) {
    case Destination::kSkip:
      return;
    case Destination::kFontTable: {
      // A semicolon ends a font entry. A name split across several text tokens accumulates until
      // then.
      for (char c : bytes) {
        if (c == ';')
          FinishFontEntry();
        else
          m_fontName += c;
      }
      return;
    }
    case Destination::kColorTable:
      for (char c : bytes) {
        if (c != ';') continue;
        // An entry with no components is the automatic colour; otherwise a missing component
        // counts as 0, so "\red255;" gives (255, 0, 0).
        if (m_red < 0 && m_green < 0 && m_blue < 0)
          m_colours.emplace_back(std::nullopt);  // the automatic colour
        else
          m_colours.emplace_back(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
        m_red = m_green = m_blue = -1;
      }
      return;
    case Destination::kPicture:
      // Hex text is collected raw and filtered when the picture finishes.
      m_picture.hex += bytes;
      return;
    case Destination::kText:
      break;
  }
  qsizetype i = 0;
  while (i < bytes.size() && m_skipFallback > 0) {
    ++i;
    --m_skipFallback;
  }
  if (i >= bytes.size()) return;
  const QByteArrayView rest(bytes.constData() + i, bytes.size() - i);
  if (m_decoder) {
    EmitText(m_decoder->decode(rest));
    return;
  }
  QString text;
  text.reserve(rest.size());
  for (char c : rest) text += DecodeByte(static_cast<unsigned char>(c));
  EmitText(text);
}

QChar CRtfReader::DecodeByte(unsigned char byte) {
  return QChar(static_cast<char16_t>(Cp1252ToUnicode(byte)));
}

void CRtfReader::EmitByte(unsigned char byte) {
  if (m_decoder) {
    const char raw = static_cast<char>(byte);
    // When the decoder yields nothing for this single byte, the byte goes through the 1252 table
    // instead.
    const QString decoded = m_decoder->decode(QByteArrayView(&raw, 1));
    if (!decoded.isEmpty()) {
      EmitText(decoded);
      return;
    }
  }
  EmitText(QString(DecodeByte(byte)));
}

void CRtfReader::EmitChar(char32_t ch) {
  if (ch == 0) return;
  EmitText(QString::fromUcs4(&ch, 1));
}

void CRtfReader::EmitText(const QString& text) {
  // Text arriving outside the text destination is dropped, for example a \tab inside the font
  // table.
  if (state().destination != Destination::kText || text.isEmpty()) return;
  if (m_cellPending) {
    m_cellPending = false;
    // A tab is added only when the row already has content, so an empty first cell adds no leading
    // tab.
    if (!m_pending.isEmpty() || m_cursor.positionInBlock() > 0) {
      // The tab goes in the format of the cell that ended.
      m_pending += QLatin1Char('\t');
    }
  }
  // A format change flushes the old run first; the tab added above joins that old run.
  if (!m_pending.isEmpty() && !(m_pendingChars == state().chars)) Flush();
  if (m_pending.isEmpty()) m_pendingChars = state().chars;
  m_pending += text;
  m_lastWasBreak = false;
}

void CRtfReader::Flush() {
  if (m_pending.isEmpty()) return;
  // The current group's paragraph format is applied to the block the text is inserted into.
  ApplyBlockFormat();
  m_cursor.insertText(m_pending, MakeCharFormat(m_pendingChars));
  m_pending.clear();
}

void CRtfReader::ApplyBlockFormat() {
  const ParaState& p = state().para;
  QTextBlockFormat format;
  format.setAlignment(p.alignment);
  // Twips become pixels at 15 per pixel; for example, \li720 gives a 48 px left margin.
  format.setLeftMargin(p.leftIndent / kTwipsPerPixel);
  format.setRightMargin(p.rightIndent / kTwipsPerPixel);
  format.setTextIndent(p.firstIndent / kTwipsPerPixel);
  format.setTopMargin(p.spaceBefore / kTwipsPerPixel);
  format.setBottomMargin(p.spaceAfter / kTwipsPerPixel);
  m_cursor.setBlockFormat(format);
}

void CRtfReader::ParagraphBreak() {
  if (state().destination != Destination::kText) return;
  Flush();
  // The flag is cleared so a pending cell end never carries a tab into the next paragraph.
  m_cellPending = false;
  // The paragraph being ended gets the current format here; the new block gets its own format at
  // its first flush or break.
  ApplyBlockFormat();
  // The new paragraph's mark carries the format of the text before it, so an empty paragraph has
  // the height of its line.
  m_cursor.insertBlock(QTextBlockFormat(), MakeCharFormat(state().chars));
  m_lastWasBreak = true;
}

QTextCharFormat CRtfReader::MakeCharFormat(const CharState& c) const {
  QTextCharFormat format;
  // Font -1 falls back to \deff. A number missing from the table leaves the family unset, so the
  // document's default font applies.
  const int fontNumber = c.font >= 0 ? c.font : m_defaultFont;
  auto face = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const auto& f) { return f.first == fontNumber; });
  if (face != m_fonts.end()) format.setFontFamilies(QStringList{face->second});
  // Half points become points: 24 gives 12 pt.
  format.setFontPointSize(c.halfPoints / 2.0);
  format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(c.italic);
  format.setFontUnderline(c.underline);
  format.setFontStrikeOut(c.strike);
  if (c.verticalAlign > 0)
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  else if (c.verticalAlign < 0)
    format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  auto colour = [&](int number) -> std::optional<QColor> {
    // A number outside the table gives no colour, and so does an automatic entry.
    if (number < 0 || static_cast<std::size_t>(number) >= m_colours.size()) return std::nullopt;
    return m_colours[static_cast<std::size_t>(number)];
  };
  if (auto fg = colour(c.colour)) format.setForeground(*fg);
  // Background 0 is "none", whatever the table's first entry says.
  if (auto bg = c.background > 0 ? colour(c.background) : std::nullopt) format.setBackground(*bg);
  return format;
}

}  // namespace

// Replaces the content of into. Returns false for damaged input, while keeping everything that was
// read.
bool LoadRtf(QTextDocument& into, const QByteArray& rtf) {
  CRtfReader reader(into, rtf);
  return reader.Read();
}

}  // namespace vek
