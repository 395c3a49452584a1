#pragma once

#include <QString>
#include <QUrl>

namespace vek {

// The maker's web addresses the program opens or fetches. Each is an entry of the settings store
// (QSettings("Quenlo", "Vek"), section "Urls") with a default on the maker's server, so that a
// deployment or a test can point it elsewhere without a new build.
//
//   Urls/VersionCheck  the version endpoint (queried with "type" and "current")
//   Urls/Information   the information document "info.rtf" shown in the message pane
//   Urls/UserGuide     the online user guide (Help Topics, F1)
//   Urls/Contact       the contact page (Report a Bug)
//   Urls/Welcome       the maker's welcome page (linked from the welcome window)
//   Urls/Optocoupler   the optocoupler offer
QUrl VersionCheckUrl();
QUrl InformationUrl();
QUrl UserGuideUrl();
QUrl ContactUrl();
QUrl WelcomeUrl();
QUrl OptocouplerUrl();

// Reads one "Urls/..." entry, falling back to `fallback` when it is missing or empty.
QUrl AddressSetting(const QString& key, const QString& fallback);

// Whether the program may fetch from `url` at all. Only https is accepted: what the update check
// downloads is started as a program, and the version reply decides which program that is. For
// tests and local mirrors the setting "Update/AllowLoopbackHttp" (false by default) also admits
// plain http to the loopback addresses 127.0.0.1 and ::1 (literal addresses only; a host name
// such as "localhost" could resolve anywhere).
bool IsAllowedDownloadUrl(const QUrl& url);

}  // namespace vek
