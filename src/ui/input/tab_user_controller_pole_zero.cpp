#include "ui/input/tab_user_controller_pole_zero.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/enumerations.h"
#include "model/symbols.h"
#include "ui/controls/combo_enum.h"
#include "ui/controls/edit_double.h"
#include "ui/input/input_messages.h"
#include "ui/input/input_rules.h"
#include "ui/picture/picture.h"

namespace vek {

namespace {
constexpr int kOpAmp = 0;
constexpr int kTransconductance = 1;
constexpr int kAutomatic = 0;
constexpr int kManual = 1;
}  // namespace

CTabUserControllerPoleZero::CTabUserControllerPoleZero(CDocSignals& signals_, QWidget* parent)
    : CInputPage(signals_, parent) {
  const CSymbols& s = symbols();

  QGroupBox* type = NewGroup(QStringLiteral("Controller Type"));
  AddRows(type, {{"", s.type.ordinal, Kind::kList}});
  m_ot = AddRadioPair(type, {}, QStringLiteral("Op-amp"), QStringLiteral("Transconductance Amp"));
  AddRows(type, {{"Transconductance Factor gm", s.gm.ordinal, Kind::kEdit, "µMho/µS"}});

  QGroupBox* pwm = NewGroup(QStringLiteral("PWM Parameters"));
  AddRows(pwm, {{"PWM Ramp Height (pk-pk)", s.Vramp.ordinal, Kind::kEdit, "V"}});

  QGroupBox* sense = NewGroup(QStringLiteral("Current Sense and Slope Compensation"));
  AddRows(sense, {
                     {"Current Sense Gain <", s.RI.ordinal, Kind::kCalcCombo, "V/A"},
                     {"Magnetizing \"Free\" Ramp", s.Ve_mag.ordinal, Kind::kCalc, "V(pk-pk)"},
                     {"Optimal External Ramp", s.Ve_opt.ordinal, Kind::kCalc, "V(pk-pk)"},
                     {"Amount of Ramp to Add", s.Ve_ext.ordinal, Kind::kCalcCombo, "V(pk-pk)"},
                     {"Ramp Slope", s.Ve_ext_slope.ordinal, Kind::kCalc, "mV/usec"},
                     {"V. on Current Sense Pin", s.Vsense.ordinal, Kind::kCalc, "V"},
                 });

  QGroupBox* poles = NewGroup(QStringLiteral("Controller Poles and Zeros"));
  m_am = AddRadioPair(poles, {}, QStringLiteral("Automatic placement"), QStringLiteral("Manual placement"));
  AddRows(poles, {
                     {"Pole at the origin", s.Fcp0.ordinal, Kind::kCalcCombo, "Hz"},
                     {"First Pole", s.Fcp1.ordinal, Kind::kCalcCombo, "Hz"},
                     {"Second Pole", s.Fcp2.ordinal, Kind::kCalcCombo, "Hz"},
                     {"First Zero", s.Fcz1.ordinal, Kind::kCalcCombo, "Hz"},
                     {"Second Zero", s.Fcz2.ordinal, Kind::kCalcCombo, "Hz"},
                 });

  // The compensator's transfer function above its asymptotic magnitude sketch.
  auto* pictures = new QWidget(this);
  auto* column = new QVBoxLayout(pictures);
  column->setContentsMargins(0, 0, 0, 0);
  m_function = new CPicture(pictures);
  m_function->setObjectName(QStringLiteral("compensatorFunction"));
  m_sketch = new CPicture(pictures);
  m_sketch->setObjectName(QStringLiteral("compensatorSketch"));
  m_function->setMinimumSize(240, 110);
  m_sketch->setMinimumSize(240, 150);
  column->addWidget(m_function);
  column->addWidget(m_sketch);
  column->addStretch(1);
  AddToColumn(pictures, 1);
  FinishLayout();

  connect(m_ot.first, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().ot, kOpAmp); });
  connect(m_ot.second, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().ot, kTransconductance); });
  connect(m_am.first, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().am, kAutomatic); });
  connect(m_am.second, &QRadioButton::clicked, this, [this] { ChooseRadio(symbols().am, kManual); });
  // A choice from a list recalculates with "everything changed", so the page cannot tell from that
  // refresh that the type was just chosen. This connection runs after the page's own handler has
  // stored the choice and recalculated, and refreshes the page once more as "type changed", which
  // checks the choice against the topology and control mode.
  if (CComboEnum* list = ListOf(s.type.ordinal))
    connect(list, &CComboEnum::DefaultComMsg, this, [this](CComboEnum*, int ordinal) { OnUpdate(ordinal); });
}

void CTabUserControllerPoleZero::OnUpdate(int hint) {
  RefreshBindings(hint);
  const CSymbols& s = symbols();
  const int top = s.top.enumValue;
  const int ctrl = s.ctrl.enumValue;
  const int type = s.type.enumValue;

  // 1. Check a fresh compensator choice against what suits the topology and control mode.
  QString caution;
  if (hint == s.type.ordinal) {
    const auto ideal = IdealCompensatorType(ctrl, top);
    if (ideal && *ideal != type)
      caution = QStringLiteral("This controller type is not ideal for the selected topology and control mode.");
  }

  // 2. Pictures of the chosen compensator.
  m_function->Load(CompensatorFunctionPicture(type));
  m_sketch->Load(CompensatorSketchPicture(type));

  // 3./4. Which amplifier can be used.
  CEditDouble* gm = EditOf(s.gm.ordinal);
  if (s.ad.enumValue == kDigital) {
    EnableRadios(m_ot, false, false);
    if (gm) {
      gm->SetNotApplicable(true);
      gm->setEnabled(false);
    }
  } else {
    if (type != kTypeIII && s.isolated.enumValue != kIsolated) {
      EnableRadios(m_ot, true, true);
    } else {
      // A transconductance amplifier cannot build a Type III network, nor drive the optocoupler. The
      // recalculation already chose the op-amp; a refresh only shows, it never recalculates.
      EnableRadios(m_ot, true, false);
    }
    if (gm) gm->setEnabled(s.ot.enumValue == kTransconductance);
  }

  // 5.
  if (!caution.isEmpty()) ShowInputMessage(this, QMessageBox::NoIcon, QStringLiteral("Caution"), caution);

  // 6.
  CheckRadios(m_ot, s.ot, kOpAmp, kTransconductance);
  CheckRadios(m_am, s.am, kAutomatic, kManual);
}

}  // namespace vek
