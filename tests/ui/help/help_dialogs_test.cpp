// The Help menu's dialogs and the download of the information document.

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "ui/help/help_dialogs.h"
#include "ui/help/information_document.h"
#include "ui/update/test_http_server.h"

namespace vek {

class HelpDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Holds the settings files for the whole test run; the directory is removed together with the
  // test object.
  QTemporaryDir m_settingsDir;

  // Returns a fresh QSettings for a fixed organisation and application name; after initTestCase
  // its user-scope files lie in the temporary directory.
  static QSettings Settings() { return QSettings(QStringLiteral("Quenlo"), QStringLiteral("Vek")); }

 private slots:
  void initTestCase() {
    QVERIFY(m_settingsDir.isValid());
    // Both the native and the INI user-scope paths are redirected, so either format ends up in the
    // temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
  }

  // Clears every key before each test, so URLs and flags written by one test do not reach the
  // next.
  void init() { Settings().clear(); }

  void aboutShowsTheVersionRecord() {
    const auto dialog = CreateAboutDialog(nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Quenlo Vek - Power Supply Design Tool"));
    const auto* line = dialog->findChild<QLabel*>(QStringLiteral("VersionLine"));
    QVERIFY(line != nullptr);
    // "<internal name>, Version <four numbers>"
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Vek, Version \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(line->text()).hasMatch(),
        qPrintable(line->text()));
    QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("LegalLine"))->text().isEmpty());
    // The first push button found is taken as the OK button; one click must emit accepted exactly
    // once.
    auto* ok = dialog->findChild<QPushButton*>();
    QVERIFY(ok != nullptr);
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    ok->click();
    QCOMPARE(accepted.count(), 1);
  }

  void licenceShowsTheBundledAgreement() {
    const auto dialog = CreateLicenceDialog(nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Vek End-User License Agreement (EULA)"));
    bool headingFound = false;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
      headingFound =
          headingFound || label->text() == QLatin1String(
                                               "End-User License Agreement for this version of Vek which was "
                                               "accepted by the Licensee during installation:");
    }
    QVERIFY(headingFound);
    const auto* text = dialog->findChild<QTextEdit*>(QStringLiteral("LicenceText"));
    QVERIFY(text != nullptr);
    QVERIFY(text->isReadOnly());
    const QString shown = text->toPlainText();
    // Read as RTF: the words are there, the control words are not.
    QVERIFY2(shown.startsWith(QLatin1String("Quenlo Vek - End-User License Agreement")), qPrintable(shown.left(80)));
    QVERIFY(shown.contains(QLatin1String("5. No warranty.")));
    QVERIFY(!shown.contains(QLatin1Char('\\')));
    QVERIFY(!shown.contains(QLatin1String("fonttbl")));
  }

  void welcomeWindowClosesOnlyAfterTheDelay() {
    // The second argument is the close delay in milliseconds, so the Close button becomes enabled
    // after 50 ms here instead of the 10000 ms default.
    CDiaSplash window(nullptr, 50);
    QVERIFY(!window.isModal());
    QCOMPARE(window.windowTitle(), QStringLiteral("www.quenlo.com"));
    QVERIFY(window.browser()->toPlainText().contains(QLatin1String("Welcome to Quenlo Vek")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.closeButton()->isEnabled());
    QVERIFY(window.closeTimer()->isSingleShot());

    // Enter does nothing, before and after the Close button is enabled.
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Enter);
    QVERIFY(window.isVisible());
    // Waits up to five seconds for the single-shot timer to enable the Close button.
    QTRY_VERIFY_WITH_TIMEOUT(window.closeButton()->isEnabled(), 5000);
    QTest::keyClick(&window, Qt::Key_Return);
    QVERIFY(window.isVisible());

    window.closeButton()->click();
    QVERIFY(!window.isVisible());
  }

  void welcomeWindowWaitsTenSecondsByDefault() {
    QWidget frame;
    // The welcome window is created as a child of the frame, which is why findChild finds it; it
    // deletes itself on close and starts its timer at once.
    ShowWelcomeWindow(&frame);
    auto* window = frame.findChild<CDiaSplash*>();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->closeTimer()->interval(), 10000);
    QVERIFY(window->closeTimer()->isActive());
    QVERIFY(!window->closeButton()->isEnabled());
  }

  void welcomeLinksFollowTheSettings() {
    Settings().setValue(QStringLiteral("Urls/UserGuide"), QStringLiteral("https://mirror.example.org/guide"));
    QCOMPARE(ResolveWelcomeLink(QUrl(QStringLiteral("vek:userguide"))),
             QUrl(QStringLiteral("https://mirror.example.org/guide")));
    QCOMPARE(ResolveWelcomeLink(QUrl(QStringLiteral("vek:contact"))).host(), QStringLiteral("www.quenlo.com"));
    QCOMPARE(ResolveWelcomeLink(QUrl(QStringLiteral("vek:welcome"))).scheme(), QStringLiteral("https"));
    // Unknown "vek:" names and other schemes such as "file:" resolve to an empty URL, while an
    // https address passes through unchanged.
    QCOMPARE(ResolveWelcomeLink(QUrl(QStringLiteral("vek:unknown"))), QUrl());
    QCOMPARE(ResolveWelcomeLink(QUrl(QStringLiteral("file:///etc/passwd"))), QUrl());
    QCOMPARE(ResolveWelcomeLink(QUrl(QStringLiteral("https://www.quenlo.com/x"))),
             QUrl(QStringLiteral("https://www.quenlo.com/x")));
    // Every link of the bundled page leads somewhere.
    CDiaSplash window(nullptr);
    const QString html = window.browser()->toHtml();
    // Every href in the bundled page must resolve to a non-empty URL, and the page must contain at
    // least one.
    QRegularExpressionMatchIterator links = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).globalMatch(html);
    int count = 0;
    while (links.hasNext()) {
      const QString link = links.next().captured(1);
      QVERIFY2(!ResolveWelcomeLink(QUrl(link)).isEmpty(), qPrintable(link));
      ++count;
    }
    QVERIFY(count > 0);
  }

  // The information document: its RTF text arrives (line ends as "\n"); anything else is empty.
  void informationDocument_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("arrived");
    // Each CRLF in the served body arrives as "\n", and a final line end is added after the
    // closing brace.
    QTest::newRow("rtf") << 200 << QByteArray("{\\rtf1\\ansi\r\nNews\\par\r\n}")
                         << QByteArray("{\\rtf1\\ansi\nNews\\par\n}\n");
    // A 200 reply whose body is not RTF and a 404 reply with an RTF body both deliver an empty
    // array.
    QTest::newRow("error page") << 200 << QByteArray("<html>Proxy error</html>") << QByteArray();
    QTest::newRow("not found") << 404 << QByteArray("{\\rtf1 not found}") << QByteArray();
  }

  void informationDocument() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, arrived);
    test::CTestHttpServer server;
    server.SetRoute(QStringLiteral("/vek/info.rtf"), {status, body, {}, -1, false});
    QSettings settings = Settings();
    // The loopback flag lets the download use the local test server; sync writes both keys out
    // before the fetch reads them.
    settings.setValue(QStringLiteral("Update/AllowLoopbackHttp"), true);
    settings.setValue(QStringLiteral("Urls/Information"), server.Url(QStringLiteral("/vek/info.rtf")));
    settings.sync();

    QObject context;
    int calls = 0;
    // The call counter and the "unset" value show whether the callback ran and what it received.
    QByteArray text = "unset";
    FetchInformationDocument(&context, [&](const QByteArray& rtf) {
      ++calls;
      text = rtf;
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 20000);
    QCOMPARE(text, arrived);
    // The server must have seen exactly one request, for exactly this path.
    QCOMPARE(server.requests(), QList<QString>{QStringLiteral("/vek/info.rtf")});
  }

  void informationDocumentWithoutServer() {
    // Listening on port 0 takes a free port; closing it again leaves a port with no listener, so
    // the connection fails and the callback must still run once, with an empty array.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QSettings settings = Settings();
    settings.setValue(QStringLiteral("Update/AllowLoopbackHttp"), true);
    settings.setValue(QStringLiteral("Urls/Information"), QStringLiteral("http://127.0.0.1:%1/info.rtf").arg(port));
    settings.sync();
    QObject context;
    int calls = 0;
    QByteArray text = "unset";
    FetchInformationDocument(&context, [&](const QByteArray& rtf) {
      ++calls;
      text = rtf;
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 20000);
    QCOMPARE(text, QByteArray());
  }

  // The download belongs to its context: once that is gone nothing is delivered.
  void informationDocumentOutlivedByNothing() {
    test::CTestHttpServer server;
    // The route announces 1000 bytes but sends only the start of the body and then stalls, so the
    // download stays unfinished.
    test::CTestHttpServer::Route stalled;
    stalled.body = "{\\rtf1 ";
    stalled.announcedLength = 1000;
    stalled.stall = true;
    server.SetRoute(QStringLiteral("/info.rtf"), stalled);
    QSettings settings = Settings();
    settings.setValue(QStringLiteral("Update/AllowLoopbackHttp"), true);
    settings.setValue(QStringLiteral("Urls/Information"), server.Url(QStringLiteral("/info.rtf")));
    settings.sync();
    int calls = 0;
    {
      QObject context;
      FetchInformationDocument(&context, [&](const QByteArray&) { ++calls; });
      QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 20000);
    }
    // Gives any late delivery 100 ms to arrive; the callback must still not have run.
    QTest::qWait(100);
    QCOMPARE(calls, 0);
  }
};

}  // namespace vek

QTEST_MAIN(vek::HelpDialogsTest)
#include "help_dialogs_test.moc"
