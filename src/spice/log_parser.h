#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

class CSymbols;
struct SpiceLoopResponse;

// The unit prefix written after a value shown in a symbol's display scale: "p", "n", "u", "m", ""
// (scale 1), "k", "Meg", and "" for percent values (scale 0.01) and any other scale.
std::string_view SpiceScaleSuffix(double scale);

// Whether the calculated value agrees with the simulated one: strictly within 5 % of it, or strictly
// within 0.005 of it (the absolute band lets values near zero agree; for a negative simulated value
// the band is the only way, since 0.95 L lies above 1.05 L).
bool SpiceValuesAgree(double vekValue, double ltValue);

// The markup line comparing one measurement: ltName as the log wrote it (the name after the
// prefix), both values divided by scale with its suffix, and the verdict. The three layouts keep the
// columns aligned for short and long names.
std::string SpiceResultLine(std::string_view ltName, double vekValue, double ltValue, double scale);

// The symbol a measurement name is compared with: "vin" and "dswitch" (any letter case) stand for
// the input voltage and switch duty of the simulated range (simRange 0 minimum, 1 nominal, 2 maximum
// input voltage); every other name is looked up as it is. -1 when no symbol has that name.
int SpiceMeasurementSymbol(const CSymbols& s, std::string_view ltName, int simRange);

// What one log gave.
struct SpiceLogResult {
  std::vector<std::string> lines;  // the comparison lines, in log order
  bool loopReplaced = false;       // the log held ".step freq=" lines: the loop response is new
};

// Reads the decoded (UTF-8) text of a simulator log line by line: measurement results, compared
// with the symbols, become result lines; the steps and Fourier tables of a frequency-response run
// replace response (from its first ".step freq=" line on; a log without one leaves response as it
// was). Reads symbols only. Never throws for any text.
SpiceLogResult ParseSpiceLogText(std::string_view text, const CSymbols& s, int simRange, SpiceLoopResponse& response);

// The whole parse of a log file after a run:
//  1. for simRange 0, 1, 2 sets calc to the matching calculation point (3, 2, 1) by the calculated
//     rule and reruns the stress stage, so the values compared are those at the simulated input
//     voltage;
//  2. reads and decodes logPath and parses it as ParseSpiceLogText does;
//  3. when txtPath is not empty, writes the result lines (Windows-1252, LF ends) to txtPath + "_tmp"
//     and renames that to txtPath;
//  4. sets calc back to its previous value by the calculated rule and reruns the stress stage.
// Returns false with a one-line reason naming the file when the log cannot be read, is no regular
// file (a FIFO is never waited on), is larger than kMaxSpiceLogBytes (checked before reading), is
// empty or is no text (no lines, the response untouched; calc is still restored). Writing the text
// file is best effort.
bool ParseSpiceLogFile(const std::string& logPath, const std::string& txtPath, CSymbols& s, int simRange,
                       SpiceLoopResponse& response, SpiceLogResult& result, std::string* error = nullptr);

// Logs larger than this are refused rather than read into memory; a real one is a few megabytes at
// most.
inline constexpr std::size_t kMaxSpiceLogBytes = std::size_t{256} << 20;
// Longer lines are no measurement, step or table line and are not searched.
inline constexpr std::size_t kMaxSpiceLogLineLength = std::size_t{64} << 10;

}  // namespace vek
