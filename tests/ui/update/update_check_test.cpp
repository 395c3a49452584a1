// The version check and the installer download against a real HTTP server on the loopback
// interface. The message boxes are replaced by a recorder; the progress dialog is the real one.

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ui/update/test_http_server.h"
#include "update/download_progress_dlg.h"
#include "update/update_check.h"
#include "update/update_prompts.h"

namespace vek {

namespace {

// The product description that the expected message texts below are built from.
const QString kDescription = QStringLiteral("Quenlo Vek - Power Supply Design Tool");

struct PromptCall {
  QString kind;  // "question", "warning", "information"
  QString caption;
  QString text;
};

// Stands in for the message boxes: each call is recorded in order and every question is answered
// with answer, so a check runs without a user and the test reads back what would have been shown.
class RecordingPrompts : public IUpdatePrompts {
 public:
  bool answer = true;
  QList<PromptCall> calls;

  bool AskYesNo(const QString& caption, const QString& text) override {
    calls.append({QStringLiteral("question"), caption, text});
    return answer;
  }
  void ShowWarning(const QString& caption, const QString& text) override {
    calls.append({QStringLiteral("warning"), caption, text});
  }
  void ShowInformation(const QString& caption, const QString& text) override {
    calls.append({QStringLiteral("information"), caption, text});
  }
};

// Lower-case hex digest, as written into the reply's sha256 attribute.
QByteArray Sha256Hex(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Builds a version reply with one version element inside vek; an empty sha256 leaves the attribute
// out, which is how a test offers an installer without a digest.
QByteArray Reply(const QString& ver, const QString& path, const QByteArray& sha256 = {}) {
  QByteArray reply = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vek>\n  <version ver=\"" + ver.toUtf8() +
                     "\" date=\"2024-05-02\" path=\"" + path.toUtf8() + "\"";
  if (!sha256.isEmpty()) reply += " sha256=\"" + sha256 + "\"";
  return reply + "/>\n</vek>\n";
}

}  // namespace

class UpdateCheckTest : public QObject {
  Q_OBJECT

 private:
  // Both folders live for the whole test case; init and cleanup reset what is in them before and
  // after each test.
  QTemporaryDir m_settingsDir;
  QTemporaryDir m_tempDir;  // the program's temporary folder during the tests
  std::unique_ptr<test::CTestHttpServer> m_server;
  RecordingPrompts m_prompts;
  QStringList m_started;

  // The same organisation and application names the check reads, so values written here reach it.
  QSettings Settings() { return QSettings(QStringLiteral("Quenlo"), QStringLiteral("Vek")); }

  // Runs one check against the server's "/version" with the given running version and waits for
  // its end (any upgrade dialogue included).
  bool RunCheck(const QString& running, int* installerStarted = nullptr) {
    CUpdateCheck check(m_prompts, nullptr);
    check.SetRunningVersion(running);
    // The starter only records the path and reports success, so no downloaded file is ever run by
    // these tests.
    check.SetInstallerStarter([this](const QString& path) {
      m_started.append(path);
      return true;
    });
    QSignalSpy finished(&check, &CUpdateCheck::Finished);
    QSignalSpy started(&check, &CUpdateCheck::InstallerStarted);
    check.Start();
    // A check that never emits Finished fails after 20 seconds instead of hanging the test run.
    const bool ended = finished.wait(20000);
    if (installerStarted) *installerStarted = static_cast<int>(started.count());
    // Exactly one Finished is required; a check that ended twice also fails.
    return ended && finished.count() == 1;
  }

  // Download folders named vek-update-* directly in the temporary folder; an empty list after a
  // failure shows the check removed its download.
  QStringList UpdateFolders() const {
    return QDir(m_tempDir.path()).entryList({QStringLiteral("vek-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  }

  QString FailedText() const {
    return QStringLiteral("Failed to download new ") + kDescription + QStringLiteral(" installer");
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(m_tempDir.isValid());
    // Settings go to a temporary folder, so the user's own settings are neither read nor changed.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // QDir::tempPath follows TMPDIR here, and the comparison confirms the variable took effect
    // before any test relies on it.
    qputenv("TMPDIR", QFile::encodeName(m_tempDir.path()));
    QCOMPARE(QDir::tempPath(), m_tempDir.path());
  }

  void init() {
    // A new server for each test, so routes and the request log start empty.
    m_server = std::make_unique<test::CTestHttpServer>();
    QVERIFY(m_server->port() != 0);
    QSettings settings = Settings();
    settings.clear();
    // The test server speaks plain http on loopback, which the check only accepts with this
    // setting.
    settings.setValue(QStringLiteral("Update/AllowLoopbackHttp"), true);
    settings.setValue(QStringLiteral("Urls/VersionCheck"), m_server->Url(QStringLiteral("/version")));
    settings.sync();
    // Resets the recorded calls and sets answer back to true.
    m_prompts = RecordingPrompts();
    m_started.clear();
  }

  void cleanup() {
    // Leftover download folders are removed so the next test's UpdateFolders starts from an empty
    // list.
    for (const QString& folder : UpdateFolders()) QDir(m_tempDir.filePath(folder)).removeRecursively();
    m_server.reset();
  }

  // The offer follows the version comparison; the query names the product and the running version.
  void offersOnlyANewerVersion_data() {
    QTest::addColumn<QString>("replyVersion");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("offered");
    QTest::newRow("3.5.10 against 3.5.9.0") << "3.5.10"
                                            << "3.5.9.0" << true;
    QTest::newRow("equal") << "3.5.2.0"
                           << "3.5.2.0" << false;
    QTest::newRow("one more part") << "3.5.2.0.1"
                                   << "3.5.2.0" << true;
    QTest::newRow("one part fewer") << "3.5.2"
                                    << "3.5.2.0" << false;
    QTest::newRow("older") << "3.4.99"
                           << "3.5.0.0" << false;
    // A version that cannot be compared is never offered.
    QTest::newRow("not a version") << "3.6-beta"
                                   << "3.5.0.0" << false;
  }

  void offersOnlyANewerVersion() {
    QFETCH(QString, replyVersion);
    QFETCH(QString, running);
    QFETCH(bool, offered);
    m_server->SetBody(
        QStringLiteral("/version"),
        Reply(replyVersion, m_server->Url(QStringLiteral("/files/vek.AppImage")), Sha256Hex("installer")));
    // Declining makes the question the last step of the check.
    m_prompts.answer = false;
    QVERIFY(RunCheck(running));

    // The first request proves the query form: type=vek and current set to the running version.
    QCOMPARE(m_server->requests().value(0), QStringLiteral("/version?type=vek&current=") + running);
    if (!offered) {
      QCOMPARE(m_prompts.calls.size(), 0);
      return;
    }
    QCOMPARE(m_prompts.calls.size(), 1);  // No: nothing else happens
    QCOMPARE(m_prompts.calls[0].kind, QStringLiteral("question"));
    QCOMPARE(m_prompts.calls[0].caption, QStringLiteral("New Version"));
    QCOMPARE(m_prompts.calls[0].text, QStringLiteral("A newer version of ") + kDescription +
                                          QStringLiteral(" is available (Version ") + replyVersion +
                                          QStringLiteral(", released on 2024-05-02). Would you like to upgrade?"));
    // After a No the installer's address is never fetched.
    QVERIFY(!m_server->WasRequested(QStringLiteral("/files/vek.AppImage")));
  }

  void installsAVerifiedInstaller() {
    const QByteArray installer = QByteArray(300 * 1024, 'v') + "end";
    m_server->SetBody(QStringLiteral("/files/Vek-3.6.0.AppImage"), installer);
    m_server->SetBody(
        QStringLiteral("/version"),
        Reply("3.6.0", m_server->Url(QStringLiteral("/files/Vek-3.6.0.AppImage")), Sha256Hex(installer).toUpper()));
    int installerStarted = 0;
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0"), &installerStarted));

    QCOMPARE(m_prompts.calls.size(), 1);  // the question only
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(installerStarted, 1);
    // The saved file keeps the file name from the installer's address.
    QCOMPARE(QFileInfo(m_started[0]).fileName(), QStringLiteral("Vek-3.6.0.AppImage"));
    QFile file(m_started[0]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), installer);
    // A private folder holding the installer and nothing else (no partial file).
    const QFileInfo folder(QFileInfo(m_started[0]).absolutePath());
    // The private folder sits directly in the temporary folder.
    QCOMPARE(folder.absolutePath(), QFileInfo(m_tempDir.path()).absoluteFilePath());
    // Group and others may not read the folder, and others may not enter it.
    QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    QCOMPARE(QDir(folder.absoluteFilePath()).entryList(QDir::Files), QStringList{QStringLiteral("Vek-3.6.0.AppImage")});
  }

  // Without a digest nothing is downloaded; the second prompt is information whose text ends with
  // a line holding the address, so the user can fetch it.
  void withoutDigestOnlyTheAddressIsGiven() {
    const QString path = m_server->Url(QStringLiteral("/files/Vek-3.6.0.AppImage"));
    m_server->SetBody(QStringLiteral("/files/Vek-3.6.0.AppImage"), "installer");
    m_server->SetBody(QStringLiteral("/version"), Reply("3.6.0", path));
    int installerStarted = 0;
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0"), &installerStarted));

    QCOMPARE(m_prompts.calls.size(), 2);
    QCOMPARE(m_prompts.calls[1].kind, QStringLiteral("information"));
    QVERIFY(m_prompts.calls[1].text.endsWith(QLatin1Char('\n') + path));
    QVERIFY(!m_server->WasRequested(QStringLiteral("/files/Vek-3.6.0.AppImage")));
    QVERIFY(m_started.isEmpty());
    QCOMPARE(installerStarted, 0);
  }

  // The body's digest differs from the one in the reply: the file is downloaded, a warning
  // follows, nothing starts and the download folder is removed.
  void wrongDigestInstallsNothing() {
    m_server->SetBody(QStringLiteral("/files/Vek-3.6.0.AppImage"), "tampered installer");
    m_server->SetBody(
        QStringLiteral("/version"),
        Reply("3.6.0", m_server->Url(QStringLiteral("/files/Vek-3.6.0.AppImage")), Sha256Hex("genuine installer")));
    int installerStarted = 0;
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0"), &installerStarted));

    QVERIFY(m_server->WasRequested(QStringLiteral("/files/Vek-3.6.0.AppImage")));
    QCOMPARE(m_prompts.calls.size(), 2);
    QCOMPARE(m_prompts.calls[1].kind, QStringLiteral("warning"));
    QCOMPARE(m_prompts.calls[1].caption, QStringLiteral("Warning"));
    QVERIFY(m_prompts.calls[1].text.contains(QLatin1String("does not match the SHA-256 digest")));
    QVERIFY(m_started.isEmpty());
    QCOMPARE(installerStarted, 0);
    QCOMPARE(UpdateFolders(), QStringList());  // the download is gone
  }

  // The digest matches, but a .zip is not a kind the check starts, so it is refused after the
  // download and its folder removed.
  void zipArchiveIsAnInvalidExtension() {
    const QByteArray archive = "PK\x03\x04 not an installer";
    m_server->SetBody(QStringLiteral("/files/vek-3.6.0.zip"), archive);
    m_server->SetBody(QStringLiteral("/version"),
                      Reply("3.6.0", m_server->Url(QStringLiteral("/files/vek-3.6.0.zip")), Sha256Hex(archive)));
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0")));

    QVERIFY(m_server->WasRequested(QStringLiteral("/files/vek-3.6.0.zip")));  // downloaded, then refused
    QCOMPARE(m_prompts.calls.size(), 2);
    QCOMPARE(m_prompts.calls[1].kind, QStringLiteral("warning"));
    QCOMPARE(m_prompts.calls[1].caption, QStringLiteral("Warning"));
    QCOMPARE(m_prompts.calls[1].text, QStringLiteral("Invalid ext downloaded .zip"));
    QVERIFY(m_started.isEmpty());
    QCOMPARE(UpdateFolders(), QStringList());
  }

  // The route announces 10 * 1024 * 1024 = 10485760 bytes but sends 64 KiB and stays open, so only
  // Cancel can end the download.
  void cancelReportsAFailedDownload() {
    test::CTestHttpServer::Route stalled;
    stalled.body = QByteArray(64 * 1024, 'v');
    stalled.announcedLength = 10 * 1024 * 1024;
    stalled.stall = true;
    m_server->SetRoute(QStringLiteral("/files/Vek-3.6.0.AppImage"), stalled);
    m_server->SetBody(
        QStringLiteral("/version"),
        Reply("3.6.0", m_server->Url(QStringLiteral("/files/Vek-3.6.0.AppImage")), Sha256Hex("whatever")));

    // Press Cancel once the dialog shows the transfer.
    QString shownText;
    // The dialog is modal inside RunCheck, so a timer every 20 ms looks for it as the active modal
    // widget.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* dialog = qobject_cast<CDownloadProgressDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // Waits until the text shows the transfer rather than the text shown before it.
      if (!dialog->textLine()->text().startsWith(QLatin1String("Downloading ("))) return;
      shownText = dialog->textLine()->text();
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Update"));
      // The progress bar's maximum is the announced length in bytes.
      QCOMPARE(dialog->progressBar()->maximum(), 10 * 1024 * 1024);
      dialog->cancelButton()->click();
      poll.stop();
    });
    poll.start(20);
    int installerStarted = 0;
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0"), &installerStarted));

    // Sizes are shown as bytes / 1024: 10485760 / 1024 = 10240, and 65536 / 1024 = 64 or 0
    // depending on whether the body had arrived when the timer fired.
    QVERIFY2(shownText == QLatin1String("Downloading (0kB/10240kB)") ||
                 shownText == QLatin1String("Downloading (64kB/10240kB)"),
             qPrintable(shownText));
    QCOMPARE(m_prompts.calls.size(), 2);
    QCOMPARE(m_prompts.calls[1].kind, QStringLiteral("warning"));
    QCOMPARE(m_prompts.calls[1].caption, QStringLiteral("Warning"));
    // A cancelled download is reported with the same text as any other failed download.
    QCOMPARE(m_prompts.calls[1].text, FailedText());
    QVERIFY(m_started.isEmpty());
    QCOMPARE(installerStarted, 0);
    QCOMPARE(UpdateFolders(), QStringList());
  }

  void progressDialogBeforeTheTransfer() {
    CDownloadProgressDlg dialog(QUrl(QStringLiteral("https://www.quenlo.com/v.AppImage")),
                                QStringLiteral("/nonexistent/v"), QByteArray(32, 'x'), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Update"));
    QCOMPARE(dialog.textLine()->text(), QStringLiteral("Connecting...."));
    // The mnemonic marker is removed before the button text is compared.
    QCOMPARE(dialog.cancelButton()->text().remove(QLatin1Char('&')), QStringLiteral("Cancel"));
    QVERIFY(!dialog.outcome().obtained);
  }

  // No route exists for the installer's path, so the server answers 404 and the check reports a
  // failed download.
  void missingInstallerReportsAFailedDownload() {
    m_server->SetBody(QStringLiteral("/version"),
                      Reply("3.6.0", m_server->Url(QStringLiteral("/files/gone.AppImage")), Sha256Hex("whatever")));
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0")));
    QCOMPARE(m_prompts.calls.size(), 2);
    QCOMPARE(m_prompts.calls[1].text, FailedText());
    QVERIFY(m_started.isEmpty());
  }

  // An installer address using http on a remote host is refused, and the warning ends with that
  // address.
  void installerMustComeOverHttps() {
    m_server->SetBody(QStringLiteral("/version"),
                      Reply("3.6.0", QStringLiteral("http://www.quenlo.com/files/Vek-3.6.0.AppImage"), Sha256Hex("x")));
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0")));
    QCOMPARE(m_prompts.calls.size(), 2);
    QCOMPARE(m_prompts.calls[1].kind, QStringLiteral("warning"));
    QVERIFY(m_prompts.calls[1].text.endsWith(QLatin1String("http://www.quenlo.com/files/Vek-3.6.0.AppImage")));
    QVERIFY(m_started.isEmpty());
  }

  // The check is built here instead of through RunCheck so the starter can fail and record the
  // path it was given.
  void installerThatCannotStart() {
    m_server->SetBody(QStringLiteral("/files/vek.deb"), "package");
    m_server->SetBody(QStringLiteral("/version"),
                      Reply("3.6.0", m_server->Url(QStringLiteral("/files/vek.deb")), Sha256Hex("package")));
    CUpdateCheck check(m_prompts, nullptr);
    check.SetRunningVersion(QStringLiteral("3.5.9.0"));
    QString attempted;
    check.SetInstallerStarter([&attempted](const QString& path) {
      attempted = path;
      return false;
    });
    QSignalSpy finished(&check, &CUpdateCheck::Finished);
    QSignalSpy started(&check, &CUpdateCheck::InstallerStarted);
    check.Start();
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_prompts.calls.size(), 2);
    QCOMPARE(m_prompts.calls[1].kind, QStringLiteral("warning"));
    QCOMPARE(m_prompts.calls[1].caption, QStringLiteral("Can not run new installer"));
    // The warning's text is exactly the path the starter was given.
    QCOMPARE(m_prompts.calls[1].text, attempted);
    // A failed start emits no InstallerStarted.
    QCOMPARE(started.count(), 0);
  }

  // Failures of the check itself end it without a word.
  void silentFailures_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("no server") << "no server";
    QTest::newRow("http not allowed") << "http not allowed";
    QTest::newRow("not found") << "not found";
    QTest::newRow("not xml") << "not xml";
    QTest::newRow("no version element") << "no version element";
    QTest::newRow("too large") << "too large";
  }

  // Each failure must still end the check with Finished and show no prompt at all.
  void silentFailures() {
    QFETCH(QString, failure);
    const QByteArray newer = Reply("9.0", m_server->Url(QStringLiteral("/files/v.AppImage")), Sha256Hex("x"));
    QSettings settings = Settings();
    if (failure == QLatin1String("no server")) {
      // Listening and then closing yields a port that is very likely unused, so the connection to
      // it is refused.
      QTcpServer closed;
      QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
      const quint16 port = closed.serverPort();
      closed.close();
      settings.setValue(QStringLiteral("Urls/VersionCheck"), QStringLiteral("http://127.0.0.1:%1/version").arg(port));
    } else if (failure == QLatin1String("http not allowed")) {
      // With loopback http not allowed, the http address is refused before any request, as the
      // last line checks.
      settings.setValue(QStringLiteral("Update/AllowLoopbackHttp"), false);
      m_server->SetBody(QStringLiteral("/version"), newer);
    } else if (failure == QLatin1String("not found")) {
      // A 404 is ignored even though its body holds a valid newer offer.
      m_server->SetRoute(QStringLiteral("/version"), {404, newer, {}, -1, false});
    } else if (failure == QLatin1String("not xml")) {
      m_server->SetBody(QStringLiteral("/version"), "<html><body>Service unavailable");
    } else if (failure == QLatin1String("no version element")) {
      m_server->SetBody(QStringLiteral("/version"), "<vek><release ver=\"9.0\"/></vek>");
    } else if (failure == QLatin1String("too large")) {
      // A valid newer offer followed by 17 MiB of blanks is refused as a whole.
      m_server->SetBody(QStringLiteral("/version"), newer + QByteArray(17 * 1024 * 1024, ' '));
    }
    settings.sync();
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0")));
    QCOMPARE(m_prompts.calls.size(), 0);
    if (failure == QLatin1String("http not allowed")) QVERIFY(m_server->requests().isEmpty());
  }

  // A redirect is followed only to an address the program may fetch from.
  void redirects_data() {
    QTest::addColumn<bool>("toAllowedAddress");
    QTest::newRow("allowed") << true;
    QTest::newRow("refused") << false;
  }

  void redirects() {
    QFETCH(bool, toAllowedAddress);
    // A second loopback address: reachable on this machine, but not one the settings admit for http.
    test::CTestHttpServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    if (other.port() == 0) QSKIP("127.0.0.2 is not available");
    const QByteArray newer = Reply("9.0", m_server->Url(QStringLiteral("/files/v.AppImage")), Sha256Hex("x"));
    m_server->SetBody(QStringLiteral("/moved"), newer);
    other.SetBody(QStringLiteral("/moved"), newer);
    const QString target =
        toAllowedAddress ? m_server->Url(QStringLiteral("/moved")) : other.Url(QStringLiteral("/moved"));
    // The version address answers 302 with a Location pointing at the chosen server's "/moved".
    m_server->SetRoute(QStringLiteral("/version"), {302, {}, target.toUtf8(), -1, false});
    m_prompts.answer = false;
    QVERIFY(RunCheck(QStringLiteral("3.5.9.0")));
    // A followed redirect reaches the offer and asks once, answered No; a refused one ends the
    // check without a prompt.
    QCOMPARE(m_prompts.calls.size(), toAllowedAddress ? 1 : 0);
    // The other server is never contacted, so a refused redirect is stopped before any connection
    // to it.
    QVERIFY(other.requests().isEmpty());
  }
};

}  // namespace vek

QTEST_MAIN(vek::UpdateCheckTest)
#include "update_check_test.moc"
