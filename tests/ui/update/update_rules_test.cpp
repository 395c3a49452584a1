// The rules of the update check that need no network: version comparison, the version reply, the
// addresses the program may fetch from, the downloaded text's lines and the installer's name and
// kind.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "update/addresses.h"
#include "update/installer_start.h"
#include "update/url_download_string.h"
#include "update/version_compare.h"
#include "update/version_reply.h"

namespace vek {

class UpdateRulesTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_settingsDir;

 private slots:
  void initTestCase() {
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
  }

  // Settings are cleared before each test, so defaults apply unless a test writes a value.
  void init() { QSettings(QStringLiteral("Quenlo"), QStringLiteral("Vek")).clear(); }

  void compareVersions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // 1: a is newer, 0: equal, -1: a is older.
    QTest::addColumn<int>("order");  // 2: not comparable
    // Parts are compared as numbers, so 10 beats 9 in the third part before the part counts
    // matter.
    QTest::newRow("third part decides numerically") << "3.5.10"
                                                    << "3.5.9.0" << 1;
    QTest::newRow("equal") << "3.5.2.0"
                           << "3.5.2.0" << 0;
    QTest::newRow("more parts is newer") << "3.5.2.0.1"
                                         << "3.5.2.0" << 1;
    // When one version is a prefix of the other, the longer one is newer.
    QTest::newRow("fewer parts is older") << "3.5.2"
                                          << "3.5.2.0" << -1;
    QTest::newRow("first part decides") << "4.0"
                                        << "3.99.99.99" << 1;
    QTest::newRow("older minor") << "3.4.99"
                                 << "3.5.0.0" << -1;
    // "05" is read as 5, so both versions are equal.
    QTest::newRow("leading zeros are numbers") << "3.05.1"
                                               << "3.5.1" << 0;
    QTest::newRow("single part") << "10"
                                 << "9" << 1;
    // From here on, an empty string, an empty part, a trailing dot, letters, a sign, a blank or a
    // part too large each make the pair not comparable.
    QTest::newRow("empty") << ""
                           << "3.5" << 2;
    QTest::newRow("empty part") << "3..5"
                                << "3.5" << 2;
    QTest::newRow("trailing dot") << "3.5."
                                  << "3.5" << 2;
    QTest::newRow("letters") << "3.5.beta"
                             << "3.5.0" << 2;
    QTest::newRow("sign") << "3.+5"
                          << "3.5" << 2;
    QTest::newRow("blank") << "3. 5"
                           << "3.5" << 2;
    QTest::newRow("too large a part") << "3.99999999999"
                                      << "3.5" << 2;
  }

  void compareVersions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const std::optional<int> got = CompareVersions(a.toStdString(), b.toStdString());
    if (order == 2) {
      QVERIFY(!got.has_value());
      // A pair that cannot be compared must never count as newer.
      QVERIFY(!IsNewerVersion(a.toStdString(), b.toStdString()));
      return;
    }
    QVERIFY(got.has_value());
    QCOMPARE(*got, order);
    // Swapping the arguments must flip the sign of the result.
    QCOMPARE(CompareVersions(b.toStdString(), a.toStdString()), std::optional<int>(-order));
    QCOMPARE(IsNewerVersion(a.toStdString(), b.toStdString()), order > 0);
  }

  // The first version element inside vek is taken and the later one ignored; a digest given in
  // upper case comes back in lower case.
  void parseVersionReply() {
    const QByteArray digest = QCryptographicHash::hash("x", QCryptographicHash::Sha256).toHex().toUpper();
    const auto offer = ParseVersionReply(
        "<?xml version=\"1.0\"?>\n<!-- update feed -->\n<vek>\n"
        "  <version ver=\"3.5.10\" date=\"2024-05-02\" path=\"https://www.quenlo.com/d/vek.AppImage\" sha256=\"" +
        digest.toStdString() +
        "\"/>\n"
        "  <version ver=\"9.9\" date=\"2030-01-01\" path=\"https://elsewhere/v.deb\"/>\n</vek>\n");
    QVERIFY(offer.has_value());
    QCOMPARE(offer->ver, std::string("3.5.10"));
    QCOMPARE(offer->date, std::string("2024-05-02"));
    QCOMPARE(offer->path, std::string("https://www.quenlo.com/d/vek.AppImage"));
    QCOMPARE(offer->sha256, digest.toLower().toStdString());

    // Another product's element first: only "vek" counts.
    const auto second = ParseVersionReply("<feed><other><version ver=\"1\"/></other></feed>");
    QVERIFY(!second.has_value());
    // Other children of vek are skipped, and a missing date or sha256 comes back as an empty
    // string.
    const auto mixed = ParseVersionReply("<vek><note/><version ver=\"2.0\" path=\"https://a/b.deb\"/></vek>");
    QVERIFY(mixed.has_value());
    QCOMPARE(mixed->ver, std::string("2.0"));
    QCOMPARE(mixed->date, std::string());
    QCOMPARE(mixed->sha256, std::string());
  }

  void parseVersionReplyRejects_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("html error page") << QByteArray("<html><body>502 Bad Gateway<br></body>");
    QTest::newRow("truncated") << QByteArray("<vek><version ver=\"3.6\"");
    QTest::newRow("no version element") << QByteArray("<vek><release ver=\"3.6\"/></vek>");
    QTest::newRow("plain text") << QByteArray("3.6.0.0");
  }

  void parseVersionReplyRejects() {
    QFETCH(QByteArray, reply);
    QVERIFY(!ParseVersionReply(reply.toStdString()).has_value());
  }

  // A hostile reply nested millions of levels deep is refused, not parsed into a stack overflow.
  void deeplyNestedReplyIsRefused() {
    std::string deep;
    // Each level adds "<a>" and "</a>", 3 + 4 = 7 bytes, which is what the reserve allows for,
    // plus 64 for the surrounding elements.
    constexpr int kLevels = 2'000'000;
    deep.reserve(kLevels * 7 + 64);
    deep += "<vek>";
    for (int i = 0; i < kLevels; ++i) deep += "<a>";
    for (int i = 0; i < kLevels; ++i) deep += "</a>";
    deep += "<version ver=\"9\"/></vek>";
    // The version element after the nesting is valid, yet the whole reply is refused.
    QVERIFY(!ParseVersionReply(deep).has_value());
    // Ordinary nesting, self-closed elements and a declaration are fine.
    QVERIFY(ParseVersionReply("<?xml version=\"1.0\"?><!-- x --><vek><a><b/><c></c></a><version ver=\"9\"/></vek>")
                .has_value());
  }

  // A digest must be exactly 64 hexadecimal digits; 63, 65 or one non-hex digit leave sha256 empty
  // while the offer itself still parses.
  void malformedDigestCountsAsNone_data() {
    QTest::addColumn<QString>("digest");
    QTest::newRow("short") << QString(63, QLatin1Char('a'));
    QTest::newRow("long") << QString(65, QLatin1Char('a'));
    QTest::newRow("not hexadecimal") << QString(63, QLatin1Char('a')) + QLatin1Char('g');
  }

  void malformedDigestCountsAsNone() {
    QFETCH(QString, digest);
    const auto offer = ParseVersionReply("<vek><version ver=\"3.6\" sha256=\"" + digest.toStdString() + "\"/></vek>");
    QVERIFY(offer.has_value());
    QCOMPARE(offer->sha256, std::string());
  }

  void allowedAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loopbackHttp");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://www.quenlo.com/vek/info.rtf" << false << true;
    QTest::newRow("https loopback") << "https://127.0.0.1:8443/x" << false << true;
    QTest::newRow("http by default") << "http://www.quenlo.com/vek/info.rtf" << false << false;
    QTest::newRow("http loopback by default") << "http://127.0.0.1:8080/x" << false << false;
    QTest::newRow("http loopback allowed") << "http://127.0.0.1:8080/x" << true << true;
    QTest::newRow("http ipv6 loopback allowed") << "http://[::1]:8080/x" << true << true;
    QTest::newRow("http remote with the setting") << "http://www.quenlo.com/x" << true << false;
    QTest::newRow("http localhost name") << "http://localhost:8080/x" << true << false;
    QTest::newRow("http other loopback address") << "http://127.0.0.2:8080/x" << true << false;
    QTest::newRow("ftp") << "ftp://www.quenlo.com/x" << true << false;
    QTest::newRow("file") << "file:///tmp/x.AppImage" << true << false;
    QTest::newRow("no host") << "https:///x" << false << false;
    QTest::newRow("relative") << "vek.AppImage" << true << false;
  }

  void allowedAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, loopbackHttp);
    QFETCH(bool, allowed);
    // The setting is written for each row just before the address is judged.
    QSettings(QStringLiteral("Quenlo"), QStringLiteral("Vek"))
        .setValue(QStringLiteral("Update/AllowLoopbackHttp"), loopbackHttp);
    QCOMPARE(IsAllowedDownloadUrl(QUrl(url)), allowed);
  }

  // Default addresses use https; a setting replaces one, and a blank setting falls back to the
  // default.
  void addressesComeFromTheSettings() {
    QCOMPARE(UserGuideUrl().scheme(), QStringLiteral("https"));
    QCOMPARE(UserGuideUrl().host(), QStringLiteral("www.quenlo.com"));
    QVERIFY(InformationUrl().path().endsWith(QLatin1String("/info.rtf")));
    QSettings settings(QStringLiteral("Quenlo"), QStringLiteral("Vek"));
    settings.setValue(QStringLiteral("Urls/UserGuide"), QStringLiteral("https://mirror.example.org/guide"));
    settings.setValue(QStringLiteral("Urls/Contact"), QStringLiteral("  "));
    settings.sync();
    QCOMPARE(UserGuideUrl(), QUrl(QStringLiteral("https://mirror.example.org/guide")));
    QCOMPARE(ContactUrl().host(), QStringLiteral("www.quenlo.com"));  // blank falls back to the default
    for (const QUrl& url : {VersionCheckUrl(), InformationUrl(), WelcomeUrl(), OptocouplerUrl(), ContactUrl()}) {
      QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https"), qPrintable(url.toString()));
    }
  }

  // TextLines turns CRLF into LF, keeps blank lines and a CR inside a line, adds a final line
  // break when missing, and leaves empty input empty.
  void textLines_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no final break") << QByteArray("a\nb") << QByteArray("a\nb\n");
    QTest::newRow("crlf") << QByteArray("{\\rtf1\r\nx}\r\n") << QByteArray("{\\rtf1\nx}\n");
    QTest::newRow("blank lines kept") << QByteArray("a\n\n\r\nb\n") << QByteArray("a\n\n\nb\n");
    QTest::newRow("lone cr inside a line") << QByteArray("a\rb\n") << QByteArray("a\rb\n");
  }

  void textLines() {
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, text);
    QCOMPARE(TextLines(raw), text);
  }

  // Names are kept as they are when nothing needs changing; an empty name or ".." becomes
  // "installer"; each slash, blank, semicolon, dollar and bracket becomes "_", so "a/b c;$(x).deb"
  // gives "a_b_c___x_.deb".
  void installerNames_data() {
    QTest::addColumn<QString>("urlFileName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("runnable");
    QTest::newRow("appimage") << "Vek-3.6.0-x86_64.AppImage"
                              << "Vek-3.6.0-x86_64.AppImage"
                              << ".appimage" << true;
    QTest::newRow("deb") << "vek_3.6.0_amd64.DEB"
                         << "vek_3.6.0_amd64.DEB"
                         << ".deb" << true;
    QTest::newRow("zip") << "vek.zip"
                         << "vek.zip"
                         << ".zip" << false;
    QTest::newRow("windows installer") << "vek.msi"
                                       << "vek.msi"
                                       << ".msi" << false;
    QTest::newRow("double extension") << "vek.AppImage.sh"
                                      << "vek.AppImage.sh"
                                      << ".sh" << false;
    QTest::newRow("no extension") << "download"
                                  << "download"
                                  << "" << false;
    QTest::newRow("empty") << ""
                           << "installer"
                           << "" << false;
    QTest::newRow("dots") << ".."
                          << "installer"
                          << "" << false;
    QTest::newRow("separators and blanks") << "a/b c;$(x).deb"
                                           << "a_b_c___x_.deb"
                                           << ".deb" << true;
  }

  // The extension is the last suffix only, in lower case, and only .appimage and .deb are
  // runnable.
  void installerNames() {
    QFETCH(QString, urlFileName);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QFETCH(bool, runnable);
    QCOMPARE(InstallerFileName(urlFileName), fileName);
    QCOMPARE(InstallerExtension(QStringLiteral("/tmp/vek-update-x/") + fileName), extension);
    QCOMPARE(IsInstallerExtension(extension), runnable);
  }

  // An AppImage is made executable and started as a program of its own, without a shell.
  void startsAppImage() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString installer = dir.filePath(QStringLiteral("Vek test.AppImage"));
    QFile file(installer);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script writes its number of arguments into the marker file.
    file.write("#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n");
    file.close();
    // The file starts without the owner's execute permission, so the next check shows
    // StartInstaller added it.
    QVERIFY(!(QFileInfo(installer).permissions() & QFileDevice::ExeOwner));
    QVERIFY(StartInstaller(installer));
    QVERIFY(QFileInfo(installer).permissions() & QFileDevice::ExeOwner);
    // The installer runs as a process of its own, so the marker is waited for for up to 10
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
    QFile started(marker);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), QByteArray("0\n"));  // no arguments
  }

  void refusesOtherKinds() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vek.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A .zip is refused even though the file exists, and a missing AppImage is refused as well.
    QVERIFY(!StartInstaller(path));
    QVERIFY(!StartInstaller(dir.filePath(QStringLiteral("missing.AppImage"))));
  }
};

}  // namespace vek

QTEST_MAIN(vek::UpdateRulesTest)
#include "update_rules_test.moc"
