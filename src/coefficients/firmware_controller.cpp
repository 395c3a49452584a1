#include "coefficients/firmware_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "coefficients/iq_number.h"
#include "coefficients/vendor_scaling.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

struct FormatInfo {
  FirmwareFormat format;
  std::string_view name;
  std::string_view caption;
};

constexpr std::array kFormatInfo{
    FormatInfo{FirmwareFormat::kFloat, "float", "Floating point (single precision)"},
    FormatInfo{FirmwareFormat::kTiIqmath, "ti-iq", "TI IQmath (IQ26 coefficients, IQ23 gain)"},
    FormatInfo{FirmwareFormat::kMicrochipBitShift, "mchp-q15", "Microchip / ST normalised (bit shift, Q15)"},
    FormatInfo{FirmwareFormat::kMicrochipIq, "mchp-iq", "Microchip normalised (IQ format)"},
    FormatInfo{FirmwareFormat::kInfineonIq, "ifx-iq", "Infineon fixed point (IQ format)"},
    FormatInfo{FirmwareFormat::kGenericNormalised, "generic", "Generic normalised (hex words)"},
};

// Sums of a few products must stay clear of the int64 range with room for the rounding offsets.
constexpr int kAccumulatorBits = 61;
constexpr int kMaxStateFracBits = 32;
constexpr int kMaxWordBits = 32;

// Member values of the coefficient modes the copies are switched to.
constexpr int kCoeffBitShift = 1;
constexpr int kCoeffIq = 2;
constexpr int kIfxFixedPoint = 1;
constexpr int kCoeffUnsigned = 1;
constexpr int kTiInternalRamp = 0;

const char* const kCoefficientNames[7] = {"A1", "A2", "A3", "B0", "B1", "B2", "B3"};

// A word of the format (I, Q, one sign bit) as a signed integer, or an error naming the number.
bool MakeWord(int intBits, int fracBits, double value, const std::string& name, std::int64_t& word,
              std::string& error) {
  const IqNumber n(intBits, fracBits, 1, value);
  if (n.Overflow() || !std::isfinite(value)) {
    error = CFormat("%s = %.9g does not fit the format (%d integer and %d fraction bits: %.9g to %.9g)", name.c_str(),
                    value, intBits, fracBits, n.SmallestValue(), n.LargestValue());
    return false;
  }
  const auto magnitude = static_cast<std::int64_t>(n.IntegerPart() | n.Fraction());
  word = value < 0 ? -magnitude : magnitude;
  return true;
}

bool IntegerShift(double v, const char* name, int& shift, std::string& error) {
  if (!std::isfinite(v) || std::fabs(v) > 62 || v != std::trunc(v)) {
    error = CFormat("the shift %s = %.9g is not a usable bit shift", name, v);
    return false;
  }
  shift = static_cast<int>(v);
  return true;
}

// A gain word of its own: the widest fraction that keeps the value inside a 32-bit signed word.
bool OwnGainWord(double value, const std::string& name, FixedWord& out, std::string& error) {
  if (!std::isfinite(value) || !(value > 0.0)) {
    error = CFormat("the output gain %s = %.9g must be a positive number", name.c_str(), value);
    return false;
  }
  const int intBits = std::max(0, static_cast<int>(std::floor(std::log2(value))) + 1);
  if (intBits > kMaxWordBits - 2) {
    error = CFormat("the output gain %s = %.9g is too large for a 32-bit word", name.c_str(), value);
    return false;
  }
  const int fracBits = kMaxWordBits - 1 - intBits;
  out.fracBits = fracBits;
  return MakeWord(intBits, fracBits, value, name, out.word, error);
}

// A loop gain held in the coefficient format. A gain of exactly 1 that the format cannot hold
// (Q15 has no 1) is applied as no multiplication at all, which is what the firmware does.
bool LoopGainWord(int intBits, int fracBits, double value, const std::string& name, FixedWord& out,
                  std::string& error) {
  if (value == 1.0) {
    out = {1, 0};
    return true;
  }
  out.fracBits = fracBits;
  return MakeWord(intBits, fracBits, value, name, out.word, error);
}

double Pow2(int n) {
  return std::ldexp(1.0, n);
}

double Log2Ceil(double v) {
  return v > 0.0 ? std::ceil(std::log2(v)) : -1e9;
}

bool FillWords(int intBits, int fracBits, const std::array<double, 7>& values, FirmwareController& c,
               std::string& error) {
  if (intBits < 0 || fracBits < 0 || intBits + fracBits + 1 > kMaxWordBits) {
    error = CFormat(
        "a word of %d integer and %d fraction bits plus sign does not fit the 32-bit words of the "
        "generated controller",
        intBits, fracBits);
    return false;
  }
  c.coeffIntBits = intBits;
  c.coeffFracBits = fracBits;
  for (std::size_t i = 0; i < 7; ++i) {
    double v = values[i];
    if (!c.thirdOrder && (i == 2 || i == 6)) v = 0.0;
    std::int64_t w = 0;
    if (!MakeWord(intBits, fracBits, v, kCoefficientNames[i], w, error)) return false;
    if (i < 3) {
      c.aWord[i] = w;
      c.aExact[i] = v;
    } else {
      c.bWord[i - 3] = w;
      c.bExact[i - 3] = v;
    }
  }
  return true;
}

// The largest ADC error the controller can see, on either side of the reference.
double LargestError(const FirmwareController& c) {
  const double full = Pow2(c.adcBits) - 1.0;
  return std::max(static_cast<double>(c.ref), full - c.ref);
}

// Picks the fraction bits of the history so that no product or sum can leave the 64-bit
// accumulator, and sets the anti-windup limits of the history from the output limits.
bool PlaceState(FirmwareController& c, std::string& error) {
  const double og = c.outGain.Value();
  const double lg = c.loopGain.Value() * Pow2(c.loopShift);
  const double yMax = std::max(std::fabs(c.outMin / og), std::fabs(c.outMax / og)) + 1.0;
  const double xMax = LargestError(c) * Pow2(c.inputShift) * std::fabs(static_cast<double>(c.inputGain));
  double sum = 0.0;
  for (std::int64_t a : c.aWord) sum += std::fabs(std::ldexp(static_cast<double>(a), -c.coeffFracBits)) * yMax;
  for (std::int64_t b : c.bWord) sum += std::fabs(std::ldexp(static_cast<double>(b), -c.coeffFracBits)) * xMax;
  sum += 1.0;
  const double limits[] = {
      kAccumulatorBits - c.coeffFracBits - Log2Ceil(sum),                                  // the sum of products
      kAccumulatorBits - Log2Ceil(sum * std::fabs(static_cast<double>(c.loopGain.word))),  // times the loop gain
      kAccumulatorBits - Log2Ceil(sum * std::fabs(lg) + yMax),                             // the unheld history
      kAccumulatorBits - Log2Ceil(yMax * std::fabs(static_cast<double>(c.outGain.word))),  // the output product
  };
  double q = kMaxStateFracBits;
  for (double l : limits) q = std::min(q, l);
  if (!(q >= 0.0)) {
    error = "the controller's history does not fit a 64-bit accumulator in this format (gains too large)";
    return false;
  }
  c.stateFracBits = static_cast<int>(q);
  c.yMaxWord = static_cast<std::int64_t>(std::floor(c.outMax / og * Pow2(c.stateFracBits)));
  c.yMinWord = static_cast<std::int64_t>(std::ceil(c.outMin / og * Pow2(c.stateFracBits)));
  return true;
}

std::array<double, 7> Values(const CSymbol& a1, const CSymbol& a2, const CSymbol& a3, const CSymbol& b0,
                             const CSymbol& b1, const CSymbol& b2, const CSymbol& b3) {
  return {a1.value, a2.value, a3.value, b0.value, b1.value, b2.value, b3.value};
}

std::array<double, 7> SetValues(const CoeffValues& v) {
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

}  // namespace

double FixedWord::Value() const {
  return std::ldexp(static_cast<double>(word), -fracBits);
}

std::string_view FirmwareFormatName(FirmwareFormat f) {
  for (const FormatInfo& i : kFormatInfo)
    if (i.format == f) return i.name;
  return "?";
}

std::string_view FirmwareFormatCaption(FirmwareFormat f) {
  for (const FormatInfo& i : kFormatInfo)
    if (i.format == f) return i.caption;
  return "?";
}

std::optional<FirmwareFormat> FindFirmwareFormat(std::string_view name) {
  for (const FormatInfo& i : kFormatInfo)
    if (i.name == name) return i.format;
  return std::nullopt;
}

std::string FirmwareFormatList() {
  std::string list;
  for (const FormatInfo& i : kFormatInfo) {
    if (!list.empty()) list += ", ";
    list += i.name;
  }
  return list;
}

std::int64_t ShiftRound(std::int64_t v, int n) {
  if (n <= 0) return v * (std::int64_t{1} << -n);
  const std::int64_t d = std::int64_t{1} << n;
  const std::int64_t t = v + (d >> 1);
  // Floor division, whatever the sign: C's / truncates towards zero.
  std::int64_t q = t / d;
  if (t % d != 0 && t < 0) --q;
  return q;
}

std::optional<FirmwareController> BuildFirmwareController(const CSymbols& design, FirmwareFormat format,
                                                          std::string& error) {
  if (design.ad.enumValue != kDigital) {
    error = "the design has no digital controller: it is analog (ad=" + std::to_string(design.ad.enumValue) + ")";
    return std::nullopt;
  }
  const bool voltageMode = design.ctrl.enumValue == kVoltageMode;
  if ((!voltageMode && design.ctrl.enumValue != kPeakCurrentMode) ||
      (design.type.enumValue != kTypeII && design.type.enumValue != kTypeIII)) {
    error = "no digital controller for type=" + std::to_string(design.type.enumValue) +
            " and ctrl=" + std::to_string(design.ctrl.enumValue) + " (expected type 2 or 3 and ctrl 0 or 1)";
    return std::nullopt;
  }

  // The format's words as the pages show them in its mode, computed on a copy.
  CSymbols s = design;
  switch (format) {
    case FirmwareFormat::kMicrochipBitShift:
      s.coeff.value = s.coeff.enumValue = kCoeffBitShift;
      break;
    case FirmwareFormat::kMicrochipIq:
      s.coeff.value = s.coeff.enumValue = kCoeffIq;
      break;
    case FirmwareFormat::kInfineonIq:
      s.ifx_coeff.value = s.ifx_coeff.enumValue = kIfxFixedPoint;
      break;
    case FirmwareFormat::kFloat:
    case FirmwareFormat::kTiIqmath:
    case FirmwareFormat::kGenericNormalised:
      break;
  }
  ComputeVendorCoefficients(s);

  FirmwareController c;
  c.format = format;
  c.thirdOrder = s.type.enumValue == kTypeIII;
  c.adcBits = static_cast<int>(std::clamp(std::trunc(s.nADC.value), 1.0, 24.0));
  const double ref = std::floor(s.REF.value + 0.5);
  if (!std::isfinite(ref) || ref < 0 || ref > Pow2(c.adcBits) - 1) {
    error = CFormat("the reference code REF = %.9g is outside the %d-bit ADC", s.REF.value, c.adcBits);
    return std::nullopt;
  }
  c.ref = static_cast<std::int32_t>(ref);
  double outMin = std::ceil(s.MIN.value);
  double outMax = std::floor(s.MAX.value);
  if (format == FirmwareFormat::kTiIqmath && !voltageMode && s.ti_slope_comp.enumValue == kTiInternalRamp) {
    // The internal ramp generator compares against the wider ramp register: the output is in its units.
    const double wider = Pow2(static_cast<int>(s.nRamp.value - s.nDAC.value));
    outMin = std::ceil(s.MIN.value * wider);
    outMax = std::floor(s.MAX.value * wider);
  }
  if (!std::isfinite(outMin) || !std::isfinite(outMax) || outMin > outMax || outMax > 2147483647.0 ||
      outMin < -2147483647.0) {
    error = CFormat("the output limits MIN = %.9g and MAX = %.9g are not a usable range", s.MIN.value, s.MAX.value);
    return std::nullopt;
  }
  c.outMin = static_cast<std::int32_t>(outMin);
  c.outMax = static_cast<std::int32_t>(outMax);

  const std::array<double, 7> design7 = Values(s.A1, s.A2, s.A3, s.B0, s.B1, s.B2, s.B3);
  switch (format) {
    case FirmwareFormat::kFloat: {
      for (std::size_t i = 0; i < 7; ++i) {
        const double v = (!c.thirdOrder && (i == 2 || i == 6)) ? 0.0 : design7[i];
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
          error = CFormat("%s = %.9g does not fit single precision", kCoefficientNames[i], v);
          return std::nullopt;
        }
        if (i < 3) {
          c.aFloat[i] = static_cast<float>(v);
          c.aExact[i] = v;
        } else {
          c.bFloat[i - 3] = static_cast<float>(v);
          c.bExact[i - 3] = v;
        }
      }
      const double k = s.K.value;
      if (!std::isfinite(k) || !(k > 0.0)) {
        error = CFormat("the gain K = %.9g must be a positive number", k);
        return std::nullopt;
      }
      c.outGainFloat = static_cast<float>(k);
      c.outGainExact = k;
      c.yMinFloat = static_cast<float>(c.outMin / k);
      c.yMaxFloat = static_cast<float>(c.outMax / k);
      c.formatText = "IEEE single precision";
      return c;
    }
    case FirmwareFormat::kTiIqmath: {
      if (!FillWords(5, 26, design7, c, error)) return std::nullopt;
      // G (Kuser_TI) multiplies the output as well; it is folded into the IQ23 gain word, which is
      // then Kfloat·G = Kti (exactly the page's K word when G is 1).
      c.outGainExact = s.Kfloat.value * s.Kuser_TI.value;
      c.outGain.fracBits = 23;
      if (!MakeWord(8, 23, c.outGainExact, "K", c.outGain.word, error)) return std::nullopt;
      c.formatText = "IQ26 coefficients, IQ23 gain K";
      break;
    }
    case FirmwareFormat::kMicrochipBitShift: {
      if (!FillWords(0, 15, Values(s.A1unity, s.A2unity, s.A3unity, s.B0unity, s.B1unity, s.B2unity, s.B3unity), c,
                     error))
        return std::nullopt;
      if (!IntegerShift(s.Kunity_bs.value, "post_shift", c.loopShift, error)) return std::nullopt;
      if (!IntegerShift(s.Error_bs.value, "pre_shift", c.inputShift, error)) return std::nullopt;
      c.loopGainExact = Pow2(c.loopShift);
      c.formatText = "Q15 coefficients normalised by a post shift";
      break;
    }
    case FirmwareFormat::kMicrochipIq:
    case FirmwareFormat::kInfineonIq: {
      const bool ifx = format == FirmwareFormat::kInfineonIq;
      if (!ifx && s.coeffSigned.enumValue == kCoeffUnsigned) {
        error =
            "unsigned coefficients hold magnitudes only, without the signs the difference equation needs; choose "
            "signed coefficients (coeffSigned=0)";
        return std::nullopt;
      }
      const int intBits = static_cast<int>(ifx ? s.ifx_IqI.value : s.IqI.value);
      const int fracBits = static_cast<int>(ifx ? s.ifx_IqQ.value : s.IqQ.value);
      if (!FillWords(intBits, fracBits, SetValues(ifx ? s.ifxIqValue : s.mchpIqValue), c, error)) return std::nullopt;
      const double gain = ifx ? s.ifx_Kuser.value : s.Kuser.value;
      if (!LoopGainWord(intBits, fracBits, gain, "G", c.loopGain, error)) return std::nullopt;
      if (!IntegerShift(ifx ? s.ifx_Kunity_bs.value : s.Kunity_bs.value, "post_shift", c.loopShift, error))
        return std::nullopt;
      if (!IntegerShift(ifx ? s.ifx_Error_bs.value : s.Error_bs.value, "pre_shift", c.inputShift, error))
        return std::nullopt;
      c.loopGainExact = gain * Pow2(c.loopShift);
      if (ifx) {
        // The Infineon coefficients are the design's, unscaled: its family gain goes at the output.
        c.outGainExact = s.Kifx.value;
        if (!OwnGainWord(c.outGainExact, "K", c.outGain, error)) return std::nullopt;
      }
      c.formatText = CFormat("IQ%d coefficients (%d integer bits), output gain G and post shift", fracBits, intBits);
      break;
    }
    case FirmwareFormat::kGenericNormalised: {
      const int intBits = static_cast<int>(s.IntBits_norm.value);
      const int fracBits = static_cast<int>(s.QuotientBits_norm.value);
      if (!FillWords(intBits, fracBits,
                     Values(s.A1_norm, s.A2_norm, s.A3_norm, s.B0_norm, s.B1_norm, s.B2_norm, s.B3_norm), c, error))
        return std::nullopt;
      // The error gain KE is an integer word spanning the whole word, as the page writes it.
      c.inputGainExact = s.KERR_norm.value;
      if (!MakeWord(intBits + fracBits, 0, s.KERR_norm.value, "KE", c.inputGain, error)) return std::nullopt;
      int shift = 0;
      if (!IntegerShift(s.KCshift_norm.value, "KC_shift", shift, error)) return std::nullopt;
      c.loopShift = -shift;  // the coefficients were multiplied by 2^KC_shift
      c.loopGainExact = Pow2(c.loopShift);
      // The normalised history is a fraction of full duty (voltage mode) or of the trip level
      // (peak current mode) in units of 2^-Q: back to ticks or DAC codes.
      const double perUnit =
          voltageMode ? s.KPWM_norm.value
                      : s.Dswitch_lim.value * s.Vtrip.value * (std::pow(2.0, s.nDAC.value) - 1.0) / s.vDAC.value;
      c.outGainExact = perUnit * Pow2(-fracBits);
      if (!OwnGainWord(c.outGainExact, "KO", c.outGain, error)) return std::nullopt;
      c.formatText = CFormat("generic normalised words, %d integer and %d fraction bits", intBits, fracBits);
      break;
    }
  }
  c.fixedPoint = true;
  if (!PlaceState(c, error)) return std::nullopt;
  return c;
}

FirmwareControllerRun::FirmwareControllerRun(const FirmwareController& c, std::int32_t initialOutput) : c_(c) {
  if (c.fixedPoint) {
    // In double precision with the floor of the generated C, which needs no maths library.
    const double y = static_cast<double>(initialOutput) / c.outGain.Value() * Pow2(c.stateFracBits) + 0.5;
    auto w = static_cast<std::int64_t>(y);
    if (static_cast<double>(w) > y) --w;
    yWord_.fill(std::clamp(w, c.yMinWord, c.yMaxWord));
  } else {
    yFloat_.fill(std::clamp(static_cast<float>(initialOutput) / c.outGainFloat, c.yMinFloat, c.yMaxFloat));
  }
}

std::int32_t FirmwareControllerRun::Step(std::int32_t adc) {
  const FirmwareController& c = c_;
  const std::int32_t err = c.ref - adc;
  if (!c.fixedPoint) {
    // Term by term in this order: the generated C adds them in the same order.
    const float x = static_cast<float>(err);
    float s = c.bFloat[0] * x;
    s += c.bFloat[1] * xFloat_[0];
    s += c.bFloat[2] * xFloat_[1];
    s += c.bFloat[3] * xFloat_[2];
    s += c.aFloat[0] * yFloat_[0];
    s += c.aFloat[1] * yFloat_[1];
    s += c.aFloat[2] * yFloat_[2];
    if (s > c.yMaxFloat) s = c.yMaxFloat;
    if (s < c.yMinFloat) s = c.yMinFloat;
    xFloat_ = {x, xFloat_[0], xFloat_[1]};
    yFloat_ = {s, yFloat_[0], yFloat_[1]};
    // The floor of the generated C, which needs no maths library; s is held, so v is in range.
    const float v = s * c.outGainFloat + 0.5f;
    auto out = static_cast<std::int32_t>(v);
    if (static_cast<float>(out) > v) --out;
    return std::clamp(out, c.outMin, c.outMax);
  }
  const std::int64_t x = ShiftRound(static_cast<std::int64_t>(err) * c.inputGain, -c.inputShift);
  std::int64_t bsum = c.bWord[0] * x + c.bWord[1] * xWord_[0] + c.bWord[2] * xWord_[1] + c.bWord[3] * xWord_[2];
  std::int64_t acc = bsum * (std::int64_t{1} << c.stateFracBits);
  acc += c.aWord[0] * yWord_[0] + c.aWord[1] * yWord_[1] + c.aWord[2] * yWord_[2];
  const std::int64_t t = ShiftRound(acc, c.coeffFracBits);
  std::int64_t y = ShiftRound(t * c.loopGain.word, c.loopGain.fracBits - c.loopShift);
  y = std::clamp(y, c.yMinWord, c.yMaxWord);
  xWord_ = {x, xWord_[0], xWord_[1]};
  yWord_ = {y, yWord_[0], yWord_[1]};
  const std::int64_t out = ShiftRound(y * c.outGain.word, c.stateFracBits + c.outGain.fracBits);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(out, c.outMin, c.outMax));
}

std::complex<double> FirmwareControllerResponse(const FirmwareController& c, double omegaT, bool exact) {
  const std::complex<double> zi = std::polar(1.0, -omegaT);
  std::array<double, 3> a{};
  std::array<double, 4> b{};
  double inGain = 1.0;
  double loopGain = 1.0;
  double outGain = 1.0;
  if (exact) {
    a = c.aExact;
    b = c.bExact;
    inGain = c.inputGainExact * Pow2(c.inputShift);
    loopGain = c.loopGainExact;
    outGain = c.outGainExact;
  } else if (c.fixedPoint) {
    for (std::size_t i = 0; i < 3; ++i) a[i] = std::ldexp(static_cast<double>(c.aWord[i]), -c.coeffFracBits);
    for (std::size_t i = 0; i < 4; ++i) b[i] = std::ldexp(static_cast<double>(c.bWord[i]), -c.coeffFracBits);
    inGain = static_cast<double>(c.inputGain) * Pow2(c.inputShift);
    loopGain = c.loopGain.Value() * Pow2(c.loopShift);
    outGain = c.outGain.Value();
  } else {
    for (std::size_t i = 0; i < 3; ++i) a[i] = c.aFloat[i];
    for (std::size_t i = 0; i < 4; ++i) b[i] = c.bFloat[i];
    outGain = c.outGainFloat;
  }
  std::complex<double> num = 0.0;
  std::complex<double> den = 1.0;
  std::complex<double> zk = 1.0;
  for (std::size_t k = 0; k < 4; ++k) {
    num += b[k] * zk;
    if (k < 3) den -= loopGain * a[k] * zk * zi;
    zk *= zi;
  }
  return inGain * loopGain * num / den * outGain;
}

double FirmwareIntegratorPole(const FirmwareController& c) {
  std::array<double, 3> a{};
  double g = 1.0;
  if (c.fixedPoint) {
    for (std::size_t i = 0; i < 3; ++i) a[i] = std::ldexp(static_cast<double>(c.aWord[i]), -c.coeffFracBits);
    g = c.loopGain.Value() * Pow2(c.loopShift);
  } else {
    for (std::size_t i = 0; i < 3; ++i) a[i] = c.aFloat[i];
  }
  // D(z) = 1 - g·(a1 z^-1 + a2 z^-2 + a3 z^-3); with z = 1 + d, D(1) + D'(1)·d = 0.
  const double d1 = 1.0 - g * (a[0] + a[1] + a[2]);
  const double slope = g * (a[0] + 2 * a[1] + 3 * a[2]);
  return 1.0 - d1 / slope;
}

std::complex<double> DesignControllerResponse(const CSymbols& s, double omegaT) {
  const std::complex<double> zi = std::polar(1.0, -omegaT);
  const bool third = s.type.enumValue == kTypeIII;
  const std::complex<double> num = s.B0.value + zi * (s.B1.value + zi * (s.B2.value + zi * (third ? s.B3.value : 0.0)));
  const std::complex<double> den = 1.0 - zi * (s.A1.value + zi * (s.A2.value + zi * (third ? s.A3.value : 0.0)));
  return s.K.value * num / den;
}

}  // namespace vek
