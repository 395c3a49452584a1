/*
 * Turns a text cursor's selection into a standalone RTF document and bundles it with HTML and
 * plain text for the clipboard. SelectionToRtf walks the selected blocks and their fragments and
 * writes each run into a body. While it does, Tables collects the fonts and colours the runs use.
 * The font and colour tables are written only after the walk, then placed before the body, because
 * the numbers the body uses come from that walk. Pictures are re-encoded as PNG and written
 * through AppendPngPicture.
 */
#include "ui/richtext/rtf_export.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QUrl>
#include <span>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "report/rtf_picture.h"
#include "report/rtf_text.h"

namespace vek {

namespace {

struct Tables {
  std::vector<QString> fonts;
  std::vector<QColor> colours;

  // This is a linear search by face name, and the index is the \f number. The first face met
  // therefore becomes font 0, which the header's \deff0 makes the default.
  int Font(const QString& face) {
    for (std::size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == face) return static_cast<int>(i);
    fonts.push_back(face);
    return static_cast<int>(fonts.size()) - 1;
  }
  // 1-based: entry 0 of the written table is the automatic colour.
  int Colour(const QColor& colour) {
    // Colours are compared after conversion to RGB. For example, the first colour gets 1, a
    // different one gets 2, and a repeat of the first gets 1 again.
    const QColor rgb = colour.toRgb();
    for (std::size_t i = 0; i < colours.size(); ++i)
      if (colours[i] == rgb) return static_cast<int>(i) + 1;
    colours.push_back(rgb);
    return static_cast<int>(colours.size());
  }
};

std::string Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void AppendRun(std::string& body, Tables& tables, const QTextCharFormat& format, const QString& text,
               const QFont& defaultFont) {
  // When the format names no family, the face falls back to the document's default font.
  QString face = format.fontFamilies().toStringList().value(0);
  if (face.isEmpty()) face = defaultFont.family();
  double points = format.fontPointSize();
  // Text sized in pixels (the log lists) is copied at 96 pixels to the inch.
  if (points <= 0 && format.intProperty(QTextFormat::FontPixelSize) > 0)
    points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
  // Sizes are tried in order: the format's points, then its pixel size at 0.75 points per pixel
  // (16 px gives 12 pt), then the document font, then 10 points.
  if (points <= 0) points = defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 10.0;
  // \fs counts half points, rounded to the nearest: 10.5 pt gives 21, and 9.25 pt gives 19.
  body += CFormat("{\\f%d\\fs%d", tables.Font(face), static_cast<int>(points * 2 + 0.5));
  // A colour is written only when a real brush is set explicitly, so unformatted text keeps the
  // reader's automatic colour.
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
    body += CFormat("\\cf%d", tables.Colour(format.foreground().color()));
  if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
    body += CFormat("\\highlight%d", tables.Colour(format.background().color()));
  // Any weight above Normal, such as DemiBold, is written as plain \b.
  if (format.fontWeight() > QFont::Normal) body += "\\b";
  if (format.fontItalic()) body += "\\i";
  if (format.fontUnderline()) body += "\\ul";
  // The space ends the last control word, so run text that starts with a letter or digit is not
  // read as part of it.
  body += ' ';
  // A line break inside a paragraph is the one character that needs a control word of its own.
  QString rest = text;
  // Each line separator becomes a split point, and the pieces are written escaped with \line
  // between them.
  rest.replace(QChar::LineSeparator, QChar(0xE000));
  const QStringList parts = rest.split(QChar(0xE000));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) body += "\\line ";
    AppendRtfText(body, Utf8(parts[i]));
  }
  body += '}';
}

void AppendImage(std::string& body, const QTextDocument& doc, const QTextImageFormat& format) {
  // The picture is looked up by the format's name among the document's image resources. A name
  // with no image behind it writes nothing.
  const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
  QImage image = resource.value<QImage>();
  if (image.isNull()) return;
  // The picture is scaled to its displayed size only when both dimensions are set, so the copy has
  // the size seen on screen.
  if (format.width() > 0 && format.height() > 0)
    image =
        image.scaled(qRound(format.width()), qRound(format.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                            static_cast<std::size_t>(png.size()));
  AppendPngPicture(body, bytes, nullptr);
}

}  // namespace

QByteArray SelectionToRtf(const QTextCursor& selection) {
  const QTextDocument* doc = selection.document();
  // Without a document the result is still a minimal RTF document, with no content.
  if (!doc) return QByteArray("{\\rtf1\\ansi }");
  int start = selection.selectionStart();
  int end = selection.selectionEnd();
  if (start == end) {
    start = 0;
    // Qt's character count includes the final paragraph separator, which a selection can never
    // cover, so one is subtracted.
    end = doc->characterCount() - 1;
  }

  Tables tables;
  std::string body;
  const QFont defaultFont = doc->defaultFont();
  // The loop starts at the block holding start and stops at the first block beginning after end.
  for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() <= end; block = block.next()) {
    if (block.position() + block.length() <= start) continue;
    body += "\\pard";
    // Left alignment writes nothing because \pard already resets the paragraph to left.
    switch (block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
      case Qt::AlignHCenter:
        body += "\\qc";
        break;
      case Qt::AlignRight:
        body += "\\qr";
        break;
      case Qt::AlignJustify:
        body += "\\qj";
        break;
      default:
        break;
    }
    body += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Fragments are clipped to the selection. For example, a fragment at 10–20 with a selection
      // of 15–30 writes its text from offset 5, 5 characters long.
      const int fragStart = std::max(fragment.position(), start);
      const int fragEnd = std::min(fragment.position() + fragment.length(), end);
      if (fragStart >= fragEnd) continue;
      const QTextCharFormat format = fragment.charFormat();
      // An image occupies one character position and is written as a picture, not as a text run.
      if (format.isImageFormat()) {
        AppendImage(body, *doc, format.toImageFormat());
        continue;
      }
      const QString text = fragment.text().mid(fragStart - fragment.position(), fragEnd - fragStart);
      AppendRun(body, tables, format, text, defaultFont);
    }
    // The paragraph mark is copied when the selection runs past the block's end.
    if (block.position() + block.length() - 1 < end) body += "\\par\r\n";
  }

  // The header is built last so the tables can list exactly what the body used.
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
  for (std::size_t i = 0; i < tables.fonts.size(); ++i) {
    rtf += CFormat("{\\f%d\\fnil\\fcharset0 ", static_cast<int>(i));
    AppendRtfText(rtf, Utf8(tables.fonts[i]));
    rtf += ";}";
  }
  // The empty first entry, the semicolon straight after \colortbl, is the automatic colour, so
  // written colours start at 1 as Tables::Colour numbers them.
  rtf += "}{\\colortbl;";
  for (const QColor& c : tables.colours)
    rtf += CFormat("\\red%03d\\green%03d\\blue%03d;", c.red(), c.green(), c.blue());
  rtf += "}\r\n";
  rtf += body;
  rtf += "}\r\n";
  return QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size()));
}

QMimeData* SelectionMimeData(const QTextCursor& selection) {
  // A new object is returned each time; Qt's clipboard takes ownership of what
  // createMimeDataFromSelection returns.
  auto* mime = new QMimeData;
  const QByteArray rtf = SelectionToRtf(selection);
  // "text/rtf" and "application/rtf" are what word processors on X11 and Wayland offer and take;
  // Qt maps "text/rtf" to the "Rich Text Format" clipboard format on Windows.
  mime->setData(QStringLiteral("text/rtf"), rtf);
  mime->setData(QStringLiteral("application/rtf"), rtf);
  // The HTML and plain text come from Qt's own fragment of the selection, not from the RTF.
  const QTextDocumentFragment fragment(selection);
  mime->setHtml(fragment.toHtml());
  QString plain = fragment.toPlainText();
  // Qt's plain text uses Unicode separators, so they become newlines. Non-breaking spaces become
  // spaces, and the placeholder characters left by images are dropped.
  plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
  plain.replace(QChar::Nbsp, QLatin1Char(' '));
  plain.remove(QChar::ObjectReplacementCharacter);
  mime->setText(plain);
  return mime;
}

}  // namespace vek
