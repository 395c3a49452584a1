#pragma once

#include <optional>
#include <string>

#include "model/vek_doc.h"

namespace vek {

// Every change a user makes to a design, as one named operation on the document. The window's
// controls and vek-cli's --set both come through here, so a choice runs the same rules whichever
// door it comes in by: each operation applies the rules of that choice once, recalculates, tells
// the views and records one step on the document's undo history.
//
// Operations that can be refused return the reason in words (the same text for both doors) and
// leave the design exactly as it was.

// A number typed into a field (or given to --set): stored as the user's value, which the
// recalculation keeps. An enumeration goes to ChooseMember.
std::optional<std::string> EnterValue(CVekDoc& doc, int ordinal, double value);

// Back to the calculated value ("Calculated" in a field's list).
void UseCalculated(CVekDoc& doc, int ordinal);

// A member of an enumeration picked with a radio button, from a list or by --set. A list of the
// design's own quantities (control mode, compensator type, isolation, optocoupler and amplifier
// types) stores the user's choice, which the default rules then respect; every other enumeration
// (the topology, the radio-button choices, the memories shown) takes the member as its value and
// drops an earlier pin, so the control, the calculation and the saved file all hold the same
// member. The rules that belong to a choice run with it: choosing the digital technology lets the
// sampling frequency follow the switching frequency again; the converter's error alignment sets
// its pre-shift; a floating-point coefficient format needs no output gain.
std::optional<std::string> ChooseMember(CVekDoc& doc, int ordinal, int member);

// The microcontroller family pages that add a rule of their own to a format choice.
enum class CoefficientFamily { kGeneral, kStFmac };
// A coefficient page's format button: ChooseMember of coeff, with the family's rule (the ST
// filter accelerator works on signed words).
void ChooseCoefficientFormat(CVekDoc& doc, CoefficientFamily family, int member);

// Where the stresses are evaluated (Calculations > Calculate I and V at...).
void SetCalculationPoint(CVekDoc& doc, int point);

// The displayed measurement memory, and the memory used as the Generic design's plant.
void ChooseMeasurementMemory(CVekDoc& doc, int memory);
void ChoosePlantMemory(CVekDoc& doc, int memory);
// Whether the shown measurement is turned by -180 degrees: a table's curve keeps its own choice,
// the analyser's memories follow the design's.
void SetMeasurementTurned(CVekDoc& doc, int memory, bool turned);
// Whether the Generic plant memory is turned by -180 degrees.
void SetPlantTurned(CVekDoc& doc, bool turned);

// The input voltage the Spice page simulates.
void SetSimulationRange(CVekDoc& doc, int range);

// The design's tolerance set (the Tolerances page; vek-cli --tol and --derating): refused with the
// reason when an item or the derating lies outside its range, else taken and the design marked
// modified. The undo history keeps the design's records, which the tolerance set is not one of, so a
// change of it is not a step there.
std::optional<std::string> SetToleranceSet(CVekDoc& doc, const ToleranceSet& set);

// The plant of a measured loop (the loop in loopMemory divided by the design's compensator) into the
// first free memory, stored as computed (not turned); unless keepPlantMemory, that memory becomes
// the Generic design's plant. Returns the memory, or -1 with the reason in error.
int ExtractPlant(CVekDoc& doc, int loopMemory, bool keepPlantMemory, std::string& error);

// An enumeration whose stored number names no member (a damaged design) back to its default; not
// a user's step, so not on the undo history.
void RepairEnumeration(CVekDoc& doc, int ordinal);

}  // namespace vek

namespace vek {

// The edit operations bound to one document: what the window's pages are given instead of the
// document itself, so that the only way a page can change a design is one of these.
class CDesignEditor {
 public:
  explicit CDesignEditor(CVekDoc& doc) : m_doc(doc) {}

  std::optional<std::string> EnterValue(int ordinal, double value) { return vek::EnterValue(m_doc, ordinal, value); }
  void UseCalculated(int ordinal) { vek::UseCalculated(m_doc, ordinal); }
  std::optional<std::string> ChooseMember(int ordinal, int member) { return vek::ChooseMember(m_doc, ordinal, member); }
  void ChooseCoefficientFormat(CoefficientFamily family, int member) {
    vek::ChooseCoefficientFormat(m_doc, family, member);
  }
  void SetCalculationPoint(int point) { vek::SetCalculationPoint(m_doc, point); }
  void ChooseMeasurementMemory(int memory) { vek::ChooseMeasurementMemory(m_doc, memory); }
  void ChoosePlantMemory(int memory) { vek::ChoosePlantMemory(m_doc, memory); }
  void SetMeasurementTurned(int memory, bool turned) { vek::SetMeasurementTurned(m_doc, memory, turned); }
  void SetPlantTurned(bool turned) { vek::SetPlantTurned(m_doc, turned); }
  void SetSimulationRange(int range) { vek::SetSimulationRange(m_doc, range); }
  std::optional<std::string> SetToleranceSet(const ToleranceSet& set) { return vek::SetToleranceSet(m_doc, set); }
  // The response page's curve boxes: which curves the design shows. Saved with the design; a view
  // setting, so not a step of its own.
  void SetCurveState(int CSymbols::*state, int shown) { m_doc.symbols().*state = shown; }
  // True once after a design was loaded: its saved curve states then set the boxes.
  bool TakeLoadedFromArchive() {
    const bool loaded = m_doc.symbols().loadedFromArchive;
    m_doc.symbols().loadedFromArchive = false;
    return loaded;
  }
  void AddLogLine(const std::string& line) { m_doc.AddLogLine(line); }
  int ExtractPlant(int loopMemory, std::string& error) { return vek::ExtractPlant(m_doc, loopMemory, false, error); }
  // A refresh found an enumeration naming no member: logged and set back to its default.
  void RepairEnumeration(int ordinal, const std::string& logLine);

 private:
  CVekDoc& m_doc;
};

}  // namespace vek
