// The frequency response page over a real document: what the read-outs say for the designs that
// matter, what the plots receive, and the cursor at the edges of a plot.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "bode/measurement_import.h"
#include "coefficients/firmware_controller.h"
#include "control/digital_loop.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "ui/doc/doc_signals.h"
#include "ui/graph/mfc_ctrl_graph.h"
#include "ui/response/plant_fit_dialog.h"
#include "ui/response/tab_tab_review_graph.h"

using namespace vek;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A page over a fresh default design (a buck), laid out at a typical size.
struct PageFixture {
  CVekDoc doc;
  CDocSignals signals_{doc};
  std::unique_ptr<CTabTabReviewGraph> page;

  PageFixture() {
    page = std::make_unique<CTabTabReviewGraph>(signals_);
    page->resize(1000, 800);
    page->Refresh(kHintFirstRefresh);
    page->grab();  // paints, so the plots' layout matches the window
  }
  CSymbols& s() { return doc.symbols(); }
  QString Text(const char* field) const {
    auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(field));
    return edit != nullptr ? edit->text() : QStringLiteral("<no field %1>").arg(QString::fromLatin1(field));
  }
  QString Caption() const { return page->findChild<QGroupBox*>(QStringLiteral("bodePlotGroup"))->title(); }
  void ChangeDesign(CSymbol& symbol, double value) {
    symbol.SetByUser(value);
    doc.RecalculateAfterChange(symbol.ordinal);
    page->Refresh(symbol.ordinal);
  }
  // Memory 0 holds one measured point; the phase is given in degrees.
  void LoadMeasurement(double phaseDegrees) {
    CBodeData& bode = doc.bodeData();
    bode.gainFreq[0] = {1000};
    bode.gain[0] = {12};
    bode.phaseFreq[0] = {1000};
    bode.phase[0] = {phaseDegrees * kPi / 180};
    bode.dataLoaded = true;
    doc.measurementLoaded = true;
    s().DisplayBode = 1;
    page->Refresh(kHintAll);
  }
};

const GraphSeries& Series(const CMfcCtrlGraph* plot, int id) {
  const GraphSeries* series = plot->FindSeries(id);
  if (series == nullptr) qFatal("series %d missing", id);
  return *series;
}

QString Q(const std::string& text) {
  return QString::fromUtf8(text.c_str());
}

}  // namespace

class ResponsePageTest : public QObject {
  Q_OBJECT
 private slots:
  void DefaultBuckShowsItsFiguresAndNoRhpz() {
    PageFixture f;
    QVERIFY(f.s().NominalResponse.size() > 0);
    QCOMPARE(f.Text("nominalFx"), Q(CFormat("%1.0fHz", f.s().Fx_calc.value)));
    QCOMPARE(f.Text("nominalPm"), Q(CFormat("%1.0f\u00b0", f.s().Omd_calc.value)));
    QCOMPARE(f.Text("sweepFx"), Q(CFormat("%1.2f / %1.2fkHz", f.s().FxMin / 1000, f.s().FxMax / 1000)));
    QCOMPARE(f.Text("nominalRhpz"), QStringLiteral("n/a"));
    QCOMPARE(f.Text("sweepRhpz"), QStringLiteral("n/a"));
    // No measurement: the measured box is cleared and its figures are not available.
    QCOMPARE(f.s().DisplayBode, 0);
    QCOMPARE(f.Text("measuredFx"), QStringLiteral("n/a"));
    QCOMPARE(f.Text("measuredRhpz"), QStringLiteral("n/a"));
    // The loop curve carries every grid point; the compensator starts hidden.
    QCOMPARE(Series(f.page->gainPlot(), 2).points.size(), f.s().NominalResponse.size());
    QVERIFY(Series(f.page->phasePlot(), 1).points.empty());
    QCOMPARE(f.page->gainPlot()->xAxis.max, f.s().NominalResponse.Freq.back());
    QVERIFY(f.doc.actionLog().back() == "CTabTabReviewGraph::UpdateGraph");
  }

  // A digital design: the quantised box draws the loop with the held controller and fills the
  // quantised and sampled rows from the engine's digital-loop analysis; an analog design disables it.
  void QuantisedCurveShowsTheHeldControllersLoop() {
    PageFixture f;
    auto* box = f.page->findChild<QCheckBox*>(QStringLiteral("quantisedBox"));
    auto* format = f.page->findChild<QComboBox*>(QStringLiteral("quantisedFormat"));
    QVERIFY(box && format);
    QVERIFY(!box->isEnabled());  // the default design is analog
    QCOMPARE(f.Text("quantisedFx"), QStringLiteral("n/a"));

    f.ChangeDesign(f.s().Fx, 20000);
    f.ChangeDesign(f.s().ad, kDigital);
    QVERIFY(box->isEnabled());
    QVERIFY(Series(f.page->gainPlot(), 10).points.empty());
    format->setCurrentIndex(format->findData(static_cast<int>(FirmwareFormat::kTiIqmath)));
    box->click();
    std::string error;
    const auto c = BuildFirmwareController(f.s(), FirmwareFormat::kTiIqmath, error);
    QVERIFY2(c.has_value(), error.c_str());
    const DigitalLoopReport r = AnalyseDigitalLoop(f.s(), &*c);
    QVERIFY(r.quantisedMargins.hasCrossover);
    QCOMPARE(Series(f.page->gainPlot(), 10).points.size(), r.quantised.freq.size());
    QCOMPARE(Series(f.page->phasePlot(), 10).points.size(), r.quantised.freq.size());
    QCOMPARE(f.Text("quantisedFx"), Q(CFormat("%1.0fHz", r.quantisedMargins.crossover)));
    QCOMPARE(f.Text("quantisedPm"), Q(CFormat("%1.1f\u00b0", r.quantisedMargins.phaseMargin)));
    QVERIFY(r.sampledMargins.hasCrossover);
    QCOMPARE(f.Text("sampledFx"), Q(CFormat("%1.0fHz", r.sampledMargins.crossover)));
    QCOMPARE(f.Text("sampledGm"), r.sampledMargins.hasGainMargin ? Q(CFormat("%1.1fdB", r.sampledMargins.gainMargin))
                                                                 : QStringLiteral("n/a"));

    box->click();
    QVERIFY(Series(f.page->gainPlot(), 10).points.empty());
    QCOMPARE(f.Text("quantisedFx"), QStringLiteral("n/a"));
  }

  void FlybackShowsItsRhpz() {
    PageFixture f;
    f.ChangeDesign(f.s().top, kFlybackCcm);
    QCOMPARE(f.s().top.enumValue, int{kFlybackCcm});
    QCOMPARE(f.Text("nominalRhpz"), Q(CFormat("%1.1fkHz", f.s().Frhpz.value / 1000)));
    QVERIFY(f.Text("nominalRhpz").endsWith(QStringLiteral("kHz")));
  }

  void MeasuredPhaseIsTurnedAndBroughtBackIntoOneTurn() {
    PageFixture f;
    f.LoadMeasurement(-200);
    // "-180 ph" ticked: -200 - 180 = -380, plus one turn = -20 degrees.
    const GraphSeries& measured = Series(f.page->phasePlot(), 3);
    QCOMPARE(measured.points.size(), std::size_t{1});
    QVERIFY(std::fabs(measured.points[0].y - -20.0) < 1e-9);
    QCOMPARE(Series(f.page->gainPlot(), 3).points[0].y, 12.0);
    QVERIFY(f.Text("measuredFx") != QStringLiteral("n/a"));
    QCOMPARE(f.Text("measuredRhpz"), QString());
  }

  void MemoryListNamesTracesAndShowsTheChosenMemory() {
    PageFixture f;
    f.LoadMeasurement(-90);
    CBodeData& bode = f.doc.bodeData();
    bode.gainFreq[2] = {500, 5000};
    bode.gain[2] = {3, -7};
    bode.phaseFreq[2] = {500, 5000};
    bode.phase[2] = {0, 0};
    bode.traceNames = {"Loop gain"};
    bode.traceMemory = {2};
    f.page->Refresh(kHintAll);
    auto* list = f.page->findChild<QComboBox*>(QStringLiteral("measurementList"));
    QVERIFY(list != nullptr);
    QCOMPARE(list->itemText(0), QString::fromStdString(bode.memoryName[0]));
    QCOMPARE(list->itemText(2), QStringLiteral("Loop gain"));
    QVERIFY(list->isEnabled());

    list->setCurrentIndex(2);  // the user picks memory 2
    emit list->activated(2);
    QCOMPARE(f.s().measurement_disp.enumValue, 2);
    QCOMPARE(Series(f.page->gainPlot(), 3).points.size(), std::size_t{2});
    QCOMPARE(Series(f.page->gainPlot(), 3).points[1].y, -7.0);
    // A later refresh keeps the choice (the list follows its symbol).
    f.page->Refresh(kHintAll);
    QCOMPARE(list->currentIndex(), 2);
  }

  void GenericPlantFollowsTheChosenMemory() {
    PageFixture f;
    f.ChangeDesign(f.s().top, kGeneric);
    CBodeData& bode = f.doc.bodeData();
    for (int m : {0, 3}) {
      const double shift = m;  // tells the memories apart
      bode.gainFreq[m] = {100, 1000, 10000};
      bode.gain[m] = {40 + shift, 20 + shift, 0 + shift};
      bode.phaseFreq[m] = bode.gainFreq[m];
      bode.phase[m] = {-1, -1.5, -2};
    }
    bode.dataLoaded = true;
    f.doc.measurementLoaded = true;
    f.page->Refresh(kHintAll);
    auto* list = f.page->findChild<QComboBox*>(QStringLiteral("plantList"));
    QVERIFY(list->isEnabled());

    list->setCurrentIndex(3);
    emit list->activated(3);
    const FrequencyResponse& r = f.s().NominalResponse;
    QCOMPARE(f.s().plant_measurement_disp.enumValue, 3);
    QCOMPARE(r.PlantGain, (std::vector<double>{43, 23, 3}));
    QCOMPARE(r.LoopGain.size(), std::size_t{3});  // recalculated with the new plant
    QCOMPARE(Series(f.page->gainPlot(), 0).points.size(), std::size_t{3});

    // "-180 ph" of the plant turns the plant's phase by half a circle.
    const double before = r.PlantPhase[0];
    f.page->findChild<QCheckBox*>(QStringLiteral("plant180"))->click();
    QCOMPARE(f.s().plant180.enumValue, 0);
    QVERIFY(std::fabs(r.PlantPhase[0] - (before - kPi)) < 1e-12);
  }

  void PhaseFrameAlwaysReachesZero() {
    PageFixture f;
    // A design whose phases all stay below zero: the engine's frame ends at -45 degrees.
    f.s().PhaseAxisMin = -270;
    f.s().PhaseAxisMax = -45;
    f.page->UpdateGraph();
    QCOMPARE(f.page->phasePlot()->yAxis.max, 0.0);
    QCOMPARE(f.page->phasePlot()->yAxis.min, -270.0);
    // A measured curve beyond the frame widens it to the next 45 degree line: -350 turned by -180 is
    // -530 + 360 = -170, inside; shown as measured it is -350, below the frame, which grows to -360.
    f.LoadMeasurement(-350);
    QCOMPARE(f.page->phasePlot()->yAxis.min, -270.0);
    auto* turn = f.page->findChild<QCheckBox*>(QStringLiteral("measured180"));
    QVERIFY(turn != nullptr);
    turn->click();  // cleared: the phase is shown as measured
    QCOMPARE(f.page->phasePlot()->yAxis.min, -360.0);
    // The crossover marker follows the frame down.
    QCOMPARE(Series(f.page->phasePlot(), 7).points[0].y, -360.0);
  }

  void CursorAtTheEdgesSelectsTheEndPoints() {
    PageFixture f;
    const FrequencyResponse& r = f.s().NominalResponse;
    CMfcCtrlGraph* plot = f.page->phasePlot();
    QVERIFY(plot->plotRect.width > 100);

    plot->notifyX = plot->plotRect.left + plot->plotRect.width;  // right edge
    f.page->OnGraphMouseMove(plot);
    QCOMPARE(f.Caption(), Q(CFormat("Bode Plot (Gain/Phase at %1.2f Hz)", r.Freq.back())));
    QCOMPARE(Series(f.page->gainPlot(), 9).points[0].x, r.Freq.back());
    const std::size_t last = r.size() - 1;
    QCOMPARE(f.Text("loopCursor"),
             Q(CFormat("%1.2fdB / %1.2f\u00b0", r.LoopGain[last], r.LoopPhase[last] * 57.29577951308232)));

    plot->notifyX = 2;  // over the tick labels left of the plot
    f.page->OnGraphMouseMove(plot);
    QCOMPARE(Series(plot, 9).points[0].x, r.Freq.front());

    f.page->OnGraphMouseLeave(plot);
    QCOMPARE(f.Caption(), QStringLiteral("Bode Plot "));
    QCOMPARE(f.Text("loopCursor"), QString());
    QVERIFY(plot->FindSeries(9) == nullptr);
  }

  void DesignWithoutResponseShowsEmptyPlots() {
    PageFixture f;
    // What the engine leaves for a topology and control mode without a plant model.
    f.s().NominalResponse.Clear();
    f.page->Refresh(kHintAll);
    for (const char* field : {"nominalFx", "nominalPm", "nominalGm", "nominalSlope", "sweepFx", "sweepPm"}) {
      QCOMPARE(f.Text(field), QStringLiteral("n/a"));
    }
    for (const GraphSeries& series : f.page->gainPlot()->series) QVERIFY(series.points.empty());
    CMfcCtrlGraph* plot = f.page->gainPlot();
    plot->notifyX = plot->plotRect.left + 10;
    f.page->OnGraphMouseMove(plot);  // nothing to read: no cursor, no crash
    QVERIFY(Series(plot, 9).points.empty());
    QVERIFY(!f.page->grab().isNull());
  }

  void SavedDisplayStatesSetTheBoxesOnce() {
    PageFixture f;
    f.s().DisplayComp = 1;
    f.s().loadedFromArchive = true;
    f.page->UpdateGraph();
    QVERIFY(!f.s().loadedFromArchive);
    QCOMPARE(Series(f.page->gainPlot(), 1).points.size(), f.s().NominalResponse.size());
    // From now on the boxes rule again.
    f.s().DisplayComp = 0;
    f.page->UpdateGraph();
    QCOMPARE(f.s().DisplayComp, 1);
  }

  // --- the measured plant and the model fit ---

  void PlantFitDialogFitsAndExtracts() {
    PageFixture f;
    // Memory 1 holds the design's own loop as an analyser of the running board would give it (the
    // loop gain as written): extracting gives the design's plant, and a fit to it its values.
    const FrequencyResponse r = f.s().NominalResponse;
    std::vector<MeasuredCurve> curves(1);
    for (std::size_t k = 0; k < r.size(); k += 2) {
      curves[0].frequency.push_back(r.Freq[k]);
      curves[0].gain.push_back(r.LoopGain[k]);
      curves[0].phase.push_back(r.LoopPhase[k]);
    }
    curves[0].name = "loop";
    std::string error;
    QVERIFY(StoreCurves(f.doc.bodeData(), curves, 1, error));
    f.doc.measurementLoaded = true;
    f.s().measurement_disp.SetCalculatedEnum(1);

    CPlantFitDialog dialog(f.doc);
    QCOMPARE(dialog.memoryList()->currentData().toInt(), 1);
    dialog.loopChoice()->setChecked(true);
    QVERIFY2(dialog.Fit(), qPrintable(dialog.statusLabel()->text()));
    QCOMPARE(dialog.valueTable()->rowCount(), 5);
    for (const FitParameter& p : dialog.result().parameters)
      QVERIFY2(p.held || std::fabs(p.fitted / p.design - 1) < 0.03, p.name.c_str());

    dialog.fromField()->setText(QStringLiteral("abc"));
    QVERIFY(!dialog.Fit());
    QVERIFY(dialog.statusLabel()->text().contains(QStringLiteral("abc")));
    dialog.fromField()->clear();

    QVERIFY(dialog.ExtractToMemory());
    QVERIFY(!f.doc.bodeData().IsEmpty(0));  // the first free memory
    QCOMPARE(f.s().plant_measurement_disp.enumValue, 0);
  }
};

QTEST_MAIN(ResponsePageTest)
#include "response_page_test.moc"
