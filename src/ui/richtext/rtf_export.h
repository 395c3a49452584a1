#pragma once

#include <QByteArray>
#include <QTextCursor>

class QMimeData;

namespace vek {

// Writes the selected part of a text document as an RTF document, for the clipboard: the runs
// with their font, size, colour, background, bold, italic and underline (\f \fs \cf \highlight \b
// \i \ul), "\par" at paragraph ends, alignment, and pictures embedded as PNG. The selection's
// whole document when the cursor has no selection.
QByteArray SelectionToRtf(const QTextCursor& selection);

// The MIME data that Copy puts on the clipboard for a selection: rich text (RTF under the names
// word processors look for, and HTML) and plain text.
QMimeData* SelectionMimeData(const QTextCursor& selection);

}  // namespace vek
