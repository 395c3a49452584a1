#pragma once

#include <span>
#include <vector>

#include "model/symbols.h"
#include "tolerance/held_symbols.h"
#include "tolerance/sample_results.h"
#include "tolerance/tolerance_set.h"

namespace vek {

class CVekDoc;

// A design as built, ready to be varied: the nominal table with the held symbols pinned at their
// values, and the symbols the tolerance set varies. A sample is the pinned table with each varied
// symbol set as a user value, recalculated by the design's own rules.
class CBuiltDesign {
 public:
  CBuiltDesign(const CSymbols& nominal, const ToleranceSet& set);

  const std::vector<int>& held() const { return m_held; }
  const std::vector<VariedSymbol>& varied() const { return m_varied; }
  const CSymbols& pinned() const { return m_pinned; }

  // The varied symbols at their nominal built values (C0 derated).
  std::vector<double> NominalValues() const;

  // Sets work to the pinned table with the given values of the varied symbols (one per varied
  // symbol, in order) and recalculates it. work is reused between samples to save allocations.
  void Build(std::span<const double> values, CSymbols& work) const;
  // Build, then the sample's figures.
  SampleOutcome Evaluate(std::span<const double> values, CSymbols& work) const;

  // Every symbol a sample sets as a user value with its value in that sample, in the order a samples
  // file lists them: the held symbols not varied, then the varied ones. Setting these on the nominal
  // design reproduces the sample exactly.
  std::vector<std::pair<int, double>> SampleAssignments(std::span<const double> values) const;

  // Makes the sample a design of its own in doc (which holds the nominal design): every assignment
  // entered as a user's value through the edit layer. The result saves and loads as an ordinary design.
  void ApplyToDocument(std::span<const double> values, CVekDoc& doc) const;

 private:
  CSymbols m_pinned;
  std::vector<int> m_held;
  std::vector<VariedSymbol> m_varied;
};

}  // namespace vek
