#pragma once

#include <QString>

namespace vek {

// Where the program keeps its settings: QSettings(kSettingsCompany, kSettingsApplication), with the
// section and entry names below ("Section/Entry" keys). The web addresses ("Urls/...") are read in
// update/addresses.h.
inline constexpr char kSettingsCompany[] = "Quenlo";
inline constexpr char kSettingsApplication[] = "Vek";

inline constexpr char kWindowPosKey[] = "Settings/WindowPos";
inline constexpr char kLtspiceFileNameKey[] = "LtSpice/FileName";
inline constexpr char kRecentFileSection[] = "Recent File List";

// The main window's caption after the document title, and the file filter of the design files.
inline constexpr char kFrameWindowTitle[] = "Quenlo Vek - Power Supply Design Tool";
inline constexpr char kApplicationTitle[] = "Vek";
inline constexpr char kDesignFileFilter[] = "Vek Files (*.vek)";
inline constexpr char kDesignFileExtension[] = "vek";

// The LTspice program: the stored path, or the usual install location when none is stored.
QString LtspiceProgramPath();
void SetLtspiceProgramPath(const QString& path);

}  // namespace vek
