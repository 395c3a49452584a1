#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrlQuery>
#include <cmath>

#include "model/enumerations.h"
#include "model/vek_doc.h"
#include "ui/controls/edit_double.h"
#include "ui/doc/doc_signals.h"
#include "ui/picture/picture.h"
#include "ui/reports/log_list_ctrl.h"
#include "ui/reports/summary_pictures.h"
#include "ui/reports/tab_review_debug.h"
#include "ui/reports/tab_review_plb.h"
#include "ui/reports/tab_review_summary.h"
#include "ui/richtext/rtf_reader.h"

using namespace vek;

namespace {

std::vector<QImage> Images(const QTextDocument& doc) {
  std::vector<QImage> images;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        images.push_back(
            doc.resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
                .value<QImage>());
  return images;
}

enum Channel { kRed, kGreen, kBlue };

// Whether some pixel is clearly of that hue (curves may be drawn antialiased over white).
bool HasHue(const QImage& image, Channel channel) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int v[3] = {c.red(), c.green(), c.blue()};
      const int others = std::max(v[(channel + 1) % 3], v[(channel + 2) % 3]);
      if (v[channel] - others > 40) return true;
    }
  return false;
}

// How many pixels are not white.
int InkOf(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
  return ink;
}

// The user types a value on an input page, the document recalculates, and the review view passes
// the refresh on to its pages.
void UserSets(CVekDoc& doc, CSymbol CSymbols::*symbol, double value) {
  CSymbol& s = doc.symbols().*symbol;
  s.SetByUser(value);
  doc.RecalculateAfterChange(s.ordinal);
}

// A log source the tests fill by hand.
class FakeLog final : public ILogListSource {
 public:
  int LineCount() const override { return static_cast<int>(lines.size()); }
  std::string Line(int i) const override { return lines[static_cast<std::size_t>(i)]; }
  unsigned WipeCount() const override { return wipes; }
  std::vector<std::string> lines;
  unsigned wipes = 0;
};

QTextCharFormat FormatOf(QTextDocument& doc, const QString& text) {
  const QTextCursor found = doc.find(text);
  QTextCursor c(&doc);
  c.setPosition(found.selectionStart() + 1);
  return c.charFormat();
}

}  // namespace

class ReportsTest : public QObject {
  Q_OBJECT
 private slots:
  // "Save Summary As..." writes the text and the three pictures; the saved file reads back.
  void summarySavedAndReopened() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CTabReviewSummary page(signals_);
    page.resize(800, 600);
    page.show();
    QTemporaryDir dir;
    const QString path = dir.filePath("summary.rtf");
    page.SetPathChooser([&](QWidget*) { return path; });
    page.saveButton()->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument saved;
    QVERIFY(LoadRtf(saved, file.readAll()));
    const QString text = saved.toPlainText();
    QVERIFY(text.startsWith("Vek Converter Design Summary - Untitled\nConverter Specification\nTopology: Buck\n"));
    QVERIFY(text.contains("Bode plot legend:"));
    QCOMPARE(text, page.richEdit()->toPlainText());

    const std::vector<QImage> images = Images(saved);
    QCOMPARE(images.size(), std::size_t{3});
    // Both plots carry the plant, compensator and loop curves.
    for (int plot : {0, 1}) {
      QCOMPARE(images[plot].size(), QSize(640, 400));
      QVERIFY(HasHue(images[plot], kBlue));
      QVERIFY(HasHue(images[plot], kRed));
      QVERIFY(HasHue(images[plot], kGreen));
    }
    // The diagram at the power-stage picture's own size, on white, with the layers drawn in.
    const QImage& diagram = images[2];
    QCOMPARE(page.diagramLayers().powerStage, 187);
    QCOMPARE(diagram.size(), QSvgRenderer(CPicture::ResourcePath(187)).defaultSize());
    QCOMPARE(diagram.pixelColor(0, 0), QColor(Qt::white));
    // The modulator and compensator are drawn over the power stage.
    const QImage powerStageAlone = RenderPicture(187, diagram.size(), Qt::white);
    QVERIFY(InkOf(diagram) > InkOf(powerStageAlone) + 1000);

    // The same document built without a page, as the command line writes it.
    QTextDocument offscreen;
    QVERIFY(LoadRtf(offscreen, BuildSummaryRtfWithPictures(doc)));
    QCOMPARE(offscreen.toPlainText(), text);
    const std::vector<QImage> offscreenImages = Images(offscreen);
    QCOMPARE(offscreenImages.size(), std::size_t{3});
    for (std::size_t i = 0; i < 3; ++i) QCOMPARE(offscreenImages[i], images[i]);

    // A file that cannot be written is reported, not silently dropped.
    QString error;
    QVERIFY(!page.SaveSummary(dir.filePath("missing/summary.rtf"), &error));
    QVERIFY(error.contains("missing"));
  }

  // The text follows the design while the page is shown; a hidden page catches up when shown.
  void summaryRebuiltOnlyWhileVisible() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CTabReviewSummary page(signals_);
    page.show();
    QVERIFY(page.richEdit()->toPlainText().contains("Output voltage: 3.300 V"));

    UserSets(doc, &CSymbols::Vout, 5.0);
    page.OnUpdate(doc.symbols().Vout.ordinal);
    QVERIFY(page.richEdit()->toPlainText().contains("Output voltage: 5.000 V"));

    page.hide();
    UserSets(doc, &CSymbols::Vout, 12.0);
    page.OnUpdate(doc.symbols().Vout.ordinal);
    QVERIFY(page.richEdit()->toPlainText().contains("Output voltage: 5.000 V"));
    page.show();
    QVERIFY(page.richEdit()->toPlainText().contains("Output voltage: 12.000 V"));
  }

  void transformerMail_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("drainSourceLine");
    QTest::newRow("buck") << int(kBuck) << false << false;
    QTest::newRow("forward") << int(kForward) << true << false;
    QTest::newRow("flyback") << int(kFlybackDcm) << true << true;
  }

  // The button is there for converters with a transformer and hands the mail link to the shell.
  void transformerMail() {
    QFETCH(int, top);
    QFETCH(bool, enabled);
    QFETCH(bool, drainSourceLine);
    CVekDoc doc;
    doc.symbols().top.Force(top, true);
    doc.Recalculate();
    CDocSignals signals_(doc);
    CTabReviewSummary page(signals_);
    QList<QUrl> opened;
    page.SetUrlOpener([&](const QUrl& url) {
      opened << url;
      return true;
    });
    page.OnUpdate(kHintFirstRefresh);
    QCOMPARE(page.transformerButton()->isEnabled(), enabled);

    page.EmailTransformerDesign();
    if (!enabled) {
      QVERIFY(opened.isEmpty());
      return;
    }
    QCOMPARE(opened.size(), 1);
    const QUrl& url = opened.front();
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Transformer Design Specification"));
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    QVERIFY(body.contains("\nVek Transformer Design Summary\n \nConverter Specification\n"));
    QCOMPARE(body.contains("Switch drain-source voltage (max)"), drainSourceLine);
  }

  void lossBudgetShowsCalculatedValues() {
    CVekDoc doc;
    doc.symbols().top.Force(kFlybackCcm, true);
    doc.Recalculate();
    CDocSignals signals_(doc);
    CTabReviewPLB page(signals_);
    page.OnUpdate(kHintFirstRefresh);
    page.OnUpdate(kHintAll);
    for (int i = 0; i < CTabReviewPLB::kDisplayCount; ++i) {
      const CSymbol& s = doc.symbols()[page.ordinalOf(i)];
      const double shown = page.display(i)->ReadValue();
      QVERIFY2(
          std::abs(shown - s.calculated) <= 1e-6 * s.scale + 1e-9 * std::abs(s.calculated),
          qPrintable(QStringLiteral("%1: %2 vs %3").arg(QString::fromStdString(s.name)).arg(shown).arg(s.calculated)));
      QVERIFY(page.display(i)->isReadOnly());
    }
    // The capacitor's loss shows in milliwatts.
    QCOMPARE(doc.symbols()[page.ordinalOf(6)].name, std::string("C0pd"));
  }

  // The debug log lists the action log, follows its end, and Wipe empties it.
  void debugLogFollowsAndWipes() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CTabReviewDebug page(signals_);
    page.resize(500, 300);
    page.show();
    CLoggingCtrl* list = page.logList();
    page.OnUpdate(kHintAll);
    QVERIFY(!doc.actionLog().empty());
    QCOMPARE(list->shownLineCount(), int(doc.actionLog().size()));

    for (int i = 0; i < 60; ++i) UserSets(doc, &CSymbols::Vout, 3.0 + i * 0.01);
    page.OnUpdate(doc.symbols().Vout.ordinal);
    QCOMPARE(list->shownLineCount(), int(doc.actionLog().size()));
    QVERIFY(list->document()->lastBlock().text().startsWith("ReCalculate id="));
    QScrollBar* bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled away from the end, the list stays where the reader put it.
    bar->setValue(0);
    UserSets(doc, &CSymbols::Vout, 4.0);
    page.OnUpdate(doc.symbols().Vout.ordinal);
    QCOMPARE(bar->value(), 0);

    page.wipeButton()->click();
    QVERIFY(doc.actionLog().empty());
    QCOMPARE(list->shownLineCount(), 0);
    QVERIFY(list->toPlainText().isEmpty());

    UserSets(doc, &CSymbols::Vout, 5.0);
    page.OnUpdate(doc.symbols().Vout.ordinal);
    QCOMPARE(list->shownLineCount(), 1);
  }

  // A new design empties the log; the list starts over even when as many lines come in again.
  void newDesignRestartsTheList() {
    CVekDoc doc;
    CLoggingCtrl list(doc);
    UserSets(doc, &CSymbols::Vout, 5.0);
    list.Refresh();
    QVERIFY(list.document()->lastBlock().text().contains("Vout"));
    const int lines = list.shownLineCount();

    doc.NewDocument();
    UserSets(doc, &CSymbols::Io, 2.0);
    QCOMPARE(int(doc.actionLog().size()), lines);
    list.Refresh();
    QCOMPARE(list.shownLineCount(), lines);
    QVERIFY(list.document()->lastBlock().text().contains("Io"));
    QVERIFY(!list.toPlainText().contains("Vout"));
  }

  void findReportsMissingText() {
    CVekDoc doc;
    CLoggingCtrl list(doc);
    QStringList messages;
    list.SetNotifier([&](const QString& m) { messages << m; });
    QVERIFY(list.FindText("InitDocument"));
    QCOMPARE(list.textCursor().selectedText(), QStringLiteral("InitDocument"));
    QVERIFY(messages.isEmpty());
    QVERIFY(!list.FindText("no such entry"));
    QCOMPARE(messages, QStringList{"Cannot find \"no such entry\""});
  }

  // Tags colour the runs; the copy carries the colours as RTF and the text as plain text.
  void logMarkupAndCopy() {
    FakeLog log;
    log.lines = {"a<red>b</>c", "x<<y", "<index>7</> done"};
    CMsgListCtrl list(LogTagSet::kDebugLog);
    list.SetSource(&log);
    list.show();
    QCOMPARE(list.toPlainText(), QStringLiteral("abc\nx<y\n7 done"));
    QTextDocument& doc = *list.document();
    QCOMPARE(FormatOf(doc, "b").foreground().color(), QColor(255, 0, 0));
    QCOMPARE(FormatOf(doc, "c").foreground().color(), list.palette().color(QPalette::Text));
    QCOMPARE(FormatOf(doc, "7").foreground().color(), QColor(128, 128, 0));

    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QCOMPARE(mime->text(), QStringLiteral("abc\nx<y\n7 done"));
    const QByteArray rtf = mime->data("text/rtf");
    QVERIFY(rtf.contains("\\red255\\green000\\blue000;"));
    QTextDocument copy;
    QVERIFY(LoadRtf(copy, rtf));
    QCOMPARE(copy.toPlainText(), QStringLiteral("abc\nx<y\n7 done"));
    QCOMPARE(FormatOf(copy, "b").foreground().color(), QColor(255, 0, 0));

    // A wipe of the source restarts the list even when as many lines come back.
    log.wipes++;
    log.lines = {"one", "two", "three"};
    list.Refresh();
    QCOMPARE(list.toPlainText(), QStringLiteral("one\ntwo\nthree"));
  }
};

QTEST_MAIN(ReportsTest)
#include "reports_test.moc"
