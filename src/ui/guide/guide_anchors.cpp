#include "ui/guide/guide_anchors.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vek {

QString HeadingAnchor(const QString& headingText) {
  QString anchor;
  for (const QChar c : headingText.trimmed().toLower()) {
    if (c.isLetterOrNumber() || c == u'-' || c == u'_')
      anchor += c;
    else if (c == u' ')
      anchor += u'-';
  }
  return anchor;
}

QStringList AddHeadingAnchors(QTextDocument& document) {
  QStringList anchors;
  QHash<QString, int> seen;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() <= 0 || block.length() <= 1) continue;
    const QString base = HeadingAnchor(block.text());
    const int n = seen.value(base, 0);
    seen.insert(base, n + 1);
    const QString anchor = n == 0 ? base : base + u'-' + QString::number(n);
    anchors << anchor;
    // The name goes on the heading's text (not on an empty position), which is where the text
    // browser looks for it when it scrolls; an anchor without a link target shows no link style.
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorNames({anchor});
    cursor.mergeCharFormat(format);
  }
  return anchors;
}

}  // namespace vek
