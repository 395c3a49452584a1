#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek {

// The waveforms of one analysis as ngspice writes them into its raw file ("-r FILE"): the
// variable names (lower case, "time", "v(vout)", "i(vprb_l0)") and their values, one vector per
// variable, all of the same length.
struct NgspiceRawData {
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;

  // The vector of a variable (name in any case); null when there is none.
  const std::vector<double>* Find(std::string_view name) const;
};

// Reads the first analysis of a raw file, binary or ASCII, real values only. Throws FileError
// naming the file when it cannot be read or is no such file; a file cut short (a run that was
// stopped) gives the complete points it holds.
NgspiceRawData ReadNgspiceRaw(const std::string& path);
// The same from the file's bytes; path is only for messages.
NgspiceRawData ParseNgspiceRaw(std::string_view bytes, const std::string& path);

}  // namespace vek
