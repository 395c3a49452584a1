#include "bode/bode3_import.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "bode/bode_data.h"
#include "bode/measured_margins.h"
#include "bode/trace_file_reader.h"
#include "bode/work_folder.h"
#include "bode/zip_extract.h"
#include "model/enumerations.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/vek_doc.h"

namespace vek {

namespace {

constexpr std::string_view kTraceFolder = "Traces/";
constexpr std::string_view kMemoryTraceExtension = ".MemoryTrace";
// An archive with thousands of traces gets a message of reasonable length.
constexpr std::size_t kProblemsNamed = 3;

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// A memory trace directly in the "Traces" folder. The files come from a system whose file names
// ignore letter case, so the folder and the extension do too. The folder also holds the analyser's
// data traces (".DataTrace"), which are computed from the memories and not read.
bool IsMemoryTrace(std::string_view path) {
  if (path.size() < kTraceFolder.size() + kMemoryTraceExtension.size()) return false;
  if (!EqualIgnoringCase(path.substr(0, kTraceFolder.size()), kTraceFolder)) return false;
  const std::string_view name = path.substr(kTraceFolder.size());
  if (name.find('/') != std::string_view::npos) return false;
  return EqualIgnoringCase(name.substr(name.size() - kMemoryTraceExtension.size()), kMemoryTraceExtension);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// After running out of memory half-way through a point, the four lists of a memory may differ in
// length; everything else relies on them being point for point alike.
void KeepCommonLength(CBodeData& b) {
  for (int m = 0; m < kBodeMemories; ++m) {
    const auto i = static_cast<std::size_t>(m);
    const std::size_t n = std::min({b.gain[i].size(), b.gainFreq[i].size(), b.phase[i].size(), b.phaseFreq[i].size()});
    b.gain[i].resize(n);
    b.gainFreq[i].resize(n);
    b.phase[i].resize(n);
    b.phaseFreq[i].resize(n);
  }
}

}  // namespace

bool CBodeData::ImportBode3(const std::string& path, std::string* error, IReporter* reporter) {
  const std::string failure = "Cannot import " + ShownPath(path) + ": ";
  try {
    // A fresh private folder for every import, removed again below (or by its destructor when
    // unpacking fails); nothing of the measurement is needed after it has been read.
    CWorkFolder folder(kBodeWorkFolderPrefix, reporter);
    const std::vector<std::string> files = ExtractZip(path, folder.path());
    workFolder = folder.path();
    extracted = true;

    bool result = true;
    Clear();
    // The archive's order, not the order of a folder listing (which depends on the file system), so
    // that the same file fills the same memories on every machine.
    for (const std::string& f : files)
      if (IsMemoryTrace(f)) traceFiles.push_back(workFolder + f);

    if (traceFiles.empty()) {
      folder.Remove();
      SetError(error, failure + "it holds no memory trace (no .MemoryTrace entry)");
      return false;
    }

    std::string problems;
    std::size_t failed = 0;
    for (const std::string& file : traceFiles) {
      const TraceReadResult r = ReadTraceFile(file, *this);
      // Every trace is read even after one has failed, so that as much of the file as possible is kept.
      result = result && r.ok;
      if (r.memory >= 0) memoryName[static_cast<std::size_t>(r.memory)] = CFormat("%d", r.memory);
      if (!r.ok && ++failed <= kProblemsNamed) {
        if (!problems.empty()) problems += "; ";
        problems += "the trace " + ShownText(file.substr(workFolder.size())) + ": " + r.problem;
      }
    }
    if (failed > kProblemsNamed) problems += CFormat("; and %zu more traces", failed - kProblemsNamed);
    folder.Remove();
    if (!result) SetError(error, failure + problems);
    return result;
  } catch (const FileError& e) {
    SetError(error, e.what());
    return false;
  } catch (const std::filesystem::filesystem_error& e) {
    SetError(error, failure + e.code().message());
    return false;
  } catch (const std::bad_alloc&) {
    KeepCommonLength(*this);
    SetError(error, failure + "out of memory");
    return false;
  }
}

bool ImportBode3IntoDocument(CVekDoc& doc, const std::string& path, std::string* error, IReporter* reporter) {
  CBodeData& bode = doc.bodeData();
  if (!bode.ImportBode3(path, error, reporter)) return false;
  doc.measurementLoaded = true;
  doc.plantMeasurementLoaded = true;
  CSymbols& s = doc.symbols();
  ApplyAnalyserMinus180(bode, s.m180.enumValue == 0);
  if (s.top.enumValue == kGeneric) bode.FillGenericPlant(s.NominalResponse, s);
  doc.Recalculate();
  doc.UpdateAllViews(kHintAll);
  return true;
}

}  // namespace vek
