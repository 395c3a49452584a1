// The input view against a real document: which technology page is shown, the tab texts, the
// topology and radio-button rules, the calculation-point commands and the refresh that follows a
// keystroke.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <vector>

#include "model/design_edits.h"
#include "model/enumerations.h"
#include "model/symbols.h"
#include "ui/controls/combo_box_vek.h"
#include "ui/controls/combo_enum.h"
#include "ui/controls/edit_double.h"
#include "ui/input/input_messages.h"
#include "ui/input/tab_user_controller_pole_zero.h"
#include "ui/input/tab_user_specification.h"
#include "ui/input/vek_view_user.h"

using namespace vek;

namespace {

// One message box call as the view made it, kept so a test can check its icon, caption and text
// instead of a dialog blocking the run.
struct Message {
  QMessageBox::Icon icon;
  QString caption;
  QString text;
};

// A document with its input view; the message boxes are collected instead of shown.
struct Fixture {
  // Members are built in declaration order: signals_ binds to doc and the view to signals_, so
  // moving doc or signals_ below their users would hand them unconstructed objects.
  CVekDoc doc;
  CDocSignals signals_{doc};
  CVekViewUser view{signals_};
  std::vector<Message> messages;
  // The hook that was installed before this fixture, put back by the destructor.
  InputMessageBox previous;

  Fixture() {
    // The lambda captures this, so it must not stay installed after the fixture is gone;
    // SetInputMessageBox hands back the earlier hook for that reason.
    previous =
        SetInputMessageBox([this](QWidget*, QMessageBox::Icon icon, const QString& caption, const QString& text) {
          messages.push_back({icon, caption, text});
        });
  }
  ~Fixture() { SetInputMessageBox(previous); }

  CSymbols& s() { return doc.symbols(); }
  // The static_cast is unchecked and relies on the page at kSpecification being a
  // CTabUserSpecification; the same holds for the controller page below.
  CTabUserSpecification* spec() { return static_cast<CTabUserSpecification*>(view.page(CVekViewUser::kSpecification)); }
  CTabUserControllerPoleZero* controller() {
    return static_cast<CTabUserControllerPoleZero*>(view.page(CVekViewUser::kControllerDesign));
  }
  // The page enumerator is used directly as the tab index, which works because hidden pages keep
  // their place in the tab widget.
  QString tabText(CVekViewUser::Page p) { return view.tabs()->tabText(p); }

  // As the user picks an entry of the topology list.
  void ChooseTopology(int position) {
    QComboBox* list = spec()->topologyList();
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a user's
    // choice; emitting it makes the view's handler run as if the user had clicked.
    list->setCurrentIndex(position);
    emit list->activated(position);
  }
  // The technology pages that are visible.
  std::vector<int> VisibleTechnologyPages() {
    std::vector<int> visible;
    // Counts only from kAnalogIsolated up to kPageCount, taking every page in that range as a
    // technology page.
    for (int i = CVekViewUser::kAnalogIsolated; i < CVekViewUser::kPageCount; ++i)
      if (view.tabs()->isTabVisible(i)) visible.push_back(i);
    return visible;
  }
  // Whether a page shows a line with exactly this text.
  static bool ShowsLine(QWidget* page, const QString& text) {
    // findChildren searches recursively by default, so labels inside nested layouts and group
    // boxes are found too.
    for (const QLabel* label : page->findChildren<QLabel*>())
      if (label->text() == text) return true;
    return false;
  }
};

// Sets both fields because the tests read both: value as a double, enumValue as the enumeration
// member.
void SetEnum(CSymbol& symbol, int member) {
  symbol.value = member;
  symbol.enumValue = member;
}

}  // namespace

class InputViewTest : public QObject {
  Q_OBJECT
 private slots:
  void TechnologyPageFollowsTechnologyAndIsolation_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("ad");
    QTest::addColumn<int>("isolated");
    QTest::addColumn<int>("shown");
    // A buck has no transformer: it is non-isolated whatever the isolation choice says.
    QTest::newRow("buck analog, isolated chosen") << 0 << 0 << 0 << int(CVekViewUser::kAnalogNonIsolated);
    QTest::newRow("buck digital, isolated chosen") << 0 << 1 << 0 << int(CVekViewUser::kDigitalNonIsolated);
    QTest::newRow("forward analog isolated") << 1 << 0 << 0 << int(CVekViewUser::kAnalogIsolated);
    QTest::newRow("forward analog non-isolated") << 1 << 0 << 1 << int(CVekViewUser::kAnalogNonIsolated);
    QTest::newRow("flyback digital isolated") << 7 << 1 << 0 << int(CVekViewUser::kDigitalIsolated);
    QTest::newRow("flyback digital non-isolated") << 7 << 1 << 1 << int(CVekViewUser::kDigitalNonIsolated);
    // An ad of 5 is outside the enumeration; the page shown is then analog isolated even though
    // non-isolated was chosen.
    QTest::newRow("unknown technology") << 1 << 5 << 1 << int(CVekViewUser::kAnalogIsolated);
  }
  void TechnologyPageFollowsTechnologyAndIsolation() {
    QFETCH(int, top);
    QFETCH(int, ad);
    QFETCH(int, isolated);
    QFETCH(int, shown);
    // Each row gets a fresh document and view, so nothing carries over from an earlier row.
    Fixture f;
    SetEnum(f.s().top, top);
    SetEnum(f.s().ad, ad);
    SetEnum(f.s().isolated, isolated);
    // Only the technology hint is sent, and the view alone must work out the visible page from the
    // three symbols.
    f.doc.UpdateAllViews(kHintTechnology);
    QCOMPARE(f.VisibleTechnologyPages(), std::vector<int>{shown});
    QCOMPARE(f.view.tabs()->count(), int(CVekViewUser::kPageCount));  // hidden pages stay in the tabs
  }

  void TabTextsFollowTopology_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("transformer");
    QTest::addColumn<QString>("outputFilter");
    QTest::addColumn<bool>("turnsRatioFixed");
    QTest::newRow("buck") << 0 << "Transformer"
                          << "Output Filter" << false;
    QTest::newRow("push pull") << 5 << "Transformer"
                               << "Output Filter" << false;
    QTest::newRow("flyback dcm") << 6 << "Transformer"
                                 << "Output Capacitor" << false;
    QTest::newRow("boost ccm") << 8 << "Transformer"
                               << "Input Inductor" << false;
    QTest::newRow("inverting buck-boost") << 10 << "Inductor"
                                          << "Output Capacitor" << true;
    QTest::newRow("sepic") << 11 << "Coupled Inductor/Cap"
                           << "Output Capacitor" << false;
  }
  void TabTextsFollowTopology() {
    QFETCH(int, top);
    QFETCH(QString, transformer);
    QFETCH(QString, outputFilter);
    QFETCH(bool, turnsRatioFixed);
    Fixture f;
    f.ChooseTopology(9);  // start from texts that differ from every row's
    f.ChooseTopology(10);
    f.ChooseTopology(top);
    // The list position becomes the topology's enumValue, so list positions and enumeration
    // members must match.
    QCOMPARE(f.s().top.enumValue, top);
    QCOMPARE(f.tabText(CVekViewUser::kTransformer), transformer);
    QCOMPARE(f.tabText(CVekViewUser::kOutputFilter), outputFilter);
    // The turns-ratio combo is found by its object name, so renaming that widget breaks this
    // lookup.
    auto* np = f.view.page(CVekViewUser::kTransformer)->findChild<CComboBoxVek*>(QStringLiteral("Np"));
    QVERIFY(np && np->lineEdit());
    QCOMPARE(np->lineEdit()->isReadOnly(), turnsRatioFixed);
    // isEnabledTo(np) asks about the line edit relative to its own combo only, ignoring whether
    // any ancestor is disabled.
    QCOMPARE(np->lineEdit()->isEnabledTo(np), !turnsRatioFixed);  // the combo follows the symbol's activity
    QVERIFY(f.messages.empty());
  }

  void GenericNeedsMeasuredData() {
    Fixture f;
    // With no measured data loaded, choosing Generic is refused: one warning is raised and the
    // topology falls back to Buck, both in the symbol and in the list.
    f.ChooseTopology(kGeneric);
    QCOMPARE(f.messages.size(), std::size_t{1});
    QCOMPARE(f.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(f.messages[0].caption, QStringLiteral("Warning"));
    QCOMPARE(f.messages[0].text, QStringLiteral("Measured data has not been loaded: the Generic topology takes its "
                                                "plant from it. Please load data and try again."));
    QCOMPARE(f.s().top.value, double(kBuck));
    QCOMPARE(f.spec()->topologyList()->currentText(), QStringLiteral("Buck"));

    // With a measurement the same choice is taken, and the tabs keep the texts of the topology before.
    f.ChooseTopology(kInvertingBuckBoost);
    // Channel 0 gets three matching frequency points for gain and phase; dataLoaded is set last,
    // and in this test that flag is what lets the Generic choice through.
    CBodeData& bode = f.doc.bodeData();
    bode.gainFreq[0] = bode.phaseFreq[0] = {100.0, 1000.0, 10000.0};
    bode.gain[0] = {20.0, 0.0, -20.0};
    bode.phase[0] = {-1.0, -1.5, -2.0};
    bode.dataLoaded = true;
    // Cleared so that only messages from the second Generic choice are counted.
    f.messages.clear();
    f.ChooseTopology(kGeneric);
    QVERIFY(f.messages.empty());
    QCOMPARE(f.s().top.value, double(kGeneric));
    QVERIFY(!f.s().top.userSet);
    // The texts stay those of the inverting buck-boost chosen before, the same pair its row above
    // expects.
    QCOMPARE(f.tabText(CVekViewUser::kTransformer), QStringLiteral("Inductor"));
    QCOMPARE(f.tabText(CVekViewUser::kOutputFilter), QStringLiteral("Output Capacitor"));
  }

  void DigitalControlTakesTheSwitchingFrequency() {
    Fixture f;
    // Fs is recalculated after being set so that the sampling frequency has followed it before it
    // is pinned below.
    f.s().Fs.SetByUser(350e3);
    f.doc.RecalculateAfterChange(f.s().Fs.ordinal);
    f.s().Fsamp.SetByUser(100e3);  // a pinned sampling frequency is given back to the calculation
    f.spec()->digitalButton()->click();
    QCOMPARE(f.s().ad.value, 1.0);
    // Choosing digital drops the 100 kHz pin: Fsamp takes Fs, 350 kHz, and is no longer user-set.
    QCOMPARE(f.s().Fsamp.value, 350e3);
    QVERIFY(!f.s().Fsamp.userSet);
    QVERIFY(f.spec()->digitalButton()->isChecked());
    QCOMPARE(f.VisibleTechnologyPages(), std::vector<int>{CVekViewUser::kDigitalNonIsolated});

    f.spec()->analogButton()->click();
    QCOMPARE(f.s().ad.value, 0.0);
    QVERIFY(f.spec()->analogButton()->isChecked());
    QCOMPARE(f.VisibleTechnologyPages(), std::vector<int>{CVekViewUser::kAnalogNonIsolated});
  }

  // The window's door of the parity the command line's tests check: a pin from an older file is
  // replaced by the button's choice, in the calculation and in the saved file.
  void AnalogButtonOverAPinnedDigitalFileIsWhatIsSaved() {
    Fixture f;
    // Pins ad to digital the way an old file would, and recalculates so the document starts from
    // that pinned state.
    f.s().ad.SetByUser(kDigital);  // as files written by an older --set held it
    f.doc.RecalculateAfterChange(f.s().ad.ordinal);
    f.spec()->analogButton()->click();
    QVERIFY(f.spec()->analogButton()->isChecked());
    QCOMPARE(f.s().ad.enumValue, 0);
    QCOMPARE(f.s().ad.value, 0.0);
    // The file goes to the temporary directory and is removed once reopened, before the last check
    // reads the reopened copy.
    const QString path = QDir::temp().filePath(QStringLiteral("vek-input-view-ad.vek"));
    QVERIFY(f.doc.SaveDocument(path.toStdString()));
    CVekDoc reopened;
    QVERIFY(reopened.OpenDocument(path.toStdString()));
    QFile::remove(path);
    QCOMPARE(reopened.symbols().ad.enumValue, 0);
  }

  void DigitalButtonAgainLetsSamplingFollowAndUndoTakesItBack() {
    Fixture f;
    f.spec()->digitalButton()->click();
    // Pins Fsamp at 50 kHz while digital; the analog and digital clicks that follow must drop that
    // pin again.
    EnterValue(f.doc, f.s().Fsamp.ordinal, 50e3);
    f.spec()->analogButton()->click();
    f.spec()->digitalButton()->click();
    QVERIFY(!f.s().Fsamp.userSet);
    QCOMPARE(f.s().Fsamp.value, f.s().Fs.value);
    QVERIFY(f.doc.Undo());  // the last click
    QVERIFY(f.spec()->analogButton()->isChecked());
    // Second undo takes back the analog click.
    QVERIFY(f.doc.Undo());
    QVERIFY(f.doc.Undo());  // the entry
    // After the third undo the entry is gone, so Fsamp is back to unpinned, with digital still
    // checked from the first click.
    QVERIFY(!f.s().Fsamp.userSet);
    QVERIFY(f.spec()->digitalButton()->isChecked());
  }

  void ToggleStepsTheCalculationPoint() {
    Fixture f;
    // From the default point 0, each toggle steps 3, 2, 1 and back to 0, and the three result
    // pages show the matching line.
    const std::vector<std::pair<int, QString>> steps{
        {3, "Values displayed at minimum input voltage"},
        {2, "Values displayed at nominal input voltage"},
        {1, "Values displayed at maximum input voltage"},
        {0, "Recommended values for calculations"},
    };
    const int counter = f.s().calculationCounter;
    for (const auto& [calc, line] : steps) {
      f.view.ToggleCalculationPoint();
      QCOMPARE(f.s().calc.value, double(calc));
      for (auto p : {CVekViewUser::kSemiconductors, CVekViewUser::kTransformer, CVekViewUser::kOutputFilter})
        QVERIFY2(Fixture::ShowsLine(f.view.page(p), line), qPrintable(line));
    }
    // Each toggle recalculates once, so four toggles raise the counter by exactly four.
    QCOMPARE(f.s().calculationCounter, counter + 4);
    f.view.SetCalculationPoint(4);  // no such point
    QCOMPARE(f.s().calc.value, 0.0);
    // An out-of-range point leaves calc at 0 and causes no recalculation.
    QCOMPARE(f.s().calculationCounter, counter + 4);
  }

  void CompensatorTypeChoiceIsChecked_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("typeIndex");  // 0 Type II, 1 Type III
    QTest::addColumn<bool>("caution");
    QTest::addColumn<bool>("transconductance");  // the button is enabled
    // Only type II leaves the transconductance button enabled; the caution appears for type II on
    // the buck and type III on the flyback, never on the boost.
    QTest::newRow("buck voltage mode, type II") << 0 << 0 << true << true;
    QTest::newRow("buck voltage mode, type III") << 0 << 1 << false << false;
    QTest::newRow("flyback, type II") << 6 << 0 << false << true;
    QTest::newRow("flyback, type III") << 6 << 1 << true << false;
    QTest::newRow("boost, type II") << 8 << 0 << false << true;
    QTest::newRow("boost, type III") << 8 << 1 << false << false;
  }
  void CompensatorTypeChoiceIsChecked() {
    QFETCH(int, top);
    QFETCH(int, typeIndex);
    QFETCH(bool, caution);
    QFETCH(bool, transconductance);
    Fixture f;
    f.ChooseTopology(top);
    auto* type = f.controller()->findChild<CComboEnum*>(QStringLiteral("type"));
    QVERIFY(type);
    // Starting from the other index makes the next setCurrentIndex a real change, so the combo
    // reports it; the clear that follows drops any message from this first step.
    type->setCurrentIndex(1 - typeIndex);
    f.messages.clear();
    type->setCurrentIndex(typeIndex);
    // type holds the index plus two: index 0 gives 2 (Type II), index 1 gives 3 (Type III).
    QCOMPARE(f.s().type.value, double(typeIndex + 2));
    QCOMPARE(f.messages.size(), std::size_t{caution ? 1u : 0u});
    if (caution) {
      QCOMPARE(f.messages[0].caption, QStringLiteral("Caution"));
      QCOMPARE(f.messages[0].text,
               QStringLiteral("This controller type is not ideal for the selected topology and control mode."));
    }
    QCOMPARE(f.controller()->transconductanceButton()->isEnabled(), transconductance);
    if (!transconductance) {
      // With the button disabled the amplifier choice is forced back to the op-amp, value 0.
      QCOMPARE(f.s().ot.value, 0.0);
      QVERIFY(f.controller()->opAmpButton()->isChecked());
    }
    // A later refresh for another reason does not repeat the caution.
    f.doc.RecalculateAfterChange(kHintAll);
    QCOMPARE(f.messages.size(), std::size_t{caution ? 1u : 0u});
  }

  void TypeIIIGivesTheNetworkBackToTheOpAmp() {
    Fixture f;
    auto* type = f.controller()->findChild<CComboEnum*>(QStringLiteral("type"));
    QVERIFY(type);
    type->setCurrentIndex(0);  // Type II on the (non-isolated) buck: both amplifiers allowed
    // Clicking the transconductance button sets ot to 1, so the Type III choice that follows has a
    // choice to undo.
    f.controller()->transconductanceButton()->click();
    QCOMPARE(f.s().ot.value, 1.0);
    type->setCurrentIndex(1);  // Type III
    QCOMPARE(f.s().ot.value, 0.0);
    QVERIFY(f.controller()->opAmpButton()->isChecked());
    // The actual integrator is the op-amp's 1/(2 pi R1 (C1 + C3)), not the transconductance one.
    const CSymbols& s = f.s();
    // QCOMPARE compares doubles with fuzzy equality, so small rounding differences in this
    // independently computed value do not fail the check.
    const double integrator = 1.0 / (2.0 * 3.14159265358979323846 * s.R1.value * (s.C1.value + s.C3.value));
    QCOMPARE(s.Fcp0actual.value, integrator);
  }

  void TypingTheOutputVoltageRefreshesOtherPages() {
    Fixture f;
    auto* vout = f.spec()->findChild<CEditDouble*>(QStringLiteral("Vout"));
    auto* ripple = f.view.page(CVekViewUser::kOutputFilter)->findChild<CEditDouble*>(QStringLiteral("Vr"));
    QVERIFY(vout && ripple);
    // Default Vout is 3.3 V: 0.005 × 3.3 V = 16.5 mV.
    QCOMPARE(ripple->text(), QStringLiteral("16.5"));  // 0.5 % of 3.3 V, in mV
    // Selecting all makes the keystroke replace the text; no Enter is sent, so the value must be
    // taken on the keystroke itself.
    vout->selectAll();
    QTest::keyClicks(vout, QStringLiteral("5"));
    QCOMPARE(f.s().Vout.value, 5.0);
    QVERIFY(f.s().Vout.userSet);
    // 0.005 × 5 V = 25 mV, showing the output filter page was refreshed from the new Vout.
    QCOMPARE(ripple->text(), QStringLiteral("25"));  // 0.5 % of 5 V
  }

  // Not a check: the figure shows how long one keystroke takes until every view is refreshed.
  void KeystrokeToRefreshTime() {
    Fixture f;
    auto* vout = f.spec()->findChild<CEditDouble*>(QStringLiteral("Vout"));
    QVERIFY(vout);
    vout->selectAll();
    // One untimed keystroke first, so Vout is already 5 before the timed loop begins.
    QTest::keyClicks(vout, QStringLiteral("5"));
    QElapsedTimer timer;
    constexpr int kKeys = 20;
    qint64 total = 0;
    for (int i = 0; i < kKeys; ++i) {
      vout->selectAll();
      // Alternates 6 and 5 so that every timed keystroke changes the value.
      const QString key = (i % 2) ? QStringLiteral("5") : QStringLiteral("6");
      timer.start();
      QTest::keyClicks(vout, key);
      total += timer.nsecsElapsed();
    }
    // Total nanoseconds divided by the key count and by 1e6 gives the mean in milliseconds, for
    // example 40,000,000 ns / 20 / 1e6 = 2.00 ms.
    qInfo("keystroke in the output voltage to the end of the refresh of the input view: %.2f ms (mean of %d)",
          static_cast<double>(total) / kKeys / 1e6, kKeys);
  }

  void ResetHintShowsSpecification() {
    Fixture f;
    // Another page is made current first, so the check shows the reset moved the view back to
    // Specification.
    f.view.tabs()->setCurrentIndex(CVekViewUser::kControllerDesign);
    f.doc.ResetToDefaults();
    QCOMPARE(f.view.tabs()->currentIndex(), int(CVekViewUser::kSpecification));
  }
};

// QTEST_MAIN supplies main, creating the application and running every private slot in turn; the
// moc include is needed because Q_OBJECT is declared in this source file.
QTEST_MAIN(InputViewTest)
#include "input_view_test.moc"
