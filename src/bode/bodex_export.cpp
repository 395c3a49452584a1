/*
 * Writes the design's predicted responses into an existing analyser sweep archive. Export resolves
 * the file to replace and unpacks it into a private work folder. It then reads the sweep's
 * frequencies and takes at most one gain and one phase trace. Next it evaluates the design at
 * exactly those frequencies, writes the data files of the memories those traces name, rewrites the
 * traces and packs the folder back over the original in one replacing step. Traces that cannot
 * take memories are reported and left as they are; every other failure is thrown before the
 * replacing step, so the chosen file is untouched. ExportBodex turns FileError and out-of-memory
 * into a result with message, caption and reason.
 */
#include "bode/bodex_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "bode/bode3_import.h"
#include "bode/bodex_data_file.h"
#include "bode/bodex_trace_rewrite.h"
#include "bode/bodex_trace_styles.h"
#include "bode/work_folder.h"
#include "bode/zip_extract.h"
#include "bode/zip_pack.h"
#include "control/frequency_response.h"
#include "model/enumerations.h"
#include "model/errors.h"
#include "model/file_replace.h"
#include "model/number_text.h"
#include "model/reporter.h"
#include "model/shown_text.h"
#include "model/symbols.h"

namespace vek {

namespace fs = std::filesystem;

namespace {

// Paths inside the unpacked sweep file.
constexpr const char* kSettingsFile = "sweep.1/sweep.1.settings.xml";
constexpr std::array<const char*, 2> kTraceFiles = {"sweep.1/trace/trace.1.xml", "sweep.1/trace/trace.2.xml"};
constexpr const char* kDataFolder = "sweep.1/data/";

const char* KindName(int kind) {
  return kind == kPhaseTrace ? "phase (Phase)" : "gain (MagDB)";
}

void Report(IReporter* reporter, const std::string& message) {
  if (reporter) reporter->Report(message);
}

// The file the export replaces: the chosen path, or the file a symbolic link there points to, so
// that the link stays. It must be a file the user may write.
std::string ReplaceableTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    const int err = errno;
    throw FileError(path, "cannot open " + ShownPath(path) + ": " + std::strerror(err));
  }
  std::string target = path;
  // For a link, canonical follows every link in the chain, and stat then checks the file it ends
  // at. The returned path is that file, so the new archive takes its place and the link keeps
  // pointing at it.
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    target = fs::canonical(path, ec).string();
    if (ec) throw FileError(path, "cannot open " + ShownPath(path) + ": " + ec.message());
    if (::stat(target.c_str(), &st) != 0) {
      const int err = errno;
      throw FileError(path, "cannot open " + ShownPath(path) + ": " + std::strerror(err));
    }
  }
  // Folders, devices and other non-regular entries are refused before anything is unpacked.
  if (!S_ISREG(st.st_mode)) throw FileError(path, ShownPath(path) + " is not a file");
  // A file the user has made read-only is not to be replaced behind their back, even where the
  // folder would allow it.
  if (::access(target.c_str(), W_OK) != 0) {
    const int err = errno;
    throw FileError(path, "cannot write " + ShownPath(path) + ": " + std::strerror(err));
  }
  return target;
}

// Packs folder into a new archive beside target and puts it in target's place in one step. Until
// that step target is untouched; a failure removes the new archive again.
void ReplaceWithArchive(const std::string& folder, const std::string& target, IReporter* reporter) {
  // Create makes the temporary beside target, in the same folder, so that Commit can put it in
  // place in one step.
  CFileReplacement replacement;
  if (const std::error_code ec = replacement.Create(target))
    throw FileError(target, "cannot create a new archive beside " + ShownPath(target) + ": " + ec.message());
  // The zip library writes the archive through a temporary of its own, which it renames over ours.
  ZipFolder(folder, replacement.temporaryPath());
  if (const std::error_code ec = replacement.Commit())
    throw FileError(target, "cannot replace " + ShownPath(target) + ": " + ec.message());
  // A null time list sets both times to now. A failure here is only reported, because the new
  // archive is already in place.
  if (::utimensat(AT_FDCWD, target.c_str(), nullptr, 0) != 0)
    Report(reporter, "Cannot set the modification time of " + ShownPath(target) + ": " + std::strerror(errno));
}

// Why the design gives no point for each measurement frequency.
std::string NoPredictionReason(const CSymbols& s, std::size_t points, std::size_t frequencies) {
  // The checks run in this order, so Generic wins even when it gives no points. Example: 3 points
  // for 401 frequencies gives "the design gives 3 points for 401 measurement frequencies".
  if (s.top.enumValue == kGeneric)
    return "the Generic topology has no model of its own to evaluate at the measurement's frequencies";
  if (points == 0) return "the design's topology and control mode have no plant model to evaluate";
  return CFormat("the design gives %zu points for %zu measurement frequencies", points, frequencies);
}

// All eight arrays must have n entries, not just the ones of the source a memory exports.
bool OnePointPerFrequency(const FrequencyResponse& r, std::size_t n) {
  for (const std::vector<double>* a :
       {&r.Freq, &r.Omega, &r.PlantGain, &r.PlantPhase, &r.CompGain, &r.CompPhase, &r.LoopGain, &r.LoopPhase})
    if (a->size() != n) return false;
  return true;
}

void Export(const std::string& path, const CSymbols& s, IReporter* reporter, const BodexExportOptions& options) {
  const std::string target = ReplaceableTarget(path);
  CWorkFolder folder(kBodeWorkFolderPrefix, reporter);
  ExtractZip(target, folder.path());
  const std::string& work = folder.path();

  std::vector<double> sweepFrequencies;
  std::string problem;
  if (!ReadSweepFrequencies(work + kSettingsFile, sweepFrequencies, problem)) throw FileError(path, problem);

  // options.now lets a fixed creation time be given; otherwise the current time is used.
  const std::string created = MemoryCreationTime(options.now ? *options.now : std::time(nullptr));
  const std::string dataFolder = work + kDataFolder;
  std::vector<CBodeMemoryTraceStyleSettings> gainStyles;
  std::vector<CBodeMemoryTraceStyleSettings> phaseStyles;
  std::vector<CTraceFile> traceList;
  // Records which trace file has taken each kind, indexed by t.kind. The first trace of a kind in
  // kTraceFiles order wins, and a later one of the same kind is reported and skipped.
  std::array<const char*, 2> kindTakenBy = {nullptr, nullptr};
  for (const char* name : kTraceFiles) {
    const std::string left = "The trace " + ShownText(name) + " of " + ShownPath(path) + " is left unchanged: ";
    TraceStylesRead t = ReadTraceStyles(work + name, created, dataFolder);
    if (!t.loaded) {
      Report(reporter, left + t.problem);
      continue;
    }
    if (t.kind == kOtherTrace) {
      Report(reporter, left + "it shows neither gain (MagDB) nor phase (Phase) but " + ShownText(t.formatMode));
      continue;
    }
    const auto kind = static_cast<std::size_t>(t.kind);
    if (kindTakenBy[kind]) {
      Report(reporter, left + "it shows " + KindName(t.kind) + " like " + ShownText(kindTakenBy[kind]));
      continue;
    }
    // Unlike the skipped traces, a trace of a wanted kind that cannot be read stops the whole
    // export.
    if (!t.problem.empty()) throw FileError(path, "the trace " + ShownText(name) + " cannot be read: " + t.problem);
    kindTakenBy[kind] = name;
    (t.kind == kPhaseTrace ? phaseStyles : gainStyles) = std::move(t.styles);
    traceList.push_back({work + name, t.kind});
  }
  if (traceList.empty())
    throw FileError(path, "the file has no gain (MagDB) or phase (Phase) trace to take the memories");

  // The design's own record: the document's responses stay as they are.
  FrequencyResponse predicted;
  // A local record evaluated at the sweep's own frequencies, so each data point lines up with a
  // measured frequency.
  EvaluateResponse(s, sweepFrequencies, predicted);
  if (!OnePointPerFrequency(predicted, sweepFrequencies.size()))
    throw FileError(path, NoPredictionReason(s, predicted.size(), sweepFrequencies.size()));

  // All data files are written and every trace rewritten inside the work folder before the archive
  // is replaced, so a throw in any of these steps leaves the chosen file as it was.
  WriteDataFiles(gainStyles, predicted, reporter);
  WriteDataFiles(phaseStyles, predicted, reporter);
  for (const CTraceFile& trace : traceList)
    RewriteTraceFile(trace.path, trace.path.substr(work.size()), trace.kind == kPhaseTrace ? phaseStyles : gainStyles);

  ReplaceWithArchive(work, target, reporter);
  folder.Remove();
}

}  // namespace

std::string BodexExportedMessage(const std::string& path) {
  return "Bode data exported to memory locations 6, 7 and 8 in: " + path;
}

std::string BodexExportErrorMessage(const std::string& path) {
  return "Cannot export to " + ShownPath(path);
}

// Only FileError and std::bad_alloc are turned into a failed result; other exceptions, such as the
// LogicError of DataFileText, pass on to the caller.
BodexExportResult ExportBodex(const std::string& path, const CSymbols& s, IReporter* reporter,
                              const BodexExportOptions& options) {
  BodexExportResult result;
  try {
    Export(path, s, reporter, options);
    result.ok = true;
    result.message = BodexExportedMessage(path);
    result.caption = kBodexExportedCaption;
    return result;
  } catch (const FileError& e) {
    result.reason = e.what();
  } catch (const std::bad_alloc&) {
    result.reason = "out of memory";
  }
  result.message = BodexExportErrorMessage(path);
  result.caption = kBodexExportErrorCaption;
  return result;
}

}  // namespace vek
