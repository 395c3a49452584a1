/*
 * Converts the window placement to and from its stored text of ten comma-separated numbers, and
 * picks the show state to save and to apply. ParseWindowPos finds the numbers, reads each through
 * GroupValue, and fills the fields in the same order that FormatWindowPos writes them.
 */
#include "ui/frame/window_placement.h"

#include <climits>
#include <cmath>

#include <QRegularExpression>

#include "model/number_text.h"

namespace vek {

namespace {

// A group is "+?-?digits"; it is read as a decimal number and truncated. "+-5" is not a number at
// all and reads as 0, as the C conversion would; values beyond int saturate.
int GroupValue(const QString& group) {
  if (group.startsWith(QStringLiteral("+-"))) return 0;
  const std::optional<double> v = ParseDouble(group.toStdString());
  if (!v || std::isnan(*v)) return 0;
  if (*v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (*v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(*v);
}

}  // namespace

std::optional<WindowPlacement> ParseWindowPos(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"((\+?-?\d+),(\+?-?\d+),(\+?-?\d+),(\+?-?\d+),(\+?-?\d+),(\+?-?\d+),(\+?-?\d+),(\+?-?\d+),(\+?-?\d+),)"
      R"((\+?-?\d+))"));
  // A missing or empty setting gives the default placement, not nullopt.
  const QString source = text.isEmpty() ? QString::fromLatin1(kDefaultWindowPos) : text;
  const QRegularExpressionMatch match = pattern.match(source);
  // Without exactly ten groups the caller gets nullopt and must fall back itself.
  if (!match.hasMatch() || match.lastCapturedIndex() != 10) return std::nullopt;
  int f[10];
  for (int i = 0; i < 10; ++i) f[i] = GroupValue(match.captured(i + 1));
  WindowPlacement p;
  // A negative group wraps on the cast to unsigned, so -1 becomes UINT_MAX.
  p.flags = static_cast<unsigned>(f[0]);
  p.showState = static_cast<unsigned>(f[1]);
  p.minX = f[2];
  p.minY = f[3];
  p.maxX = f[4];
  p.maxY = f[5];
  p.left = f[6];
  p.top = f[7];
  p.right = f[8];
  p.bottom = f[9];
  return p;
}

QString FormatWindowPos(const WindowPlacement& p) {
  return QString::fromStdString(CFormat("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showState, p.minX, p.minY, p.maxX,
                                        p.maxY, p.left, p.top, p.right, p.bottom));
}

unsigned ShowStateForSaving(unsigned flags, unsigned showState, bool minimized) {
  // The restore-to-maximized flag wins even when the window is minimised.
  if (flags & kPlacementRestoreToMaximized) return kShowStateMaximized;
  if (minimized) return kShowStateShow;
  return showState;
}

int ShowStateToApply(int requested, unsigned stored) {
  // With requested 1 and stored 3 the window opens maximised; any other request, such as 2, is
  // applied as it is.
  return requested == kShowStateNormal ? static_cast<int>(stored) : requested;
}

}  // namespace vek
