#pragma once

#include <optional>

#include <QString>

namespace vek {

// Show states and the placement flag stored with the window position (the numbering of the stored
// text, which older settings already use).
inline constexpr int kShowStateNormal = 1;
inline constexpr int kShowStateMinimized = 2;
inline constexpr int kShowStateMaximized = 3;
inline constexpr int kShowStateShow = 5;
inline constexpr int kShowStateRestore = 9;
inline constexpr unsigned kPlacementRestoreToMaximized = 2;

inline constexpr char kDefaultWindowPos[] = "0,1,-1,-1,-1,-1,22,17,1328,873";

// The main window's placement as stored in "Settings"/"WindowPos": flags, show state, minimised and
// maximised positions and the normal rectangle (right and bottom exclusive).
struct WindowPlacement {
  unsigned flags = 0;
  unsigned showState = kShowStateNormal;
  int minX = -1, minY = -1;
  int maxX = -1, maxY = -1;
  int left = 22, top = 17, right = 1328, bottom = 873;

  bool operator==(const WindowPlacement&) const = default;
};

// Reads the ten comma-separated numbers found anywhere in text; nullopt when there are not ten.
// An empty text stands for the default placement.
std::optional<WindowPlacement> ParseWindowPos(const QString& text);
// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
QString FormatWindowPos(const WindowPlacement& placement);

// The show state written when the window closes: maximised when it is to be restored maximised,
// shown when it is minimised, otherwise as read.
unsigned ShowStateForSaving(unsigned flags, unsigned showState, bool minimized);
// The show state applied at start: the stored one when the normal state is asked for.
int ShowStateToApply(int requested, unsigned stored);

}  // namespace vek
