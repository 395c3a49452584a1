#include "tolerance/built_design.h"

#include <algorithm>

#include "model/design_edits.h"
#include "model/vek_doc.h"

namespace vek {

CBuiltDesign::CBuiltDesign(const CSymbols& nominal, const ToleranceSet& set)
    : m_pinned(nominal), m_held(HeldSymbols(nominal)), m_varied(VariedSymbols(nominal, set)) {
  for (int ordinal : m_held) m_pinned[ordinal].SetByUser(nominal[ordinal].value);
}

std::vector<double> CBuiltDesign::NominalValues() const {
  std::vector<double> v;
  v.reserve(m_varied.size());
  for (const VariedSymbol& s : m_varied) v.push_back(s.nominal);
  return v;
}

void CBuiltDesign::Build(std::span<const double> values, CSymbols& work) const {
  work = m_pinned;
  const std::size_t n = std::min(values.size(), m_varied.size());
  for (std::size_t i = 0; i < n; ++i) work[m_varied[i].ordinal].SetByUser(values[i]);
  CVekDoc::RecalculateSymbols(work);
}

SampleOutcome CBuiltDesign::Evaluate(std::span<const double> values, CSymbols& work) const {
  Build(values, work);
  return ReadSampleOutcome(work);
}

std::vector<std::pair<int, double>> CBuiltDesign::SampleAssignments(std::span<const double> values) const {
  std::vector<std::pair<int, double>> out;
  const auto isVaried = [this](int ordinal) {
    return std::any_of(m_varied.begin(), m_varied.end(),
                       [ordinal](const VariedSymbol& v) { return v.ordinal == ordinal; });
  };
  for (int ordinal : m_held)
    if (!isVaried(ordinal)) out.emplace_back(ordinal, m_pinned[ordinal].value);
  const std::size_t n = std::min(values.size(), m_varied.size());
  for (std::size_t i = 0; i < n; ++i) out.emplace_back(m_varied[i].ordinal, values[i]);
  return out;
}

void CBuiltDesign::ApplyToDocument(std::span<const double> values, CVekDoc& doc) const {
  // Entered one by one as a user (or vek-cli --set) would enter them.
  for (const auto& [ordinal, value] : SampleAssignments(values)) EnterValue(doc, ordinal, value);
}

}  // namespace vek
