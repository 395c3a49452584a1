#pragma once

#include <functional>
#include <string>

namespace vek {

class CSymbols;
struct CBodeData;
struct SpiceLoopResponse;
struct ToleranceSet;

// The design archive (.vek): settings, every symbol's effective and calculated value and override
// flag, the measured memories and the simulated loop response.
class CVekArchive {
 public:
  // Writes the archive to path through a temporary file beside it, renamed over the target only when
  // complete. Returns false and a reason (naming the path) when anything fails. The tolerance set,
  // when given, is written as a section of its own that older programs pass over.
  static bool Save(const std::string& path, const CSymbols& symbols, const CBodeData& bode,
                   const SpiceLoopResponse& spice, std::string* error, const ToleranceSet* tolerances = nullptr);

  // Reads the archive into the table (which it first puts into its default state) and calls
  // recalculate once the symbols are in. Returns false and a reason when the file cannot be read
  // or parsed, has no VekArchive root, a version below 1 or a setting that is not an integer; the
  // table is then left at its defaults. tolerances, when given, receives the file's tolerance set, or
  // the defaults when the file has none; a tolerance that is not a number or out of its range fails
  // the load like any unreadable value.
  static bool Load(const std::string& path, CSymbols& symbols, CBodeData& bode, SpiceLoopResponse& spice,
                   const std::function<void()>& recalculate, std::string* error, ToleranceSet* tolerances = nullptr);
};

}  // namespace vek
