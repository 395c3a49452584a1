#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

class CSymbols;

// The numeric forms a generated controller can take: single-precision floating point, and the
// fixed-point words of each controller family exactly as the coefficient pages hold them.
enum class FirmwareFormat {
  kFloat,              // IEEE single precision: A, B and K of the design
  kTiIqmath,           // coefficients IQ26, gain IQ23 (32-bit words)
  kMicrochipBitShift,  // Q15 words normalised by a bit shift (also the FMAC form of the ST parts)
  kMicrochipIq,        // the user's IQ format, signed, with output gain and post shift
  kInfineonIq,         // the user's IQ format of the Infineon page, with output gain and post shift
  kGenericNormalised,  // the generic normalised words with the error gain KE and the shift KC_shift
};

inline constexpr std::array kFirmwareFormats{
    FirmwareFormat::kFloat,       FirmwareFormat::kTiIqmath,   FirmwareFormat::kMicrochipBitShift,
    FirmwareFormat::kMicrochipIq, FirmwareFormat::kInfineonIq, FirmwareFormat::kGenericNormalised};

// "float", "ti-iq", "mchp-q15", "mchp-iq", "ifx-iq", "generic".
std::string_view FirmwareFormatName(FirmwareFormat f);
// The caption the pages show ("TI IQmath (IQ26/IQ23)", ...).
std::string_view FirmwareFormatCaption(FirmwareFormat f);
std::optional<FirmwareFormat> FindFirmwareFormat(std::string_view name);
// "float, ti-iq, ..." for messages.
std::string FirmwareFormatList();

// One fixed-point word: the integer and the number of fraction bits it carries.
struct FixedWord {
  std::int64_t word = 0;
  int fracBits = 0;
  double Value() const;
};

// The controller as the firmware runs it. In real numbers, for every sample n:
//   x[n] = (REF - adc[n]) · 2^inputShift · inputGain
//   s[n] = A1·y[n-1] + A2·y[n-2] + A3·y[n-3] + B0·x[n] + B1·x[n-1] + B2·x[n-2] + B3·x[n-3]
//   y[n] = s[n] · loopGain · 2^loopShift, held within [yMin, yMax] (anti-windup of the history)
//   out[n] = y[n] · outGain rounded, held within [outMin, outMax]
// The loop gain undoes the normalisation that brought the coefficients into their word (both the
// A and the B coefficients were divided by it), so it acts inside the recursion.
//
// Floating point computes exactly this in single precision. Fixed point keeps the coefficients and
// gains as words and the history y as a 64-bit integer with stateFracBits fraction bits; every
// product is exact and every step back to fewer fraction bits rounds half up (see the generated C).
struct FirmwareController {
  FirmwareFormat format = FirmwareFormat::kFloat;
  bool thirdOrder = true;
  bool fixedPoint = false;
  // Coefficients A1, A2, A3 and B0..B3 as held: single-precision values or words.
  std::array<float, 3> aFloat{};
  std::array<float, 4> bFloat{};
  float outGainFloat = 0.0f;
  float yMinFloat = 0.0f;
  float yMaxFloat = 0.0f;
  int coeffIntBits = 0;  // the coefficient word: sign bit, I integer bits, Q fraction bits
  int coeffFracBits = 0;
  std::array<std::int64_t, 3> aWord{};
  std::array<std::int64_t, 4> bWord{};
  int inputShift = 0;
  std::int64_t inputGain = 1;  // an integer multiplier (the generic error gain KE)
  FixedWord loopGain{1, 0};
  int loopShift = 0;
  FixedWord outGain{1, 0};
  int stateFracBits = 0;
  std::int64_t yMinWord = 0;
  std::int64_t yMaxWord = 0;
  std::int32_t ref = 0;
  std::int32_t outMin = 0;
  std::int32_t outMax = 0;
  int adcBits = 12;
  // The same controller with the numbers the format was handed, before rounding to its words:
  // what the design asked for, in the firmware's own scaling.
  std::array<double, 3> aExact{};
  std::array<double, 4> bExact{};
  double inputGainExact = 1.0;
  double loopGainExact = 1.0;
  double outGainExact = 1.0;
  std::string formatText;  // "IQ26 coefficients, IQ23 gain" and the like, for the generated header
};

// Builds the controller of the recalculated digital design in the format. The vendor scaling is
// rerun on a copy with the format's coefficient mode chosen, so the words are those the pages show
// for that mode, whatever mode the design has selected; the design itself is not changed. Returns
// nothing and a one-line reason when the format cannot hold the controller: a coefficient or gain
// that overflows its word (named, with its value), unsigned coefficients, a word wider than 32 bits,
// a history that does not fit the 64-bit accumulator, an analog design or an unsupported type.
std::optional<FirmwareController> BuildFirmwareController(const CSymbols& s, FirmwareFormat format, std::string& error);

// The bit-exact model of the generated code: one controller with its history.
class FirmwareControllerRun {
 public:
  // initialOutput fills the history so that the first output is that value (a bumpless start).
  explicit FirmwareControllerRun(const FirmwareController& c, std::int32_t initialOutput = 0);
  // One sample: the ADC code in, the duty (PWM ticks or DAC code) out.
  std::int32_t Step(std::int32_t adc);

 private:
  const FirmwareController& c_;
  std::array<std::int64_t, 3> yWord_{};
  std::array<std::int64_t, 3> xWord_{};
  std::array<float, 3> yFloat_{};
  std::array<float, 3> xFloat_{};
};

// Output per ADC count of the controller as held (decoded words, linear: no rounding of the history,
// no limits) at z = e^(j·omega·T): out/err in the controller's output units per ADC count of error.
// exact = true uses the numbers handed to the format instead of its words.
std::complex<double> FirmwareControllerResponse(const FirmwareController& c, double omegaT, bool exact = false);

// Where the held coefficients put the integrator's pole: the root of the denominator near z = 1
// (first order in the offset). Exactly 1 only when loop gain times the sum of the A coefficients is
// exactly 1 in the held numbers; above 1 the controller drifts to a limit whenever the loop is open
// and holds a duty in closed loop only through a standing error, below 1 it leaks.
double FirmwareIntegratorPole(const FirmwareController& c);

// The same for the design's ideal controller K·(B0 + B1 z^-1 + ...)/(1 - A1 z^-1 - ...).
std::complex<double> DesignControllerResponse(const CSymbols& s, double omegaT);

// Round-half-up shift used by the fixed-point arithmetic: floor(v / 2^n + 1/2) for n > 0, v · 2^-n
// for n <= 0. Shared with the generated C, which implements the same.
std::int64_t ShiftRound(std::int64_t v, int n);

}  // namespace vek
