/*
 * Builds the specification page from a hand-filled topology list, the converter's supply and
 * output rows, the control parameters with an analog/digital radio pair, and the calculated duty
 * cycles. The topology list is rebuilt from TL_TOP on every OnUpdate and mirrors the stored top
 * value. A user's choice goes through the document's ChooseMember, which may refuse it. Except on
 * the first refresh, each refresh ends by asking every view to update with kHintTechnology.
 */
#include "ui/input/tab_user_specification.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "ui/input/input_messages.h"

namespace vek {

CTabUserSpecification::CTabUserSpecification(CDocSignals& signals_, QWidget* parent) : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();
  constexpr int kDefault = kDefaultDecimals;

  QGroupBox* spec = NewGroup(QStringLiteral("Converter Specification"), 0);
  // The topology list is not a plain enumeration list: Generic needs measured data first.
  m_topology = new QComboBox(spec);
  m_topology->setObjectName(QStringLiteral("top"));
  // AdjustToContents lets the list widen to the longest topology name each time FillTopologyList
  // refills it.
  m_topology->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  AddWidgetRow(spec, QStringLiteral("Topology:"), m_topology);
  // The rows given only a label carry no symbol; they place text between the bound rows.
  AddRows(spec, {
                    {"Output voltage isolated from primary side:", s.isolated.ordinal, Kind::kList},
                    {"Input Supply:"},
                    {"Maximum", s.Vs_max.ordinal, Kind::kEdit, "V"},
                    {"Nominal", s.Vs.ordinal, Kind::kEdit, "V"},
                    {"Minimum", s.Vs_min.ordinal, Kind::kEdit, "V"},
                    {"Output:"},
                    {"Maximum Current", s.Io.ordinal, Kind::kEdit, "A"},
                    {"Voltage", s.Vout.ordinal, Kind::kEdit, "V"},
                    {"Voltage Ripple (pk-pk)", s.Vr_per.ordinal, Kind::kEdit, "%"},
                    {"Voltage Ripple (pk-pk)", s.Vr.ordinal, Kind::kCalc, "mV", kDefault, false, true},
                    {"Load Step from 100% to", s.Io_step_per.ordinal, Kind::kEdit, "%"},
                    {"Voltage Overshoot", s.Vovershoot.ordinal, Kind::kCalcCombo, "mV"},
                    {"Demand Efficiency", s.nEff.ordinal, Kind::kCalcCombo, "%"},
                });

  QGroupBox* control = NewGroup(QStringLiteral("Control Parameters"), 1);
  AddRows(control, {{"Control Mode:", s.ctrl.ordinal, Kind::kList}});
  m_ad = AddRadioPair(control, {}, QStringLiteral("Analog Control"), QStringLiteral("Digital Control"));
  AddRows(control, {
                       {"Switching Frequency", s.Fs.ordinal, Kind::kEdit, "kHz"},
                       {"Sampling Frequency", s.Fsamp.ordinal, Kind::kCalcCombo, "kHz", kDefault},
                       {"Pure Time Delay", s.Td.ordinal, Kind::kEdit, "x Tsamp"},
                       {"Crossover Frequency", s.Fx.ordinal, Kind::kCalcCombo, "kHz", kDefault},
                       {"Phase Margin", s.Omd.ordinal, Kind::kEdit, "Degrees"},
                       {"Maximum Duty Limit", s.Dswitch_lim.ordinal, Kind::kEdit, "%"},
                       {"Minimum Duty Limit", s.Dswitch_min_lim.ordinal, Kind::kEdit, "%"},
                   });

  QGroupBox* duty = NewGroup(QStringLiteral("Duty Cycle (per switch)"), 1);
  AddRows(duty, {
                    {"Maximum", s.Dswitch_max.ordinal, Kind::kCalc, "%"},
                    {"Nominal", s.Dswitch.ordinal, Kind::kCalc, "%"},
                    {"Minimum", s.Dswitch_min.ordinal, Kind::kCalc, "%"},
                });
  FinishLayout();

  // activated fires only for a choice made by the user, not when FillTopologyList sets the index,
  // so refilling the list cannot call OnTopologyChosen.
  connect(m_topology, &QComboBox::activated, this, &CTabUserSpecification::OnTopologyChosen);
  connect(m_ad.first, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().ad, kAnalog); });
  connect(m_ad.second, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().ad, kDigital); });
}

void CTabUserSpecification::FillTopologyList() {
  // The blocker silences the list's signals during the clear, the new items and the index change,
  // so listeners such as currentIndexChanged see none of the rebuild.
  const QSignalBlocker block(m_topology);
  m_topology->clear();
  for (const CEnumMember& m : TL_TOP.members) m_topology->addItem(QString::fromUtf8(m.text.data(), m.text.size()));
  const int top = symbols().top.enumValue;
  // The loop has no break, so with duplicate values the last matching member wins. If no member
  // matches top, the list stays on the first item, which adding items made current.
  for (int i = 0; i < static_cast<int>(TL_TOP.members.size()); ++i)
    if (TL_TOP.members[static_cast<std::size_t>(i)].value == top) m_topology->setCurrentIndex(i);
}

void CTabUserSpecification::OnTopologyChosen(int position) {
  // An index outside the member list, such as -1, is ignored with no message and no refresh.
  if (position < 0 || position >= static_cast<int>(TL_TOP.members.size())) return;
  const int chosen = TL_TOP.members[static_cast<std::size_t>(position)].value;
  // ChooseMember returns a message only when it refuses the member, and that message is shown as a
  // warning.
  if (const auto refused = edit().ChooseMember(symbols().top.ordinal, chosen))
    ShowInputMessage(this, QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(*refused));
  // The refresh runs whether or not the choice was accepted, so after a refusal FillTopologyList
  // puts the list back on the stored topology.
  OnUpdate(kHintAll);
}

void CTabUserSpecification::OnUpdate(int hint) {
  RefreshBindings(hint);
  const CSymbols& s = symbols();
  // The tooltip joins the top symbol's name and description and is set once, on the first refresh.
  if (hint == kHintFirstRefresh) m_topology->setToolTip(QString::fromStdString(s.top.name + " - " + s.top.description));
  FillTopologyList();
  CheckRadios(m_ad, s.ad, kAnalog, kDigital);
  // The first refresh skips the broadcast. Every later one, including the kHintAll refresh after a
  // topology choice, tells all views that the technology may have changed.
  if (hint != kHintFirstRefresh) UpdateAllViews(kHintTechnology);
}

}  // namespace vek
