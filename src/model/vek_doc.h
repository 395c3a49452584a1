#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bode/bode_data.h"
#include "model/edit_history.h"
#include "model/symbols.h"
#include "tolerance/tolerance_set.h"

namespace vek {

class IReporter;

// View hints passed with a refresh.
inline constexpr int kHintAll = -1;
inline constexpr int kHintFirstRefresh = -2;
inline constexpr int kHintTechnology = -4;
inline constexpr int kHintReset = -5;

// Whoever shows the document (the GUI's adapter turns this into Qt signals; the CLI has none).
class IVekDocListener {
 public:
  virtual ~IVekDocListener() = default;
  virtual void OnDocumentUpdated(int hint) = 0;
  virtual void OnTitleChanged(const std::string& /*title*/) {}
  // A step was recorded on the undo history, or one was taken back or replayed.
  virtual void OnHistoryChanged() {}
};

// The one design document: the symbol table, the measured and simulated Bode data, the action log
// and the recalculation that runs every stage in its fixed order.
class CVekDoc {
 public:
  CVekDoc();

  CSymbols& symbols() { return m_symbols; }
  const CSymbols& symbols() const { return m_symbols; }
  CBodeData& bodeData() { return m_bode; }
  const CBodeData& bodeData() const { return m_bode; }
  SpiceLoopResponse& spiceResponse() { return m_spice; }
  const SpiceLoopResponse& spiceResponse() const { return m_spice; }
  const std::vector<std::string>& actionLog() const { return m_log; }
  // The tolerances of the built design, saved with it.
  const ToleranceSet& tolerances() const { return m_tolerances; }
  // A user's change of the tolerance set (checked beforehand with RefusedTolerance and
  // RefusedDerating; a set they refuse is not taken and false returned). Marks the design modified.
  bool SetTolerances(const ToleranceSet& set);
  // For the user-interface layer, which records its own rejections (an enumeration value the
  // list does not hold) beside the document's entries.
  void AddLogLine(const std::string& line) { m_log.push_back(line); }
  // Empties the action log (the debug log's "Wipe").
  void WipeActionLog();
  // Counts every emptying of the action log (wipe, new design, reset), so that a display of the log
  // knows its lines are gone even when as many new ones have come in since.
  unsigned actionLogWipes() const { return m_logWipes; }

  // Set by a measurement import; cleared by a new design and a reset.
  bool measurementLoaded = false;
  bool plantMeasurementLoaded = false;

  // Starts a new design: defaults, two recalculations ("InitDocument" logged between them).
  void NewDocument();
  // New design, then loads the archive. On failure the design stays at its defaults and error (when
  // given) receives a one-line reason naming the file. An enumeration the file sets outside its
  // members is repaired, and a user's non-finite number pointed out (RepairLoadedSymbols); each is
  // told to reporter (when given) and written to the action log.
  bool OpenDocument(const std::string& path, std::string* error = nullptr, IReporter* reporter = nullptr);
  // Writes the archive through a temporary file beside the target; the previous file survives any
  // failure. Returns false with a reason on failure.
  bool SaveDocument(const std::string& path, std::string* error = nullptr);
  // The "yes" branch of Reset to Defaults (the GUI asks the question).
  void ResetToDefaults();

  // After a user change of the symbol with this ordinal (-1: not one symbol).
  void RecalculateAfterChange(int ordinal);
  // Runs every stage in order.
  void Recalculate();
  // The stages alone, on any symbol table.
  static void RecalculateSymbols(CSymbols& s);

  // The undo history (design_edits.h records the steps). Undo and Redo restore every record a step
  // changed exactly as it was, then the values derived from the records; a step that is taken back
  // across a save leaves the design modified.
  const CEditHistory& history() const { return m_history; }
  DesignState CaptureState() const;
  void RecordEdit(std::string what, const DesignState& before);
  bool Undo();
  bool Redo();

  const std::string& path() const { return m_path; }
  const std::string& title() const { return m_title; }
  bool modified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }

  void AddListener(IVekDocListener* listener);
  void RemoveListener(IVekDocListener* listener);
  void UpdateAllViews(int hint);

 private:
  void ClearExchangeData();
  void SetPath(const std::string& path);
  void ShowModified(bool modified);
  void ApplyStep(const std::vector<int>& ordinals, const std::vector<SymbolState>& states, const DesignSideState& side);

  CSymbols m_symbols;
  ToleranceSet m_tolerances = DefaultToleranceSet();
  std::vector<std::string> m_log;
  unsigned m_logWipes = 0;
  CBodeData m_bode;
  SpiceLoopResponse m_spice;
  std::string m_path;
  std::string m_title = "Untitled";
  bool m_modified = false;
  std::vector<IVekDocListener*> m_listeners;
  CEditHistory m_history;
  // The undo history's position when the design was last loaded or saved; none when that state
  // cannot be reached any more.
  std::optional<std::size_t> m_cleanSteps = 0;
};

// The file-name part of a path: what follows the last separator, the whole path when there is none.
std::string FileNamePart(const std::string& path);

}  // namespace vek
