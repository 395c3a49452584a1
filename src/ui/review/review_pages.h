#pragma once

#include <QWidget>

#include "ui/review/review_page.h"

namespace vek {

// The review view's pages in tab order.
enum class ReviewTab : int {
  kFrequencyResponse,
  kCircuit,
  kCoeffsInfineon,
  kCoeffsST,
  kCoeffsTI,
  kCoeffsMicrochip,
  kCoeffsNormalised,
  kPowerLossBudget,
  kDebugLog,
  kSummary,
  kSpiceSimulation,
  kTransient,
  kTolerance,
};
inline constexpr int kReviewTabCount = 13;

// The tab text of a page.
const char* ReviewTabText(ReviewTab tab);
// The digital coefficient pages, shown only for digital control.
bool IsCoefficientTab(ReviewTab tab);

// Creates the page of a tab. The one place that knows which class serves which tab.
CReviewPage* CreateReviewPage(ReviewTab tab, CDocSignals& signals_, QWidget* parent);

}  // namespace vek
