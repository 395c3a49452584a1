// The Spice simulation page end to end, with a stand-in program in LTspice's place: the opening
// state, a run at one input voltage, the full-range batch, the refusal of a second run, the design
// after a run, recalculations from the user interface while a run is going on, and a page closed
// during a run.
#include <stdlib.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "bode/bode_data.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "spice/spice_test_logs.h"
#include "ui/doc/doc_signals.h"
#include "ui/frame/app_settings.h"
#include "ui/richtext/rich_edit_ctrl_ex.h"
#include "ui/simulation/simulation_texts.h"
#include "ui/simulation/tab_review_verification.h"

using namespace vek;

namespace {

constexpr int kRunTimeoutMs = 60000;

struct Message {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
};

QString PlainText(const CTabReviewVerification& page) {
  return QString::fromStdString(page.resultText()->markup().PlainText());
}

std::string Number(double v) {
  return CFormat("%.10g", v);
}

}  // namespace

class SimulationPageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void OpeningState_data();
  void OpeningState();
  void RunAtOneInputVoltage();
  void FullRangeBatch();
  void SecondRunRefusedWhileBusy();
  void RecalculationDuringRun();
  void PageClosedDuringRun();
  void NoProgramAccepted();

 private:
  // A page on a new design, with the message boxes collected.
  void NewPage();
  // Input voltages of 8 V to 16 V around the nominal 12 V, so the three ranges differ.
  void WideInputRange();
  // The stand-in copies this log where LTspice would write its own.
  void PrepareLog(const std::string& text);
  // The stand-in (or a program) as the LTspice to run.
  void UseLtspice(const QString& program);
  // A stand-in that waits before it starts, so that a run lasts long enough to act during it.
  QString SlowLtspice(double seconds);
  QStringList Starts() const;
  bool WaitUntilIdle() {
    return QTest::qWaitFor([this] { return !page->busy(); }, kRunTimeoutMs);
  }

  std::unique_ptr<QTemporaryDir> scratch;
  std::unique_ptr<CVekDoc> doc;
  std::unique_ptr<CDocSignals> signals_;
  std::unique_ptr<CTabReviewVerification> page;
  std::vector<Message> messages;
  QString m_tempBase;
};

void SimulationPageTest::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  // Taken before the tests point TMPDIR into their own scratch folders.
  m_tempBase = QDir::tempPath();
}

void SimulationPageTest::init() {
  scratch = std::make_unique<QTemporaryDir>(m_tempBase + QStringLiteral("/vek-test-simpage-XXXXXX"));
  QVERIFY(scratch->isValid());
  // The settings and the simulations' working folders stay inside the scratch folder.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch->filePath(QStringLiteral("settings")));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch->filePath(QStringLiteral("settings")));
  QVERIFY(QDir(scratch->path()).mkdir(QStringLiteral("tmp")));
  ::setenv("TMPDIR", qPrintable(scratch->filePath(QStringLiteral("tmp"))), 1);
  ::setenv("VEK_FAKE_LTSPICE_RECORD", qPrintable(scratch->filePath(QStringLiteral("record.txt"))), 1);
  // A Wine prefix without LTspice, so the default search finds nothing.
  ::setenv("WINEPREFIX", qPrintable(scratch->filePath(QStringLiteral("wine"))), 1);
  messages.clear();
}

void SimulationPageTest::cleanup() {
  if (page && page->busy()) QVERIFY(WaitUntilIdle());
  page.reset();
  signals_.reset();
  doc.reset();
  ::unsetenv("VEK_FAKE_LTSPICE_LOG");
}

void SimulationPageTest::NewPage() {
  doc = std::make_unique<CVekDoc>();
  signals_ = std::make_unique<CDocSignals>(*doc);
  page = std::make_unique<CTabReviewVerification>(*signals_, nullptr);
  page->SetMessageBoxHook([this](QWidget*, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    messages.push_back({icon, caption, text});
  });
  page->OnUpdate(kHintFirstRefresh);
}

void SimulationPageTest::UseLtspice(const QString& program) {
  page->pathEdit()->setText(program);
  page->findChild<QRadioButton*>(QStringLiteral("ltspice"))->click();
  QCOMPARE(page->simulator(), SpiceSimulator::kLtspice);
}

void SimulationPageTest::WideInputRange() {
  CSymbols& s = doc->symbols();
  s.Vin_min.SetByUser(8.0);
  s.Vin_max.SetByUser(16.0);
  doc->Recalculate();
}

void SimulationPageTest::PrepareLog(const std::string& text) {
  const QString path = scratch->filePath(QStringLiteral("prepared.log"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.data(), static_cast<qint64>(text.size()));
  ::setenv("VEK_FAKE_LTSPICE_LOG", qPrintable(path), 1);
}

QString SimulationPageTest::SlowLtspice(double seconds) {
  const QString path = scratch->filePath(QStringLiteral("slow-ltspice"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  file.write(QStringLiteral("#!/bin/sh\nsleep %1\nexec '%2' \"$@\"\n").arg(seconds).arg(VEK_FAKE_LTSPICE).toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

QStringList SimulationPageTest::Starts() const {
  QFile file(scratch->filePath(QStringLiteral("record.txt")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void SimulationPageTest::OpeningState_data() {
  QTest::addColumn<bool>("ltspiceInSettings");
  QTest::newRow("no LTspice found") << false;
  QTest::newRow("LTspice in the settings") << true;
}

void SimulationPageTest::OpeningState() {
  QFETCH(bool, ltspiceInSettings);
  if (ltspiceInSettings) SetLtspiceProgramPath(QStringLiteral(VEK_FAKE_LTSPICE));
  NewPage();
  // Closed loop at the nominal input voltage, while the new design's simRange stays 0.
  QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("closedLoop"))->isChecked());
  QVERIFY(!page->findChild<QRadioButton*>(QStringLiteral("openLoop"))->isChecked());
  QVERIFY(!page->findChild<QRadioButton*>(QStringLiteral("frequencyResponse"))->isChecked());
  QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("vinNominal"))->isChecked());
  QVERIFY(!page->findChild<QRadioButton*>(QStringLiteral("vinMinimum"))->isChecked());
  QCOMPARE(doc->symbols().simRange.enumValue, 0);
  QCOMPARE(page->pathEdit()->text(), LtspiceProgramPath());
  QCOMPARE(page->simulator(), ltspiceInSettings ? SpiceSimulator::kLtspice : SpiceSimulator::kNgspice);
  QVERIFY(page->acceptedProgram().isEmpty());

  // The introduction, one paragraph per text.
  QString expected;
  for (const char* p : SimulationIntroduction()) {
    QString line = QString::fromLatin1(p);
    line.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    expected += line + QLatin1Char('\n');
  }
  QCOMPARE(PlainText(*page), expected);
  QVERIFY(PlainText(*page).startsWith(QStringLiteral("Vek Spice Simulation\n \nVek can export your design")));
  QVERIFY(page->resultText()->isReadOnly());
  QVERIFY(!page->busy());
}

// A range button chooses the input voltage without recalculating; the run compares at that voltage
// (the calculation point switched to it for the comparison and put back afterwards).
void SimulationPageTest::RunAtOneInputVoltage() {
  NewPage();
  WideInputRange();
  CSymbols& s = doc->symbols();
  // Stresses at the maximum input voltage shown; the nominal ones differ.
  s.calc.SetCalculatedEnum(1);
  doc->Recalculate();
  const double shownIavg = s.SwitchIavg.value;
  s.calc.SetCalculatedEnum(2);
  doc->Recalculate();
  const double nominalIavg = s.SwitchIavg.value;
  s.calc.SetCalculatedEnum(1);
  doc->Recalculate();
  // Both lie outside each other's 5 % band, so only the right ones match.
  QVERIFY(std::abs(nominalIavg - shownIavg) > 0.06 * shownIavg);
  QVERIFY(std::abs(s.Vin.value - s.Vin_min.value) > 0.06 * s.Vin.value);
  PrepareLog("Circuit: * tmp_sim.asc\r\n\r\nvekresvin: AVG(v(vin))=" + Number(s.Vin.value) +
             " FROM 0 TO 1\r\nvekresswitchiavg: AVG(I(S1))=" + Number(nominalIavg) +
             " FROM 0 TO 1\r\nvekresvout: AVG(v(vout))=" + Number(2.0 * s.Vout.value) + " FROM 0 TO 1\r\n");

  const int counter = s.calculationCounter;
  page->findChild<QRadioButton*>(QStringLiteral("vinMaximum"))->click();
  page->findChild<QRadioButton*>(QStringLiteral("vinNominal"))->click();
  QCOMPARE(s.simRange.enumValue, 1);
  QCOMPARE(s.simRange.calculated, 1.0);
  QCOMPARE(s.calculationCounter, counter);

  UseLtspice(QStringLiteral(VEK_FAKE_LTSPICE));
  page->runButton()->click();
  QVERIFY(page->busy());
  QCOMPARE(page->worker()->priority(), QThread::LowestPriority);
  // Choosing another range during the run applies to the next run; this one stays at its range.
  page->findChild<QRadioButton*>(QStringLiteral("vinMaximum"))->click();
  QVERIFY(WaitUntilIdle());
  QVERIFY(messages.empty());

  // The accepted program is kept in the settings.
  QCOMPARE(page->acceptedProgram(), QStringLiteral(VEK_FAKE_LTSPICE));
  QCOMPARE(LtspiceProgramPath(), QStringLiteral(VEK_FAKE_LTSPICE));
  const QStringList starts = Starts();
  QVERIFY2(starts.size() == 1, qPrintable(PlainText(*page).right(600)));
  QVERIFY(starts[0].contains(QStringLiteral(" option=-Run ")));

  const QString text = PlainText(*page);
  QVERIFY2(text.contains(QStringLiteral("VIN_NOM:\nvin ")), qPrintable(text));
  const QStringList lines = text.split(QLatin1Char('\n'));
  const auto line = [&](const QString& start) {
    for (const QString& l : lines)
      if (l.startsWith(start)) return l;
    return QString();
  };
  QVERIFY2(line(QStringLiteral("vin ")).endsWith(QStringLiteral("MATCH")), qPrintable(text));
  QVERIFY2(line(QStringLiteral("switchiavg ")).endsWith(QStringLiteral("MATCH")), qPrintable(text));
  QVERIFY2(line(QStringLiteral("vout ")).endsWith(QStringLiteral("ERROR")), qPrintable(text));
  // The introduction stays above the results of a single run.
  QVERIFY(text.startsWith(QStringLiteral("Vek Spice Simulation")));

  // The design is as it was before the run.
  QCOMPARE(s.calc.enumValue, 1);
  QCOMPARE(s.calc.value, 1.0);
  QCOMPARE(s.SwitchIavg.value, shownIavg);
  QCOMPARE(s.simRange.enumValue, 2);
}

// A design stored with the full range runs the three batch simulations, maximum input voltage first,
// and keeps simRange 3.
void SimulationPageTest::FullRangeBatch() {
  SetLtspiceProgramPath(QStringLiteral(VEK_FAKE_LTSPICE));
  NewPage();
  WideInputRange();
  CSymbols& s = doc->symbols();
  s.simRange.SetCalculatedEnum(3);
  QVERIFY(std::abs(s.Vin_max.value - s.Vin.value) > 0.06 * s.Vin_max.value);
  QVERIFY(std::abs(s.Vin_max.value - s.Vin_min.value) > 0.06 * s.Vin_max.value);
  PrepareLog("vekresvin: AVG(v(vin))=" + Number(s.Vin_max.value) + " FROM 0 TO 1\n");
  page->runButton()->click();
  QVERIFY(WaitUntilIdle());
  QCOMPARE(s.simRange.enumValue, 3);
  QCOMPARE(s.simRange.value, 3.0);

  const QStringList starts = Starts();
  QCOMPARE(starts.size(), 6);
  for (int i = 0; i < 6; ++i)
    QVERIFY(starts[i].contains(i % 2 == 0 ? QStringLiteral(" option=-netlist ") : QStringLiteral(" option=-b ")));

  // The introduction is replaced by the three parts; vin is compared with the input voltage of each.
  const QString expected =
      QString::fromStdString(CFormat("VIN_MAX: %2.1f   Dswitch: %2.3f\n", s.Vs_max.value, s.Dswitch_min.value)) +
      QStringLiteral("vin {9}\t\t Vek: [^\n]*MATCH\n \n") +
      QString::fromStdString(CFormat("VIN_NOM: %2.1f   Dswitch: %2.3f\n", s.Vs.value, s.Dswitch.value)) +
      QStringLiteral("vin {9}\t\t Vek: [^\n]*ERROR\n \n") +
      QString::fromStdString(CFormat("VIN_MIN: %2.1f   Dswitch: %2.3f\n", s.Vs_min.value, s.Dswitch_max.value)) +
      QStringLiteral("vin {9}\t\t Vek: [^\n]*ERROR\n \n");
  const QString text = PlainText(*page);
  QRegularExpression pattern(QRegularExpression::anchoredPattern(expected));
  QVERIFY2(pattern.match(text).hasMatch(), qPrintable(text));
}

// One run at a time: a second click while a run is busy is refused with a message; once the run's
// end has been handled the next click runs again.
void SimulationPageTest::SecondRunRefusedWhileBusy() {
  NewPage();
  PrepareLog("vekresvout: AVG(v(vout))=3.3 FROM 0 TO 1\n");
  UseLtspice(SlowLtspice(0.5));
  page->runButton()->click();
  QThread* first = page->worker();
  QVERIFY(first);
  page->runButton()->click();
  QCOMPARE(messages.size(), std::size_t{1});
  QCOMPARE(messages[0].icon, QMessageBox::Critical);
  QCOMPARE(messages[0].caption, QStringLiteral("Error"));
  QCOMPARE(messages[0].text,
           QStringLiteral("Another simulation is currently running. Please wait for this to finish and/or close "
                          "LTspice."));
  QCOMPARE(page->worker(), first);
  QVERIFY(WaitUntilIdle());
  QCOMPARE(Starts().size(), 1);

  page->runButton()->click();
  QVERIFY(page->busy());
  QVERIFY(WaitUntilIdle());
  QCOMPARE(messages.size(), std::size_t{1});
  QCOMPARE(Starts().size(), 2);
  QCOMPARE(PlainText(*page).count(QStringLiteral("VIN_MIN:")), 2);
}

// The user keeps changing the design while LTspice runs: every recalculation and the run's own
// work on the design take turns, and afterwards the design is exactly what a recalculation gives.
void SimulationPageTest::RecalculationDuringRun() {
  NewPage();
  CSymbols& s = doc->symbols();
  PrepareLog("vekresvout: AVG(v(vout))=5 FROM 0 TO 1\nvekresswitchirms: RMS(I(S1))=1 FROM 0 TO 1\n");
  s.calc.SetCalculatedEnum(2);
  doc->Recalculate();
  UseLtspice(SlowLtspice(1.0));
  page->runButton()->click();
  int recalculations = 0;
  while (page->busy()) {
    s.Vout.SetByUser(recalculations % 2 == 0 ? 5.0 : 4.0);
    doc->RecalculateAfterChange(s.Vout.ordinal);
    ++recalculations;
    QTest::qWait(5);
  }
  QVERIFY(recalculations >= 3);
  QCOMPARE(s.calc.enumValue, 2);
  QVERIFY(PlainText(*page).contains(QStringLiteral("vout ")));

  const CSymbols before = s;
  doc->Recalculate();
  for (int i = 0; i < kSymbolCount; ++i) {
    const double a = before[i].value;
    const double b = s[i].value;
    QVERIFY2(a == b || (std::isnan(a) && std::isnan(b)), s[i].name.c_str());
  }
}

// A frequency-response run replaces the design's simulated loop response and refreshes the views,
// so the plot shows it. Closing the page (the program's window) while LTspice is open neither waits
// for LTspice nor crashes: the run ends on its own later and leaves the design alone.
void SimulationPageTest::PageClosedDuringRun() {
  NewPage();
  std::vector<test::Step> steps;
  for (int k = 0; k < 16; ++k) steps.push_back({100.0 * std::pow(10.0, k / 5.0), 20.0 - 3.0 * k, -30.0 - 5.0 * k});
  PrepareLog(test::FrequencyResponseLog(steps));
  int refreshes = 0;
  const QObject counting;  // ends the connection with this function
  connect(signals_.get(), &CDocSignals::Updated, &counting, [&](int hint) { refreshes += hint == kHintAll ? 1 : 0; });
  page->findChild<QRadioButton*>(QStringLiteral("frequencyResponse"))->click();
  UseLtspice(SlowLtspice(0.3));
  page->runButton()->click();
  QVERIFY(WaitUntilIdle());
  QCOMPARE(doc->spiceResponse().spiceFrequency.size(), std::size_t{16});
  QCOMPARE(refreshes, 1);

  doc->spiceResponse().Clear();
  UseLtspice(SlowLtspice(1.0));
  page->runButton()->click();
  QPointer<QThread> worker = page->worker();
  QVERIFY(worker);
  // Once the schematic is written the run starts the simulator and waits for it.
  const auto schematicWritten = [this] {
    QDirIterator it(scratch->filePath(QStringLiteral("tmp")), {QStringLiteral("tmp_sim.asc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext();
  };
  QVERIFY(QTest::qWaitFor(schematicWritten, kRunTimeoutMs));
  page.reset();
  QVERIFY(QTest::qWaitFor([&] { return worker.isNull(); }, kRunTimeoutMs));
  QCOMPARE(Starts().size(), 2);  // the simulator did run to its end
  QVERIFY(doc->spiceResponse().empty());
  QCOMPARE(doc->symbols().calc.enumValue, 0);
}

// Without an accepted LTspice program the run shows its heading and why nothing was simulated.
void SimulationPageTest::NoProgramAccepted() {
  NewPage();
  UseLtspice(scratch->filePath(QStringLiteral("no such LTspice")));
  page->runButton()->click();
  QVERIFY(WaitUntilIdle());
  QVERIFY(page->acceptedProgram().isEmpty());
  QVERIFY(Starts().isEmpty());
  const QString text = PlainText(*page);
  QVERIFY2(text.endsWith(QStringLiteral("VIN_MIN:\nNo LTspice program has been chosen\n")), qPrintable(text));
  QCOMPARE(doc->symbols().calc.enumValue, 0);
}

QTEST_MAIN(SimulationPageTest)
#include "simulation_page_test.moc"
