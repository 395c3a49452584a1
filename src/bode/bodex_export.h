#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

class CSymbols;
class IReporter;

inline constexpr std::string_view kBodexExportedCaption = "Export Successful";
inline constexpr std::string_view kBodexExportErrorCaption = "Export Error";

// "Bode data exported to memory locations 6, 7 and 8 in: %s" with the path.
std::string BodexExportedMessage(const std::string& path);
// "Cannot export to "PATH"" (the cause follows in the result's reason).
std::string BodexExportErrorMessage(const std::string& path);

// What the export did, for the message box (information icon on success, error icon otherwise).
struct BodexExportResult {
  bool ok = false;
  std::string message;
  std::string caption;
  // Why the export failed, one line (empty on success).
  std::string reason;
};

struct BodexExportOptions {
  // The creation time given to the added memories; the clock's when unset.
  std::optional<std::time_t> now;
};

// Writes the design's predicted loop, plant and compensator responses into an analyser sweep file
// (.bodex) as memories 6, 7 and 8 of both its gain and its phase trace, evaluated at exactly the
// frequencies of the measurement in the file. The design is only read: no symbol changes and
// nothing is recalculated.
//
// The file is unpacked into a private working folder, changed there and packed into a new archive
// beside it, which then replaces it in one step; the working folder is removed afterwards. Whenever
// anything fails before that step the file is left exactly as it was, and the result names the
// reason: a file that cannot be unpacked, no usable measurement frequencies, a design that cannot be
// evaluated at them (the Generic topology, a topology and control mode without plant model) or whose
// prediction is not finite, a trace whose memory list cannot be rewritten, a file that cannot be
// written. A trace file that is missing, not XML, shows neither gain (MagDB) nor phase (Phase), or
// shows what an earlier trace already shows, is left unchanged and reported through reporter (may be
// null), as are working files that cannot be removed; the export fails when no trace remains.
BodexExportResult ExportBodex(const std::string& path, const CSymbols& s, IReporter* reporter = nullptr,
                              const BodexExportOptions& options = {});

}  // namespace vek
