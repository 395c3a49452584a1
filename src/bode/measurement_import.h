#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bode/column_roles.h"
#include "bode/measured_curve.h"

namespace vek {

struct CBodeData;
class CVekDoc;
class IReporter;
struct TablePreview;

// The kinds of measurement file. The analyser's archive is a zip file or named .bode3 (a damaged
// one is then refused as an archive, not read as a table); the text forms are told from their text.
enum class MeasurementFileKind { kAnalyserArchive, kSimulatorExport, kTouchstone, kTable };

// Largest measurement file read: ten memories of a million points are far below it.
inline constexpr std::size_t kMaxMeasurementFileBytes = std::size_t{512} << 20;

MeasurementFileKind DetectMeasurementKind(std::string_view bytes, const std::string& path);

// A name for the kind in messages and listings ("text table", "Touchstone file", ...).
std::string_view MeasurementKindName(MeasurementFileKind kind);

// The curves of a file that is not an analyser archive, from its bytes: decoded (UTF-8, UTF-16,
// Windows-1252) and read as a simulator export, a Touchstone file or a table. source names the
// curves (the file's name without its folder). columns applies to tables only.
MeasurementRead ReadMeasurementBytes(std::string_view bytes, const std::string& source,
                                     const std::optional<std::vector<ColumnRole>>& columns,
                                     TablePreview* preview = nullptr);

// Reads the whole file; false with the reason (naming the file) when it cannot be read or is
// larger than kMaxMeasurementFileBytes.
bool ReadMeasurementFileBytes(const std::string& path, std::string& bytes, std::string& error);

// The memory a table's curves go to when none is given: the first empty one, else memory 0.
int FirstFreeMemory(const CBodeData& bode);

// Stores curves into memories first, first + 1, ...; the memories are named after the curves, their
// phase is shown as read (minus180 off) and their margins measured. False with the reason, nothing
// stored, when they do not fit into the ten memories.
bool StoreCurves(CBodeData& bode, const std::vector<MeasuredCurve>& curves, int first, std::string& error);

// How a measurement file is brought in.
struct MeasurementImportOptions {
  std::optional<std::vector<ColumnRole>> columns;  // a table's columns, when given
  std::optional<int> memory;                       // the first memory for a table's curves
};

// What an import did.
struct MeasurementImportResult {
  bool ok = false;
  std::string error;          // one line naming the file, when !ok
  bool needsColumns = false;  // a table whose columns must be given
  MeasurementFileKind kind = MeasurementFileKind::kTable;
  int firstMemory = 0;  // the memories filled: firstMemory .. firstMemory + memories - 1
  int memories = 0;
};

// Reads any measurement file into bode: an analyser archive replaces all memories (analyserMinus180
// is then the memories' "-180 ph" choice), the curves of any other file go to the memories from
// options.memory on (or the first free one) and leave the other memories as they are. On failure
// nothing of bode is changed, except for an archive whose trace fails part way (its memories read
// so far stay, as the archive import always did).
MeasurementImportResult ImportMeasurement(CBodeData& bode, const std::string& path,
                                          const MeasurementImportOptions& options, bool analyserMinus180,
                                          IReporter* reporter = nullptr);

// The import command for any measurement file: as ImportBode3IntoDocument for an archive; for
// other files the curves go into the document's memories, the first of them becomes the displayed
// measurement, and the document is recalculated and every view refreshed.
MeasurementImportResult ImportMeasurementIntoDocument(CVekDoc& doc, const std::string& path,
                                                      const MeasurementImportOptions& options,
                                                      IReporter* reporter = nullptr);

}  // namespace vek
