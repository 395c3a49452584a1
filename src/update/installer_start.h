#pragma once

#include <QString>

namespace vek {

// The installer kinds this platform runs, by their extension in lower case: an AppImage (made
// executable and started as a program of its own) or a Debian package (handed to the desktop's
// package installer). The update check refuses every other kind before it starts anything.
bool IsInstallerExtension(const QString& lowerCaseExtension);

// The downloaded file's extension in lower case with its dot (".appimage"), empty without one.
QString InstallerExtension(const QString& path);

// A safe local file name for the installer at `urlFileName` (the last segment of its address):
// letters, digits and ". _ + -" are kept, everything else becomes "_"; "installer" when nothing
// usable is left.
QString InstallerFileName(const QString& urlFileName);

// Starts the installer without waiting for it, by its kind. False when it could not be started
// (or the kind is not one of this platform's).
bool StartInstaller(const QString& path);

}  // namespace vek
