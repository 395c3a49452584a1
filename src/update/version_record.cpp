/*
 * Builds the version record once from the build's version macros and returns the same instance on
 * every call.
 */
#include "update/version_record.h"

#include "vek_version.h"

namespace vek {

const VersionRecord& ProgramVersion() {
  static const VersionRecord record{QStringLiteral(VEK_FILE_DESCRIPTION), QStringLiteral(VEK_INTERNAL_NAME),
                                    QStringLiteral(VEK_FILE_VERSION), QStringLiteral(VEK_LEGAL_COPYRIGHT)};
  return record;
}

}  // namespace vek
