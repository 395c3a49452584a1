#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vek {

class CSymbols;
class IReporter;
struct FrequencyResponse;

inline constexpr int kBodeMemories = 10;
// Memories 8 and 9 hold what the analyser computed rather than measured; their phase is shown as read.
inline constexpr int kUnwrappedMemories = 8;
// The most points one memory takes from an import: twice the analyser's longest sweep (16001 points).
// Ten full memories stay well inside what a design file may hold, so a design that was saved with
// them always opens again.
inline constexpr std::size_t kMaxMeasuredPoints = 32'768;

// Measured gain and phase curves of the analyser, ten memories. A memory is empty when its
// gainFreq list is empty; the four lists of one memory have equal length.
struct CBodeData {
  std::vector<std::string> traceNames;
  std::vector<int> traceMemory;
  std::array<std::string, kBodeMemories> memoryName;
  std::array<double, kBodeMemories> measuredFx{};
  std::array<double, kBodeMemories> measuredPm{};
  std::array<double, kBodeMemories> measuredGm{};
  std::array<double, kBodeMemories> measuredSlope{};
  std::array<std::vector<double>, kBodeMemories> phase;      // radians
  std::array<std::vector<double>, kBodeMemories> phaseFreq;  // Hz
  std::array<std::vector<double>, kBodeMemories> gain;       // dB
  std::array<std::vector<double>, kBodeMemories> gainFreq;   // Hz
  // Each memory's "-180 ph" choice: its phase is shown (and its margins measured) turned by half a
  // circle. The analyser writes a loop with the phase at crossover equal to the margin, so its
  // memories start turned; a curve read from a table is the loop gain as written and does not.
  std::array<bool, kBodeMemories> minus180{};
  // The memory was read from a table or computed here rather than from the analyser's archive: its
  // margins are interpolated between the points.
  std::array<bool, kBodeMemories> fromTable{};
  bool dataLoaded = false;
  bool extracted = false;
  std::string workFolder;
  std::vector<std::string> traceFiles;

  CBodeData() { Clear(); }

  // Empties every memory and names it "%d *Empty*".
  void Clear();
  bool IsEmpty(int memory) const { return gainFreq[static_cast<std::size_t>(memory)].empty(); }
  bool AnyLoaded() const;

  // Reads an analyser file (.bode3) into the memories: unpacks it into a private working folder,
  // reads every memory trace in archive order into memories 0, 1, ... and removes the folder again.
  // Returns false with a one-line reason (naming the file) when the file cannot be unpacked (the
  // memories are then untouched) or a trace cannot be read (the memories read so far stay). Never
  // throws for bad input. Folders that cannot be removed are reported through reporter (may be null).
  bool ImportBode3(const std::string& path, std::string* error = nullptr, IReporter* reporter = nullptr);

  // Continues the phase curves of memories 0 to 7 across the +-pi jumps of the analyser's wrapped
  // phase. Running it again on unwrapped data changes nothing.
  void UnwrapPhases();
  // The same for one memory (0 to 9).
  void UnwrapPhase(int memory);

  // Crossover frequency, slope, phase margin and gain margin of one memory, from its phase as shown
  // (its minus180 choice applied): the phase margin is 180 degrees plus that phase at the gain
  // crossover, in (-180, 180]; the gain margin is read where that phase reaches -180 degrees. An
  // analyser memory is measured at its points, a table's memory interpolated between them. False
  // (and only what could be found is stored) when the curve has no usable crossover.
  bool MeasureMargins(int memory);

  // Makes a memory read from a design archive ready for display: unwraps its phase (memories 0 to 7,
  // as an import would) and measures its margins.
  void PrepareMemoryForDisplay(int memory);

  // The Generic design's plant: empties the plant arrays of response and, for top = 12 with data
  // loaded, copies the memory chosen by plant_measurement_disp into them (falling back to the first
  // memory that holds data, which then becomes the calculated choice), the phase turned by -pi when
  // plant180 is 0.
  void FillGenericPlant(FrequencyResponse& response, CSymbols& s) const;
};

// The loop response of the last simulator frequency-response run; the n-th entries belong together.
struct SpiceLoopResponse {
  std::vector<double> spiceFrequency;  // Hz
  std::vector<double> spiceGain;       // dB
  std::vector<double> spicePhase;      // degrees

  bool empty() const { return spiceFrequency.empty(); }
  void Clear() {
    spiceFrequency.clear();
    spiceGain.clear();
    spicePhase.clear();
  }
};

}  // namespace vek
