#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace vek {

// vek [DESIGN.vek] [--screenshot OUT.png] [--input-tab N] [--review-tab N]
struct CommandLine {
  QString designFile;      // empty: a new design
  QString screenshotFile;  // set: render the window to this PNG and end
  int inputTab = -1;       // tab to select, counted from 0; -1 leaves the first
  int reviewTab = -1;
};

inline constexpr char kUsage[] = "usage: vek [DESIGN.vek] [--screenshot OUT.png] [--input-tab N] [--review-tab N]";

// Reads the arguments after the program name; nullopt with error set when they make no sense.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString* error);

}  // namespace vek
