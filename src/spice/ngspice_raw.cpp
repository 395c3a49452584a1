/*
 * Reads an ngspice raw waveform file into one lower-case name and one value vector per variable.
 * ReadNgspiceRaw loads the whole file into memory, up to kMaxRawBytes, and hands the bytes to
 * ParseNgspiceRaw. The parser walks the header line by line, collecting the flags, the variable
 * and point counts and the variable names, until the first "Binary:" or "Values:" line. It then
 * decodes that data section and returns, so any later analysis in the file is ignored. Find looks
 * a variable up afterwards by name in any case.
 */
#include "spice/ngspice_raw.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/errors.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "spice/spice_expression.h"

namespace vek {

namespace {

// Casting to unsigned char keeps std::isspace defined for bytes above 127.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

// Raw files of a few hundred megabytes are possible for long runs; beyond this something is wrong.
constexpr std::size_t kMaxRawBytes = std::size_t{2} << 30;

}  // namespace

// Names were lower-cased when parsed, so the key is lower-cased too; the search is linear and the
// first of any duplicate names wins.
const std::vector<double>* NgspiceRawData::Find(std::string_view name) const {
  const std::string key = SpiceLower(name);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == key) return &values[i];
  return nullptr;
}

NgspiceRawData ParseNgspiceRaw(std::string_view bytes, const std::string& path) {
  const auto fail = [&](const std::string& why) -> FileError {
    return FileError(path, "Cannot read the ngspice waveforms " + ShownPath(path) + ": " + why);
  };
  NgspiceRawData raw;
  std::size_t pos = 0;
  std::size_t variables = 0, points = 0;
  bool complex = false;
  bool haveVariables = false, havePoints = false;
  // Each header line is "key: value"; a line without a colon gets an empty key and is skipped, and
  // running out of lines before a data section throws.
  for (;;) {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) throw fail("no data section");
    const std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t colon = line.find(':');
    const std::string key = SpiceLower(Trim(line.substr(0, colon == std::string_view::npos ? 0 : colon)));
    const std::string_view value = colon == std::string_view::npos ? "" : Trim(line.substr(colon + 1));
    if (key == "flags") {
      complex = SpiceLower(value).find("complex") != std::string::npos;
    } else if (key == "no. variables") {
      const std::optional<int> n = ParseInt(value);
      // At least one variable is required, which also keeps the binary branch's row size from
      // being zero when it divides by it.
      if (!n || *n < 1 || *n > 100000) throw fail("bad number of variables");
      variables = static_cast<std::size_t>(*n);
      haveVariables = true;
    } else if (key == "no. points") {
      const std::optional<int> n = ParseInt(value);
      if (!n || *n < 0) throw fail("bad number of points");
      points = static_cast<std::size_t>(*n);
      havePoints = true;
    } else if (key == "variables") {
      // The names are read as the next "variables" lines, so the count must already be known.
      if (!haveVariables) throw fail("variables before their number");
      for (std::size_t k = 0; k < variables; ++k) {
        const std::size_t e = bytes.find('\n', pos);
        if (e == std::string_view::npos) throw fail("variable list cut short");
        const std::string_view v = Trim(bytes.substr(pos, e - pos));
        pos = e + 1;
        // "index name type"
        std::size_t a = v.find_first_of(" \t");
        if (a == std::string_view::npos) throw fail("bad variable line");
        std::string_view rest = Trim(v.substr(a));
        const std::size_t b = rest.find_first_of(" \t");
        raw.names.push_back(SpiceLower(rest.substr(0, b)));
      }
    } else if (key == "binary" || key == "values") {
      // A data section is only accepted after a complete header with exactly as many names as
      // variables.
      if (!haveVariables || !havePoints || raw.names.size() != variables) throw fail("incomplete header");
      if (complex) throw fail("complex data (not a transient analysis)");
      raw.values.assign(variables, {});
      if (key == "binary") {
        const std::size_t rowBytes = variables * sizeof(double);
        // Declared points beyond the bytes present are dropped, e.g. 3 variables (24 bytes a row)
        // with 100 bytes left give 4 rows even if 10 points are declared.
        const std::size_t rows = std::min(points, (bytes.size() - pos) / rowBytes);
        for (auto& v : raw.values) v.resize(rows);
        for (std::size_t r = 0; r < rows; ++r) {
          for (std::size_t k = 0; k < variables; ++k) {
            double d;
            // Rows are point-major: variable k of point r starts at byte (r * variables + k) * 8
            // of the data, copied as a host-order double.
            std::memcpy(&d, bytes.data() + pos + (r * variables + k) * sizeof(double), sizeof d);
            raw.values[k][r] = d;
          }
        }
      } else {
        // ASCII: each point is its index followed by one value per line.
        std::vector<double> row;
        std::size_t p = pos;
        // Yields the next whitespace-separated word, or nullopt once the bytes run out.
        const auto next = [&]() -> std::optional<std::string_view> {
          while (p < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[p]))) ++p;
          if (p >= bytes.size()) return std::nullopt;
          const std::size_t s = p;
          while (p < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[p]))) ++p;
          return bytes.substr(s, p - s);
        };
        // The index word is not checked; a missing or unparsable value ends the reading, and only
        // complete rows are appended, so a file cut short keeps its whole points.
        for (std::size_t r = 0; r < points; ++r) {
          if (!next()) break;  // the index
          row.clear();
          for (std::size_t k = 0; k < variables; ++k) {
            const std::optional<std::string_view> w = next();
            const std::optional<double> d = w ? ParseDouble(*w) : std::nullopt;
            if (!d) break;
            row.push_back(*d);
          }
          if (row.size() != variables) break;
          for (std::size_t k = 0; k < variables; ++k) raw.values[k].push_back(row[k]);
        }
      }
      return raw;
    }
  }
}

NgspiceRawData ReadNgspiceRaw(const std::string& path) {
  // The unique_ptr closes the file on every return and throw.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) throw FileError(path, "Cannot read the ngspice waveforms " + ShownPath(path) + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    bytes.append(buffer, n);
    if (bytes.size() > kMaxRawBytes)
      throw FileError(path, "The ngspice waveforms " + ShownPath(path) + " are too large");
    // A short read means end of file or an error; ferror tells which.
    if (n < sizeof buffer) {
      if (std::ferror(f.get()))
        throw FileError(path, "Cannot read the ngspice waveforms " + ShownPath(path) + ": " + std::strerror(errno));
      break;
    }
  }
  return ParseNgspiceRaw(bytes, path);
}

}  // namespace vek
