#include "coefficients/coefficient_text.h"

#include <array>
#include <cctype>

#include "model/ascii_text.h"
#include "model/engine_values.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

struct CKindName {
  CoeffTextKind kind;
  std::string_view name;
};

constexpr std::array<CKindName, 14> kKinds = {{
    {CoeffTextKind::kNormalisedFloat, "NormalisedFloat"},
    {CoeffTextKind::kNormalisedHex, "NormalisedHex"},
    {CoeffTextKind::kStFloat, "StFloat"},
    {CoeffTextKind::kTiFloat, "TiFloat"},
    {CoeffTextKind::kMicrochipFloat, "MicrochipFloat"},
    {CoeffTextKind::kTiIq, "TiIq"},
    {CoeffTextKind::kInfineonFloat, "InfineonFloat"},
    {CoeffTextKind::kMicrochipBitShift, "MicrochipBitShift"},
    {CoeffTextKind::kMicrochipDouble, "MicrochipDouble"},
    {CoeffTextKind::kStFmacDouble, "StFmacDouble"},
    {CoeffTextKind::kInfineonDouble, "InfineonDouble"},
    {CoeffTextKind::kMicrochipHex, "MicrochipHex"},
    {CoeffTextKind::kStFmacHex, "StFmacHex"},
    {CoeffTextKind::kInfineonHex, "InfineonHex"},
}};

constexpr std::array<CoeffTextKind, kKinds.size()> MakeKindList() {
  std::array<CoeffTextKind, kKinds.size()> list{};
  for (std::size_t i = 0; i < kKinds.size(); ++i) list[i] = kKinds[i].kind;
  return list;
}

constexpr std::array<CoeffTextKind, kKinds.size()> kKindList = MakeKindList();

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The coefficient lines come in this order; a set holds A1, A2, A3, B0, B1, B2, B3, K.
constexpr std::size_t kLineCount = 7;
constexpr std::array<const char*, kLineCount> kLineNames = {"B0", "B1", "B2", "B3", "A1", "A2", "A3"};
constexpr std::array<std::size_t, kLineCount> kSetEntryOfLine = {3, 4, 5, 6, 0, 1, 2};
constexpr std::size_t kGainEntry = kCoeffSetSize - 1;
// Lines a Type II compensator does not have.
constexpr std::size_t kLineB3 = 3;
constexpr std::size_t kLineA3 = 6;

using LineBodies = std::array<std::string, kLineCount>;

// The number formats of the blocks (C locale).
std::string Signed12(double v) {
  return CFormat("%+2.12f", v);
}
std::string Plain12(double v) {
  return CFormat("%1.12f", v);
}
std::string SignedWhole(double v) {
  return CFormat("%+1.0f", v);
}
std::string Whole(double v) {
  return CFormat("%1.0f", v);
}
std::string Four(double v) {
  return CFormat("%2.4f", v);
}
std::string Paren(const std::string& inner) {
  return "(" + inner + ")";
}

// The calculated values of seven symbols, given in line order (B0 ... B3, A1 ... A3).
LineBodies Calculated(std::array<const CSymbol*, kLineCount> symbols) {
  LineBodies bodies;
  for (std::size_t i = 0; i < kLineCount; ++i) bodies[i] = Paren(Signed12(symbols[i]->calculated));
  return bodies;
}

LineBodies SetNumbers(const CoeffValues& values) {
  LineBodies bodies;
  for (std::size_t i = 0; i < kLineCount; ++i) bodies[i] = Paren(Plain12(values[kSetEntryOfLine[i]]));
  return bodies;
}

LineBodies SetTexts(const CoeffTexts& texts) {
  LineBodies bodies;
  for (std::size_t i = 0; i < kLineCount; ++i) bodies[i] = Paren(texts[kSetEntryOfLine[i]]);
  return bodies;
}

class CBlock {
 public:
  CBlock(bool typeII, bool peakCurrent) : m_typeII(typeII), m_peakCurrent(peakCurrent) {}

  void Line(std::string_view name, const std::string& body) {
    if (!m_text.empty()) m_text += "\r\n";
    m_text += "#define ";
    m_text += name;
    m_text += ' ';
    m_text += body;
  }

  void Coefficients(const LineBodies& bodies) {
    for (std::size_t i = 0; i < kLineCount; ++i) {
      if (m_typeII && (i == kLineB3 || i == kLineA3)) continue;
      Line(kLineNames[i], bodies[i]);
    }
  }

  // The shifts that undo the normalisation: before the controller (on the error) and after it.
  void Shifts(double pre, double post) {
    Line("pre_shift", Paren(SignedWhole(pre)));
    Line("post_shift", Paren(SignedWhole(post)));
  }

  void Limits(double ref, double min, double max) {
    Line("REF", Paren(Whole(ref)));
    Line("DUTY_TICKS_MIN", Paren(Whole(min)));
    Line("DUTY_TICKS_MAX", Paren(Whole(max)));
  }

  void Limits(const CSymbols& s, bool calculated) {
    if (calculated) {
      Limits(s.REF.calculated, s.MIN.calculated, s.MAX.calculated);
    } else {
      Limits(s.REF.value, s.MIN.value, s.MAX.value);
    }
  }

  // The slope-compensation lines of peak current mode: the ramp height and its decrement.
  void Slope(double vpp, double decrement) {
    if (!m_peakCurrent) return;
    Line("SLOPE_VPP", Paren(Four(vpp)));
    Line("DECVAL", Paren(Four(decrement)));
  }

  // The normalised blocks carry the ramp height only, and end with a line break.
  void SlopeHeightOnly(double vpp) {
    if (!m_peakCurrent) return;
    Line("SLOPE_VPP", Paren(Four(vpp)));
    m_text += "\r\n";
  }

  bool typeII() const { return m_typeII; }
  bool peakCurrent() const { return m_peakCurrent; }
  std::string& text() { return m_text; }

 private:
  bool m_typeII;
  bool m_peakCurrent;
  std::string m_text;
};

void NormalisedFloat(CBlock& b, const CSymbols& s) {
  b.Coefficients(Calculated({&s.B0_norm, &s.B1_norm, &s.B2_norm, &s.B3_norm, &s.A1_norm, &s.A2_norm, &s.A3_norm}));
  b.Line("KE", Paren(Signed12(s.KERR_norm.calculated)));
  b.Line("KC_shift", Paren(SignedWhole(s.KCshift_norm.calculated)));
  b.Limits(s, true);
  b.SlopeHeightOnly(s.Ve_ext.value);
}

void NormalisedHex(CBlock& b, const CSymbols& s) {
  b.Coefficients(SetTexts(s.normHexText));
  b.Line("KE", Paren(s.normHexText[kGainEntry]));
  b.Line("KC_shift", Paren(SignedWhole(s.KCshift_norm.calculated)));
  b.Limits(s, true);
  b.SlopeHeightOnly(s.Ve_ext.value);
}

// The floating-point blocks of the main families: coefficients, gain K, calculated limits.
void Float(CBlock& b, const CSymbols& s, std::array<const CSymbol*, kLineCount> coefficients, double gain) {
  b.Coefficients(Calculated(coefficients));
  b.Line("K", Paren(Signed12(gain)));
  b.Limits(s, true);
  b.Slope(s.Ve_ext.value, s.RampDelta.calculated);
}

void TiIq(CBlock& b, const CSymbols& s) {
  LineBodies bodies;
  for (std::size_t i = 0; i < kLineCount; ++i) bodies[i] = "_IQ26(" + Signed12(s.tiIqValue[kSetEntryOfLine[i]]) + ")";
  b.Coefficients(bodies);
  b.Line("K", "_IQ23(" + Signed12(s.tiIqValue[kGainEntry]) + ")");
  b.Limits(s, true);
  b.Slope(s.Ve_ext.value, s.RampDelta.calculated);
}

void InfineonFloat(CBlock& b, const CSymbols& s) {
  b.Coefficients(Calculated({&s.ifx_B0, &s.ifx_B1, &s.ifx_B2, &s.ifx_B3, &s.ifx_A1, &s.ifx_A2, &s.ifx_A3}));
  b.Line("K", Paren(Signed12(s.ifx_K.calculated)));
  b.Line("G", Paren(Signed12(s.ifx_Kuser.value)));
  b.Limits(s, true);
  b.Slope(s.Ve_ext.value, s.ifx_RampDelta.calculated);
}

void MicrochipBitShift(CBlock& b, const CSymbols& s) {
  b.Coefficients(Calculated({&s.B0unity, &s.B1unity, &s.B2unity, &s.B3unity, &s.A1unity, &s.A2unity, &s.A3unity}));
  const double k = s.Kuser.value;
  if (!b.typeII()) {
    b.Line("K", Paren(CFormat("%+2.4f", k)));
  } else if (!b.peakCurrent()) {
    b.Line("K", Paren(CFormat("%+2.2f", k)));
  } else {
    b.Line("K", Paren(Signed12(k)));
  }
  b.Shifts(s.Error_bs.value, s.Kunity_bs.value);
  b.Limits(s, true);
  b.Slope(s.Ve_ext.value, s.RampDelta.value);
}

// The blocks built on a fixed-point set: its numbers or its words, an optional gain G from the
// set, the shifts, and the effective limits and ramp values.
struct CFixedPointSources {
  const CoeffTexts& texts;
  const CoeffValues& values;
  const CSymbol& preShift;
  const CSymbol& postShift;
  const CSymbol& rampDelta;
};

void FixedPoint(CBlock& b, const CSymbols& s, const CFixedPointSources& src, bool hex, bool withGain) {
  b.Coefficients(hex ? SetTexts(src.texts) : SetNumbers(src.values));
  // Two blanks after G, as the firmware headers have always had it.
  if (withGain) b.Line("G ", Paren(hex ? src.texts[kGainEntry] : Plain12(src.values[kGainEntry])));
  b.Shifts(src.preShift.value, src.postShift.value);
  b.Limits(s, false);
  b.Slope(s.Ve_ext.value, src.rampDelta.value);
}

}  // namespace

std::span<const CoeffTextKind> AllCoeffTextKinds() {
  return kKindList;
}

std::string_view CoeffTextKindName(CoeffTextKind kind) {
  for (const CKindName& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return {};
}

std::optional<CoeffTextKind> FindCoeffTextKind(std::string_view name) {
  for (const CKindName& k : kKinds) {
    if (EqualIgnoringCase(k.name, name)) return k.kind;
  }
  return std::nullopt;
}

std::string CoeffTextKindList() {
  std::string list;
  for (const CKindName& k : kKinds) {
    if (!list.empty()) list += ", ";
    list += k.name;
  }
  return list;
}

std::string CoefficientText(const CSymbols& s, CoeffTextKind kind) {
  const int type = s.type.enumValue;
  const int ctrl = s.ctrl.enumValue;
  if ((type != kTypeII && type != kTypeIII) || (ctrl != kVoltageMode && ctrl != kPeakCurrentMode)) return {};

  CBlock b(type == kTypeII, ctrl == kPeakCurrentMode);
  const CFixedPointSources microchip{s.mchpIqText, s.mchpIqValue, s.Error_bs, s.Kunity_bs, s.RampDelta};
  const CFixedPointSources infineon{s.ifxIqText, s.ifxIqValue, s.ifx_Error_bs, s.ifx_Kunity_bs, s.ifx_RampDelta};
  switch (kind) {
    case CoeffTextKind::kNormalisedFloat:
      NormalisedFloat(b, s);
      break;
    case CoeffTextKind::kNormalisedHex:
      NormalisedHex(b, s);
      break;
    case CoeffTextKind::kStFloat:
      Float(b, s, {&s.B0, &s.B1, &s.B2, &s.B3, &s.A1, &s.A2, &s.A3}, s.K.calculated);
      break;
    case CoeffTextKind::kTiFloat:
      Float(b, s, {&s.B0float, &s.B1float, &s.B2float, &s.B3float, &s.A1float, &s.A2float, &s.A3float},
            s.Kuser_TI.value);
      break;
    case CoeffTextKind::kMicrochipFloat:
      Float(b, s, {&s.B0scaled, &s.B1scaled, &s.B2scaled, &s.B3scaled, &s.A1scaled, &s.A2scaled, &s.A3scaled},
            s.Kuser.value);
      break;
    case CoeffTextKind::kTiIq:
      TiIq(b, s);
      break;
    case CoeffTextKind::kInfineonFloat:
      InfineonFloat(b, s);
      break;
    case CoeffTextKind::kMicrochipBitShift:
      MicrochipBitShift(b, s);
      break;
    case CoeffTextKind::kMicrochipDouble:
      FixedPoint(b, s, microchip, false, true);
      break;
    case CoeffTextKind::kStFmacDouble:
      FixedPoint(b, s, microchip, false, false);
      break;
    case CoeffTextKind::kInfineonDouble:
      FixedPoint(b, s, infineon, false, true);
      break;
    case CoeffTextKind::kMicrochipHex:
      FixedPoint(b, s, microchip, true, true);
      break;
    case CoeffTextKind::kStFmacHex:
      FixedPoint(b, s, microchip, true, false);
      break;
    case CoeffTextKind::kInfineonHex:
      FixedPoint(b, s, infineon, true, true);
      break;
  }
  return std::move(b.text());
}

}  // namespace vek
