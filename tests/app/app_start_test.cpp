#include <QTemporaryDir>
#include <QtTest>

#include "app/command_line.h"
#include "app/vek_app.h"
#include "ui/frame/main_frame.h"

using vek::CommandLine;
using vek::ParseCommandLine;

class AppStartTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_config;

 private slots:
  void initTestCase() {
    // Start-up writes the recent-file list; keep it out of the user's own settings.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
  }

  // What the file manager passes (one file, %f) and what a user types: a design is opened, an
  // analyser file imported, told apart by the registered extensions.
  void CommandLineSortsFiles_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("measurement");
    QTest::addColumn<bool>("ok");
    QTest::newRow("design") << QStringList{"a.vek"} << "a.vek"
                            << "" << true;
    QTest::newRow("measurement") << QStringList{"/m/plant.bode3"} << ""
                                 << "/m/plant.bode3" << true;
    QTest::newRow("extension case") << QStringList{"PLANT.BODE3"} << ""
                                    << "PLANT.BODE3" << true;
    QTest::newRow("both, any order") << QStringList{"p.bode3", "d.vek"} << "d.vek"
                                     << "p.bode3" << true;
    QTest::newRow("unknown extension is a design") << QStringList{"design.xml"} << "design.xml"
                                                   << "" << true;
    QTest::newRow("two designs") << QStringList{"a.vek", "b.vek"} << ""
                                 << "" << false;
    QTest::newRow("two measurements") << QStringList{"a.bode3", "b.bode3"} << ""
                                      << "" << false;
    QTest::newRow("unknown option") << QStringList{"--open", "a.vek"} << ""
                                    << "" << false;
    QTest::newRow("a table is a measurement") << QStringList{"loop.csv", "d.vek"} << "d.vek"
                                              << "loop.csv" << true;
    QTest::newRow("picture size") << QStringList{"--size", "1366x768", "d.vek"} << "d.vek"
                                  << "" << true;
    for (const char* bad : {"1366", "1366x", "x768", "1366x768x2", "50x50", "-1366x768", "wide"})
      QTest::newRow(bad) << QStringList{"--size", bad} << ""
                         << "" << false;
  }
  void CommandLineSortsFiles() {
    QFETCH(QStringList, args);
    QFETCH(QString, design);
    QFETCH(QString, measurement);
    QFETCH(bool, ok);
    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(args, &error);
    QCOMPARE(line.has_value(), ok);
    if (!ok) {
      QVERIFY(!error.isEmpty());
      return;
    }
    QCOMPARE(line->designFile, design);
    QCOMPARE(line->measurementFile, measurement);
  }

  // A design and a measurement named at start: the design is opened and the measurement's memories
  // land in it through the import File Import uses.
  void StartOpensDesignAndImportsMeasurement() {
    QTemporaryDir dir;
    CommandLine line;
    line.designFile = QStringLiteral(VEK_EXAMPLES_DIR "/buck-12v-3v3.vek");
    line.measurementFile = QStringLiteral(VEK_BODE3_FIXTURE);
    line.screenshotFile = dir.filePath(QStringLiteral("window.png"));
    vek::CVekApp app;
    QCOMPARE(app.Start(line), std::optional<int>(0));
    QVERIFY(app.frame()->doc().path().ends_with("buck-12v-3v3.vek"));
    QVERIFY(app.frame()->doc().bodeData().AnyLoaded());
    QVERIFY(!app.frame()->doc().bodeData().IsEmpty(0));
  }

  // A measurement that cannot be read: with a picture asked for the program ends with an error and
  // takes no picture; the design is left without measured data.
  void StartRefusesABadMeasurement() {
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("broken.bode3")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("PK\x03\x04 not really a zip");
    bad.close();
    CommandLine line;
    line.measurementFile = bad.fileName();
    line.screenshotFile = dir.filePath(QStringLiteral("window.png"));
    vek::CVekApp app;
    QCOMPARE(app.Start(line), std::optional<int>(1));
    QVERIFY(!QFile::exists(line.screenshotFile));
    QVERIFY(!app.frame()->doc().bodeData().AnyLoaded());
  }
};

QTEST_MAIN(AppStartTest)
#include "app_start_test.moc"
