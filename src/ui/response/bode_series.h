#pragma once

#include "ui/graph/graph_model.h"

namespace vek {

// What the Bode plots of the frequency response page and of the summary share, so that both look
// alike: the series ids, their colours and the span of the reference lines.
namespace bode_series {

inline constexpr double kDegreesPerRadian = 57.29577951308232;

inline constexpr int kPlant = 0;
inline constexpr int kComp = 1;
inline constexpr int kLoop = 2;
inline constexpr int kMeasured = 3;
inline constexpr int kSpice = 4;
inline constexpr int kFxMax = 5;
inline constexpr int kFxMin = 6;
inline constexpr int kFxNominal = 7;
inline constexpr int kReference = 8;
inline constexpr int kCursor = 9;
// The loop with the controller as a firmware format holds it (digital designs, on request).
inline constexpr int kQuantised = 10;

inline constexpr ColourRef kBlue = 0xFF0000;
inline constexpr ColourRef kRed = 0x0000FF;
inline constexpr ColourRef kGreen = 0x008000;
inline constexpr ColourRef kBlack = 0x000000;
inline constexpr ColourRef kTeal = 0x808000;
inline constexpr ColourRef kWhite = 0xFFFFFF;
inline constexpr ColourRef kMagenta = 0xFF00FF;

// The reference lines (0 dB, and Omd - 180 degrees) run over this span of frequencies.
inline constexpr double kReferenceFrom = 60.0;
inline constexpr double kReferenceTo = 1000000.0;

inline constexpr int kAxisTitleFont = 15;

}  // namespace bode_series

}  // namespace vek
