#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace vek {

// vek [DESIGN.vek] [MEASUREMENT.bode3] [--screenshot OUT.png] [--input-tab N] [--review-tab N] [--size WxH]
// The file manager starts one program per file it opens (the menu entry's %f), so a design opened
// while Vek runs comes up in a window of its own, beside the one with unsaved changes.
struct CommandLine {
  QString designFile;       // empty: a new design
  QString measurementFile;  // set: imported into the design as File Import does
  QString screenshotFile;   // set: render the window to this PNG and end
  int inputTab = -1;        // tab to select, counted from 0; -1 leaves the first
  int reviewTab = -1;
  // --size WxH: the window's size for a picture (the screens engineers use: 1366x768, 1920x1080).
  int width = 1306;
  int height = 856;
};

inline constexpr char kUsage[] =
    "usage: vek [DESIGN.vek] [MEASUREMENT.bode3] [--screenshot OUT.png] [--input-tab N] [--review-tab N]"
    " [--size WxH]";

// Reads the arguments after the program name; nullopt with error set when they make no sense.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString* error);

}  // namespace vek
