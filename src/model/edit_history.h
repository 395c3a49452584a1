#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bode/bode_data.h"
#include "model/symbols.h"

namespace vek {

// What a step changes in one symbol record: everything of it that a design can differ in.
struct SymbolState {
  double value = 0.0;
  double calculated = 0.0;
  double recommendedMin = 0.0;
  double recommendedMax = 0.0;
  std::string message;
  bool active = false;
  bool userSet = false;
  int enumValue = 0;

  static SymbolState Of(const CSymbol& s);
  void ApplyTo(CSymbol& s) const;
  // Bit for bit: an undefined result (NaN) equals itself, so an unchanged one is no change.
  bool operator==(const SymbolState& o) const;
};

// The design's state that lives beside the records: the rules' memory of earlier choices, the
// response page's display switches, each memory's own -180 degree choice and the modified flag.
struct DesignSideState {
  int erroramptype_prev = 0;
  int isotype_prev = 0;
  int isolated_prev = 0;
  std::array<int, 5> display{};
  std::array<bool, kBodeMemories> minus180{};
  bool modified = false;

  static DesignSideState Of(const CSymbols& s, const CBodeData& bode, bool modified);
  void ApplyTo(CSymbols& s, CBodeData& bode) const;
  bool operator==(const DesignSideState&) const = default;
};

// A whole design's records, taken before an edit so that the step can keep only what changed.
struct DesignState {
  std::vector<SymbolState> symbols;
  DesignSideState side;
};

// One undoable step: its name for the menu, and the records it changed with their states before and
// after (a step costs what it changed, not a copy of the design).
struct EditStep {
  std::string what;
  std::vector<int> ordinals;
  std::vector<SymbolState> before;
  std::vector<SymbolState> after;
  DesignSideState sideBefore;
  DesignSideState sideAfter;
};

// The undo and redo stacks of one document. A file load, a new design and a reset clear it; a save
// marks the clean state.
class CEditHistory {
 public:
  static constexpr std::size_t kMaxSteps = 500;  // at least the 200 an engineer expects

  static DesignState Capture(const CSymbols& s, const CBodeData& bode, bool modified);
  // Records the step from before to the design's present state; a step that changed nothing is
  // not recorded. A new step empties the redo stack.
  void Record(std::string what, const DesignState& before, const CSymbols& s, const CBodeData& bode, bool modified);

  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  // The name of the step Undo or Redo would take back or replay; empty when there is none.
  std::string UndoText() const { return m_undo.empty() ? std::string() : m_undo.back().what; }
  std::string RedoText() const { return m_redo.empty() ? std::string() : m_redo.back().what; }
  // The names of the steps that can be undone, the latest first.
  std::vector<std::string> UndoList() const;

  // Moves the latest step to the other stack and returns it; nothing when there is none.
  std::optional<EditStep> TakeUndo();
  std::optional<EditStep> TakeRedo();

  void Clear();
  std::size_t size() const { return m_undo.size(); }
  // Where the undo stack stands counted from the first step ever recorded (steps dropped at the
  // limit included), so that a position stays the same design when old steps are dropped.
  std::size_t position() const { return m_dropped + m_undo.size(); }

 private:
  std::size_t m_dropped = 0;
  std::deque<EditStep> m_undo;
  std::deque<EditStep> m_redo;
};

}  // namespace vek
