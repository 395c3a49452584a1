#pragma once

#include <QString>

namespace vek {

// The program's own version record: what the About dialog shows and what the update check sends
// as the running version.
struct VersionRecord {
  QString fileDescription;  // "Quenlo Vek - Power Supply Design Tool"
  QString internalName;     // "Vek"
  QString fileVersion;      // four dot-separated numbers, "0.1.0.0"
  QString legalCopyright;
};

const VersionRecord& ProgramVersion();

}  // namespace vek
