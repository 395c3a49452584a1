/*
 * Maps each review tab to its label and to the page class that serves it, and tells which tabs are
 * digital coefficient pages. The review view walks the tab numbers from zero and calls
 * ReviewTabText and CreateReviewPage for each one. The order of the ReviewTab enum therefore fixes
 * the tab order, and it also fixes which page object sits at which index of the view's page array.
 */
#include "ui/review/review_pages.h"

#include "ui/coefficients/tab_review_coefficient_calc_generic.h"
#include "ui/coefficients/tab_review_coefficient_calc_infineon.h"
#include "ui/coefficients/tab_review_coefficient_calc_microchip.h"
#include "ui/coefficients/tab_review_coefficient_calc_st.h"
#include "ui/coefficients/tab_review_coefficient_calc_ti.h"
#include "ui/reports/tab_review_debug.h"
#include "ui/reports/tab_review_plb.h"
#include "ui/reports/tab_review_summary.h"
#include "ui/response/tab_tab_review_graph.h"
#include "ui/review/tab_review_circuit.h"
#include "ui/simulation/tab_review_verification.h"
#include "ui/tolerance/tab_review_tolerance.h"
#include "ui/transient/tab_review_transient.h"

namespace vek {

// Every enumerator has a case, so the empty string is returned only for a value outside the enum,
// such as an integer past kTolerance cast to ReviewTab.
const char* ReviewTabText(ReviewTab tab) {
  switch (tab) {
    case ReviewTab::kFrequencyResponse:
      return "Frequency Response";
    case ReviewTab::kCircuit:
      return "Circuit";
    case ReviewTab::kCoeffsInfineon:
      return "Coeffs (Infineon)";
    case ReviewTab::kCoeffsST:
      return "Coeffs (ST)";
    case ReviewTab::kCoeffsTI:
      return "Coeffs (TI)";
    case ReviewTab::kCoeffsMicrochip:
      return "Coeffs (Microchip)";
    case ReviewTab::kCoeffsNormalised:
      return "Coeffs (Normalised)";
    case ReviewTab::kPowerLossBudget:
      return "Power Loss Budget";
    case ReviewTab::kDebugLog:
      return "Debug Log";
    case ReviewTab::kSummary:
      return "Summary";
    case ReviewTab::kSpiceSimulation:
      return "Spice Simulation";
    case ReviewTab::kTransient:
      return "Transient";
    case ReviewTab::kTolerance:
      return "Tolerances";
  }
  return "";
}

bool IsCoefficientTab(ReviewTab tab) {
  // This relies on the five coefficient enumerators being contiguous, from kCoeffsInfineon (2) to
  // kCoeffsNormalised (6). For example, kCoeffsST (3) counts as a coefficient tab and
  // kPowerLossBudget (7) does not. A tab added between them would also count as one.
  return tab >= ReviewTab::kCoeffsInfineon && tab <= ReviewTab::kCoeffsNormalised;
}

// Each page gets the shared document signals and the given parent. Because every enumerator has a
// case, nullptr comes back only for a value outside the enum.
CReviewPage* CreateReviewPage(ReviewTab tab, CDocSignals& signals_, QWidget* parent) {
  switch (tab) {
    case ReviewTab::kFrequencyResponse:
      return new CTabTabReviewGraph(signals_, parent);
    case ReviewTab::kCircuit:
      return new CTabReviewCircuit(signals_, parent);
    case ReviewTab::kCoeffsInfineon:
      return new CTabReviewCoefficientCalcInfineon(signals_, parent);
    case ReviewTab::kCoeffsST:
      return new CTabReviewCoefficientCalcST(signals_, parent);
    case ReviewTab::kCoeffsTI:
      return new CTabReviewCoefficientCalcTI(signals_, parent);
    case ReviewTab::kCoeffsMicrochip:
      return new CTabReviewCoefficientCalcMicrochip(signals_, parent);
    case ReviewTab::kCoeffsNormalised:
      return new CTabReviewCoefficientCalcGeneric(signals_, parent);
    case ReviewTab::kPowerLossBudget:
      return new CTabReviewPLB(signals_, parent);
    case ReviewTab::kDebugLog:
      return new CTabReviewDebug(signals_, parent);
    case ReviewTab::kSummary:
      return new CTabReviewSummary(signals_, parent);
    case ReviewTab::kSpiceSimulation:
      // The page behind the "Spice Simulation" tab is the verification class, so search here
      // rather than by class name when tracing a tab to its code.
      return new CTabReviewVerification(signals_, parent);
    case ReviewTab::kTransient:
      return new CTabReviewTransient(signals_, parent);
    case ReviewTab::kTolerance:
      return new CTabReviewTolerance(signals_, parent);
  }
  return nullptr;
}

}  // namespace vek
