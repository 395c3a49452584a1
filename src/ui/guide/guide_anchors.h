#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

namespace vek {

// The anchor name of a heading, made the way the usual Markdown hosting sites make it, so that a
// link such as [the buck example](#worked-example-buck-converter) works both there and in the
// program: letters and digits are lower-cased and kept, as are '-' and '_'; each space becomes '-';
// everything else is dropped.
QString HeadingAnchor(const QString& headingText);

// Gives every heading block of a document loaded from Markdown its anchor name (a second heading
// with the same text gets "-1", a third "-2", ...), so that links to "#anchor" can scroll to it.
// Returns the anchor names in document order.
QStringList AddHeadingAnchors(QTextDocument& document);

}  // namespace vek
