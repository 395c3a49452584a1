/*
 * Reads and writes the stored LTspice program path in the program's QSettings location. When no
 * path is stored, the default install path is used.
 */
#include "ui/frame/app_settings.h"

#include <QSettings>

#include "spice/ltspice_location.h"

namespace vek {

namespace {

QString StoredOr(const char* key, const QString& fallback) {
  QSettings settings(kSettingsCompany, kSettingsApplication);
  const QString stored = settings.value(key).toString();
  // An empty stored string counts as unset, so storing an empty path brings back the default.
  return stored.isEmpty() ? fallback : stored;
}

}  // namespace

QString LtspiceProgramPath() {
  return StoredOr(kLtspiceFileNameKey, QString::fromStdString(DefaultLtspicePath()));
}

void SetLtspiceProgramPath(const QString& path) {
  QSettings settings(kSettingsCompany, kSettingsApplication);
  settings.setValue(kLtspiceFileNameKey, path);
}

}  // namespace vek
