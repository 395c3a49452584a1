#pragma once

#include <string>
#include <string_view>

#include "bode/measured_curve.h"

namespace vek {

// A Touchstone option line ("# MHz S DB R 50") before any data: the mark of a network file.
bool LooksLikeTouchstone(std::string_view text);

// Reads a two-port Touchstone file (version 1, or version 2 with its keywords) and gives its
// forward transmission S21 as one curve named "<source> S21". The option line sets the frequency
// unit (Hz, kHz, MHz, GHz; GHz when absent) and the format (DB: dB and degrees, MA: magnitude and
// degrees, RI: real and imaginary; MA when absent). Only scattering parameters are read. A version
// 1 noise block after the network data (its frequencies start again) ends the reading.
MeasurementRead ReadTouchstone(std::string_view text, const std::string& source);

}  // namespace vek
