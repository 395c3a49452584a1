#pragma once

#include <array>

#include <QSize>
#include <QWidget>

#include "ui/doc/doc_signals.h"

class QTabWidget;

namespace vek {

class CInputPage;
class CTabUserSpecification;
class CTabUserPowerStageTransformer;
class CTabUserPowerStage;
class CTabUserPowerStagePassive;
class CTabUserControllerPoleZero;

// The input view: one tab control with the design's input pages, in tab order Specification,
// Transformer, Semiconductors, Output Filter, Controller Design and the four technology pages, of
// which exactly one is shown. It refreshes its pages on every refresh of all views and handles the
// calculation-point commands.
class CVekViewUser : public QWidget {
  Q_OBJECT
 public:
  explicit CVekViewUser(CDocSignals& signals_, QWidget* parent = nullptr);
  ~CVekViewUser() override;

  QTabWidget* tabs() const { return m_tabs; }

  // Shows currents and voltages of the power-stage pages at point 0..3 (recommended, maximum,
  // nominal, minimum input voltage) and recalculates. Any other point is ignored.
  void SetCalculationPoint(int point);
  // Steps the point: recommended, minimum, nominal, maximum, recommended.
  void ToggleCalculationPoint();

  // The size of the largest page with the tab bar, so the frame can give the view enough room.
  QSize IdealSize() const;

  // Tab indices of the pages.
  enum Page : int {
    kSpecification = 0,
    kTransformer,
    kSemiconductors,
    kOutputFilter,
    kControllerDesign,
    kAnalogIsolated,
    kAnalogNonIsolated,
    kDigitalIsolated,
    kDigitalNonIsolated,
    kPageCount,
  };
  CInputPage* page(Page p) const { return m_pages[static_cast<std::size_t>(p)]; }
  // Index of the technology page currently shown.
  int shownTechnologyPage() const { return m_shownTechnology; }

 private:
  void OnUpdate(int hint);
  void ChooseTechnologyPage();

  CDocSignals& m_signals;
  QTabWidget* m_tabs = nullptr;
  std::array<CInputPage*, kPageCount> m_pages{};
  int m_shownTechnology = -1;
};

}  // namespace vek
