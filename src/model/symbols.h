#pragma once

#include <string>
#include <string_view>

#include "model/engine_values.h"
#include "model/symbol.h"

namespace vek {

// The symbol table of one design: 324 named records plus the engine's private values.
// Stages address records as members (s.Vout.value) because the recalculation runs on every
// keystroke; the ordinal table serves the archive, the pages and the CLI.
class CSymbols {
 public:
#define VEK_REAL(n, u, sc, d, ds) CSymbol n;
#define VEK_ENUM(n, t, d, ds) CSymbol n;
#include "model/symbol_list.h"
#undef VEK_REAL
#undef VEK_ENUM

  CSymbols();

  static constexpr int size() {
    return kSymbolCount;
  }
  CSymbol& operator[](int ordinal) {
    return this->*kTable[ordinal];
  }
  const CSymbol& operator[](int ordinal) const {
    return this->*kTable[ordinal];
  }

  // Ordinal of the symbol whose name equals text ignoring letter case; -1 when none does.
  int FindByName(std::string_view text) const;
  // The symbol's name; "???" for a negative (or unknown) ordinal.
  std::string NameOf(int ordinal) const;

  // Restores every record to its default: active, not user-set, value = calculated = default.
  void SetDefaults();
  void ClearMessages();
  void ClearActiveFlags();

  // The log's range check: one line per active symbol outside its recommended range, then each
  // symbol's message, in ordinal order.
  std::string RangeCheckText() const;

  // --- beside the symbols ---
  int calculationCounter = 0;
  int erroramptype_prev = 0;
  int isotype_prev = 0;
  int isolated_prev = 0;
  // Display states of the frequency response page; all but DisplayPlant are archived.
  int DisplayPlant = 1;
  int DisplayComp = 1;
  int DisplayOpen = 1;
  int DisplayBode = 0;
  int DisplaySpice = 1;
  bool loadedFromArchive = false;

  // Engine-private values: start at zero or empty, not reset by SetDefaults.
  PlantRoot PlantRoot1;
  PlantRoot PlantRoot2;
  double WpDcm = 0.0;
  double PoleLagAtCrossover = 0.0;
  // The factor the default crossover is lowered by when the compensator cannot reach the phase
  // margin at the default; found afresh by every recalculation.
  double CrossoverDefaultScale = 1.0;

  FrequencyResponse NominalResponse;
  FrequencyResponse CornerResponse;
  double GainAxisMin = 0.0;
  double GainAxisMax = 0.0;
  double PhaseAxisMin = 0.0;
  double PhaseAxisMax = 0.0;

  int CrossoverIndex = 0;
  int PhaseCrossoverIndex = 0;
  double FxMax = 0.0, FxMin = 0.0;
  double SlopeMax = 0.0, SlopeMin = 0.0;
  double PmMax = 0.0, PmMin = 0.0;
  double GmMax = 0.0, GmMin = 0.0;

  CoeffTexts tiIqText;
  CoeffValues tiIqValue{};
  CoeffTexts ifxIqText;
  CoeffValues ifxIqValue{};
  std::string ifxIqErrText;
  CoeffTexts mchpIqText;
  CoeffValues mchpIqValue{};
  std::string mchpIqErrText;
  CoeffTexts normHexText;

 private:
  static CSymbol CSymbols::*const kTable[kSymbolCount];
};

}  // namespace vek
