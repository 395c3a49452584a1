#include "coefficients/vendor_scaling.h"

#include <algorithm>
#include <cmath>

#include "coefficients/iq_number.h"
#include "coefficients/resolution_check.h"
#include "coefficients/vendor_steps.h"
#include "control/digital_controller.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace vendor {

namespace {

// Far wider than any word (the fixed-point fields stop at 32 bits), small enough that every sum of
// a few of them stays an int.
constexpr int kMaxFormatBits = 1024;

}  // namespace

Coefficients ValuesOf(const CSymbol& a1, const CSymbol& a2, const CSymbol& a3, const CSymbol& b0, const CSymbol& b1,
                      const CSymbol& b2, const CSymbol& b3) {
  return {a1.value, a2.value, a3.value, b0.value, b1.value, b2.value, b3.value};
}

int FormatBits(double symbolValue) {
  if (std::isnan(symbolValue)) return 0;
  const double bits =
      std::clamp(std::trunc(symbolValue), -static_cast<double>(kMaxFormatBits), static_cast<double>(kMaxFormatBits));
  return static_cast<int>(bits);
}

double FillSet(int intBits, int fracBits, int signBits, const Coefficients& c, int gainIntBits, int gainFracBits,
               double gain, bool typeII, CoeffTexts& texts, CoeffValues& values) {
  double largestError = 0.0;
  for (std::size_t i = 0; i < kCoefficientCount; ++i) {
    if (typeII && (i == kA3 || i == kB3)) {
      texts[i] = kNotApplicable;
      values[i] = 0.0;
      continue;
    }
    const IqNumber n(intBits, fracBits, signBits, c[i]);
    texts[i] = n.Text();
    values[i] = c[i];
    largestError = std::max(largestError, n.RepresentationError());
  }
  const IqNumber g(gainIntBits, gainFracBits, signBits, gain);
  texts[kGain] = g.Text();
  values[kGain] = gain;
  return largestError;
}

double FillSet(int intBits, int fracBits, int signBits, const Coefficients& c, double gain, bool typeII,
               CoeffTexts& texts, CoeffValues& values) {
  return FillSet(intBits, fracBits, signBits, c, intBits, fracBits, gain, typeII, texts, values);
}

double FormatOvershoot(const Coefficients& c, double max, double min) {
  double overshoot = 1.0;
  for (double v : c) overshoot = std::max(overshoot, v / max);
  // A negative coefficient against the negative smallest value gives a positive ratio.
  for (double v : c) overshoot = std::max(overshoot, v / min);
  return overshoot;
}

void StoreOutputGain(double overshoot, double max, CSymbol& shiftBits, CSymbol& unity, CSymbol& gain) {
  if (overshoot <= 1.0) {
    // Every coefficient fits as it is.
    shiftBits.SetCalculated(0.0);
    unity.SetCalculated(1.0);
    gain.SetCalculated(1.0);
  } else if (overshoot <= max) {
    // The coefficients are divided by U, and U itself fits the format as the output gain.
    shiftBits.SetCalculated(0.0);
    unity.SetCalculated(1.0);
    gain.SetCalculated(overshoot);
  } else {
    // U does not fit either: a post shift takes the powers of two, the gain the rest, so that
    // gain * 2^shift restores U with the gain inside the format.
    shiftBits.SetCalculated(std::floor(std::log2(overshoot / max) + 1.0));
    unity.SetCalculated(1.0 / std::pow(2.0, shiftBits.value));
    gain.SetCalculated(overshoot * unity.value);
  }
}

double NormalisingShift(double largestMagnitude) {
  if (!(largestMagnitude > 0.0)) return 0.0;
  return std::floor(std::log2(largestMagnitude) + 1.0);
}

double LargestMagnitude(const Coefficients& c) {
  double largest = 0.0;
  for (double v : c) largest = std::max(largest, std::fabs(v));
  return largest;
}

double AdcScale(const CSymbols& s) {
  return s.vADC.value / FullScaleCode(s.nADC.value) / s.Kpd.value;
}

double FullScaleCode(double bits) {
  return std::pow(2.0, bits) - 1.0;
}

std::string ErrorText(double error) {
  return CFormat("%6.3e", error);
}

void ComputeFamilyGains(CSymbols& s) {
  const double kadc = AdcScale(s);
  // Voltage mode drives PWM ticks; peak current mode drives the current-sense DAC.
  const double outputScale =
      s.ctrl.enumValue == kVoltageMode ? s.PWMticks.value : FullScaleCode(s.nDAC.value) / s.vDAC.value;
  // A left-aligned ADC result arrives already shifted by Error_bs bits; the gain takes that back.
  s.Kmicrochip.SetCalculated(kadc * outputScale / std::pow(2.0, s.Error_bs.value));
  s.Kifx.SetCalculated(kadc * outputScale / std::pow(2.0, s.ifx_Error_bs.value));
}

}  // namespace vendor

void ComputeVendorCoefficients(CSymbols& s) {
  // Only a digital design in voltage or peak current mode has coefficients to scale; anything
  // else keeps what an earlier digital pass left.
  if (s.ad.enumValue != kDigital) return;
  if (s.ctrl.enumValue != kVoltageMode && s.ctrl.enumValue != kPeakCurrentMode) return;

  vendor::ComputeFamilyGains(s);
  vendor::ComputeMicrochipFloat(s);
  vendor::ComputeTi(s);
  vendor::ComputeInfineon(s);
  vendor::ComputeMicrochipNormalised(s);
  vendor::ComputeGenericNormalised(s);
  // The ramp values are part of the same code blocks, so they are finished here, last.
  ComputeDigitalSlopeCompensation(s);
  // Whether the loop can settle at all with these converters: the design's own PWM, whole counts.
  CheckResolution(s);
}

}  // namespace vek
