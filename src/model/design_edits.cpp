#include "model/design_edits.h"

#include "bode/measured_margins.h"
#include "control/plant_extraction.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbol_entry.h"
#include "model/vek_doc.h"

namespace vek {

namespace {

// The ST error converter's pre-shift for a left- and a right-aligned result.
constexpr int kLeftAligned = 0;
constexpr double kLeftAlignedShift = 3.0;
constexpr double kRightAlignedShift = 0.0;
constexpr int kFloatingPointFormat = 0;

bool ValidOrdinal(int ordinal) {
  return ordinal >= 0 && ordinal < kSymbolCount;
}

// The lists of the design's own quantities: what the user picks there is a pin the default rules
// respect (a chosen compensator type stays when the control mode changes, say).
bool IsPinnedChoice(const CSymbols& s, int ordinal) {
  for (const CSymbol* pinned : {&s.ctrl, &s.type, &s.isolated, &s.isotype, &s.erroramptype})
    if (pinned->ordinal == ordinal) return true;
  return false;
}

// The step's name in the Edit menu: "Undo Vout", "Undo top".
std::string StepName(const CSymbol& s) {
  return s.name;
}

// The Generic design's plant is the chosen memory as shown; it is read again whenever what it
// depends on changes.
void RefillGenericPlant(CVekDoc& doc) {
  CSymbols& s = doc.symbols();
  if (s.top.enumValue == kGeneric) doc.bodeData().FillGenericPlant(s.NominalResponse, s);
}

void Finish(CVekDoc& doc, int hint, const std::string& what, const DesignState& before) {
  doc.RecalculateAfterChange(hint);
  doc.RecordEdit(what, before);
}

}  // namespace

std::optional<std::string> EnterValue(CVekDoc& doc, int ordinal, double value) {
  if (!ValidOrdinal(ordinal)) return CFormat("no symbol has the ordinal %d", ordinal);
  CSymbol& sym = doc.symbols()[ordinal];
  if (const auto refused = RefusedEntry(sym, value)) return refused;
  if (sym.IsEnum()) return ChooseMember(doc, ordinal, static_cast<int>(value));
  const DesignState before = doc.CaptureState();
  sym.SetByUser(value);
  Finish(doc, ordinal, StepName(sym), before);
  return std::nullopt;
}

void UseCalculated(CVekDoc& doc, int ordinal) {
  if (!ValidOrdinal(ordinal)) return;
  const DesignState before = doc.CaptureState();
  CSymbol& sym = doc.symbols()[ordinal];
  sym.RevertToCalculated();
  Finish(doc, ordinal, StepName(sym), before);
}

std::optional<std::string> ChooseMember(CVekDoc& doc, int ordinal, int member) {
  if (!ValidOrdinal(ordinal)) return CFormat("no symbol has the ordinal %d", ordinal);
  CSymbols& s = doc.symbols();
  CSymbol& sym = s[ordinal];
  if (!sym.IsEnum()) return EnterValue(doc, ordinal, member);
  if (const auto refused = RefusedEntry(sym, member)) return refused;
  if (ordinal == s.top.ordinal && member == kGeneric && !doc.bodeData().dataLoaded)
    return std::string(
        "Measured data has not been loaded: the Generic topology takes its plant from it. Please load data and try "
        "again.");

  const DesignState before = doc.CaptureState();
  if (IsPinnedChoice(s, ordinal)) {
    sym.SetByUser(member);
  } else {
    // Whatever pinned the member before (an older file, say), the choice is what the design holds.
    sym.userSet = false;
    sym.SetCalculatedEnum(member);
  }

  if (ordinal == s.ad.ordinal && member == kDigital) {
    // A digital loop samples once per switching period unless the user says otherwise after this.
    s.Fsamp.userSet = false;
    s.Fsamp.SetCalculated(s.Fs.value);
  } else if (ordinal == s.coeff.ordinal && member == kFloatingPointFormat) {
    // Floating point applies no output gain of its own.
    s.Kuser.SetCalculated(1.0);
  } else if (ordinal == s.error_shift.ordinal) {
    // The alignment decides the pre-shift outright, replacing any value the user typed for it.
    s.Error_bs.Force(member == kLeftAligned ? kLeftAlignedShift : kRightAlignedShift, false);
  } else if (ordinal == s.m180.ordinal) {
    ApplyAnalyserMinus180(doc.bodeData(), member == 0);
  }
  if (ordinal == s.m180.ordinal || ordinal == s.plant180.ordinal || ordinal == s.top.ordinal ||
      ordinal == s.plant_measurement_disp.ordinal)
    RefillGenericPlant(doc);

  // A choice is not an edit of a number: it does not mark the design modified.
  Finish(doc, kHintAll, StepName(sym), before);
  return std::nullopt;
}

void ChooseCoefficientFormat(CVekDoc& doc, CoefficientFamily family, int member) {
  CSymbols& s = doc.symbols();
  if (family != CoefficientFamily::kStFmac || member != 1) {
    ChooseMember(doc, s.coeff.ordinal, member);
    return;
  }
  // The filter accelerator works on signed words: its form is the bit-shift normalisation, signed.
  const DesignState before = doc.CaptureState();
  s.coeff.userSet = false;
  s.coeff.SetCalculatedEnum(member);
  s.coeffSigned.userSet = false;
  s.coeffSigned.SetCalculatedEnum(0);
  Finish(doc, kHintAll, StepName(s.coeff), before);
}

void SetCalculationPoint(CVekDoc& doc, int point) {
  ChooseMember(doc, doc.symbols().calc.ordinal, point);
}

void ChooseMeasurementMemory(CVekDoc& doc, int memory) {
  ChooseMember(doc, doc.symbols().measurement_disp.ordinal, memory);
}

void ChoosePlantMemory(CVekDoc& doc, int memory) {
  ChooseMember(doc, doc.symbols().plant_measurement_disp.ordinal, memory);
}

void SetMeasurementTurned(CVekDoc& doc, int memory, bool turned) {
  CBodeData& bode = doc.bodeData();
  if (memory >= 0 && memory < kBodeMemories && bode.fromTable[static_cast<std::size_t>(memory)]) {
    // A table's curve has its own choice: the user says this one is written as the analyser writes.
    const DesignState before = doc.CaptureState();
    bode.minus180[static_cast<std::size_t>(memory)] = turned;
    bode.MeasureMargins(memory);
    RefillGenericPlant(doc);
    Finish(doc, kHintAll, CFormat("-180 of memory %d", memory), before);
    return;
  }
  ChooseMember(doc, doc.symbols().m180.ordinal, turned ? 0 : 1);
}

void SetPlantTurned(CVekDoc& doc, bool turned) {
  ChooseMember(doc, doc.symbols().plant180.ordinal, turned ? 0 : 1);
}

void SetSimulationRange(CVekDoc& doc, int range) {
  CSymbol& simRange = doc.symbols().simRange;
  if (RefusedEntry(simRange, range)) return;
  // Saved with the design, but it changes no calculation: nothing is recalculated.
  const DesignState before = doc.CaptureState();
  simRange.userSet = false;
  simRange.SetCalculatedEnum(range);
  doc.RecordEdit(StepName(simRange), before);
}

std::optional<std::string> SetToleranceSet(CVekDoc& doc, const ToleranceSet& set) {
  if (auto refused = RefusedDerating(set.c0Derating)) return refused;
  for (int i = 0; i < kToleranceItemCount; ++i) {
    const auto item = static_cast<ToleranceItem>(i);
    if (auto refused = RefusedTolerance(item, set[item])) return refused;
  }
  doc.SetTolerances(set);
  return std::nullopt;
}

int ExtractPlant(CVekDoc& doc, int loopMemory, bool keepPlantMemory, std::string& error) {
  CBodeData& bode = doc.bodeData();
  CSymbols& s = doc.symbols();
  int target = -1;
  for (int m = 0; m < kBodeMemories && target < 0; ++m)
    if (bode.IsEmpty(m)) target = m;
  if (target < 0) {
    error = "All ten memories hold curves: there is no free memory for the extracted plant.";
    return -1;
  }
  const DesignState before = doc.CaptureState();
  if (!ExtractPlantToMemory(bode, s, loopMemory, target, error)) return -1;
  if (!keepPlantMemory) {
    s.plant_measurement_disp.userSet = false;
    s.plant_measurement_disp.SetCalculatedEnum(target);
  }
  s.plant180.userSet = false;
  s.plant180.SetCalculatedEnum(1);
  RefillGenericPlant(doc);
  Finish(doc, kHintAll, "plant extraction", before);
  return target;
}

void RepairEnumeration(CVekDoc& doc, int ordinal) {
  if (!ValidOrdinal(ordinal)) return;
  CSymbol& sym = doc.symbols()[ordinal];
  sym.value = sym.defaultValue;
  sym.enumValue = EnumMemberFromValue(sym.defaultValue);
}

void CDesignEditor::RepairEnumeration(int ordinal, const std::string& logLine) {
  m_doc.AddLogLine(logLine);
  vek::RepairEnumeration(m_doc, ordinal);
}

}  // namespace vek
