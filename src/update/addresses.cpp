/*
 * Resolves the program's web addresses from the settings store, each one falling back to a
 * built-in default when its entry is missing or blank, and decides whether an address may be
 * downloaded from. Every named getter goes through AddressSetting, and IsAllowedDownloadUrl reads
 * one further setting to admit loopback http.
 */
#include "update/addresses.h"

#include <QHostAddress>
#include <QSettings>

namespace vek {

namespace {

// A settings object is built anew for each lookup; none is kept between calls.
QSettings Store() {
  return QSettings(QStringLiteral("Quenlo"), QStringLiteral("Vek"));
}

}  // namespace

QUrl AddressSetting(const QString& key, const QString& fallback) {
  // An entry of only spaces trims to empty and counts as missing.
  const QString text = Store().value(key).toString().trimmed();
  // Strict parsing turns a malformed entry or fallback into an invalid QUrl, which
  // IsAllowedDownloadUrl then refuses.
  return QUrl(text.isEmpty() ? fallback : text, QUrl::StrictMode);
}

QUrl VersionCheckUrl() {
  return AddressSetting(QStringLiteral("Urls/VersionCheck"),
                        QStringLiteral("https://www.quenlo.com/vek/update/version"));
}

QUrl InformationUrl() {
  return AddressSetting(QStringLiteral("Urls/Information"), QStringLiteral("https://www.quenlo.com/vek/info.rtf"));
}

QUrl UserGuideUrl() {
  return AddressSetting(QStringLiteral("Urls/UserGuide"), QStringLiteral("https://www.quenlo.com/vek/user-guide"));
}

QUrl ContactUrl() {
  return AddressSetting(QStringLiteral("Urls/Contact"), QStringLiteral("https://www.quenlo.com/contact"));
}

QUrl WelcomeUrl() {
  return AddressSetting(QStringLiteral("Urls/Welcome"), QStringLiteral("https://www.quenlo.com/vek/welcome"));
}

QUrl OptocouplerUrl() {
  return AddressSetting(QStringLiteral("Urls/Optocoupler"), QStringLiteral("https://www.quenlo.com/vek/optocoupler"));
}

bool IsAllowedDownloadUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  if (!Store().value(QStringLiteral("Update/AllowLoopbackHttp"), false).toBool()) return false;
  // QUrl keeps an IPv6 host without its brackets.
  const QHostAddress host(url.host());
  // A name such as "localhost" is no literal address, so QHostAddress comes out null and the
  // address is refused.
  return !host.isNull() &&
         (host == QHostAddress(QHostAddress::LocalHost) || host == QHostAddress(QHostAddress::LocalHostIPv6));
}

}  // namespace vek
