// The Help Topics window: the compiled-in guide, its pictures, its internal links and headings.
#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "ui/guide/guide_anchors.h"
#include "ui/guide/user_guide.h"

using namespace vek;

namespace {

// Reads the guide's Markdown from the resource file, or returns an empty string if it cannot be
// opened; the empty text then yields no targets, so the non-empty checks in the tests fail.
QString GuideText() {
  QFile file(QStringLiteral(":/guide/user-guide.md"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Link targets of the Markdown text: pictures ("![..](x)") and links ("[..](x)") separately.
QStringList Targets(const QString& markdown, bool pictures) {
  // Capture 1 is the optional "!" that marks a picture and capture 2 is the target, which stops at
  // the first ")" or whitespace; a target holding a space or a title part is therefore not matched
  // at all.
  static const QRegularExpression link(QStringLiteral(R"((!?)\[[^\]]*\]\(([^)\s]+)\))"));
  QStringList out;
  for (auto it = link.globalMatch(markdown); it.hasNext();) {
    const auto m = it.next();
    // Keeps a match only when its kind agrees with the flag: pictures true keeps only "![..](x)"
    // targets, false keeps only plain "[..](x)" links.
    if ((m.captured(1) == QLatin1String("!")) == pictures) out << m.captured(2);
  }
  return out;
}

struct HeadingBlock {
  int level;
  QString text;
};

// Walks every block of the rendered document in order and keeps those whose block format has a
// heading level above zero, together with the visible heading text.
QList<HeadingBlock> Headings(const QTextDocument& doc) {
  QList<HeadingBlock> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() > 0) out.push_back({b.blockFormat().headingLevel(), b.text()});
  return out;
}

// Collects the image format of every image fragment in document order, so a picture shown twice is
// listed twice, as the Markdown target list would list it.
QList<QTextImageFormat> Pictures(const QTextDocument& doc) {
  QList<QTextImageFormat> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) out << it.fragment().charFormat().toImageFormat();
  return out;
}

}  // namespace

class UserGuideTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test opens its own window and waits until it is exposed, so layout and picture scaling
  // have run before anything is checked.
  void init() {
    window = OpenUserGuide(nullptr);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }
  void cleanup() {
    if (window) window->close();
    // The QPointer turns null only once the window object is destroyed; QTRY_VERIFY keeps the
    // event loop running until the deferred deletion has happened.
    QTRY_VERIFY(window.isNull());  // deleted on close, so the next test opens a fresh one
  }

  void opensTheCompiledInGuideInOneNonModalWindow() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Vek User Guide"));
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    CGuideBrowser* browser = window->browser();
    QCOMPARE(browser->source(), QUrl(QStringLiteral("qrc:/guide/user-guide.md")));
    QCOMPARE(browser->sourceType(), QTextDocument::MarkdownResource);
    // Rendered as Markdown, not shown as its source text.
    const QString shown = browser->document()->toPlainText();
    // The rendered plain text starts with the top heading's words; a leftover "## " marker or "]("
    // link syntax would mean the Markdown source was shown as text.
    QVERIFY(shown.startsWith(QStringLiteral("Vek User Guide")));
    QVERIFY(!shown.contains(QStringLiteral("## ")));
    QVERIFY(!shown.contains(QStringLiteral("](")));
    // Help Topics again brings the same window forward instead of opening another.
    QCOMPARE(OpenUserGuide(nullptr), window.data());
  }

  void hasAWorkedExampleForEachTopologyFamily() {
    const QList<HeadingBlock> headings = Headings(*window->browser()->document());
    auto has = [&](int level, const QString& text) {
      return std::any_of(headings.begin(), headings.end(),
                         [&](const HeadingBlock& h) { return h.level == level && h.text == text; });
    };
    // Each topic must be a level-2 heading with exactly this text; QVERIFY2 names the one that is
    // missing.
    for (const char* text :
         {"Worked example: buck converter", "Worked example: forward converter", "Worked example: flyback converter",
          "Worked example: boost converter", "Getting started", "Analog compensator design",
          "Digital compensator design", "Frequency-response measurements", "Verifying with LTspice",
          "Verifying with ngspice", "The command-line front end"})
      QVERIFY2(has(2, QString::fromUtf8(text)), text);
  }

  void everyPictureIsCompiledInAndShown() {
    const QStringList named = Targets(GuideText(), true);
    QVERIFY(!named.isEmpty());
    QSet<QString> resourcePictures;
    // Lists every file in the images resource folder as a ":/guide/images/..." path, so each
    // picture the guide names can be crossed off and any left over reported.
    for (QDirIterator it(QStringLiteral(":/guide/images")); it.hasNext();) resourcePictures << it.next();
    const QUrl base = window->browser()->source();
    for (const QString& name : named) {
      // The browser's source is a qrc URL, so a relative picture name resolves to a qrc URL;
      // prefixing ":" to its path gives the resource path that QImage opens.
      const QUrl url = base.resolved(QUrl(name));
      QCOMPARE(url.scheme(), QStringLiteral("qrc"));
      const QString file = u':' + url.path();
      QVERIFY2(!QImage(file).isNull(), qPrintable(name + QStringLiteral(" is not in the program")));
      resourcePictures.remove(file);
    }
    // Nothing is compiled in that the guide does not show.
    QVERIFY2(resourcePictures.isEmpty(), qPrintable(QStringList(resourcePictures.values()).join(u' ')));
    // The browser resolved each picture to the same resource: the document holds exactly them.
    QStringList inDocument;
    // Each image name in the document must also load through the browser's own loadResource, so
    // the browser resolves names the way this test does.
    for (const QTextImageFormat& f : Pictures(*window->browser()->document())) {
      inDocument << f.name();
      QVERIFY(!window->browser()->loadResource(QTextDocument::ImageResource, base.resolved(QUrl(f.name()))).isNull());
    }
    // Order and repeats count: the document's pictures must match the Markdown picture targets one
    // for one.
    QCOMPARE(inDocument, named);
  }

  void picturesAreScaledToTheWindowKeepingTheirShape() {
    window->resize(640, 600);
    QTRY_COMPARE(window->width(), 640);
    CGuideBrowser* browser = window->browser();
    // Each picture's width must be the smaller of its natural width and this limit, with the
    // height following the natural aspect ratio; for example a 1000 by 500 picture with a limit of
    // 600 becomes 600 by 300.
    const int limit = browser->pictureWidthLimit();
    QVERIFY(limit < 640);
    const QUrl base = browser->source();
    bool scaledOne = false;
    for (const QTextImageFormat& f : Pictures(*browser->document())) {
      const QSize natural = QImageReader(u':' + base.resolved(QUrl(f.name())).path()).size();
      QVERIFY(f.width() <= limit);
      QCOMPARE(qRound(f.width()), std::min(natural.width(), limit));
      QVERIFY(qAbs(f.height() / f.width() - double(natural.height()) / natural.width()) < 1e-9);
      scaledOne = scaledOne || natural.width() > limit;
    }
    // At least one picture must be wider than the limit, otherwise this part would not exercise
    // scaling at all.
    QVERIFY(scaledOne);
    // Wider again: the pictures grow back, never beyond their own size.
    window->resize(1900, 900);
    // The limit follows the window size only after the resize is processed, so the test waits for
    // it before checking that every picture is back at exactly its natural width.
    QTRY_VERIFY(browser->pictureWidthLimit() > 1100);
    for (const QTextImageFormat& f : Pictures(*browser->document())) {
      const QSize natural = QImageReader(u':' + base.resolved(QUrl(f.name())).path()).size();
      QCOMPARE(qRound(f.width()), natural.width());
    }
  }

  void internalLinksJumpToTheirHeadings() {
    CGuideBrowser* browser = window->browser();
    const QStringList anchors = browser->headingAnchors();
    QVERIFY(anchors.contains(QStringLiteral("worked-example-flyback-converter")));
    QStringList internal;
    // Targets starting with "#" point at headings inside the guide; the "#" is dropped so they can
    // be compared with the browser's anchor names.
    for (const QString& target : Targets(GuideText(), false)) {
      if (target.startsWith(u'#'))
        internal << target.mid(1);
      else  // anything else would be a dead link inside the program
        QVERIFY2(target.startsWith(QLatin1String("https://")) || target.startsWith(QLatin1String("http://")),
                 qPrintable(target));
    }
    QVERIFY(!internal.isEmpty());
    for (const QString& anchor : internal) QVERIFY2(anchors.contains(anchor), qPrintable(anchor));

    // Following a link scrolls the heading to the top, without reloading the document.
    window->resize(900, 500);
    QScrollBar* bar = browser->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    const QTextDocument* before = browser->document();
    browser->setSource(QUrl(QStringLiteral("#worked-example-boost-converter")));
    QTRY_VERIFY(bar->value() > 0);
    // The same document pointer after following the fragment link shows that the browser scrolled
    // rather than loading the guide again.
    QCOMPARE(browser->document(), before);
    QTextBlock boost;
    for (QTextBlock b = before->begin(); b.isValid(); b = b.next())
      if (b.text() == QLatin1String("Worked example: boost converter")) boost = b;
    QVERIFY(boost.isValid());
    const int top = qRound(before->documentLayout()->blockBoundingRect(boost).top());
    // The heading's top in document coordinates must lie within 40 pixels of the scroll position,
    // unless the bar is at its maximum because the heading is too close to the end to reach the
    // top.
    QVERIFY(qAbs(bar->value() - top) < 40 || bar->value() == bar->maximum());
    // Back returns to the beginning.
    QVERIFY(browser->isBackwardAvailable());
    browser->backward();
    QTRY_COMPARE(bar->value(), 0);
    QVERIFY(browser->openExternalLinks());
  }

  void anchorsAreMadeAsOnTheHostingSites() {
    QCOMPARE(HeadingAnchor(QStringLiteral("Worked example: buck converter")),
             QStringLiteral("worked-example-buck-converter"));
    // Letters are lower-cased, punctuation such as "#", "(", "." and ":" is dropped, and each
    // space becomes one hyphen, so two spaces give two hyphens; underscores and non-ASCII letters
    // are kept.
    QCOMPARE(HeadingAnchor(QStringLiteral("Copying the #define blocks")), QStringLiteral("copying-the-define-blocks"));
    QCOMPARE(HeadingAnchor(QStringLiteral("Importing a measurement (.bode3)")),
             QStringLiteral("importing-a-measurement-bode3"));
    QCOMPARE(HeadingAnchor(QStringLiteral("Two  spaces and snake_case")), QStringLiteral("two--spaces-and-snake_case"));
    QCOMPARE(HeadingAnchor(QStringLiteral("Größe über µH")), QStringLiteral("größe-über-µh"));

    QTextDocument doc;
    // Repeated heading texts get "-1", "-2" suffixes in document order whatever their level, and
    // AddHeadingAnchors returns the anchor of every heading in that order.
    doc.setMarkdown(QStringLiteral("# Notes\n\ntext\n\n## Notes\n\n## Other\n\n### Notes\n"));
    QCOMPARE(AddHeadingAnchors(doc), (QStringList{QStringLiteral("notes"), QStringLiteral("notes-1"),
                                                  QStringLiteral("other"), QStringLiteral("notes-2")}));
  }

 private:
  // A QPointer, so cleanup can tell when the window that deletes itself on close is gone.
  QPointer<CUserGuideWindow> window;
};

QTEST_MAIN(UserGuideTest)
#include "user_guide_test.moc"
