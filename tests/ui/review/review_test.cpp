// The review view's tabs and hints, and the circuit diagram's layers on the Circuit page.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "model/enumerations.h"
#include "model/vek_doc.h"
#include "report/summary_diagram.h"
#include "ui/doc/doc_signals.h"
#include "ui/graph/mfc_ctrl_graph.h"
#include "ui/picture/picture.h"
#include "ui/review/tab_review_circuit.h"
#include "ui/review/vek_view_review.h"
#include "ui/transient/tab_review_transient.h"

using namespace vek;

namespace {

// Fields follow the column order of the CircuitLayers table: top, rt, ctrl, ad, isolated, type.
struct Design {
  int top, rt, ctrl, ad, isolated, type;
};

// Writes each enum value directly, without SetByUser or any recalculation, so a caller that needs
// derived values must recalculate or refresh itself.
void Apply(CSymbols& s, const Design& d) {
  s.top.enumValue = d.top;
  s.rt.enumValue = d.rt;
  s.ctrl.enumValue = d.ctrl;
  s.ad.enumValue = d.ad;
  s.isolated.enumValue = d.isolated;
  s.type.enumValue = d.type;
}

// Hidden tabs still count in count(), so only isTabVisible tells how many the user sees.
int VisibleTabs(QTabWidget* tabs) {
  int n = 0;
  for (int i = 0; i < tabs->count(); ++i) n += tabs->isTabVisible(i) ? 1 : 0;
  return n;
}

}  // namespace

// Lets QTest::addColumn<Design> and QFETCH carry the struct through the data table.
Q_DECLARE_METATYPE(Design)

class ReviewTest : public QObject {
  Q_OBJECT
 private slots:
  void TabsInOrder() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CVekViewReview view(signals_);
    const QStringList expected{"Frequency Response",  "Circuit",
                               "Coeffs (Infineon)",   "Coeffs (ST)",
                               "Coeffs (TI)",         "Coeffs (Microchip)",
                               "Coeffs (Normalised)", "Power Loss Budget",
                               "Debug Log",           "Summary",
                               "Spice Simulation",    "Transient",
                               "Tolerances"};
    QStringList texts;
    for (int i = 0; i < view.tabs()->count(); ++i) texts << view.tabs()->tabText(i);
    QCOMPARE(texts, expected);

    // Each tab is served by its own page class (a swapped case in the factory would show, say,
    // the loss budget under a coefficient tab).
    const QStringList classes{"vek::CTabTabReviewGraph",
                              "vek::CTabReviewCircuit",
                              "vek::CTabReviewCoefficientCalcInfineon",
                              "vek::CTabReviewCoefficientCalcST",
                              "vek::CTabReviewCoefficientCalcTI",
                              "vek::CTabReviewCoefficientCalcMicrochip",
                              "vek::CTabReviewCoefficientCalcGeneric",
                              "vek::CTabReviewPLB",
                              "vek::CTabReviewDebug",
                              "vek::CTabReviewSummary",
                              "vek::CTabReviewVerification",
                              "vek::CTabReviewTransient",
                              "vek::CTabReviewTolerance"};
    // The index is cast to ReviewTab, so the enum's values must run from 0 to 12 in tab order for
    // page and name to line up.
    for (int i = 0; i < classes.size(); ++i) {
      QCOMPARE(QString::fromLatin1(view.page(static_cast<ReviewTab>(i))->metaObject()->className()), classes[i]);
    }
  }

  void CoefficientTabsFollowDigitalControl() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CVekViewReview view(signals_);
    QTabWidget* tabs = view.tabs();
    // Eight of the thirteen tabs: the five coefficient tabs at indices 2 to 6 are hidden.
    QCOMPARE(VisibleTabs(tabs), 8);  // a new design is analog

    CSymbols& s = doc.symbols();
    s.ad.SetCalculatedEnum(kDigital);
    doc.RecalculateAfterChange(-1);
    // A recalculation alone leaves the visibility as it was; the count changes only once
    // kHintTechnology reaches the view.
    QCOMPARE(VisibleTabs(tabs), 8);  // only the technology hint chooses again
    doc.UpdateAllViews(kHintTechnology);
    QCOMPARE(VisibleTabs(tabs), 13);
    for (int i = 2; i <= 6; ++i) QVERIFY(tabs->isTabVisible(i));

    s.ad.SetCalculatedEnum(kAnalog);
    doc.RecalculateAfterChange(-1);
    doc.UpdateAllViews(kHintTechnology);
    QCOMPARE(VisibleTabs(tabs), 8);
    // The tab keeps its index and text while hidden, so later indices do not shift when control
    // goes back to analog.
    QCOMPARE(tabs->tabText(2), QStringLiteral("Coeffs (Infineon)"));  // hidden, not removed
  }

  void ResetHintActivatesFrequencyResponse() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CVekViewReview view(signals_);
    view.tabs()->setCurrentIndex(static_cast<int>(ReviewTab::kSummary));
    doc.UpdateAllViews(kHintAll);
    // kHintAll leaves the user's current tab in place; only kHintReset moves back to Frequency
    // Response.
    QCOMPARE(view.tabs()->currentIndex(), static_cast<int>(ReviewTab::kSummary));
    doc.UpdateAllViews(kHintReset);
    QCOMPARE(view.tabs()->currentIndex(), static_cast<int>(ReviewTab::kFrequencyResponse));
  }

  // Each row gives a design and the layer numbers ChooseCircuitLayers must pick for its power
  // stage, modulator and compensator.
  void CircuitLayers_data() {
    QTest::addColumn<Design>("design");
    QTest::addColumn<int>("powerStage");
    QTest::addColumn<int>("modulator");
    QTest::addColumn<int>("compensator");
    //                                                top rt ctrl ad iso type
    QTest::newRow("buck, voltage mode, analog") << Design{0, 0, 0, 0, 1, 2} << 187 << 180 << 181;
    QTest::newRow("half bridge without rectifier") << Design{3, 0, 0, 0, 0, 3} << 176 << 180 << 177;
    QTest::newRow("half bridge, full-wave") << Design{3, 2, 1, 0, 0, 2} << 197 << 178 << 179;
    QTest::newRow("push-pull, digital isolated") << Design{5, 1, 1, 1, 0, 3} << 190 << 276 << 186;
    // The three SEPIC peak current rows share the power stage; going digital changes only the
    // compensator, while going digital and isolated also changes the modulator.
    QTest::newRow("SEPIC peak current") << Design{11, 0, 1, 0, 1, 3} << 318 << 1389 << 182;
    QTest::newRow("SEPIC peak current, digital") << Design{11, 0, 1, 1, 1, 2} << 318 << 1389 << 183;
    QTest::newRow("SEPIC peak current, digital isolated") << Design{11, 0, 1, 1, 0, 2} << 318 << 276 << 185;
    QTest::newRow("SEPIC voltage mode") << Design{11, 0, 0, 0, 1, 3} << 318 << 180 << 182;
    // A control mode and type outside the listed ones still yield layers: the modulator and
    // compensator equal the full-wave half bridge row, the power stage the half bridge row without
    // rectifier.
    QTest::newRow("generic, unknown mode and type") << Design{12, 0, 7, 0, 1, 9} << 176 << 178 << 179;
  }
  // Works on a bare CSymbols, with no document or page, so only the choice itself is tested.
  void CircuitLayers() {
    QFETCH(Design, design);
    QFETCH(int, powerStage);
    QFETCH(int, modulator);
    QFETCH(int, compensator);
    CSymbols s;
    Apply(s, design);
    const SummaryDiagramLayers layers = ChooseCircuitLayers(s);
    QCOMPARE(layers.powerStage, powerStage);
    QCOMPARE(layers.modulator, modulator);
    QCOMPARE(layers.compensator, compensator);
  }

  void SummaryKeepsItsOwnSepicModulator() {
    CSymbols s;
    Apply(s, Design{11, 0, 1, 0, 1, 3});
    SummaryDiagramLayers summary;
    ChooseSummaryDiagramLayers(s, summary);
    // For the same SEPIC peak current design the summary diagram picks 178 while the Circuit page
    // picks 1389.
    QCOMPARE(summary.modulator, 178);
    QCOMPARE(ChooseCircuitLayers(s).modulator, 1389);
  }

  void CircuitPageLoadsOnlyChangedPicturesAndFillsItself() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CTabReviewCircuit page(signals_);
    // The design is written after the page exists, so only the OnUpdate below can bring the new
    // layers in.
    Apply(doc.symbols(), Design{3, 0, 0, 0, 0, 3});  // half bridge, rt 0: power stage 176
    page.OnUpdate(kHintAll);
    QCOMPARE(page.layers().powerStage, 176);
    QCOMPARE(page.powerStageLayer()->number(), 176);
    // A second update with an unchanged design must not reload the picture: the load count stays
    // the same.
    const int loads = page.powerStageLayer()->loadCount();
    page.OnUpdate(kHintAll);
    QCOMPARE(page.powerStageLayer()->loadCount(), loads);

    page.resize(420, 310);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Once shown, all three layers take the page's full rectangle and lie on top of one another.
    const QRect all(0, 0, 420, 310);
    QCOMPARE(page.powerStageLayer()->geometry(), all);
    QCOMPARE(page.compensatorLayer()->geometry(), all);
    QCOMPARE(page.modulatorLayer()->geometry(), all);
  }

  void PagesAreRefreshedWithTheHint() {
    CVekDoc doc;
    CDocSignals signals_(doc);
    CVekViewReview view(signals_);
    // The view hands every other hint to its pages; the circuit page shows the design's diagram.
    auto* circuit = static_cast<CTabReviewCircuit*>(view.page(ReviewTab::kCircuit));
    Apply(doc.symbols(), Design{0, 0, 0, 0, 1, 2});
    // An ordinal of a design value is passed on to the pages, so the circuit page chooses its
    // layers from the buck design.
    doc.UpdateAllViews(doc.symbols().Vout.ordinal);
    QCOMPARE(circuit->layers().powerStage, 187);
    Apply(doc.symbols(), Design{3, 1, 0, 0, 0, 2});
    doc.UpdateAllViews(kHintReset);  // activates a tab only
    // Neither kHintReset nor kHintTechnology reaches the pages: the layers still show the buck
    // until kHintAll gives 189 for the half bridge with rt 1.
    QCOMPARE(circuit->layers().powerStage, 187);
    doc.UpdateAllViews(kHintTechnology);  // chooses tabs only
    QCOMPARE(circuit->layers().powerStage, 187);
    doc.UpdateAllViews(kHintAll);
    QCOMPARE(circuit->layers().powerStage, 189);
  }

  // The Transient page steps the design as vek-cli transient does, refuses a step outside the
  // design with its reason on the page, and exports the waveforms it shows.
  void TransientPageStepsRefusesAndExports() {
    // The input range is set and recalculated before the view is built; no Refresh comes before
    // the first checks, so the page has already stepped the design when the view is constructed.
    CVekDoc doc;
    doc.symbols().Vs_min.SetByUser(9);
    doc.symbols().Vs_max.SetByUser(16);
    doc.Recalculate();
    CDocSignals signals_(doc);
    CVekViewReview view(signals_);
    auto* page = static_cast<CTabReviewTransient*>(view.page(ReviewTab::kTransient));
    QVERIFY(page->result().problem.empty());
    QCOMPARE(page->result().waveforms.size(), std::size_t(3));  // nominal, Vin_max, Vin_min
    QCOMPARE(page->curves().size(), std::size_t(3));
    QVERIFY(page->voltagePlot()->FindSeries(0) && !page->voltagePlot()->FindSeries(0)->points.empty());

    auto* from = page->findChild<QLineEdit*>(QStringLiteral("stepFrom"));
    QVERIFY(from);
    // A negative step start is refused: the reason is kept in inputError, the waveforms are
    // emptied and the notes say the step cannot be shown.
    from->setText(QStringLiteral("-1"));
    page->Refresh();
    QVERIFY(page->inputError().find("zero or more") != std::string::npos);
    QVERIFY(page->result().waveforms.empty());
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("notes"))->text().contains(QStringLiteral("cannot be shown")));
    std::string error;
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/steps.csv")).toStdString();
    // With no waveforms the export fails and leaves no file behind.
    QVERIFY(!page->ExportWaveforms(path, error));
    QVERIFY(!QFile::exists(QString::fromStdString(path)));

    from->setText(QStringLiteral("1.5"));
    page->Refresh();
    QVERIFY(page->inputError().empty());
    QVERIFY2(page->ExportWaveforms(path, error), error.c_str());
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The header starts with the time column, followed by the nominal output voltage.
    QVERIFY(file.readLine().startsWith("time_s,vout_v_nominal,"));
    const std::string png = (dir.path() + QStringLiteral("/plots.png")).toStdString();
    QVERIFY2(page->ExportPlots(png, error), error.c_str());
    // More than 1000 bytes shows that the saved image holds drawn plots rather than an empty file.
    QVERIFY(QFile(QString::fromStdString(png)).size() > 1000);
  }
};

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(ReviewTest)
#include "review_test.moc"
