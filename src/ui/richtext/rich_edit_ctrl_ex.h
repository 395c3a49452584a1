#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextEdit>
#include <functional>
#include <string_view>

#include "report/markup_document.h"

namespace vek {

// The read-only rich-text box of the pages that compose formatted text at run time (the summary,
// the LTspice results) and of the licence dialog. Pages append lines of markup, show them, insert
// pictures at the end and save the whole as RTF; the RTF is built by CMarkupDocument and read into
// the box by LoadRtf, so what is saved is exactly what is shown. The user can select text with the
// mouse and keyboard, select everything with Ctrl+A and copy with Ctrl+C as rich and plain text.
class CRichEditCtrlEx : public QTextEdit {
  Q_OBJECT
 public:
  explicit CRichEditCtrlEx(QWidget* parent = nullptr);

  // One line of markup, kept until ShowText (see CMarkupDocument::AppendMarkup).
  void AppendMarkup(std::string_view line);
  // Empties the kept lines; the display changes at the next ShowText.
  void ClearText();
  // Shows the kept lines.
  void ShowText();
  // Shows a complete RTF document (a stored one such as the licence text) instead of the lines.
  // False when the RTF is damaged; what could be read is shown.
  bool SetRtf(const QByteArray& rtf);

  // Inserts text at the end of the shown content; "\r", "\n" and "\r\n" each end a paragraph.
  void InsertText(std::string_view text);
  // Inserts a picture at the end of the shown content, embedded in the RTF as PNG.
  bool InsertImage(const QImage& image, QString* error = nullptr);

  // Writes the shown content (text and pictures) to path as RTF, replacing any file there only by a
  // complete new one. False with a reason naming the path when the file cannot be written.
  bool SaveAsRtf(const QString& path, QString* error = nullptr) const;

  // Lets a builder of whole documents (the summary) work on the content directly; the box then
  // shows the result once.
  void Compose(const std::function<void(CMarkupDocument&)>& fill);

  // The shown content as RTF.
  QByteArray Rtf() const;
  const CMarkupDocument& markup() const { return m_markup; }

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData*) const override { return false; }

 private:
  void Display();

  CMarkupDocument m_markup;
};

// The base format of the markup in this widget's palette: the window-text colour on the window
// colour.
CharFormat PaletteBaseFormat(const QWidget& widget);

}  // namespace vek
