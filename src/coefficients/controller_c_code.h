#pragma once

#include <string>

#include "coefficients/firmware_controller.h"

namespace vek {

// The generated controller: a portable C99 header and source that implement exactly the arithmetic
// of FirmwareControllerRun (same words, same order of operations, same rounding), with no vendor
// library and no maths library. The header declares
//   vek_ctrl_state, vek_ctrl_reset(state, initial_output), vek_ctrl_step(state, adc) -> output
// and the reference and output limits; the source holds the coefficients.
struct ControllerCode {
  std::string header;  // vek_controller.h
  std::string source;  // vek_controller.c
};

inline constexpr const char* kControllerHeaderName = "vek_controller.h";
inline constexpr const char* kControllerSourceName = "vek_controller.c";

// designName goes into the leading comment only (sanitised to printable characters, no "*/").
ControllerCode GenerateControllerCode(const FirmwareController& c, const std::string& designName);

// Writes both files into folder, each replaced whole. Both temporaries are written and flushed
// before either is renamed into place, so a full disk or an unwritable folder leaves the folder as
// it was. Returns a one-line reason on failure, empty on success.
std::string WriteControllerCode(const ControllerCode& code, const std::string& folder);

}  // namespace vek
