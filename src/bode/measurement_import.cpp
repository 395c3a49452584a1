/*
 * Loads measurement files into CBodeData memories. ImportMeasurement reads the bytes and chooses
 * by zip signature or .bode3 extension between the archive import and the text readers. The text
 * readers decode the bytes and pick simulator export, Touchstone or table by content, and their
 * curves go through StoreCurves into consecutive memories. ImportMeasurementIntoDocument runs all
 * of this on a copy of the document's data. It installs the copy on success, or always for an
 * archive, then recalculates and refreshes the views.
 */
#include "bode/measurement_import.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "bode/bode3_import.h"
#include "bode/bode_data.h"
#include "bode/ltspice_text_reader.h"
#include "bode/measured_margins.h"
#include "bode/text_decoding.h"
#include "bode/text_table_reader.h"
#include "bode/touchstone_reader.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/vek_doc.h"

namespace vek {

namespace {

// The signature of a zip file's local header.
constexpr std::string_view kZipMagic = "PK\x03\x04";

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

MeasurementFileKind DetectMeasurementKind(std::string_view bytes, const std::string& path) {
  // The signature is checked before the extension, so a zip file under any name counts as an
  // archive.
  if (bytes.substr(0, kZipMagic.size()) == kZipMagic) return MeasurementFileKind::kAnalyserArchive;
  std::string extension = std::filesystem::path(path).extension().string();
  // The extension is lowercased in ASCII only, so ".BODE3" matches.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == ".bode3") return MeasurementFileKind::kAnalyserArchive;
  // The text forms are told apart after decoding, in ReadMeasurementBytes.
  return MeasurementFileKind::kTable;
}

std::string_view MeasurementKindName(MeasurementFileKind kind) {
  switch (kind) {
    case MeasurementFileKind::kAnalyserArchive:
      return "analyser archive";
    case MeasurementFileKind::kSimulatorExport:
      return "simulator export";
    case MeasurementFileKind::kTouchstone:
      return "Touchstone file";
    case MeasurementFileKind::kTable:
      return "text table";
  }
  // Reached only for a value outside the enumeration.
  return "text table";
}

MeasurementRead ReadMeasurementBytes(std::string_view bytes, const std::string& source,
                                     const std::optional<std::vector<ColumnRole>>& columns, TablePreview* preview) {
  // The tests run in the same order as in ImportMeasurement: simulator export, then Touchstone,
  // with the table reader taking everything else.
  const std::string text = DecodeForeignText(bytes);
  if (LooksLikeSimulatorExport(text)) return ReadSimulatorExport(text, source);
  if (LooksLikeTouchstone(text)) return ReadTouchstone(text, source);
  return ReadTextTable(text, source, columns, preview);
}

bool ReadMeasurementFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  const std::string failure = "Cannot import " + ShownPath(path) + ": ";
  std::error_code ec;
  // A folder gets its own message before any open is tried; if the check itself fails, ec is
  // ignored and the open goes ahead.
  if (std::filesystem::is_directory(path, ec)) {
    error = failure + "it is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // errno is read right after the failed open. A value of 0 gives the generic reason.
    const int cause = errno;
    error = failure + (cause != 0 ? std::strerror(cause) : "cannot open the file");
    return false;
  }
  bytes.clear();
  char buffer[1 << 16];
  // The condition also takes the last short chunk, where read fails but gcount is still above
  // zero.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // The check runs after each 64 KiB chunk, so at most one chunk beyond the limit is held. A
    // limit of 512 MiB prints as 512.
    if (bytes.size() > kMaxMeasurementFileBytes) {
      error = failure + "the file is larger than any measurement (" + CFormat("%zu", kMaxMeasurementFileBytes >> 20) +
              " MiB)";
      return false;
    }
  }
  // Reaching the end of the file sets eof and fail, which are normal here; only bad means a read
  // error.
  if (in.bad()) {
    error = failure + "reading failed";
    return false;
  }
  return true;
}

int FirstFreeMemory(const CBodeData& bode) {
  for (int m = 0; m < kBodeMemories; ++m)
    if (bode.IsEmpty(m)) return m;
  // When every memory is full, new curves overwrite from memory 0.
  return 0;
}

bool StoreCurves(CBodeData& bode, const std::vector<MeasuredCurve>& curves, int first, std::string& error) {
  if (first < 0 || first >= kBodeMemories) {
    error = CFormat("memory %d does not exist (0 to %d)", first, kBodeMemories - 1);
    return false;
  }
  // The fit is checked before anything is stored, so a refusal leaves bode untouched. For example,
  // first 8 admits at most kBodeMemories - 8 curves.
  if (curves.size() > static_cast<std::size_t>(kBodeMemories - first)) {
    error = CFormat("%zu curves do not fit into the memories %d to %d", curves.size(), first, kBodeMemories - 1);
    return false;
  }
  for (std::size_t c = 0; c < curves.size(); ++c) {
    const int m = first + static_cast<int>(c);
    const auto i = static_cast<std::size_t>(m);
    const MeasuredCurve& curve = curves[c];
    bode.gainFreq[i] = curve.frequency;
    // Gain and phase share the curve's one frequency axis.
    bode.phaseFreq[i] = curve.frequency;
    bode.gain[i] = curve.gain;
    bode.phase[i] = curve.phase;
    bode.memoryName[i] = curve.name;
    bode.minus180[i] = false;
    // fromTable makes ApplyAnalyserMinus180 skip this memory, so its minus180 stays false.
    bode.fromTable[i] = true;
    // The four results are zeroed before measuring, so nothing of the memory's previous curve is
    // left in them.
    bode.measuredFx[i] = bode.measuredPm[i] = bode.measuredGm[i] = bode.measuredSlope[i] = 0.0;
    // A trace name of an earlier archive import no longer belongs to this memory.
    for (int& t : bode.traceMemory)
      if (t == m) t = -1;
    bode.MeasureMargins(m);
  }
  // This is set only after every curve is stored; a curve count of zero still sets it.
  bode.dataLoaded = true;
  return true;
}

MeasurementImportResult ImportMeasurement(CBodeData& bode, const std::string& path,
                                          const MeasurementImportOptions& options, bool analyserMinus180,
                                          IReporter* reporter) {
  MeasurementImportResult r;
  const std::string failure = "Cannot import " + ShownPath(path) + ": ";
  // Only bad_alloc becomes a message; any other exception leaves the function.
  try {
    std::string bytes;
    if (!ReadMeasurementFileBytes(path, bytes, r.error)) return r;
    r.kind = DetectMeasurementKind(bytes, path);
    if (r.kind == MeasurementFileKind::kAnalyserArchive) {
      // The archive request is refused before anything of bode is touched.
      if (options.memory && *options.memory != 0) {
        r.error = failure + "an analyser archive always fills the memories from 0";
        return r;
      }
      // The bytes are freed before ImportBode3, which opens the path itself.
      bytes.clear();
      r.ok = bode.ImportBode3(path, &r.error, reporter);
      // The choice is applied even after a failed import, to the memories read so far.
      ApplyAnalyserMinus180(bode, analyserMinus180);
      r.firstMemory = 0;
      for (int m = 0; m < kBodeMemories; ++m)
        if (!bode.IsEmpty(m)) r.memories = m + 1;
      return r;
    }
    // The text is decoded here rather than through ReadMeasurementBytes, so the detected kind can
    // be recorded in r.
    const std::string text = DecodeForeignText(bytes);
    bytes.clear();
    MeasurementRead read;
    if (LooksLikeSimulatorExport(text)) {
      r.kind = MeasurementFileKind::kSimulatorExport;
      read = ReadSimulatorExport(text, FileName(path));
    } else if (LooksLikeTouchstone(text)) {
      r.kind = MeasurementFileKind::kTouchstone;
      read = ReadTouchstone(text, FileName(path));
    } else {
      // The kind stays kTable, and no preview is asked for.
      read = ReadTextTable(text, FileName(path), options.columns);
    }
    if (!read.error.empty()) {
      r.needsColumns = read.needsColumns;
      r.error = failure + read.error;
      return r;
    }
    // A given memory is used even if it is filled.
    r.firstMemory = options.memory ? *options.memory : FirstFreeMemory(bode);
    if (!StoreCurves(bode, read.curves, r.firstMemory, r.error)) {
      r.error = failure + r.error;
      return r;
    }
    r.memories = static_cast<int>(read.curves.size());
    r.ok = true;
    return r;
  } catch (const std::bad_alloc&) {
    r.ok = false;
    r.error = failure + "out of memory";
    return r;
  }
}

MeasurementImportResult ImportMeasurementIntoDocument(CVekDoc& doc, const std::string& path,
                                                      const MeasurementImportOptions& options, IReporter* reporter) {
  CSymbols& s = doc.symbols();
  // A failed table import must leave the memories as they were: read into a copy first.
  CBodeData copy = doc.bodeData();
  // An m180 value of 0 is passed as the analyser memories' "-180 ph" choice.
  MeasurementImportResult r = ImportMeasurement(copy, path, options, s.m180.enumValue == 0, reporter);
  if (r.kind == MeasurementFileKind::kAnalyserArchive) {
    // The archive import keeps what it read before a failing trace, as it always has.
    doc.bodeData() = std::move(copy);
    if (!r.ok) return r;
  } else {
    if (!r.ok) return r;
    doc.bodeData() = std::move(copy);
    // The displayed measurement becomes the first new memory, as a calculated choice rather than
    // the user's.
    s.measurement_disp.userSet = false;
    s.measurement_disp.SetCalculatedEnum(r.firstMemory);
  }
  // Both flags are set only after a successful import, since every failing path has returned.
  doc.measurementLoaded = true;
  doc.plantMeasurementLoaded = true;
  // For the generic topology the plant response is filled again from the new data before
  // recalculating.
  if (s.top.enumValue == kGeneric) doc.bodeData().FillGenericPlant(s.NominalResponse, s);
  doc.Recalculate();
  doc.UpdateAllViews(kHintAll);
  return r;
}

}  // namespace vek
