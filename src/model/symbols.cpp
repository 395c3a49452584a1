/*
 * Gives every symbol of a design its fixed metadata and defaults, and lets code reach the named
 * member records by ordinal. Two tables are expanded from the same symbol list in the same order:
 * kDefs holds each symbol's name, unit, scale, default and description, and kTable holds a pointer
 * to the matching CSymbols member, so index i in one matches index i in the other. SetDefaults
 * copies kDefs into the records and sets their calculated values. The lookup, clearing and
 * range-check methods walk the records through that ordinal order.
 */
#include "model/symbols.h"

#include "model/ascii_text.h"
#include "model/number_text.h"

namespace vek {

namespace {

struct SymbolDef {
  std::string_view name;
  std::string_view unit;
  double scale;
  double defaultValue;
  std::string_view description;
};

// Enum entries get an empty unit and a scale of 1.0, and their default is kept as a double.
constexpr SymbolDef kDefs[kSymbolCount] = {
#define VEK_REAL(n, u, sc, d, ds) {#n, u, sc, d, ds},
#define VEK_ENUM(n, t, d, ds) {#n, "", 1.0, d, ds},
#include "model/symbol_list.h"
#undef VEK_REAL
#undef VEK_ENUM
};

// Ranges that belong to the table itself; the stages set the others on every calculation.
void SetDefaultRange(CSymbols& s) {
  s.Fs.recommendedMin = 10000.0;
  s.Fs.recommendedMax = 1000000.0;
  s.Fx.recommendedMin = 100.0;
  s.Fx.recommendedMax = 0.0;
  for (CSymbol* c : {&s.A1_norm, &s.A2_norm, &s.A3_norm, &s.B0_norm, &s.B1_norm, &s.B2_norm, &s.B3_norm}) {
    c->recommendedMin = -1.0;
    c->recommendedMax = 1.0;
  }
}

}  // namespace

CSymbol CSymbols::*const CSymbols::kTable[kSymbolCount] = {
#define VEK_REAL(n, u, sc, d, ds) &CSymbols::n,
#define VEK_ENUM(n, t, d, ds) &CSymbols::n,
#include "model/symbol_list.h"
#undef VEK_REAL
#undef VEK_ENUM
};

CSymbols::CSymbols() {
  SetDefaults();
}

int CSymbols::FindByName(std::string_view text) const {
  for (int i = 0; i < kSymbolCount; ++i)
    if (EqualsIgnoringAsciiCase(kDefs[i].name, text)) return i;
  return -1;
}

std::string CSymbols::NameOf(int ordinal) const {
  if (ordinal < 0 || ordinal >= kSymbolCount) return "???";
  return (*this)[ordinal].name;
}

void CSymbols::SetDefaults() {
  for (int i = 0; i < kSymbolCount; ++i) {
    CSymbol& r = (*this)[i];
    r = CSymbol{};
    const SymbolDef& d = kDefs[i];
    r.description = d.description;
    r.unit = d.unit;
    r.name = d.name;
    r.scale = d.scale;
    r.defaultValue = d.defaultValue;
    r.ordinal = i;
  }
  // This runs after the reset loop because that loop's CSymbol{} would wipe any range set earlier.
  SetDefaultRange(*this);
  for (int i = 0; i < kSymbolCount; ++i) {
    CSymbol& r = (*this)[i];
    if (r.IsEnum())
      r.SetCalculatedEnum(static_cast<int>(r.defaultValue));
    else
      r.SetCalculated(r.defaultValue);
  }
  calculationCounter = 0;
  erroramptype_prev = 0;
  isotype_prev = 0;
  isolated_prev = 0;
  DisplayBode = 0;
  loadedFromArchive = false;
}

void CSymbols::ClearMessages() {
  for (int i = 0; i < kSymbolCount; ++i) (*this)[i].message.clear();
}

void CSymbols::ClearActiveFlags() {
  for (int i = 0; i < kSymbolCount; ++i) (*this)[i].active = false;
}

std::string CSymbols::RangeCheckText() const {
  std::string out;
  for (int i = 0; i < kSymbolCount; ++i) {
    const CSymbol& r = (*this)[i];
    // The line is written only for active records that have a range. A record's message is still
    // added when the record is inactive.
    if (r.active && r.HasRange() && (r.value < r.recommendedMin || r.value > r.recommendedMax))
      out += CFormat("%s - %s value is outside of recommended limits\n", r.name.c_str(), r.description.c_str());
    if (!r.message.empty()) {
      out += r.message;
      out += '\n';
    }
  }
  return out;
}

}  // namespace vek
