/*
 * Records each edit as a difference between two snapshots. Capture takes the whole state before an
 * edit: every symbol's fields plus a side state (the earlier amplifier, optocoupler and isolation
 * choices, five display flags, the minus180 flags and the modified flag). Record, called after the
 * edit, keeps only the symbols that changed, with before and after values, plus both side states.
 * TakeUndo and TakeRedo move a step between the two lists and hand it back, so Capture must come
 * before the change and Record after it.
 */
#include "model/edit_history.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace vek {

SymbolState SymbolState::Of(const CSymbol& s) {
  return {s.value, s.calculated, s.recommendedMin, s.recommendedMax, s.message, s.active, s.userSet, s.enumValue};
}

void SymbolState::ApplyTo(CSymbol& s) const {
  s.value = value;
  s.calculated = calculated;
  s.recommendedMin = recommendedMin;
  s.recommendedMax = recommendedMax;
  s.message = message;
  s.active = active;
  s.userSet = userSet;
  s.enumValue = enumValue;
}

namespace {

// Compares bit patterns rather than values, so a NaN matches itself and 0.0 differs from -0.0;
// with a plain == a NaN field would look changed on every edit.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

bool SymbolState::operator==(const SymbolState& o) const {
  return SameBits(value, o.value) && SameBits(calculated, o.calculated) && SameBits(recommendedMin, o.recommendedMin) &&
         SameBits(recommendedMax, o.recommendedMax) && message == o.message && active == o.active &&
         userSet == o.userSet && enumValue == o.enumValue;
}

DesignSideState DesignSideState::Of(const CSymbols& s, const CBodeData& bode, bool modified) {
  DesignSideState side;
  side.erroramptype_prev = s.erroramptype_prev;
  side.isotype_prev = s.isotype_prev;
  side.isolated_prev = s.isolated_prev;
  side.display = {s.DisplayPlant, s.DisplayComp, s.DisplayOpen, s.DisplayBode, s.DisplaySpice};
  side.minus180 = bode.minus180;
  side.modified = modified;
  return side;
}

void DesignSideState::ApplyTo(CSymbols& s, CBodeData& bode) const {
  s.erroramptype_prev = erroramptype_prev;
  s.isotype_prev = isotype_prev;
  s.isolated_prev = isolated_prev;
  s.DisplayPlant = display[0];
  s.DisplayComp = display[1];
  s.DisplayOpen = display[2];
  s.DisplayBode = display[3];
  s.DisplaySpice = display[4];
  bode.minus180 = minus180;
}

DesignState CEditHistory::Capture(const CSymbols& s, const CBodeData& bode, bool modified) {
  DesignState state;
  state.symbols.reserve(static_cast<std::size_t>(CSymbols::size()));
  // The snapshot is indexed by ordinal, which Record relies on when it reads before.symbols[i]; a
  // snapshot taken from a table of another size would misalign.
  for (int i = 0; i < CSymbols::size(); ++i) state.symbols.push_back(SymbolState::Of(s[i]));
  state.side = DesignSideState::Of(s, bode, modified);
  return state;
}

void CEditHistory::Record(std::string what, const DesignState& before, const CSymbols& s, const CBodeData& bode,
                          bool modified) {
  EditStep step;
  step.what = std::move(what);
  for (int i = 0; i < CSymbols::size(); ++i) {
    SymbolState now = SymbolState::Of(s[i]);
    const SymbolState& was = before.symbols[static_cast<std::size_t>(i)];
    if (now == was) continue;
    step.ordinals.push_back(i);
    step.before.push_back(was);
    step.after.push_back(std::move(now));
  }
  step.sideBefore = before.side;
  step.sideAfter = DesignSideState::Of(s, bode, modified);
  // An operation that changed nothing adds no step and leaves the redo list as it is.
  if (step.ordinals.empty() && step.sideBefore == step.sideAfter) return;
  // A new step makes the steps undone earlier unreachable, so they are discarded.
  m_redo.clear();
  m_undo.push_back(std::move(step));
  // Past kMaxSteps the oldest step is dropped, and m_dropped counts how many were lost.
  if (m_undo.size() > kMaxSteps) {
    m_undo.pop_front();
    ++m_dropped;
  }
}

std::vector<std::string> CEditHistory::UndoList() const {
  std::vector<std::string> names;
  for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) names.push_back(it->what);
  return names;
}

std::optional<EditStep> CEditHistory::TakeUndo() {
  if (m_undo.empty()) return std::nullopt;
  EditStep step = std::move(m_undo.back());
  m_undo.pop_back();
  // The step is copied onto the redo list before it is returned, so one Undo followed by one Redo
  // puts it back on the undo list.
  m_redo.push_back(step);
  return step;
}

std::optional<EditStep> CEditHistory::TakeRedo() {
  if (m_redo.empty()) return std::nullopt;
  EditStep step = std::move(m_redo.back());
  m_redo.pop_back();
  m_undo.push_back(step);
  return step;
}

void CEditHistory::Clear() {
  m_dropped = 0;
  m_undo.clear();
  m_redo.clear();
}

}  // namespace vek
