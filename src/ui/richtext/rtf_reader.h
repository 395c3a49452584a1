#pragma once

#include <QByteArray>
#include <QTextDocument>

namespace vek {

// Qt shows rich text as HTML or Markdown only, so the RTF this program writes (the summary, the
// LTspice results) and the RTF documents it ships (licence and information texts saved by a word
// processor) are read here into a QTextDocument.
//
// The reader knows character formats (\b \i \ul \ulnone \fs \f \cf \highlight \cb \plain),
// paragraphs (\par \pard \line \tab, \ql \qc \qr \qj, \li \ri \fi, \sb \sa), the font and colour
// tables, characters (\'hh in the document's ANSI code page, \uN with \ucN fallback skipping, the
// escaped symbols and the named punctuation words), embedded PNG and JPEG pictures (\pict with
// \pngblip or \jpegblip, sized by \picwgoal/\pichgoal and \picscalex/\picscaley) and tables, which
// it flattens to one paragraph per row with the cells separated by tabs. Style sheets, information
// groups, "\*" destinations, headers and footers and every unknown control word are skipped.
//
// Replaces the content of `into` with what the RTF shows. Returns false when the input is not a
// complete RTF document (no "{\rtf" header, unbalanced braces, a truncated picture); what could be
// read is then still in `into`. Never throws, and every input ends in time linear in its length.
bool LoadRtf(QTextDocument& into, const QByteArray& rtf);

}  // namespace vek
