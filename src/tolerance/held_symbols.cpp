#include "tolerance/held_symbols.h"

#include <cmath>
#include <initializer_list>

#include "control/analog_network.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

bool Usable(const CSymbol& c) {
  return c.active && std::isfinite(c.value) && c.value > 0.0;
}

}  // namespace

std::vector<int> HeldSymbols(const CSymbols& s) {
  std::vector<int> held;
  const auto hold = [&held](std::initializer_list<const CSymbol*> list) {
    for (const CSymbol* c : list) held.push_back(c->ordinal);
  };
  // The power stage as built. The sense resistor is not among them: it follows the held sense gain.
  hold({&s.Np, &s.Lm, &s.Lc, &s.Llkg, &s.L0, &s.Rdcr, &s.C0, &s.Resr, &s.Cc, &s.Rcc, &s.Rxtp, &s.Rxts, &s.Rswitch,
        &s.SwitchTr, &s.SwitchTf, &s.SwitchCoss, &s.Rdiode, &s.Vclamp});
  if (s.ctrl.enumValue == kPeakCurrentMode) hold({&s.RI, &s.Ve_ext});
  if (s.ad.enumValue == kAnalog) {
    hold({&s.R1, &s.Rb, &s.R2, &s.R3, &s.C1, &s.C2, &s.C3});
    if (s.isolated.enumValue == kIsolated) hold({&s.Rled, &s.Rpullup, &s.Rbias, &s.Rz});
  } else {
    // The loop of a digital controller is evaluated from its placed poles and zeros; the coefficients
    // are those frequencies in the controller's own terms. Holding both keeps the firmware as built.
    hold({&s.Fcp0, &s.Fcp1, &s.Fcp2, &s.Fcz1, &s.Fcz2, &s.A1, &s.A2, &s.A3, &s.B0, &s.B1, &s.B2, &s.B3});
  }
  return held;
}

std::vector<VariedSymbol> VariedSymbols(const CSymbols& s, const ToleranceSet& set) {
  std::vector<VariedSymbol> varied;
  const auto add = [&](ToleranceItem item, std::initializer_list<const CSymbol*> list) {
    const Tolerance& t = set[item];
    for (const CSymbol* c : list) {
      if (!Usable(*c)) continue;
      VariedSymbol v;
      v.ordinal = c->ordinal;
      v.item = item;
      v.nominal = c->value;
      v.lowFactor = 1.0 - t.minusPercent / 100.0;
      v.highFactor = 1.0 + t.plusPercent / 100.0;
      v.distribution = t.distribution;
      if (item == ToleranceItem::kC0) v.nominal *= set.c0Derating;
      if (item == ToleranceItem::kCTR && t.fromDesignLimits) {
        v.lowFactor = s.CTRmin.value / c->value;
        v.highFactor = s.CTRmax.value / c->value;
        // Limits that do not enclose the typical value (or are not numbers) leave the ratio fixed.
        if (!(v.lowFactor <= 1.0 && v.highFactor >= 1.0)) v.lowFactor = v.highFactor = 1.0;
      }
      // A part without tolerance is simply held (C0 at its derated value).
      if (v.lowFactor == 1.0 && v.highFactor == 1.0 && v.nominal == c->value) continue;
      varied.push_back(v);
    }
  };
  add(ToleranceItem::kL0, {&s.L0, &s.Lm, &s.Lc});
  add(ToleranceItem::kC0, {&s.C0});
  add(ToleranceItem::kResr, {&s.Resr});
  add(ToleranceItem::kRdcr, {&s.Rdcr});
  if (s.ctrl.enumValue == kPeakCurrentMode) add(ToleranceItem::kRI, {&s.RI});
  if (s.ad.enumValue == kAnalog) {
    add(ToleranceItem::kCompR, {&s.R1, &s.Rb, &s.R2, &s.R3});
    if (s.isolated.enumValue == kIsolated) add(ToleranceItem::kCompR, {&s.Rled, &s.Rpullup, &s.Rbias, &s.Rz});
    add(ToleranceItem::kCompC, {&s.C1, &s.C2, &s.C3});
  }
  add(ToleranceItem::kVref, {&s.Vref});
  if (s.ad.enumValue == kAnalog && s.isolated.enumValue == kIsolated) add(ToleranceItem::kCTR, {&s.CTR});
  if (s.ad.enumValue == kAnalog && s.ot.enumValue == kAmpTransconductance) add(ToleranceItem::kGm, {&s.gm});
  add(ToleranceItem::kRamp, {s.ctrl.enumValue == kPeakCurrentMode ? &s.Ve_ext : &s.Vramp});
  add(ToleranceItem::kFs, {&s.Fs});
  return varied;
}

}  // namespace vek
