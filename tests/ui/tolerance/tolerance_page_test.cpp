// The Tolerances page: edits go through the engine's rule and the document, a run on the worker
// thread shows what vek-cli prints for the same design and seed.
#include <QLineEdit>
#include <QTest>

#include "model/vek_doc.h"
#include "tolerance/built_design.h"
#include "tolerance/monte_carlo.h"
#include "tolerance/tolerance_report.h"
#include "ui/doc/doc_signals.h"
#include "ui/tolerance/tab_review_tolerance.h"

using namespace vek;

// Each slot builds its own document, signal hub and page, so no edit or run carries over from one
// test to the next.
class TolerancePageTest : public QObject {
  Q_OBJECT
 private slots:
  // A rejected edit must leave the document exactly as it was and unmodified, while an accepted
  // one must land in the document and mark it modified.
  void EditsAreCheckedByTheEngineAndKeptInTheDesign() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CTabReviewTolerance page(signals_);
    page.OnUpdate(kHintAll);
    std::string error;
    // "150" lies outside the range the engine accepts, so the call fails and the error names that
    // range.
    QVERIFY(!page.EditTolerance(static_cast<int>(ToleranceItem::kL0), "150", "20", 0, error));
    QVERIFY(error.find("from 0 to 100") != std::string::npos);
    QCOMPARE(doc.tolerances(), DefaultToleranceSet());
    QVERIFY(!doc.modified());
    // As the expected Tolerance on the next line shows, "-30" is kept as 30 and the last argument
    // 1 gives Distribution::kNormal.
    QVERIFY2(page.EditTolerance(static_cast<int>(ToleranceItem::kL0), "-30", "10", 1, error), error.c_str());
    QCOMPARE(doc.tolerances()[ToleranceItem::kL0], (Tolerance{30, 10, Distribution::kNormal, false}));
    QVERIFY(doc.modified());
  }

  // The page's report must contain, word for word, the text the engine gives when run directly on
  // the same symbols, tolerances and sample count.
  void RunShowsTheSameFiguresAsTheEngineGives() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CTabReviewTolerance page(signals_);
    page.OnUpdate(kHintAll);
    auto* samples = page.findChild<QLineEdit*>("samples");
    QVERIFY(samples);
    samples->setText("30");
    std::string error;
    QVERIFY2(page.StartRun(error), error.c_str());
    // WaitForRun blocks until the worker thread ends, so running() is false and the report is
    // complete before it is read.
    page.WaitForRun();
    QVERIFY(!page.running());

    const CBuiltDesign design(doc.symbols(), doc.tolerances());
    MonteCarloOptions options;
    options.samples = 30;
    options.limits = DefaultYieldLimits(doc.symbols());
    const std::string expected = MonteCarloText(RunMonteCarlo(design, options), options);
    // The whole report is printed on failure, so a mismatch can be seen.
    QVERIFY2(page.reportText().find(expected) != std::string::npos, page.reportText().c_str());
    QVERIFY(page.reportText().find("Worst case (") != std::string::npos);

    // A sample count of 0 is refused before any run starts.
    samples->setText("0");
    QVERIFY(!page.StartRun(error));
    QVERIFY(error.find("at least 1") != std::string::npos);
  }
};

QTEST_MAIN(TolerancePageTest)
#include "tolerance_page_test.moc"
