/*
 * Fits the design's plant model to a measured curve and shows the fit. The memory list holds only
 * non-empty measurement memories; ChosenPlant takes the chosen curve either as the plant itself
 * or, in loop mode, extracts a plant from it with the design's symbols. Fit parses the optional
 * frequency bounds, runs FitPlantModel into m_result and hands it to ShowResult, which fills the
 * value table and the gain, phase and residual plots. ExtractToMemory instead stores an extracted
 * plant through the document and refreshes the list. Every failure ends as text in the status
 * label.
 */
#include "ui/response/plant_fit_dialog.h"

#include <cmath>
#include <numbers>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "bode/bode_data.h"
#include "bode/memory_curve.h"
#include "control/plant_extraction.h"
#include "model/design_edits.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/vek_doc.h"
#include "ui/graph/mfc_ctrl_graph.h"

namespace vek {

namespace {

// Converts the measured phase to degrees for its plot; the fitted phase and the residuals are
// plotted as FitPlantModel returns them.
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
// The gain and phase plots draw the measurement and the fit under these two ids.
constexpr int kMeasuredSeries = 0;
constexpr int kFittedSeries = 1;
// The residual plot reuses ids 0 and 1, so removing kMeasuredSeries and kFittedSeries from it also
// removes these.
constexpr int kResidualGain = 0;
constexpr int kResidualPhase = 1;
constexpr ColourRef kBlackColour = 0x000000;
constexpr ColourRef kRedColour = 0x0000FF;  // the graph's colours are 0x00BBGGRR
constexpr ColourRef kBlueColour = 0xFF0000;

// All three plots share this look; both axes range themselves to the data, the frequency axis on a
// log scale.
void SetUpPlot(CMfcCtrlGraph& plot, const char* yTitle) {
  plot.backColour = 0xFFFFFF;
  plot.plotColour = 0xFFFFFF;
  plot.gridColour = 0xE1E1E1;
  plot.textColour = kBlackColour;
  plot.title.text.clear();
  plot.yTitle.text = yTitle;
  plot.xTitle.text = "Frequency (Hz)";
  plot.xAxis.logScale = true;
  plot.xAxis.autoRange = true;
  plot.yAxis.autoRange = true;
  plot.setMinimumHeight(120);
}

// Four significant digits and the unit after a space: 12.3456 with "V" gives "12.35 V", an empty
// unit gives just "12.35".
std::string Shown(double v, const std::string& unit) {
  return CFormat("%.4g", v) + (unit.empty() ? "" : " " + unit);
}

}  // namespace

CPlantFitDialog::CPlantFitDialog(CVekDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc) {
  setWindowTitle(QStringLiteral("Measured Plant and Model Fit"));
  auto* layout = new QVBoxLayout(this);

  auto* form = new QFormLayout;
  m_memory = new QComboBox(this);
  m_memory->setObjectName(QStringLiteral("fitMemory"));
  // Needs m_memory to exist, so it follows its creation.
  FillMemoryList();
  form->addRow(QStringLiteral("Measurement memory:"), m_memory);
  m_isPlant = new QRadioButton(QStringLiteral("use as plant (the measurement is the plant)"), this);
  m_isLoop = new QRadioButton(QStringLiteral("extract plant (the measurement is the loop)"), this);
  m_isLoop->setObjectName(QStringLiteral("isLoop"));
  // Plant mode is the default, which is why the extract button starts disabled below.
  m_isPlant->setChecked(true);
  auto* kind = new QVBoxLayout;
  kind->addWidget(m_isPlant);
  kind->addWidget(m_isLoop);
  form->addRow(QStringLiteral("The measurement:"), kind);
  auto* range = new QHBoxLayout;
  m_from = new QLineEdit(this);
  m_from->setObjectName(QStringLiteral("fitFrom"));
  m_from->setPlaceholderText(QStringLiteral("lowest"));
  m_to = new QLineEdit(this);
  m_to->setObjectName(QStringLiteral("fitTo"));
  m_to->setPlaceholderText(QStringLiteral("highest"));
  range->addWidget(m_from);
  range->addWidget(new QLabel(QStringLiteral("to"), this));
  range->addWidget(m_to);
  range->addWidget(new QLabel(QStringLiteral("Hz"), this));
  form->addRow(QStringLiteral("Fit from:"), range);
  m_holdGain = new QCheckBox(QStringLiteral("hold the modulator gain and fit Rdcr instead"), this);
  form->addRow(QString(), m_holdGain);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  auto* fit = new QPushButton(QStringLiteral("Fit Model"), this);
  fit->setObjectName(QStringLiteral("fitButton"));
  auto* extract = new QPushButton(QStringLiteral("Extract to Memory"), this);
  extract->setObjectName(QStringLiteral("extractButton"));
  connect(fit, &QPushButton::clicked, this, [this] { Fit(); });
  connect(extract, &QPushButton::clicked, this, [this] { ExtractToMemory(); });
  // The extract button follows the loop choice; toggled is not sent for the initial state, so the
  // next line sets it to match.
  connect(m_isLoop, &QRadioButton::toggled, extract, &QWidget::setEnabled);
  extract->setEnabled(false);
  buttons->addWidget(fit);
  buttons->addWidget(extract);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("fitStatus"));
  m_status->setWordWrap(true);
  layout->addWidget(m_status);

  auto* results = new QHBoxLayout;
  m_values = new QTableWidget(0, 3, this);
  m_values->setObjectName(QStringLiteral("fitValues"));
  m_values->setHorizontalHeaderLabels({QStringLiteral("Design"), QStringLiteral("Fitted"), QString()});
  m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_values->setMinimumWidth(300);
  results->addWidget(m_values);
  auto* plots = new QVBoxLayout;
  m_gain = new CMfcCtrlGraph(this);
  m_phase = new CMfcCtrlGraph(this);
  m_residual = new CMfcCtrlGraph(this);
  SetUpPlot(*m_gain, "Gain (dB)");
  SetUpPlot(*m_phase, "Phase (deg)");
  SetUpPlot(*m_residual, "Residual (dB, deg)");
  plots->addWidget(m_gain, 1);
  plots->addWidget(m_phase, 1);
  plots->addWidget(m_residual, 1);
  results->addLayout(plots, 1);
  layout->addLayout(results, 1);

  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(close);
  resize(980, 640);
}

// Each item's data is the memory index it shows, and empty memories are skipped, so the list
// position and the memory index can differ. The memory the design displays is selected when it is
// listed; otherwise the first listed memory stays current.
void CPlantFitDialog::FillMemoryList() {
  const CBodeData& bode = m_doc.bodeData();
  m_memory->clear();
  for (int m = 0; m < kBodeMemories; ++m) {
    if (bode.IsEmpty(m)) continue;
    m_memory->addItem(QString::fromStdString(bode.memoryName[static_cast<std::size_t>(m)]), m);
  }
  const int shown = m_memory->findData(m_doc.symbols().measurement_disp.enumValue);
  if (shown >= 0) m_memory->setCurrentIndex(shown);
}

bool CPlantFitDialog::ChosenPlant(MeasuredCurve& plant, std::string& error) {
  // Only when the list is empty, that is when no memory holds a curve.
  if (m_memory->currentIndex() < 0) {
    error = "No measurement memory holds a curve: import a measurement first.";
    return false;
  }
  const MeasuredCurve curve = CurveOfMemory(m_doc.bodeData(), m_memory->currentData().toInt());
  // In plant mode the chosen curve is used unchanged.
  if (!m_isLoop->isChecked()) {
    plant = curve;
    return true;
  }
  // Loop mode: the plant is derived from the measured loop and the design's symbols; on failure
  // error holds the reason.
  return ExtractPlant(m_doc.symbols(), curve, plant, error);
}

bool CPlantFitDialog::Fit() {
  MeasuredCurve plant;
  std::string error;
  PlantFitOptions options;
  // The box is worded the other way round: checked means the gain is held and Rdcr fitted, so the
  // series resistance is held only while it is unchecked.
  options.holdSeriesResistance = !m_holdGain->isChecked();
  // Each bound is optional: an empty field leaves the option's default. A value that does not
  // parse, is zero or negative, or is NaN (which fails the > 0 test) stops the fit before any
  // curve is read.
  for (const auto& [field, target] : {std::pair{m_from, &options.fromHz}, std::pair{m_to, &options.toHz}}) {
    const std::string text = field->text().trimmed().toStdString();
    if (text.empty()) continue;
    const auto v = ParseSiValue(text);
    if (!v || !(*v > 0)) {
      m_status->setText(QStringLiteral("\"%1\" is no frequency in Hz.").arg(field->text()));
      return false;
    }
    *target = *v;
  }
  // The fit runs only when a plant was obtained; either step's reason goes to the status label and
  // ShowResult is skipped.
  if (!ChosenPlant(plant, error) || !FitPlantModel(m_doc.symbols(), plant, options, m_result, error)) {
    m_status->setText(QString::fromStdString(error));
    return false;
  }
  ShowResult(plant);
  return true;
}

bool CPlantFitDialog::ExtractToMemory() {
  std::string error;
  int target = -1;
  if (m_memory->currentIndex() < 0) {
    error = "No measurement memory holds a curve: import a measurement first.";
  } else if ((target = ExtractPlant(m_doc, m_memory->currentData().toInt(), false, error)) >= 0) {
    FillMemoryList();
    m_status->setText(
        QStringLiteral("The extracted plant is in memory %1 and is the Generic design's plant.").arg(target));
    return true;
  }
  m_status->setText(QString::fromStdString(error));
  return false;
}

// Rows follow m_result.parameters, named in the vertical header, with the design value, the fitted
// value and "held" for parameters the fit kept. The measured curve comes from plant; the fitted
// curve and both residuals come from m_result's own frequencies.
void CPlantFitDialog::ShowResult(const MeasuredCurve& plant) {
  m_values->setRowCount(static_cast<int>(m_result.parameters.size()));
  QStringList names;
  for (std::size_t i = 0; i < m_result.parameters.size(); ++i) {
    const FitParameter& p = m_result.parameters[i];
    names << QString::fromStdString(p.name);
    const int row = static_cast<int>(i);
    m_values->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(Shown(p.design, p.unit))));
    m_values->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(Shown(p.fitted, p.unit))));
    m_values->setItem(row, 2, new QTableWidgetItem(p.held ? QStringLiteral("held") : QString()));
  }
  m_values->setVerticalHeaderLabels(names);
  m_values->resizeColumnsToContents();
  // Three significant digits each, so an rms gain residual of 0.04567 shows as 0.0457.
  m_status->setText(QStringLiteral("%1 points fitted; residual %2 dB, %3\u00b0 (rms).")
                        .arg(m_result.frequency.size())
                        .arg(m_result.rmsGainDb, 0, 'g', 3)
                        .arg(m_result.rmsPhaseDeg, 0, 'g', 3));

  // Old series are removed before new ones are added, so a repeated fit does not draw over the
  // previous one.
  for (CMfcCtrlGraph* plot : {m_gain, m_phase, m_residual}) {
    plot->RemoveSeries(kFittedSeries);
    plot->RemoveSeries(kMeasuredSeries);
  }
  m_gain->AddSeries(kMeasuredSeries, kBlackColour, kSeriesSolid);
  m_gain->AddSeries(kFittedSeries, kRedColour, kSeriesSolid);
  m_phase->AddSeries(kMeasuredSeries, kBlackColour, kSeriesSolid);
  m_phase->AddSeries(kFittedSeries, kRedColour, kSeriesSolid);
  m_residual->AddSeries(kResidualGain, kBlueColour, kSeriesSolid);
  m_residual->AddSeries(kResidualPhase, kRedColour, kSeriesSolid);
  for (std::size_t k = 0; k < plant.frequency.size(); ++k) {
    m_gain->AddPoint(plant.frequency[k], plant.gain[k], kMeasuredSeries);
    m_phase->AddPoint(plant.frequency[k], plant.phase[k] * kDegreesPerRadian, kMeasuredSeries);
  }
  for (std::size_t k = 0; k < m_result.frequency.size(); ++k) {
    m_gain->AddPoint(m_result.frequency[k], m_result.gain[k], kFittedSeries);
    m_phase->AddPoint(m_result.frequency[k], m_result.phase[k], kFittedSeries);
    m_residual->AddPoint(m_result.frequency[k], m_result.residualGainDb[k], kResidualGain);
    m_residual->AddPoint(m_result.frequency[k], m_result.residualPhaseDeg[k], kResidualPhase);
  }
  for (CMfcCtrlGraph* plot : {m_gain, m_phase, m_residual}) plot->Redraw();
}

}  // namespace vek
