/*
 * Tests the RTF reader and the read-only rich edit box built on it. Each test loads RTF into a
 * QTextDocument and checks its text, character formats, alignment and pictures. The sources are
 * markup the program composes itself, a word-processor fixture, small damaged inputs, cut or
 * randomly mangled copies of the fixture, and the box's own clipboard and save output. The helpers
 * in the anonymous namespace turn a document into values that QCOMPARE can check. Throughout,
 * LoadRtf's return value means the input was complete, and the text it could read is kept either
 * way.
 */
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QLoggingCategory>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <span>

#include "report/markup_document.h"
#include "ui/richtext/rich_edit_ctrl_ex.h"
#include "ui/richtext/rtf_reader.h"

using namespace vek;

namespace {

// Gives one list entry per paragraph, in document order, without paragraph separators.
QStringList BlockTexts(const QTextDocument& doc) {
  QStringList texts;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) texts << b.text();
  return texts;
}

// The format of the first character of the first occurrence of text.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& text) {
  // A null cursor means the text is absent; otherwise the cursor selects the whole match.
  const QTextCursor found = doc.find(text);
  if (found.isNull()) {
    // Returns a default format instead of failing here, so the caller's comparison reports the
    // mismatch.
    qWarning() << "not found:" << text;
    return {};
  }
  // QTextCursor needs a non-const document; this cursor only reads.
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  // charFormat() reports the character before the cursor, so start + 1 gives the first matched
  // character: "Design" found at 0 is read at position 1, which is the 'D'.
  c.setPosition(found.selectionStart() + 1);
  return c.charFormat();
}

Qt::Alignment AlignmentOf(const QTextDocument& doc, const QString& text) {
  // Masking drops vertical flags, so the result compares directly with Qt::AlignHCenter,
  // AlignJustify or AlignRight.
  return doc.find(text).block().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

// Each picture sits in its own fragment with an image char format; the list is in document order.
std::vector<QTextImageFormat> Images(const QTextDocument& doc) {
  std::vector<QTextImageFormat> images;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) images.push_back(it.fragment().charFormat().toImageFormat());
  return images;
}

// Encodes through a QBuffer into the returned array; if the save fails, the array is returned
// empty.
QByteArray PngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

QByteArray ReadFixture(const char* name) {
  // VEK_TEST_DATA_DIR is a string literal joined at compile time; a missing fixture ends the whole
  // run through qFatal.
  QFile file(QStringLiteral(VEK_TEST_DATA_DIR "/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
  return file.readAll();
}

QByteArray FromStd(const std::string& s) {
  // Passes the length explicitly, so embedded zero bytes are kept.
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

class RtfReaderTest : public QObject {
  Q_OBJECT
 private slots:
  // What the program composes comes back with its text, formats and pictures.
  void engineMarkupRoundTrip() {
    CMarkupDocument box;
    box.AppendMarkup("<h1>Design Title</h1>");
    box.AppendMarkup("<b>Result:</b> <b><ok>PASS</ok></b>");
    box.AppendMarkup("<red>Warning:</red> beyond limit");
    // "%%" in markup comes back as a single "%", and the UTF-8 bytes are the micro sign.
    box.AppendMarkup(
        "C0 = 10 \xC2\xB5"
        "F, ripple 5 %%");
    // Only "a " is expected back from this line: the text from '<' on does not reach the fifth
    // block.
    box.AppendMarkup("a < b");
    box.ShowText();
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    const QByteArray png = PngOf(picture);
    box.InsertText("\r \n");
    // The PNG bytes are passed as an unsigned byte span over the QByteArray's storage, which must
    // outlive the call.
    QVERIFY(box.InsertPng(
        std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size()))));

    QTextDocument doc;
    QVERIFY(LoadRtf(doc, FromStd(box.Rtf())));
    const QStringList blocks = BlockTexts(doc);
    // Only the first five blocks are compared, because the inserted line break and the picture
    // follow them.
    QCOMPARE(blocks.mid(0, 5), (QStringList{"Design Title", "Result: PASS", "Warning: beyond limit",
                                            QString::fromUtf8("C0 = 10 \xC2\xB5"
                                                              "F, ripple 5 %"),
                                            "a "}));

    // The h1 heading is expected bold, underlined and 12 pt; ordinary text is 8 pt.
    const QTextCharFormat heading = FormatOf(doc, "Design");
    QVERIFY(heading.fontWeight() >= QFont::Bold);
    QVERIFY(heading.fontUnderline());
    QCOMPARE(heading.fontPointSize(), 12.0);
    const QTextCharFormat label = FormatOf(doc, "Result");
    QVERIFY(label.fontWeight() >= QFont::Bold);
    QVERIFY(!label.fontUnderline());
    QCOMPARE(label.fontPointSize(), 8.0);
    const QTextCharFormat pass = FormatOf(doc, "PASS");
    QVERIFY(pass.fontWeight() >= QFont::Bold);
    QCOMPARE(pass.foreground().color(), QColor(0, 255, 0));
    QCOMPARE(FormatOf(doc, "Warning").foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat after = FormatOf(doc, "beyond");
    QCOMPARE(after.fontWeight(), int(QFont::Normal));
    // Plain text after a coloured label counts as default colour whether it has no brush or a
    // black one.
    QVERIFY(after.foreground().style() == Qt::NoBrush || after.foreground().color() == QColor(Qt::black));

    const auto images = Images(doc);
    QCOMPARE(images.size(), std::size_t{1});
    QCOMPARE(images[0].width(), 30.0);
    QCOMPARE(images[0].height(), 20.0);
    // The image name is a resource URL inside the document; reading the pixels shows the picture
    // data arrived, not just its size.
    const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    QCOMPARE(shown.size(), QSize(30, 20));
    QCOMPARE(shown.pixelColor(5, 5), QColor(255, 0, 0));
  }

  // A licence document as a word processor saves it.
  void wordProcessorDocument() {
    QTextDocument doc;
    QVERIFY(LoadRtf(doc, ReadFixture("licence_writer.rtf")));
    // List items are expected to start with a bullet (U+2022) followed by a tab.
    const QString bullet = QString(QChar(0x2022)) + QLatin1Char('\t');
    // Quotes and the accented e come from character escapes; U+2028 is a line break inside a
    // paragraph; table cells arrive tab-separated; the picture is one object replacement
    // character.
    const QStringList expected{
        "Software Licence Agreement",
        QString::fromUtf8("Please read this agreement \xE2\x80\x9C"
                          "carefully\xE2\x80\x9D before using the program. "
                          "The licens\xC3\xA9"
                          "e accepts all of its terms."),
        "Warning: the software is supplied as is, without warranty of any kind.",
        bullet + "First condition",
        bullet + "Second condition with a highlight",
        QStringLiteral("Column one\tColumn two") + QChar(QChar::LineSeparator) + "Next line",
        "Cell A\tCell B",
        QString(QChar(QChar::ObjectReplacementCharacter)),
        QString::fromUtf8("example.com \xE2\x80\x93 Quenlo"),
    };
    QCOMPARE(BlockTexts(doc), expected);

    const QTextCharFormat heading = FormatOf(doc, "Software");
    QCOMPARE(heading.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Sans"));
    QCOMPARE(heading.fontPointSize(), 18.0);
    QVERIFY(heading.fontWeight() >= QFont::Bold);
    QCOMPARE(AlignmentOf(doc, "Software"), Qt::AlignHCenter);

    const QTextCharFormat body = FormatOf(doc, "Please");
    QCOMPARE(body.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    QCOMPARE(body.fontPointSize(), 12.0);
    QCOMPARE(body.fontWeight(), int(QFont::Normal));
    QVERIFY(FormatOf(doc, "all of").fontWeight() >= QFont::Bold);
    QCOMPARE(FormatOf(doc, "Warning").foreground().color(), QColor(201, 33, 30));
    QCOMPARE(AlignmentOf(doc, "Warning"), Qt::AlignJustify);
    QVERIFY(FormatOf(doc, "as is").fontItalic());
    QVERIFY(FormatOf(doc, "without").fontUnderline());
    QVERIFY(!FormatOf(doc, "warranty").fontUnderline());
    QCOMPARE(FormatOf(doc, "highlight").background().color(), QColor(255, 255, 0));
    // The list items are indented by more than 40 units.
    QVERIFY(doc.find("First condition").block().blockFormat().leftMargin() > 40);
    const QTextCharFormat mono = FormatOf(doc, "Column");
    QCOMPARE(mono.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Mono"));
    QCOMPARE(mono.fontPointSize(), 10.0);
    const QTextCharFormat link = FormatOf(doc, "example");
    QCOMPARE(link.foreground().color(), QColor(0, 0, 255));
    QVERIFY(link.fontUnderline());
    QCOMPARE(AlignmentOf(doc, "example"), Qt::AlignRight);

    // The PNG of the newer picture form is shown, its metafile fallback is not.
    const auto images = Images(doc);
    QCOMPARE(images.size(), std::size_t{1});
    QCOMPARE(images[0].width(), 4.0);  // 60 twips
    // At the same 15 twips per unit as the width (60 / 4), a height of 3.0 stands for 45 twips.
    QCOMPARE(images[0].height(), 3.0);
  }

  void damagedInput_data() {
    QTest::addColumn<QByteArray>("rtf");
    // complete is LoadRtf's expected return; shown must appear in the plain text, and notShown
    // must not, unless it is empty.
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("notShown");

    // Unknown control words, including their numeric parameters such as "-5", are skipped along
    // with the whole starred destination group.
    QTest::newRow("unknown words and destinations")
        << QByteArray("{\\rtf1\\ansi \\foo123 \\xyzzy Hello\\bar-5  {\\*\\unknowndest skipped}world}") << true
        << "Hello world"
        << "skipped";
    // The text of an unclosed group is kept, but the load counts as incomplete.
    QTest::newRow("group never closed") << QByteArray("{\\rtf1 abc {\\b def") << false << "abc def"
                                        << "";
    QTest::newRow("no header, stray brace") << QByteArray("plain text} more") << false << "plain text more"
                                            << "";
    QTest::newRow("cut inside a hex escape") << QByteArray("{\\rtf1 caf\\'e") << false << "caf"
                                             << "";
    // An invalid hex escape leaves "zz" as ordinary text.
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 a\\'zzb}") << false << "azzb"
                                    << "";
    QTest::newRow("picture cut short") << QByteArray("{\\rtf1 x{\\pict\\pngblip 89504e47") << false << "x"
                                       << "";
    QTest::newRow("picture with odd hex") << QByteArray("{\\rtf1 x{\\pict\\pngblip 89504}y}") << false << "xy"
                                          << "";
    // A \bin count larger than the input stops reading there, so "zz" is never shown as text.
    QTest::newRow("binary longer than input") << QByteArray("{\\rtf1 a{\\pict\\bin999999999 zz}}") << false << "a"
                                              << "zz";
    // \bin3 takes "}}x" as raw bytes, so those braces close nothing; the next brace ends the
    // starred group and " after" is read normally.
    QTest::newRow("binary in skipped group") << QByteArray("{\\rtf1 {\\*\\foo\\bin3 }}x} after}") << true << "after"
                                             << "x";
    // Parameters beyond the int range must not stop reading; "big" is still shown.
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1 \\fs99999999999999 big\\u99999999999 x\\cf-7 y}") << true
                                  << "big"
                                  << "";
    QTest::newRow("backslash at end") << QByteArray("{\\rtf1 a\\") << false << "a"
                                      << "";
    QTest::newRow("empty") << QByteArray() << false << ""
                           << "";
    QTest::newRow("unicode fallback of two")
        << QByteArray("{\\rtf1\\uc2 \\u8364 ab c}") << true << QString::fromUtf8("\xE2\x82\xAC c") << "ab";
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << true
                                    << QString::fromUtf8("\xF0\x9F\x98\x80") << "?";
    // 200000 nested groups must neither overflow the stack nor lose the text inside.
    QTest::newRow("deep nesting") << (QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "deep" +
                                      QByteArray(200000, '}') + "}")
                                  << true << "deep"
                                  << "";
  }

  void damagedInput() {
    QFETCH(QByteArray, rtf);
    QFETCH(bool, complete);
    QFETCH(QString, shown);
    QFETCH(QString, notShown);
    QTextDocument doc;
    QCOMPARE(LoadRtf(doc, rtf), complete);
    const QString text = doc.toPlainText();
    QVERIFY2(text.contains(shown), qPrintable(text));
    if (!notShown.isEmpty()) QVERIFY2(!text.contains(notShown), qPrintable(text));
  }

  // Every cut and some random damage of a real document read without a crash or a hang, and a
  // document cut short is never reported complete.
  void cutAndMangledDocuments() {
    // Damaged pictures make the image decoder complain; that is expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false"));
    const QByteArray rtf = ReadFixture("licence_writer.rtf");
    QTextDocument doc;
    // Prefixes are taken in steps of 7 bytes, stopping 4 bytes short of the full length; every one
    // must be reported incomplete, and the same document is reloaded each time.
    for (qsizetype cut = 0; cut < rtf.size() - 4; cut += 7) QVERIFY(!LoadRtf(doc, rtf.left(cut)));
    // The fixed seed makes the damage the same on every run.
    QRandomGenerator random(1234);
    for (int round = 0; round < 200; ++round) {
      QByteArray mangled = rtf;
      // Eight random bytes are overwritten each round; the result is not checked, only that
      // LoadRtf returns.
      for (int k = 0; k < 8; ++k) mangled[random.bounded(mangled.size())] = static_cast<char>(random.bounded(256));
      LoadRtf(doc, mangled);
    }
  }

  // The box is read-only; Ctrl+A and Ctrl+C put rich text (with the picture) and plain text on the
  // clipboard.
  void richEditCopiesRichAndPlainText() {
    CRichEditCtrlEx box;
    QVERIFY(box.SetRtf(ReadFixture("licence_writer.rtf")));
    box.show();
    // Typing must leave a read-only box unchanged.
    QTest::keyClicks(&box, "xyz");
    QVERIFY(!box.toPlainText().contains("xyz"));

    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QVERIFY(mime->text().contains("Cell A\tCell B"));
    // Paragraphs on the plain-text clipboard are separated by '\n'.
    QVERIFY(mime->text().startsWith("Software Licence Agreement\n"));
    QVERIFY(mime->hasFormat("text/rtf"));

    QTextDocument copy;
    // The copied RTF goes back through the same reader, so formats and the picture must survive
    // the copy.
    QVERIFY(LoadRtf(copy, mime->data("text/rtf")));
    QVERIFY(FormatOf(copy, "Software").fontWeight() >= QFont::Bold);
    QCOMPARE(FormatOf(copy, "Warning").foreground().color(), QColor(201, 33, 30));
    QCOMPARE(FormatOf(copy, "highlight").background().color(), QColor(255, 255, 0));
    QCOMPARE(Images(copy).size(), std::size_t{1});
    QCOMPARE(BlockTexts(copy), BlockTexts(*box.document()));
  }

  // What is saved is what is shown, pictures included; a file that cannot be written is reported.
  void richEditSavesWhatItShows() {
    CRichEditCtrlEx box;
    box.AppendMarkup("<b>Saved</b> text");
    box.ShowText();
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(box.InsertImage(picture));
    QCOMPARE(Images(*box.document()).size(), std::size_t{1});

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.rtf");
    QString error;
    // On failure, error holds the message, which is printed with the failed check.
    QVERIFY2(box.SaveAsRtf(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument reread;
    QVERIFY(LoadRtf(reread, file.readAll()));
    // The reread plain text must equal what the box shows.
    QCOMPARE(reread.toPlainText(), box.toPlainText());
    QCOMPARE(Images(reread).size(), std::size_t{1});

    // No file can be created under folders that do not exist; the error text must name the path.
    const QString missing = dir.filePath("no/such/folder/saved.rtf");
    QVERIFY(!box.SaveAsRtf(missing, &error));
    QVERIFY2(error.contains(missing), qPrintable(error));
  }
};

QTEST_MAIN(RtfReaderTest)
#include "rtf_reader_test.moc"
