/*
 * Builds the magnetics page from a radio pair for the rectifier type, rows bound to document
 * symbols, a calculation-point line between the current rows and the winding-loss rows, and a
 * closing note. Clicking a radio stores its value through ChooseRadio. OnUpdate then reflects the
 * stored value back into the pair and enables the pair from the symbol's active flag. It also
 * retitles the tab for the topology and locks the turns ratio where the topology has none.
 */
#include "ui/input/tab_user_power_stage_transformer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "ui/controls/combo_box_vek.h"
#include "ui/input/input_rules.h"

namespace vek {

namespace {
// These are the values held by the rt symbol for the two rectifier choices. ChooseRadio and
// CheckRadios both map the radios through them, so they must match that symbol's enumeration.
constexpr int kCentreTapped = 1;
constexpr int kFullWave = 2;
}  // namespace

CTabUserPowerStageTransformer::CTabUserPowerStageTransformer(CDocSignals& signals_, QWidget* parent)
    : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();
  QGroupBox* group = NewGroup(QStringLiteral("Coupled Inductor"));
  m_rt = AddRadioPair(group, QStringLiteral("Transformer Type"), QStringLiteral("Center-Tapped"),
                      QStringLiteral("Full-Wave Rectifier"));
  AddRows(group, {
                     {"Recommended (Np:1)", s.Np.ordinal, Kind::kCalcCombo},
                     {"Current Ripple (pk-pk)", s.Im_per.ordinal, Kind::kEdit, "%"},
                     {"Primary Side Inductance", s.Lm.ordinal, Kind::kCalcCombo, "µH"},
                     {"Recommended Leakage", s.Llkg.ordinal, Kind::kCalcCombo, "µH", kUnsetDecimals, true},
                     {"Coupling Cap Ripple", s.Vcc_per.ordinal, Kind::kEdit, "%"},
                     {"Coupling Capacitor", s.Cc.ordinal, Kind::kCalcCombo, "µF", kUnsetDecimals, true},
                     {"Cap RMS Current", s.ICcRms.ordinal, Kind::kCalc, "A"},
                     {"Volt-µSecond Product", s.XfrmrVs.ordinal, Kind::kCalc, "V.µS"},
                     {"Mag. Current (pk-pk)", s.Im_sat.ordinal, Kind::kCalc, "mA"},
                     {"Primary Current (pk)", s.IpriPk.ordinal, Kind::kCalc, "A"},
                     {"Primary RMS Current", s.IpriRms.ordinal, Kind::kCalc, "A"},
                     {"Secondary Current (pk)", s.IsecPk.ordinal, Kind::kCalc, "A"},
                     {"Secondary RMS Current", s.IsecRms.ordinal, Kind::kCalc, "A"},
                     {"DCM/CCM Boundary", s.Pout_dcm.ordinal, Kind::kCalc, "W"},
                 });
  // Placing the call between the two AddRows calls puts the calculation-point line after the
  // DCM/CCM boundary row and ahead of the winding resistances.
  AddCalculationPointLine(group);
  AddRows(group, {
                     {"Pri. Winding Resistance", s.Rxtp.ordinal, Kind::kCalcCombo, "mΩ"},
                     {"Sec. Winding Resistance", s.Rxts.ordinal, Kind::kCalcCombo, "mΩ"},
                     {"Copper Losses", s.XfrmrLoss_Cu.ordinal, Kind::kCalc, "W"},
                     {"PLB Remaining (core loss)", s.XfrmrLoss.ordinal, Kind::kCalc, "W"},
                     {"Bias Winding Voltage (if applicable)", s.Vbias.ordinal, Kind::kEdit, "V"},
                 });
  // The closing note is added last, so it follows the winding and loss rows.
  AddLine(group, QStringLiteral("Note: RMS/Average values are per winding."));
  FinishLayout();

  // A click only writes rt; the checked state shown is whatever OnUpdate reads back from the
  // symbol.
  connect(m_rt.first, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().rt, kCentreTapped); });
  connect(m_rt.second, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().rt, kFullWave); });
}

void CTabUserPowerStageTransformer::OnUpdate(int hint) {
  RefreshBindings(hint);
  const CSymbols& s = symbols();
  CheckRadios(m_rt, s.rt, kCentreTapped, kFullWave);
  // Both radios follow the single active flag of rt, so they are always enabled or disabled
  // together.
  EnableRadios(m_rt, s.rt.active, s.rt.active);
  ShowCalculationPoint();
  // As on the output filter page, a title is emitted only when TransformerTabText gives one for
  // the topology.
  if (const auto text = TransformerTabText(s.top.enumValue)) emit TabTextChanged(*text);
  // The inverting buck-boost has a plain inductor: there is no turns ratio to enter.
  if (CComboBoxVek* np = ComboOf(s.Np.ordinal); np && np->lineEdit()) {
    // This is worked out again on every refresh, so leaving the inverting buck-boost makes the
    // ratio editable again; a combo without a line edit is left untouched.
    const bool fixed = s.top.enumValue == kInvertingBuckBoost;
    np->lineEdit()->setReadOnly(fixed);
    np->lineEdit()->setEnabled(!fixed);
  }
}

}  // namespace vek
