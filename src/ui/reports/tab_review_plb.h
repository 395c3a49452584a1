#pragma once

#include <array>

#include "ui/review/review_page.h"

namespace vek {

class CEditDouble;

// The "Power Loss Budget" page: where the allowed loss goes, as read-only calculated values in the
// groups of the loss budget (rectifiers, switches, output filter, transformer, snubber).
class CTabReviewPLB : public CReviewPage {
  Q_OBJECT
 public:
  explicit CTabReviewPLB(CDocSignals& signals_, QWidget* parent = nullptr);

  static constexpr int kDisplayCount = 10;

  void OnUpdate(int hint) override;

  // The displays in the order of the page, top to bottom.
  CEditDouble* display(int index) const { return m_displays.at(static_cast<std::size_t>(index)); }
  int ordinalOf(int index) const { return m_ordinals.at(static_cast<std::size_t>(index)); }

 private:
  std::array<CEditDouble*, kDisplayCount> m_displays{};
  std::array<int, kDisplayCount> m_ordinals{};
  bool m_firstRefresh = true;
};

}  // namespace vek
