#pragma once

#include <cstddef>

namespace vek {

// The seven controller coefficients in the order of every coefficient set (A1, A2, A3, B0, B1, B2,
// B3); the set's eighth entry is its gain.
inline constexpr std::size_t kCoefficientCount = 7;
inline constexpr std::size_t kGainEntry = 7;
inline constexpr const char* kCoefficientLabels[kCoefficientCount] = {"A1", "A2", "A3", "B0", "B1", "B2", "B3"};
// The B coefficients carry the family gain on the Microchip page: "B0*K" ...
inline constexpr const char* kScaledCoefficientLabels[kCoefficientCount] = {"A1",   "A2",   "A3",  "B0*K",
                                                                            "B1*K", "B2*K", "B3*K"};
// Every page shows its seven coefficient fields with twelve decimals.
inline constexpr int kCoefficientDecimals = 12;

}  // namespace vek
