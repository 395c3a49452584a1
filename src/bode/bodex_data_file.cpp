/*
 * Turns the design's predicted gain and phase into the analyser's XML data files and writes them
 * into a sweep's data folder. DataFileText picks the loop, plant or compensator arrays of a
 * FrequencyResponse by the memory's source and turns every point into a complex value through
 * PredictedPoint. It builds the whole text in memory before WriteDataFiles creates the folder,
 * removes the old file and writes the new one. Failures are thrown as FileError or LogicError;
 * only a file that cannot be removed goes to the reporter.
 */
#include "bode/bodex_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "model/errors.h"
#include "model/number_text.h"
#include "model/reporter.h"
#include "model/shown_text.h"

namespace vek {

namespace {

const char* SourceName(int source) {
  switch (source) {
    case kSourceLoop:
      return "loop";
    case kSourcePlant:
      return "plant";
    default:
      return "compensator";
  }
}

// O_CREAT with O_EXCL fails when anything is still at the path, a symbolic link included, which is
// why WriteDataFiles removes the old file first. The new file gets mode 0600. A short write moves
// p on and writes the rest, and EINTR simply retries.
void WriteWholeFile(const std::string& path, const std::string& text) {
  const auto fail = [&path](int err) {
    throw FileError(path, "cannot write the data file " + ShownPath(path) + ": " + std::strerror(err));
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno);
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail(err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // A failing close counts as a failed write, so the file is never taken as written.
  if (::close(fd) != 0) fail(errno);
}

// An existing entry is accepted only when lstat shows a real directory; a file or a link in its
// place is reported as ENOTDIR.
void MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return;
  const int err = errno;
  struct stat st {};
  if (err == EEXIST && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw FileError(folder, "cannot create the data folder " + ShownPath(folder) + ": " +
                              std::strerror(err == EEXIST ? ENOTDIR : err));
}

}  // namespace

// The magnitude is 10^(dB/20), so -6 dB gives about 0.501. Example: a loop point at 0 dB and -pi/2
// rad gets the angle pi/2 and becomes (0, 1).
ComplexPoint PredictedPoint(double gainDb, double phase, int source) {
  const double m = std::pow(10.0, gainDb / 20);
  const double a = source == kSourcePlant ? phase : phase + std::numbers::pi;
  return {m * std::cos(a), m * std::sin(a)};
}

// Any source other than plant or compensator takes the loop arrays.
std::string DataFileText(const CBodeMemoryTraceStyleSettings& memory, const FrequencyResponse& r) {
  const std::vector<double>* gain = &r.LoopGain;
  const std::vector<double>* phase = &r.LoopPhase;
  if (memory.source == kSourcePlant) {
    gain = &r.PlantGain;
    phase = &r.PlantPhase;
  } else if (memory.source == kSourceComp) {
    gain = &r.CompGain;
    phase = &r.CompPhase;
  }
  const std::size_t n = r.Freq.size();
  if (gain->size() != n || phase->size() != n) throw LogicError("predicted response arrays of unequal length");

  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  text += CFormat("<Data Name=\"%s\" Count=\"%zu\">\n", memory.Title.c_str(), n);
  for (std::size_t j = 0; j < n; ++j) {
    const ComplexPoint p = PredictedPoint((*gain)[j], (*phase)[j], memory.source);
    // One non-finite point stops the whole text, so nothing at all is written for this memory.
    if (!std::isfinite(p.re) || !std::isfinite(p.im)) {
      throw FileError({}, CFormat("the design's %s response is not finite at %g Hz (gain %g dB, phase %g rad)",
                                  SourceName(memory.source), r.Freq[j], (*gain)[j], (*phase)[j]));
    }
    // Real and imaginary parts get twelve decimals, the frequency six.
    text +=
        CFormat("  <Complex Real=\"%1.12f\" Imag=\"%1.12f\" Unit=\"\" Frequency=\"%f\" />\n", p.re, p.im, r.Freq[j]);
  }
  text += "</Data>\n";
  return text;
}

void WriteDataFiles(const std::vector<CBodeMemoryTraceStyleSettings>& styles, const FrequencyResponse& r,
                    IReporter* reporter) {
  for (const CBodeMemoryTraceStyleSettings& m : styles) {
    if (!m.exportData) continue;
    // Every point is checked before anything is written.
    const std::string text = DataFileText(m, r);
    MakeFolder(m.dataFolder);
    const std::string target = m.dataFolder + m.File;
    std::error_code ec;
    // remove returns false without an error when no file is there, which stays silent; a real
    // failure is only reported, and WriteWholeFile then fails on the file still present.
    if (!std::filesystem::remove(target, ec) && ec && reporter)
      reporter->Report("Cannot remove " + ShownPath(target) + ": " + ec.message());
    WriteWholeFile(target, text);
  }
}

}  // namespace vek
