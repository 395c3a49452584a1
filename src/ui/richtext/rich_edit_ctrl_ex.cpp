/*
 * Wraps a read-only text box around a CMarkupDocument, which holds the content. Each change goes
 * to the markup first; Display then renders the markup's RTF into the box through LoadRtf.
 * AppendMarkup and ClearText only change the markup, so nothing appears until ShowText,
 * InsertText, InsertImage or Compose calls Display. Copying builds its data with
 * SelectionMimeData, and pasting is refused.
 */
#include "ui/richtext/rich_edit_ctrl_ex.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <span>
#include <string>

#include "ui/richtext/rtf_export.h"
#include "ui/richtext/rtf_reader.h"

namespace vek {

namespace {

RgbColour ToRgb(const QColor& c) {
  return Rgb(c.red(), c.green(), c.blue());
}

std::string ToStd(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

CharFormat PaletteBaseFormat(const QWidget& widget) {
  const QPalette& palette = widget.palette();
  // Uses the palette's Text and Base roles as foreground and background. It is read once, in the
  // constructor's initialiser list.
  return BaseCharFormat(ToRgb(palette.color(QPalette::Text)), ToRgb(palette.color(QPalette::Base)));
}

CRichEditCtrlEx::CRichEditCtrlEx(QWidget* parent) : QTextEdit(parent), m_markup(PaletteBaseFormat(*this)) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setAcceptRichText(true);
  setUndoRedoEnabled(false);
  Display();
}

void CRichEditCtrlEx::AppendMarkup(std::string_view line) {
  m_markup.AppendMarkup(line);
}

void CRichEditCtrlEx::ClearText() {
  m_markup.ClearText();
}

void CRichEditCtrlEx::ShowText() {
  m_markup.ShowText();
  Display();
}

bool CRichEditCtrlEx::SetRtf(const QByteArray& rtf) {
  // The bytes are stored in the markup as well, so Rtf and SaveAsRtf return this document
  // afterwards. The box is loaded straight from the given bytes and put back at the top, rather
  // than keeping the scroll position as Display does.
  m_markup.ShowText(ToStd(rtf));
  QTextDocument* doc = document();
  const bool ok = LoadRtf(*doc, rtf);
  moveCursor(QTextCursor::Start);
  return ok;
}

void CRichEditCtrlEx::InsertText(std::string_view text) {
  m_markup.InsertText(text);
  Display();
}

bool CRichEditCtrlEx::InsertImage(const QImage& image, QString* error) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Both failure paths return before the markup is touched, so the shown content and the markup
  // stay unchanged.
  if (image.isNull() || !image.save(&buffer, "PNG")) {
    if (error) *error = QStringLiteral("The picture could not be encoded.");
    return false;
  }
  std::string reason;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                            static_cast<std::size_t>(png.size()));
  if (!m_markup.InsertPng(bytes, &reason)) {
    if (error) *error = QString::fromStdString(reason);
    return false;
  }
  Display();
  return true;
}

bool CRichEditCtrlEx::SaveAsRtf(const QString& path, QString* error) const {
  std::string reason;
  // The path goes through the local file-name encoding, and the reason text comes back through the
  // matching decoding.
  if (!m_markup.SaveAsRtf(ToStd(QFile::encodeName(path)), &reason)) {
    if (error) *error = QFile::decodeName(QByteArray::fromStdString(reason));
    return false;
  }
  return true;
}

void CRichEditCtrlEx::Compose(const std::function<void(CMarkupDocument&)>& fill) {
  fill(m_markup);
  Display();
}

QByteArray CRichEditCtrlEx::Rtf() const {
  const std::string& rtf = m_markup.Rtf();
  return QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size()));
}

void CRichEditCtrlEx::Display() {
  // The page is rebuilt on every recalculation; keep the reader where they were.
  const int scroll = verticalScrollBar()->value();
  // Loading clears and refills the whole document from the markup's RTF, so the scroll value has
  // to be read before the load and set after it.
  LoadRtf(*document(), Rtf());
  verticalScrollBar()->setValue(scroll);
}

QMimeData* CRichEditCtrlEx::createMimeDataFromSelection() const {
  return SelectionMimeData(textCursor());
}

}  // namespace vek
