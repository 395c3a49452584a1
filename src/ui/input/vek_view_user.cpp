/*
 * Builds the input view's tab control from nine input pages and keeps just one of the four
 * trailing technology pages visible. The constructor adds the pages in enum order, gives each a
 * first refresh, chooses the technology page, opens on Specification and only then listens for
 * document updates. OnUpdate uses the hint to decide what to do: re-choose the technology page,
 * return to Specification, or refresh the pages. The calculation-point commands write the point
 * into the document and refresh only the three power-stage pages.
 */
#include "ui/input/vek_view_user.h"

#include <algorithm>

#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/design_edits.h"
#include "model/symbols.h"
#include "ui/input/input_rules.h"
#include "ui/input/tab_user_analog_isolated.h"
#include "ui/input/tab_user_analog_nonisolated.h"
#include "ui/input/tab_user_controller_pole_zero.h"
#include "ui/input/tab_user_digital.h"
#include "ui/input/tab_user_power_stage.h"
#include "ui/input/tab_user_power_stage_passive.h"
#include "ui/input/tab_user_power_stage_transformer.h"
#include "ui/input/tab_user_specification.h"

namespace vek {

namespace {
// The technology pages are the last four tabs, and the offsets from ShownTechnologyPage and
// RefreshedTechnologyPage are added to this index.
constexpr int kFirstTechnologyPage = CVekViewUser::kAnalogIsolated;
}  // namespace

CVekViewUser::CVekViewUser(CDocSignals& signals_, QWidget* parent) : QWidget(parent), m_signals(signals_) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_tabs = new QTabWidget(this);
  layout->addWidget(m_tabs);
  // A press on a page's background gives the view the focus, so the edited field commits and is
  // rewritten; the view has to be able to take it.
  setFocusPolicy(Qt::ClickFocus);

  // m_pages is indexed by the Page value, but the tab index is the order of the addTab calls. The
  // two agree only because the calls below follow the enum order.
  auto add = [this](Page p, CInputPage* page, const QString& text) {
    m_pages[static_cast<std::size_t>(p)] = page;
    m_tabs->addTab(page, text);
    // Every page except Specification hands the focus to this view when its background is pressed.
    if (p != kSpecification) page->SetFocusTargetOnPress(this);
    connect(page, &CInputPage::TabTextChanged, this, [this, page](const QString& tabText) {
      // The page is looked up each time because hiding tabs does not change the indices. indexOf
      // gives -1 for a page no longer in the control, and the text is only set when it differs.
      const int index = m_tabs->indexOf(page);
      if (index >= 0 && m_tabs->tabText(index) != tabText) m_tabs->setTabText(index, tabText);
    });
  };
  add(kSpecification, new CTabUserSpecification(m_signals, m_tabs), QStringLiteral("Specification"));
  add(kTransformer, new CTabUserPowerStageTransformer(m_signals, m_tabs), QStringLiteral("Transformer"));
  add(kSemiconductors, new CTabUserPowerStage(m_signals, m_tabs), QStringLiteral("Semiconductors"));
  add(kOutputFilter, new CTabUserPowerStagePassive(m_signals, m_tabs), QStringLiteral("Output Filter"));
  add(kControllerDesign, new CTabUserControllerPoleZero(m_signals, m_tabs), QStringLiteral("Controller Design"));
  add(kAnalogIsolated, new CTabUserAnalogIsolated(m_signals, m_tabs), QStringLiteral("Analog (Isolated)"));
  add(kAnalogNonIsolated, new CTabUserAnalogNonisolated(m_signals, m_tabs), QStringLiteral("Analog (Non-Isolated)"));
  add(kDigitalIsolated, new CTabUserDigitalIsolated(m_signals, m_tabs), QStringLiteral("Digital (Isolated)"));
  add(kDigitalNonIsolated, new CTabUserDigitalNonisolated(m_signals, m_tabs), QStringLiteral("Digital (Non-Isolated)"));

  // Every page, including the three hidden technology pages, gets the first refresh once, before
  // any technology page is chosen.
  for (CInputPage* page : m_pages) page->OnUpdate(kHintFirstRefresh);
  ChooseTechnologyPage();
  // A new tab control makes its first added tab current, but the index is set again here so the
  // view always opens on Specification.
  m_tabs->setCurrentIndex(kSpecification);

  connect(&m_signals, &CDocSignals::Updated, this, &CVekViewUser::OnUpdate);
}

CVekViewUser::~CVekViewUser() = default;

void CVekViewUser::ChooseTechnologyPage() {
  const CSymbols& s = m_signals.doc().symbols();
  // For example, an offset of 2 gives 5 + 2 = 7, the kDigitalIsolated tab.
  const int chosen = kFirstTechnologyPage + ShownTechnologyPage(s.top.enumValue, s.ad.enumValue, s.isolated.enumValue);
  const int current = m_tabs->currentIndex();
  // Show the new page before hiding the old one, so that the tab control never has to pick some other
  // page to show in between; someone who was looking at the technology page keeps looking at it.
  m_tabs->setTabVisible(chosen, true);
  // Only a user who was on a technology tab is moved to the new one; someone on another tab stays
  // on it.
  if (current >= kFirstTechnologyPage && current != chosen) m_tabs->setCurrentIndex(chosen);
  for (int i = kFirstTechnologyPage; i < kPageCount; ++i)
    if (i != chosen) m_tabs->setTabVisible(i, false);
  m_shownTechnology = chosen;
}

// A technology hint and a reset hint each do only their own step and refresh no page.
void CVekViewUser::OnUpdate(int hint) {
  if (hint == kHintTechnology) {
    ChooseTechnologyPage();
    return;
  }
  if (hint == kHintReset) {
    m_tabs->setCurrentIndex(kSpecification);
    return;
  }
  const CSymbols& s = m_signals.doc().symbols();
  // The refreshed technology page depends only on the analog/digital choice and on isolation, not
  // on the topology. When no value comes back, no technology page is refreshed.
  if (const auto technology = RefreshedTechnologyPage(s.ad.enumValue, s.isolated.enumValue))
    page(static_cast<Page>(kFirstTechnologyPage + *technology))->OnUpdate(hint);
  // Specification is refreshed last; its class notes that its later refreshes ask the views to
  // choose their technology pages again.
  for (Page p : {kControllerDesign, kOutputFilter, kTransformer, kSemiconductors, kSpecification})
    page(p)->OnUpdate(hint);
}

// The call is qualified with vek:: so that it reaches the namespace function; unqualified, it
// would call this member again.
void CVekViewUser::SetCalculationPoint(int point) {
  if (point < 0 || point > 3) return;
  vek::SetCalculationPoint(m_signals.doc(), point);
  // Only the three power-stage pages are refreshed, with kHintAll, followed by a new choice of
  // technology page.
  for (Page p : {kSemiconductors, kTransformer, kOutputFilter}) page(p)->OnUpdate(kHintAll);
  ChooseTechnologyPage();
}

void CVekViewUser::ToggleCalculationPoint() {
  // When no next point comes back, nothing changes.
  if (const auto next = NextCalculationPoint(m_signals.doc().symbols().calc.enumValue)) SetCalculationPoint(*next);
}

// The hidden technology pages are measured too, so the ideal size does not change when the
// technology page is switched.
QSize CVekViewUser::IdealSize() const {
  QSize largest;
  for (const CInputPage* page : m_pages) largest = largest.expandedTo(page->sizeHint());
  const int frame = 2 * m_tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabs);
  // The frame width is counted on both sides. For example, a largest page of 600x400 with a
  // 2-pixel frame and a 24-pixel tab bar gives 604x428.
  const QSize withBar(largest.width() + frame, largest.height() + m_tabs->tabBar()->sizeHint().height() + frame);
  return withBar.expandedTo(m_tabs->sizeHint());
}

}  // namespace vek
