// The main window's own rules: the loss-budget panes, the stored window placement, the calculation
// point commands, the message pane, the save prompt and reset, and the program started for a picture
// of its window.
#include <cmath>
#include <limits>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "model/enumerations.h"
#include "model/vek_doc.h"
#include "ui/controls/edit_double.h"
#include "ui/doc/doc_signals.h"
#include "ui/frame/app_settings.h"
#include "ui/frame/column_dialog.h"
#include "ui/frame/frame_status_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/plb_status.h"
#include "ui/frame/vek_view_log.h"
#include "ui/frame/window_placement.h"
#include "ui/input/input_messages.h"
#include "ui/input/vek_view_user.h"
#include "ui/review/review_pages.h"
#include "ui/review/vek_view_review.h"

using namespace vek;

namespace {

// NaN and infinity are fed into the status bar and into every symbol to check that nothing breaks
// on them.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A document, its adapter and the main window over them.
struct Frame {
  // Members are built in declaration order: the document first, then the adapter over it, then the
  // window over the adapter. They are destroyed in reverse, so the window goes before the adapter
  // and the adapter before the document.
  CVekDoc doc;
  CDocSignals signals_{doc};
  CMainFrame frame{signals_};
};

// Nothing listed in the message pane: no symbol active out of range, no messages.
void SilenceDesign(CVekDoc& doc) {
  // Clearing every message and giving both limits the same value, 0, leaves nothing to list,
  // because equal limits never make a line.
  CSymbols& s = doc.symbols();
  for (int i = 0; i < CSymbols::size(); ++i) {
    s[i].message.clear();
    s[i].recommendedMin = s[i].recommendedMax = 0.0;
  }
}

}  // namespace

class FrameTest : public QObject {
  Q_OBJECT
 private:
  // Holds the settings written during this run, so the tests do not read or change the user's own.
  QTemporaryDir m_settingsDir;

 private slots:
  void initTestCase() {
    QVERIFY(m_settingsDir.isValid());
    // Test mode sends the standard locations to test folders, and setPath points user-scope native
    // settings at the temporary directory.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
  }
  // Each test starts with empty settings, so a placement or recent file saved by one test cannot
  // reach the next.
  void init() { QSettings(kSettingsCompany, kSettingsApplication).clear(); }

  // --- loss budget ---

  void LossBudgetPanes_data() {
    // Each row sets the losses used, the allowed budget and the fraction, then gives the gauge
    // value expected, whether the gauge is shown, and how the loss pane text must start.
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("allowed");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("gauge");
    QTest::addColumn<bool>("gaugeShown");
    QTest::addColumn<QString>("lossText");
    const QString warning;
    // 0.004 is 0.4 %, which truncates to 0, yet the gauge shows 1. Used 0.01 W prints as 0.0 W
    // with one decimal.
    QTest::newRow("tiny use keeps the gauge at 1")
        << 0.01 << 2.5 << 0.004 << 1 << true << "Power Loss Budget: 0.0 W used of 2.5 W allowed";
    QTest::newRow("the whole budget is still shown")
        << 2.5 << 2.5 << 1.0 << 100 << true << "Power Loss Budget: 2.5 W used of 2.5 W allowed";
    // A fraction of 1.01 is 101 %: the gauge stops at 100 and is hidden behind the warning.
    QTest::newRow("overspend hides the gauge")
        << 2.53 << 2.5 << 1.01 << 100 << false << "Power Loss Budget: 2.5 W used of 2.5 W allowed";
    // 0.3456 truncates to 34 %, and 3.456 W rounds to 3.5 W in the text.
    QTest::newRow("one decimal each") << 3.456 << 10.0 << 0.3456 << 34 << true
                                      << "Power Loss Budget: 3.5 W used of 10.0 W allowed";
    QTest::newRow("negative fraction") << -1.0 << 10.0 << -0.1 << 1 << true
                                       << "Power Loss Budget: -1.0 W used of 10.0 W allowed";
    QTest::newRow("infinite overspend warns")
        << kInf << 0.0 << kInf << 100 << false << "Power Loss Budget: inf W used of 0.0 W allowed";
    // With NaN everywhere the gauge stays at 1 and is still shown; the text prints "nan".
    QTest::newRow("not a number shows no progress")
        << kNan << kNan << kNan << 1 << true << "Power Loss Budget: nan W used of nan W allowed";
  }
  // The three symbols are set directly, with no recalculation, so UpdateStatusBar shows exactly
  // the row's numbers.
  void LossBudgetPanes() {
    QFETCH(double, used);
    QFETCH(double, allowed);
    QFETCH(double, fraction);
    QFETCH(int, gauge);
    QFETCH(bool, gaugeShown);
    QFETCH(QString, lossText);
    Frame f;
    CSymbols& s = f.doc.symbols();
    s.TotalLosses.value = used;
    s.PLB_power.value = allowed;
    s.PLB_percent.value = fraction;
    f.frame.UpdateStatusBar();
    CFrameStatusBar* bar = f.frame.frameStatusBar();
    QCOMPARE(bar->gauge()->value(), gauge);
    QCOMPARE(bar->gauge()->isHidden(), !gaugeShown);
    // The gauge label is empty while the gauge is shown and holds the warning once it is hidden.
    QCOMPARE(bar->gaugeLabel()->text(), gaugeShown ? QString() : QStringLiteral("WARNING: Exceeded PLB!"));
    // The efficiency the losses imply follows, beside the demanded one.
    QVERIFY2(bar->lossLabel()->text().startsWith(lossText), qPrintable(bar->lossLabel()->text()));
    // Only finite, non-negative losses are checked for the efficiency ending; in these rows the
    // demanded figure is 85.0 %.
    if (std::isfinite(used) && used >= 0)
      QVERIFY2(bar->lossLabel()->text().endsWith(QStringLiteral(" %, demanded 85.0 %)")),
               qPrintable(bar->lossLabel()->text()));
  }

  // The percent is the fraction times 100 truncated toward zero, with no cap: 0.999 gives 99, 1.01
  // gives 101, and -0.019, which is -1.9 %, gives -1. The cap at 100 belongs to the gauge alone.
  void LossBudgetPercentIsTruncated() {
    QCOMPARE(ComputePlbStatus(0, 0, 0.004).percent, 0);
    QCOMPARE(ComputePlbStatus(0, 0, 1.0).percent, 100);
    QCOMPARE(ComputePlbStatus(0, 0, 1.01).percent, 101);
    QCOMPARE(ComputePlbStatus(0, 0, 0.999).percent, 99);
    QCOMPARE(ComputePlbStatus(0, 0, -0.019).percent, -1);
  }

  // The loss pane takes its text width plus two spaces, but at most 42 % of the window. The spacer
  // fills what is left of 30 % of the window after that text, never below 0, and the gauge gets 20
  // %. At a width of 1000, for example, the pane is at most 420 px and the gauge 200 px.
  void StatusPaneWidthsFollowTheWindow() {
    Frame f;
    f.frame.resize(1000, 700);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    CFrameStatusBar* bar = f.frame.frameStatusBar();
    // The width is read back from the window rather than assumed to be 1000, since the platform
    // may adjust the size asked for.
    const int w = f.frame.width();
    const QFontMetrics m(bar->font());
    const int text = m.horizontalAdvance(bar->lossLabel()->text()) + 2 * m.horizontalAdvance(QChar(' '));
    QCOMPARE(bar->lossLabel()->width(), std::min(w * 42 / 100, text));
    QCOMPARE(bar->spacer()->width(), std::max(0, w * 30 / 100 - text));
    QCOMPARE(bar->gauge()->parentWidget()->width(), w * 20 / 100);
    // On a laptop's 1366 px the whole budget line with its efficiency is shown; a narrower window
    // cuts it, and its tip holds all of it.
    f.frame.resize(1366, 700);
    // The layout follows a resize through events, so QTRY_ waits for it. At 1366 px, 42 % is 573
    // px, wide enough for the whole text.
    QTRY_COMPARE(bar->lossLabel()->width(), text);
    QVERIFY(bar->lossLabel()->text().contains(QStringLiteral("efficiency")));
    f.frame.resize(700, 600);
    // At 700 px the 42 % limit, 294 px, cuts the text, and the tooltip carries it in full.
    QTRY_VERIFY(bar->lossLabel()->width() < text);
    QCOMPARE(bar->lossLabel()->toolTip(), bar->lossLabel()->text());
  }

  // --- window placement ---

  void WindowPosText_data() {
    // The stored text is ten comma-separated integers: flags, show state, minimised x and y,
    // maximised x and y, then left, top, right and bottom.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("used");
    QTest::addColumn<QList<int>>("fields");
    // An empty text is not refused: it gives the default placement.
    QTest::newRow("empty gives the default")
        << QString() << true << QList<int>{0, 1, -1, -1, -1, -1, 22, 17, 1328, 873};
    QTest::newRow("maximised") << "2,3,-1,-1,-8,-8,100,50,900,700" << true
                               << QList<int>{2, 3, -1, -1, -8, -8, 100, 50, 900, 700};
    // The ten numbers are found inside surrounding text, and a leading '+' is accepted.
    QTest::newRow("found inside other text, plus sign")
        << "pos=0,1,+5,-1,-1,-1,10,20,30,40;" << true << QList<int>{0, 1, 5, -1, -1, -1, 10, 20, 30, 40};
    QTest::newRow("eleven numbers use the first ten")
        << "0,1,2,3,4,5,6,7,8,9,10" << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Fewer than ten numbers, an empty field between commas, or no numbers at all give no
    // placement.
    QTest::newRow("nine numbers are ignored") << "0,1,-1,-1,-1,-1,22,17,1328" << false << QList<int>{};
    QTest::newRow("a gap is ignored") << "0,1,-1,-1,-1,,22,17,1328,873" << false << QList<int>{};
    QTest::newRow("words are ignored") << "maximised" << false << QList<int>{};
  }
  void WindowPosText() {
    QFETCH(QString, text);
    QFETCH(bool, used);
    QFETCH(QList<int>, fields);
    // Each placement field is cast to int so that the whole placement compares with one list.
    const std::optional<WindowPlacement> p = ParseWindowPos(text);
    QCOMPARE(p.has_value(), used);
    if (!p) return;
    const QList<int> got{static_cast<int>(p->flags),
                         static_cast<int>(p->showState),
                         p->minX,
                         p->minY,
                         p->maxX,
                         p->maxY,
                         p->left,
                         p->top,
                         p->right,
                         p->bottom};
    QCOMPARE(got, fields);
  }

  // Fields not set keep their defaults: -1 for the minimised and maximised positions, and 17, 1328
  // and 873 for top, right and bottom.
  void WindowPosIsWrittenAsTenNumbers() {
    WindowPlacement p;
    p.flags = 2;
    p.showState = 3;
    p.left = -4;
    QCOMPARE(FormatWindowPos(p), QStringLiteral("2,3,-1,-1,-1,-1,-4,17,1328,873"));
    // Formatting and then parsing must give back an equal placement.
    QCOMPARE(ParseWindowPos(FormatWindowPos(p)), std::optional<WindowPlacement>(p));
  }

  void SavedShowState() {
    // With the restore-to-maximised flag set, a minimised window saves 3, the same state a
    // maximised window saves in ClosingWritesTheShowState.
    QCOMPARE(ShowStateForSaving(kPlacementRestoreToMaximized, kShowStateMinimized, true), 3u);
    // Without that flag, a minimised window saves 5 and a normal one 1.
    QCOMPARE(ShowStateForSaving(0, kShowStateMinimized, true), 5u);
    QCOMPARE(ShowStateForSaving(0, kShowStateMaximized, false), 3u);
    QCOMPARE(ShowStateForSaving(0, kShowStateNormal, false), 1u);
    // A normal request takes the saved state, 3 here, while a restore request is applied as it is.
    QCOMPARE(ShowStateToApply(kShowStateNormal, 3), 3);
    QCOMPARE(ShowStateToApply(kShowStateRestore, 3), kShowStateRestore);
  }

  void FirstStartUsesTheDefaultPlacement() {
    Frame f;
    f.frame.RestoreWindowPlacement();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QVERIFY(!f.frame.isMaximized());
    // The default rectangle 22,17 to 1328,873 is 1306 by 856, so right and bottom lie one past the
    // last pixel.
    QCOMPARE(f.frame.geometry(), QRect(22, 17, 1306, 856));
    f.frame.SaveWindowPlacement();
    // Saving straight away writes back the default unchanged.
    QCOMPARE(QSettings(kSettingsCompany, kSettingsApplication).value(kWindowPosKey).toString(),
             QStringLiteral("0,1,-1,-1,-1,-1,22,17,1328,873"));
  }

  void StoredPlacementIsRestored() {
    QSettings(kSettingsCompany, kSettingsApplication).setValue(kWindowPosKey, "0,1,-1,-1,-1,-1,40,30,1240,930");
    Frame f;
    f.frame.RestoreWindowPlacement();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    // The stored rectangle 40,30 to 1240,930 gives a window of 1200 by 900.
    QCOMPARE(f.frame.geometry(), QRect(40, 30, 1200, 900));
  }

  void ClosingWritesTheShowState() {
    {
      Frame f;
      f.frame.RestoreWindowPlacement();
      f.frame.showMaximized();
      QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
      QCOMPARE(f.frame.CurrentPlacement().showState, 3u);
      // An unmodified design closes without a save prompt, and closing writes the placement.
      QVERIFY(f.frame.close());  // unmodified design: no question
      const auto saved =
          ParseWindowPos(QSettings(kSettingsCompany, kSettingsApplication).value(kWindowPosKey).toString());
      QVERIFY(saved);
      QCOMPARE(saved->showState, 3u);
    }
    // The second case must not start from the placement the first one saved.
    QSettings(kSettingsCompany, kSettingsApplication).clear();
    {
      Frame f;
      f.frame.RestoreWindowPlacement();
      f.frame.showMinimized();
      QCOMPARE(f.frame.CurrentPlacement().showState, 5u);
      f.frame.showMaximized();
      // Minimising from maximised sets the restore-to-maximised flag, so the saved state is 3 and
      // the window comes back maximised rather than minimised.
      f.frame.showMinimized();  // restores to maximised
      QCOMPARE(f.frame.CurrentPlacement().flags, kPlacementRestoreToMaximized);
      QCOMPARE(f.frame.CurrentPlacement().showState, 3u);
    }
  }

  // --- calculation point ---

  void ToggleStepsThroughThePointsAndTheCheckFollows() {
    Frame f;
    CSymbols& s = f.doc.symbols();
    QCOMPARE(s.calc.enumValue, 0);
    QVERIFY(f.frame.calculationAction(0)->isChecked());
    // The toggle steps backward from 0 and wraps to 3. After each step exactly one of the four
    // point actions is checked, the one matching the symbol.
    for (int expected : {3, 2, 1, 0}) {
      f.frame.toggleAction()->trigger();
      QCOMPARE(s.calc.enumValue, expected);
      for (int point = 0; point < 4; ++point)
        QCOMPARE(f.frame.calculationAction(point)->isChecked(), point == expected);
    }
    // Choosing a point directly moves the check from the old point to the new one.
    f.frame.calculationAction(2)->trigger();
    QCOMPARE(s.calc.enumValue, 2);
    QVERIFY(f.frame.calculationAction(2)->isChecked());
    QVERIFY(!f.frame.calculationAction(0)->isChecked());
  }

  // --- message pane ---

  void MessagePaneShowsTheInformationOnlyWhileNothingIsListed() {
    Frame f;
    CVekViewLog* log = f.frame.logView();
    SilenceDesign(f.doc);
    f.doc.UpdateAllViews(kHintAll);
    // With nothing listed and no information document set, the pane is empty.
    QCOMPARE(log->toPlainText(), QString());  // nothing listed, no information yet

    f.frame.SetInformationDocument("{\\rtf1\\ansi Welcome to the new release\\par}");
    QVERIFY(log->informationShown());
    QVERIFY(log->toPlainText().contains(QStringLiteral("Welcome to the new release")));

    CSymbols& s = f.doc.symbols();
    s.Vout.message = "Output voltage above the reference";
    // The hint names Vout alone, yet the pane rebuilds its list and the information gives way to
    // the message.
    f.doc.UpdateAllViews(s.Vout.ordinal);
    QVERIFY(!log->informationShown());
    QCOMPARE(log->toPlainText(), QStringLiteral("Output voltage above the reference\n"));

    s.Vout.message.clear();
    // Once nothing is listed again, the information document returns.
    f.doc.UpdateAllViews(kHintAll);
    QVERIFY(log->informationShown());
    QVERIFY(log->toPlainText().contains(QStringLiteral("Welcome to the new release")));
  }

  // Vout is active and at 2.5, above its 1.0 to 2.0 range, so it gives one line made from its name
  // and description. Io lists only its message, and the inactive Fs lists nothing.
  void MessagePaneListsRangesAndMessages() {
    Frame f;
    SilenceDesign(f.doc);
    CSymbols& s = f.doc.symbols();
    s.Vout.active = true;
    s.Vout.recommendedMin = 1.0;
    s.Vout.recommendedMax = 2.0;
    s.Vout.value = 2.5;
    s.Io.active = true;
    s.Io.recommendedMin = s.Io.recommendedMax = 0.5;  // equal limits never make a line
    s.Io.value = 7.0;
    s.Fs.active = false;  // an inactive symbol is not checked
    s.Fs.recommendedMin = 1.0;
    s.Fs.recommendedMax = 2.0;
    s.Fs.value = 9.0;
    s.Io.message = "See www.quenlo.com/limits.";
    // The pane is read right after this call with no refresh of the views, and the information
    // must not appear while lines are listed.
    f.frame.SetInformationDocument("{\\rtf1 ignored while something is listed}");
    const QString expected = QString::fromStdString(s.Vout.name + " - " + s.Vout.description) +
                             " value is outside of recommended limits\nSee www.quenlo.com/limits.\n";
    QCOMPARE(f.frame.logView()->toPlainText(), expected);
    // The address is a link (without the full stop that ends the sentence).
    QTextDocument* text = f.frame.logView()->document();
    // +2 lands inside the address; a cursor reports the format of the character before it, so at+1
    // reads a character of the link.
    const int at = static_cast<int>(expected.indexOf(QStringLiteral("www."))) + 2;
    QTextCursor cursor(text);
    cursor.setPosition(at + 1);
    QCOMPARE(cursor.charFormat().anchorHref(), QStringLiteral("http://www.quenlo.com/limits"));
    // This position lies past the full stop, where no link may reach.
    cursor.setPosition(static_cast<int>(expected.indexOf(QStringLiteral("limits."))) + 8);
    QVERIFY(!cursor.charFormat().isAnchor());
  }

  // --- save prompt, title and reset ---

  void SavePromptAnswers() {
    QTemporaryDir dir;
    Frame f;
    int asked = 0;
    QString question;
    // Builds a prompt that counts its calls, records the question and returns a fixed answer. The
    // answer is captured by copy because the prompt runs after this call has returned.
    auto answer = [&](CMainFrame::SaveAnswer a) {
      return [&, a](const QString& q) {
        ++asked;
        question = q;
        return a;
      };
    };
    // An unmodified design needs no prompt: the call allows proceeding and asks nothing.
    QVERIFY(f.frame.SaveModified(answer(CMainFrame::SaveAnswer::kCancel)));
    QCOMPARE(asked, 0);  // nothing to save, nothing asked
    QCOMPARE(f.frame.windowTitle(), QStringLiteral("Untitled - Quenlo Vek - Power Supply Design Tool"));

    f.doc.RecalculateAfterChange(f.doc.symbols().Vout.ordinal);
    QVERIFY(f.doc.modified());
    // Cancel stops the operation and keeps the design modified.
    QVERIFY(!f.frame.SaveModified(answer(CMainFrame::SaveAnswer::kCancel)));
    QCOMPARE(question, QStringLiteral("Save changes to Untitled?"));
    QVERIFY(f.doc.modified());
    // No lets the operation go on without saving, so the design stays modified.
    QVERIFY(f.frame.SaveModified(answer(CMainFrame::SaveAnswer::kNo)));
    QVERIFY(f.doc.modified());

    const QString path = dir.filePath(QStringLiteral("buck.vek"));
    // The chooser supplies the path, so the save needs no file dialog.
    f.frame.SetSavePathChooser([&] { return path; });
    // Yes saves the design: the file exists, the modified mark clears, and the title, the recent
    // list and its stored setting all take the new file.
    QVERIFY(f.frame.SaveModified(answer(CMainFrame::SaveAnswer::kYes)));
    QVERIFY(QFile::exists(path));
    QVERIFY(!f.doc.modified());
    QCOMPARE(f.frame.windowTitle(), QStringLiteral("buck.vek - Quenlo Vek - Power Supply Design Tool"));
    QCOMPARE(f.frame.recentFiles().files().value(0), path);
    QCOMPARE(QSettings(kSettingsCompany, kSettingsApplication).value("Recent File List/File1").toString(), path);

    // A second design opened from the file: the recent list keeps one entry for it.
    Frame g;
    QString error;
    // Opening the file just saved must leave exactly one recent entry for it, not a duplicate.
    QVERIFY2(g.frame.OpenDesign(path, &error), qPrintable(error));
    QCOMPARE(g.frame.recentFiles().files(), QStringList{path});
    // A file that does not exist fails with a reason.
    QVERIFY(!g.frame.OpenDesign(dir.filePath(QStringLiteral("missing.vek")), &error));
    QVERIFY(!error.isEmpty());
  }

  void ResetAsksAndReturnsToTheDefaults() {
    Frame f;
    CSymbols& s = f.doc.symbols();
    const double defaultVout = s.Vout.value;
    // Vout is set to twice its default and the technology to digital, so the reset has a value and
    // a tab layout to undo.
    s.Vout.SetByUser(defaultVout * 2);
    s.ad.SetCalculatedEnum(kDigital);
    f.doc.RecalculateAfterChange(-1);
    f.doc.UpdateAllViews(kHintTechnology);
    QTabWidget* review = f.frame.reviewView()->tabs();
    review->setCurrentIndex(static_cast<int>(ReviewTab::kCircuit));

    // When the confirmation is refused, the reset returns false and nothing changes.
    QVERIFY(!f.frame.ResetToDefaults([] { return false; }));
    QCOMPARE(s.Vout.value, defaultVout * 2);

    QVERIFY(f.frame.ResetToDefaults([] { return true; }));
    QCOMPARE(s.Vout.value, defaultVout);
    // After the reset the review shows the frequency response tab, and the kCoeffsTI tab is
    // hidden.
    QCOMPARE(review->currentIndex(), static_cast<int>(ReviewTab::kFrequencyResponse));
    QVERIFY(!review->isTabVisible(static_cast<int>(ReviewTab::kCoeffsTI)));
  }

  // --- measurement files ---

  void MeasurementImportAsksForUnnamedColumns() {
    Frame f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loop.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Five rows of three numbers with no header, so the chooser must be asked what the columns
    // are.
    file.write("10 40 -90\n100 20 -95\n1000 0 -120\n10000 -20 -150\n100000 -40 -170\n");
    file.close();

    int asked = 0;
    QString askedName;
    std::size_t askedColumns = 0;
    f.frame.SetColumnChooser([&](const QString& name, const TablePreview& preview) {
      ++asked;
      askedName = name;
      askedColumns = preview.layout.columns;
      return std::optional<std::vector<ColumnRole>>{};  // cancelled
    });
    QString error;
    // The chooser sees the file name and three columns. Cancelling makes the import fail and
    // leaves the first curve empty.
    QVERIFY(!f.frame.ImportMeasurementFile(path, &error));
    // The question showed the file and the table as split; cancelling imports nothing.
    QCOMPARE(asked, 1);
    QCOMPARE(askedName, QStringLiteral("loop.txt"));
    QCOMPARE(askedColumns, std::size_t{3});
    QVERIFY(f.doc.bodeData().IsEmpty(0));

    f.frame.SetColumnChooser([](const QString&, const TablePreview&) {
      return std::optional<std::vector<ColumnRole>>{
          {ColumnRole::kFrequency, ColumnRole::kGainDb, ColumnRole::kPhaseDegrees}};
    });
    // Frequency, gain in dB and phase in degrees give five points.
    QVERIFY2(f.frame.ImportMeasurementFile(path, &error), qPrintable(error));
    QCOMPARE(f.doc.bodeData().gain[0].size(), std::size_t{5});
    QVERIFY(f.doc.measurementLoaded);
    // The gain is 0 dB in the row at 1000 Hz, so the measured crossover comes out near 1000.
    QVERIFY(std::fabs(f.doc.bodeData().measuredFx[0] - 1000) < 1);

    // A file that is no table at all is refused with its reason.
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QFile badFile(bad);
    QVERIFY(badFile.open(QIODevice::WriteOnly));
    // A header followed by two identical rows.
    badFile.write("freq,db,deg\n1,1,1\n1,1,1\n");
    badFile.close();
    QVERIFY(!f.frame.ImportMeasurementFile(bad, &error));
    QVERIFY2(error.contains(QStringLiteral("line 3")), qPrintable(error));
    QCOMPARE(f.doc.bodeData().gain[0].size(), std::size_t{5});
  }

  // OK stays disabled until the chosen roles make a curve: frequency alone is not enough, nor is
  // frequency with a real part and no imaginary part.
  void ColumnDialogOffersOkOnlyForACurve() {
    TablePreview preview;
    preview.layout.columns = 3;
    preview.layout.header = {"Hz", "what", "else"};
    preview.rows = {{"1", "2", "3"}};
    preview.roles = {ColumnRole::kFrequency, ColumnRole::kIgnore, ColumnRole::kIgnore};
    CColumnDialog dialog(QStringLiteral("t.csv"), preview);
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    dialog.roleList(1)->setCurrentIndex(6);  // real part
    QVERIFY(!ok->isEnabled());
    dialog.roleList(2)->setCurrentIndex(7);  // imaginary part
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.roles(),
             (std::vector<ColumnRole>{ColumnRole::kFrequency, ColumnRole::kReal, ColumnRole::kImaginary}));
  }

  void MessagePaneKeepsItsHeight() {
    Frame f;
    f.frame.resize(1100, 800);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QSplitter* right = f.frame.rightSplitter();
    // The review view takes the right splitter's height less the fixed message pane height.
    QCOMPARE(f.frame.reviewView()->height(), right->height() - kMessagePaneHeight);
    f.frame.resize(1100, 650);
    QTRY_COMPARE(f.frame.reviewView()->height(), right->height() - kMessagePaneHeight);
    // Setting the sizes directly moves the bar as a drag would, and KeepMessagePaneHeight must
    // restore the message pane's height.
    right->setSizes({100, right->height() - 100});  // as a drag of the bar would
    f.frame.KeepMessagePaneHeight();
    QCOMPARE(f.frame.reviewView()->height(), right->height() - kMessagePaneHeight);
  }

  // --- robustness: what a file or an entry holds ---

  // A three-line design whose ot is NaN crashed the window every time: the controller page compared
  // s.ot.value != before, always true for NaN, and recalculated from its own refresh until the stack
  // overflowed. The design opens, with ot back at a member and the repair told.
  void WindowCrashOnNanOt_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("Type III analog") << QStringLiteral("window_crash_nan_ot.vek");
    QTest::newRow("isolated analog") << QStringLiteral("window_crash_nan_ot_isolated.vek");
  }
  void WindowCrashOnNanOt() {
    QFETCH(QString, fixture);
    Frame f;
    f.frame.resize(1306, 856);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QString error;
    QStringList repairs;
    // Test data is read from a folder set at build time, and the third argument collects one text
    // for each value repaired while loading.
    QVERIFY2(f.frame.OpenDesign(QStringLiteral(VEK_TEST_DATA_DIR "/") + fixture, &error, &repairs), qPrintable(error));
    // The repaired ot value is 0.
    QCOMPARE(f.doc.symbols().ot.value, 0.0);
    QCOMPARE(repairs.size(), 1);
    QVERIFY2(repairs[0].contains(QStringLiteral("ot held nan, which is not one of its members (0 or 1)")),
             qPrintable(repairs[0]));
  }

  // The rule behind the crash: no value of any symbol makes a view recalculate from its refresh.
  // Every symbol in turn is given values no entry or file can give it any more (the repair on loading
  // is bypassed), and the whole window is refreshed: nothing recalculates and nothing crashes.
  void RefreshNeverRecalculatesWhateverASymbolHolds() {
    Frame f;
    f.frame.resize(1306, 856);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    CSymbols& s = f.doc.symbols();
    for (int i = 0; i < CSymbols::size(); ++i) {
      // The symbol is saved here and restored after its values, so each symbol is tried with all
      // the others at their own values.
      const CSymbol saved = s[i];
      for (double hostile : {kNan, kInf, -kInf, 99.0, -1e300}) {
        s[i].Restore(hostile, hostile, true);
        // The counter is taken before each refresh; any recalculation during the refresh would
        // raise it.
        const int before = s.calculationCounter;
        f.doc.UpdateAllViews(kHintAll);
        // On failure the message names the symbol and the value it held.
        QVERIFY2(s.calculationCounter == before,
                 qPrintable(QStringLiteral("%1 = %2").arg(QString::fromStdString(s[i].name)).arg(hostile)));
      }
      s[i] = saved;
    }
  }

  // The window refuses a non-finite entry with the words vek-cli uses for --set, and keeps the value.
  void NonFiniteInputIsRefusedInTheWindow() {
    Frame f;
    f.frame.resize(1306, 856);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QStringList shown;
    // Message boxes are replaced by a collector of their texts, so nothing waits for a click. The
    // previous box is kept in order to be put back.
    const InputMessageBox previous = SetInputMessageBox(
        [&](QWidget*, QMessageBox::Icon, const QString&, const QString& text) { shown.append(text); });
    auto* vout = f.frame.inputView()->findChild<CEditDouble*>(QStringLiteral("Vout"));
    QVERIFY(vout != nullptr);
    vout->setFocus();
    vout->selectAll();
    // The value is stored as the keys are typed, with no need to leave the field.
    QTest::keyClicks(vout, QStringLiteral("5"));
    QCOMPARE(f.doc.symbols().Vout.value, 5.0);
    for (const char* typed : {"nan", "inf", "-inf"}) {
      vout->selectAll();
      QTest::keyClicks(vout, QString::fromLatin1(typed));
      // Vout stays finite after each non-finite entry.
      QVERIFY2(std::isfinite(f.doc.symbols().Vout.value), typed);
    }
    // The earlier message box is put back before the texts are checked.
    SetInputMessageBox(previous);
    QVERIFY(shown.contains(QStringLiteral("invalid value nan for Vout: expected a finite number")));
    QVERIFY(shown.contains(QStringLiteral("invalid value inf for Vout: expected a finite number")));
    QVERIFY(shown.contains(QStringLiteral("invalid value -inf for Vout: expected a finite number")));
  }

  // Saving over a read-only design replaced it silently. The window says why and offers Save As;
  // the released file stays as it was.
  void ReadOnlyDesignIsNotReplacedAndSaveAsIsOffered() {
    QTemporaryDir dir;
    const QString released = dir.filePath(QStringLiteral("released.vek"));
    Frame f;
    f.frame.SetSavePathChooser([&] { return released; });
    // Save As writes the design to the chosen path, which then becomes the design's file.
    QVERIFY(f.frame.FileSaveAs());
    // The file is made read-only, and its bytes are kept for the comparison at the end.
    QVERIFY(QFile::setPermissions(released, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QFile before(released);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();
    before.close();

    f.doc.symbols().Vout.SetByUser(12.0);
    f.doc.RecalculateAfterChange(f.doc.symbols().Vout.ordinal);
    QString question;
    f.frame.SetReadOnlyPrompt([&](const QString& q) {
      question = q;
      return false;
    });
    // When Save As is refused, the save fails and the design stays modified.
    QVERIFY(!f.frame.FileSave());
    QVERIFY2(question.contains(QStringLiteral("read-only")), qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("Save the design under another name?")));
    QVERIFY(f.doc.modified());

    const QString copy = dir.filePath(QStringLiteral("copy.vek"));
    f.frame.SetSavePathChooser([&] { return copy; });
    f.frame.SetReadOnlyPrompt([](const QString&) { return true; });
    // When Save As is accepted, the chooser's second path receives the design and the modified
    // mark clears.
    QVERIFY(f.frame.FileSave());
    QVERIFY(QFile::exists(copy));
    QVERIFY(!f.doc.modified());
    QFile after(released);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The read-only file holds exactly its bytes from before the save.
    QCOMPARE(after.readAll(), content);
  }

  // --- the program ---

  // With every view of the window listening, a keystroke still stores exactly what was typed: no
  // page may write the changed symbol back while the window refreshes.
  void TypingInTheWholeWindowStoresTheValue() {
    Frame f;
    f.doc.NewDocument();
    f.frame.resize(1306, 856);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    auto* vout = f.frame.inputView()->findChild<CEditDouble*>(QStringLiteral("Vout"));
    QVERIFY(vout != nullptr);
    vout->setFocus();
    // Each entry replaces the whole text, and the value stored must equal the typed number exactly
    // and be marked as set by the user.
    for (const char* typed : {"4", "3", "12.5"}) {
      vout->selectAll();
      QTest::keyClicks(vout, QString::fromLatin1(typed));
      QCOMPARE(f.doc.symbols().Vout.value, std::stod(typed));
      QVERIFY(f.doc.symbols().Vout.userSet);
    }
  }

  // Runs the built program with the offscreen platform and a temporary configuration folder, so it
  // needs no display and leaves the user's settings alone.
  void ProgramWritesAPictureOfItsWindow() {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("window.png"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    program.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(VEK_APP_PATH),
                  {QStringLiteral("--screenshot"), png, QStringLiteral("--review-tab"), QStringLiteral("1"),
                   QStringLiteral("--input-tab"), QStringLiteral("0")});
    // Two minutes at most. The time is logged, then the program must have exited normally with
    // code 0, its error output being shown otherwise.
    QVERIFY(program.waitForFinished(120000));
    qInfo("vek --screenshot: %lld ms from start to exit", static_cast<long long>(clock.elapsed()));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    const QImage image(png);
    QVERIFY(!image.isNull());
    // The image must exist and be larger than 100 by 100 pixels.
    QVERIFY(image.width() > 100 && image.height() > 100);
  }

  void ProgramStopsOnADesignItCannotOpen() {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("window.png"));
    QFile bad(dir.filePath(QStringLiteral("bad.vek")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Text that is no design archive.
    bad.write("<NotAVekArchive/>");
    bad.close();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VEK_APP_PATH), {bad.fileName(), QStringLiteral("--screenshot"), png});
    QVERIFY(program.waitForFinished(120000));
    // The program must fail with an explanation on its error output and write no picture.
    QVERIFY(program.exitCode() != 0);
    QVERIFY(!program.readAllStandardError().isEmpty());
    QVERIFY(!QFile::exists(png));
  }

  // Not a check: how long the window takes to appear in this process.
  void MeasureStartUp() {
    QElapsedTimer clock;
    clock.start();
    Frame f;
    // Construction time is taken before the window is shown; the second figure includes showing
    // and exposing it.
    const qint64 built = clock.elapsed();
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    qInfo("start-up: document and window built in %lld ms, shown after %lld ms", static_cast<long long>(built),
          static_cast<long long>(clock.elapsed()));
  }
};

// The tests create and show widgets, so they run under a full application.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
