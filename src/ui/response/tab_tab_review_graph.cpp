/*
 * Shows the design's frequency response: check boxes and cursor read-outs per curve, lists
 * choosing the measurement and plant memories, controls for the quantised and sampled digital
 * loop, the stability figures and two Bode plots, gain above phase. Refresh is the common path: it
 * sets the boxes and lists from the symbols, evaluates the digital loop into m_digital, redraws
 * both plots in UpdateGraph and fills the figures. Box states are stored in the document through
 * the design editor, except right after a design is loaded, when the stored states set the boxes.
 * Mouse movement over either plot draws a cursor line and fills the read-outs.
 */
#include "ui/response/tab_tab_review_graph.h"

#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "bode/measured_margins.h"
#include "bode/measured_phase.h"
#include "coefficients/firmware_controller.h"
#include "control/loop_analysis.h"
#include "control/loop_verdict.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "ui/graph/mfc_ctrl_graph.h"
#include "ui/response/bode_series.h"

namespace vek {

namespace {

using namespace bode_series;

// Shown in every figure and read-out that does not apply to the current design or display.
const char* const kNotAvailable = "n/a";

// Indexed by curve id kPlant to kSpice (0 to 4), the same index as m_curveBox and the series ids,
// so the order must stay as it is.
int CSymbols::*const kDisplayState[] = {&CSymbols::DisplayPlant, &CSymbols::DisplayComp, &CSymbols::DisplayOpen,
                                        &CSymbols::DisplayBode, &CSymbols::DisplaySpice};

// The length is taken from the string, so the whole text is converted even past an embedded zero
// byte.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Index of the entry of freqs nearest to f; the first one on ties and when no distance compares.
std::size_t NearestIndex(const std::vector<double>& freqs, double f) {
  // An empty vector returns 0, so callers check for data before indexing with the result.
  std::size_t best = 0;
  double bestDistance = std::fabs(freqs.empty() ? 0.0 : freqs[0] - f);
  for (std::size_t i = 1; i < freqs.size(); ++i) {
    const double d = std::fabs(freqs[i] - f);
    // Strict < keeps the first entry on ties: for {100, 300} and f = 200 the result is 0; for
    // {100, 1000, 10000} and f = 700 it is 1. A NaN first distance is replaced by the first
    // distance that is a number.
    if (d < bestDistance || (std::isnan(bestDistance) && !std::isnan(d))) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// Read-only and without focus, so tabbing through the page skips the read-outs.
QLineEdit* NewReadOut(QWidget* parent, const char* name, int width) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::NoFocus);
  field->setMinimumWidth(width);
  return field;
}

}  // namespace

CTabTabReviewGraph::CTabTabReviewGraph(CDocSignals& signals_, QWidget* parent) : CReviewPage(signals_, parent) {
  // The widgets must exist before their first states are set.
  BuildControls();
  // Initialisation: the boxes' first states; the measurement box follows whether one is loaded.
  m_curveBox[kPlant]->setChecked(true);
  m_curveBox[kLoop]->setChecked(true);
  m_measured180->setChecked(true);
  m_curveBox[kComp]->setChecked(false);
  m_curveBox[kSpice]->setChecked(false);
  m_plant180->setChecked(false);
  // The measured curve starts on only when a measurement is loaded.
  m_curveBox[kMeasured]->setChecked(MeasurementLoaded());

  // First frames: 50 Hz to 1 MHz on a log scale, gain -120 to 120 dB in 20 dB steps, phase -180 to
  // 180 degrees in 45 degree steps; UpdateGraph later replaces the vertical frames with the
  // design's.
  InitialisePlot(*m_gain, "Magnitude (dB)", -120, 120, 20);
  InitialisePlot(*m_phase, "Phase (Degrees)", -180, 180, 45);
}

void CTabTabReviewGraph::BuildControls() {
  // --- Bode plot group: curve boxes with their cursor read-outs, measurement choices ---
  m_bodeGroup = new QGroupBox(QStringLiteral("Bode Plot "), this);
  m_bodeGroup->setObjectName(QStringLiteral("bodePlotGroup"));
  // The three tables are indexed by curve id, in the order kPlant, kComp, kLoop, kMeasured,
  // kSpice.
  static const char* const kBoxText[] = {"Plant - blue", "Comp - red", "Loop - green", "Measured - blk", "Spice - blk"};
  static const char* const kBoxName[] = {"plantBox", "compBox", "loopBox", "measuredBox", "spiceBox"};
  static const char* const kCursorName[] = {"plantCursor", "compCursor", "loopCursor", "measuredCursor", "spiceCursor"};
  for (int c = 0; c < kCurveCount; ++c) {
    m_curveBox[c] = new QCheckBox(QString::fromUtf8(kBoxText[c]), m_bodeGroup);
    m_curveBox[c]->setObjectName(QString::fromLatin1(kBoxName[c]));
    m_cursor[c] = NewReadOut(m_bodeGroup, kCursorName[c], 124);
    // clicked is sent only for the user's clicks, not for setChecked, so Refresh can set the boxes
    // without calling OnCurveBox again.
    connect(m_curveBox[c], &QCheckBox::clicked, this, [this, c] { OnCurveBox(c); });
  }
  m_measured180 = new QCheckBox(QStringLiteral("-180 ph"), m_bodeGroup);
  m_measured180->setObjectName(QStringLiteral("measured180"));
  m_plant180 = new QCheckBox(QStringLiteral("-180 ph"), m_bodeGroup);
  m_plant180->setObjectName(QStringLiteral("plant180"));
  // clicked again, so the states Refresh writes into these boxes do not come back as edits.
  connect(m_measured180, &QCheckBox::clicked, this, [this] { OnMeasured180(); });
  connect(m_plant180, &QCheckBox::clicked, this, [this] { OnPlant180(); });

  const CSymbols& s = doc().symbols();
  m_measurementList = new QComboBox(m_bodeGroup);
  m_measurementList->setObjectName(QStringLiteral("measurementList"));
  m_measurementList->setToolTip(FromUtf8(s.measurement_disp.name + " - " + s.measurement_disp.description));
  m_plantList = new QComboBox(m_bodeGroup);
  m_plantList->setObjectName(QStringLiteral("plantList"));
  m_plantList->setToolTip(FromUtf8(s.plant_measurement_disp.name + " - " + s.plant_measurement_disp.description));
  for (QComboBox* list : {m_measurementList, m_plantList}) {
    // Trace names can be long: the closed list keeps its width, the open one shows them whole.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(13);
  }
  // activated is sent only for the user's choice, not for setCurrentIndex in FillMemoryLists, so
  // refilling a list never stores a choice.
  connect(m_measurementList, &QComboBox::activated, this, [this](int index) { OnMeasurementChosen(index); });
  connect(m_plantList, &QComboBox::activated, this, [this](int index) { OnPlantMemoryChosen(index); });

  // One row per curve; each measured memory list sits under the curve it feeds.
  auto* bodeLayout = new QGridLayout(m_bodeGroup);
  bodeLayout->setHorizontalSpacing(6);
  bodeLayout->setVerticalSpacing(3);
  const auto addCurve = [&](int curve, int row) {
    bodeLayout->addWidget(m_curveBox[curve], row, 0);
    bodeLayout->addWidget(m_cursor[curve], row, 1);
  };
  addCurve(kPlant, 0);
  addCurve(kComp, 1);
  addCurve(kLoop, 2);
  addCurve(kMeasured, 3);
  bodeLayout->addWidget(m_measurementList, 4, 0);
  bodeLayout->addWidget(m_measured180, 4, 1);
  addCurve(kSpice, 5);
  bodeLayout->addWidget(m_plantList, 6, 0);
  bodeLayout->addWidget(m_plant180, 6, 1);
  // The quantised loop: the controller as the chosen firmware format holds it (digital designs).
  m_quantisedBox = new QCheckBox(QStringLiteral("Quantised - mag"), m_bodeGroup);
  m_quantisedBox->setObjectName(QStringLiteral("quantisedBox"));
  m_quantisedBox->setToolTip(
      QStringLiteral("The loop with the coefficients as the chosen firmware format holds them (digital control only)"));
  m_quantisedFormat = new QComboBox(m_bodeGroup);
  m_quantisedFormat->setObjectName(QStringLiteral("quantisedFormat"));
  // Each item's data is the format as an int; EvaluateDigitalLoop casts it back.
  for (FirmwareFormat f : kFirmwareFormats) {
    const std::string_view caption = FirmwareFormatCaption(f);
    m_quantisedFormat->addItem(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                               static_cast<int>(f));
  }
  m_quantisedFormat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_quantisedFormat->setMinimumContentsLength(13);
  // Any change of the quantised controls refreshes the whole page with kHintAll.
  connect(m_quantisedBox, &QCheckBox::clicked, this, [this] { Refresh(kHintAll); });
  connect(m_quantisedFormat, &QComboBox::activated, this, [this] { Refresh(kHintAll); });
  // Where the modulator moves its edge after the sample: the sampled-data loop's extra delay.
  m_modulator = new QComboBox(m_bodeGroup);
  m_modulator->setObjectName(QStringLiteral("modulatorChoice"));
  m_modulator->setToolTip(QStringLiteral(
      "Modulator of the sampled-data loop: the delay from the sample to the edge the PWM moves (D·Ts trailing "
      "edge, (1 - D)·Ts leading edge, D·Ts/2 symmetric), on top of the Pure Time Delay"));
  // Each item's data is the ModulatorSampling value as an int, read back in EvaluateDigitalLoop.
  const std::pair<ModulatorSampling, const char*> kModulators[] = {
      {ModulatorSampling::kAligned, "Sampled at the moving edge"},
      {ModulatorSampling::kTrailing, "Trailing-edge PWM"},
      {ModulatorSampling::kLeading, "Leading-edge PWM"},
      {ModulatorSampling::kSymmetric, "Symmetric PWM"}};
  for (const auto& [m, caption] : kModulators) m_modulator->addItem(QString::fromUtf8(caption), static_cast<int>(m));
  connect(m_modulator, &QComboBox::activated, this, [this] { Refresh(kHintAll); });
  bodeLayout->addWidget(m_quantisedBox, 7, 0);
  bodeLayout->addWidget(m_quantisedFormat, 7, 1);
  bodeLayout->addWidget(new QLabel(QStringLiteral("Sampled loop:"), m_bodeGroup), 8, 0);
  bodeLayout->addWidget(m_modulator, 8, 1);
  bodeLayout->setColumnStretch(1, 1);
  // The empty last row takes the spare height, keeping the controls at the top of the group.
  bodeLayout->setRowStretch(9, 1);

  // --- Stability: nominal and measured rows ---
  auto* stability = new QGroupBox(QStringLiteral("Stability"), this);
  auto* stabilityLayout = new QGridLayout(stability);
  stabilityLayout->setHorizontalSpacing(6);
  stabilityLayout->setVerticalSpacing(3);
  static const char* const kColumn[] = {"Fx", "P.m.", "G.m.", "Slope at Fx", "RHPZ"};
  static const char* const kFigureName[] = {"Fx", "Pm", "Gm", "Slope", "Rhpz"};
  static const int kFigureWidth[] = {64, 48, 48, 84, 64};
  // Each figure has its own column f + 1, with the nominal read-out in row 1 and the measured one
  // in row 2; object names join the row and the figure, such as "nominalPm".
  for (int f = 0; f < kFigureCount; ++f) {
    auto* heading = new QLabel(QString::fromLatin1(kColumn[f]), stability);
    heading->setAlignment(Qt::AlignCenter);
    stabilityLayout->addWidget(heading, 0, f + 1);
    m_nominal[f] = NewReadOut(stability, ("nominal" + std::string(kFigureName[f])).c_str(), kFigureWidth[f]);
    m_measured[f] = NewReadOut(stability, ("measured" + std::string(kFigureName[f])).c_str(), kFigureWidth[f]);
    stabilityLayout->addWidget(m_nominal[f], 1, f + 1);
    stabilityLayout->addWidget(m_measured[f], 2, f + 1);
  }
  stabilityLayout->addWidget(new QLabel(QStringLiteral("Nominal"), stability), 1, 0);
  stabilityLayout->addWidget(new QLabel(QStringLiteral("Measured"), stability), 2, 0);
  static const char* const kDigitalName[] = {"Fx", "Pm", "Gm"};
  // The quantised and sampled rows have only the first three figures, Fx, Pm and Gm; the warning
  // label fills columns 4 and 5 of both rows.
  for (int f = 0; f < 3; ++f) {
    m_quantised[f] = NewReadOut(stability, ("quantised" + std::string(kDigitalName[f])).c_str(), kFigureWidth[f]);
    m_sampled[f] = NewReadOut(stability, ("sampled" + std::string(kDigitalName[f])).c_str(), kFigureWidth[f]);
    stabilityLayout->addWidget(m_quantised[f], 3, f + 1);
    stabilityLayout->addWidget(m_sampled[f], 4, f + 1);
  }
  auto* quantisedLabel = new QLabel(QStringLiteral("Quantised"), stability);
  quantisedLabel->setToolTip(QStringLiteral("The loop with the controller as the chosen firmware format holds it"));
  auto* sampledLabel = new QLabel(QStringLiteral("Sampled"), stability);
  sampledLabel->setToolTip(QStringLiteral(
      "The sampled-data loop: the plant behind a zero-order hold and the computation delay, with the discrete "
      "controller"));
  stabilityLayout->addWidget(quantisedLabel, 3, 0);
  stabilityLayout->addWidget(sampledLabel, 4, 0);
  m_quantisedWarning = new QLabel(stability);
  m_quantisedWarning->setObjectName(QStringLiteral("quantisedWarning"));
  m_quantisedWarning->setWordWrap(true);
  m_quantisedWarning->setStyleSheet(QStringLiteral("color: #c00000"));
  stabilityLayout->addWidget(m_quantisedWarning, 3, 4, 2, 2);

  // --- Stability sweep: min / max over the operating range ---
  auto* sweep = new QGroupBox(QStringLiteral("Stability Sweep (min/max)"), this);
  auto* sweepLayout = new QGridLayout(sweep);
  sweepLayout->setHorizontalSpacing(6);
  sweepLayout->setVerticalSpacing(3);
  static const char* const kSweepLabel[] = {"Fx:", "P.m.:", "G.m.:", "Slope at Fx:", "RHPZ:"};
  // Two columns of three: f % 3 is the row and (f / 3) * 2 the label column, so Slope (f = 3)
  // lands in row 0, columns 2 and 3, and RHPZ (f = 4) in row 1.
  for (int f = 0; f < kFigureCount; ++f) {
    m_sweep[f] = NewReadOut(sweep, ("sweep" + std::string(kFigureName[f])).c_str(), f < 3 ? 104 : 128);
    const int row = f % 3;
    const int column = (f / 3) * 2;
    sweepLayout->addWidget(new QLabel(QString::fromLatin1(kSweepLabel[f]), sweep), row, column);
    sweepLayout->addWidget(m_sweep[f], row, column + 1);
  }

  auto* figures = new QVBoxLayout;
  figures->addWidget(stability);
  figures->addWidget(sweep);

  auto* top = new QHBoxLayout;
  top->addWidget(m_bodeGroup);
  top->addLayout(figures, 1);

  // --- The two plots share the remaining height equally, gain above phase ---
  m_gain = new CMfcCtrlGraph(this);
  m_gain->setObjectName(QStringLiteral("gainPlot"));
  m_phase = new CMfcCtrlGraph(this);
  m_phase->setObjectName(QStringLiteral("phasePlot"));
  // Both plots use the same handlers, which take the sending plot as their argument and ignore any
  // other graph.
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    connect(plot, &CMfcCtrlGraph::MouseMoved, this, &CTabTabReviewGraph::OnGraphMouseMove);
    connect(plot, &CMfcCtrlGraph::MouseLeft, this, &CTabTabReviewGraph::OnGraphMouseLeave);
  }

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(4, 4, 4, 3);
  page->setSpacing(4);
  page->addLayout(top);
  page->addWidget(m_gain, 1);
  page->addWidget(m_phase, 1);
}

void CTabTabReviewGraph::InitialisePlot(CMfcCtrlGraph& plot, const char* yTitle, double yMin, double yMax,
                                        double yStep) {
  plot.yTitle.text = yTitle;
  plot.xTitle.text = "Frequency (Hz)";
  plot.yTitle.fontHeight = kAxisTitleFont;
  plot.xTitle.fontHeight = kAxisTitleFont;
  // Both plots go without a chart title: the axis titles say what they show, and the height is
  // better spent on the curves.
  plot.title.text.clear();
  plot.xAxis.logScale = true;
  plot.xAxis.autoRange = false;
  plot.xAxis.min = 50;
  plot.xAxis.max = 1000000;
  plot.xAxis.majorStep = 0;
  plot.xAxis.minorStep = 0;
  plot.yAxis.autoRange = false;
  plot.yAxis.min = yMin;
  plot.yAxis.max = yMax;
  plot.yAxis.majorStep = yStep;
  plot.yAxis.minorStep = 0;
}

bool CTabTabReviewGraph::MeasurementLoaded() {
  return doc().measurementLoaded;
}

int CTabTabReviewGraph::MeasuredMemory() {
  const int m = doc().symbols().measurement_disp.enumValue;
  // -1 for a value outside 0 to kBodeMemories - 1; every caller tests m >= 0 before indexing the
  // memories.
  return m >= 0 && m < kBodeMemories ? m : -1;
}

void CTabTabReviewGraph::SetText(QLineEdit* field, const std::string& text) {
  field->setText(FromUtf8(text));
}

void CTabTabReviewGraph::OnUpdate(int hint) {
  Refresh(hint);
}

// The order matters: EvaluateDigitalLoop sets m_digital before UpdateGraph draws the quantised
// curve and ShowDigitalFigures shows its margins, and UpdateGraph writes the box states into the
// symbols that ShowFigures reads.
void CTabTabReviewGraph::Refresh(int hint) {
  const CSymbols& s = doc().symbols();
  const bool loaded = MeasurementLoaded();
  // The lists store a choice the moment the user makes it (OnMeasurementChosen, OnPlantMemoryChosen),
  // so here they only follow their symbols: taking the list's selection back into the symbol would
  // undo a value that a loaded design or the Generic plant's fallback has just set.

  m_curveBox[kMeasured]->setChecked(s.DisplayBode != 0);
  {
    // The box shows the displayed memory's own choice (the design's m180 when none is shown).
    const int m = MeasuredMemory();
    // No signal of the box goes out while Refresh sets it.
    const QSignalBlocker quiet(m_measured180);
    // With a loaded measurement in a valid memory the memory's own flag is shown; otherwise the
    // box is checked when the design's m180 value is 0.
    m_measured180->setChecked(loaded && m >= 0 ? doc().bodeData().minus180[static_cast<std::size_t>(m)]
                                               : s.m180.enumValue == 0);
  }
  FillMemoryLists(hint);
  EvaluateDigitalLoop();
  UpdateGraph();
  ShowFigures();
  ShowDigitalFigures();
  SetHorizontalRange();
}

// Each memory's text starts as its memory name, and a trace name replaces it for the memory that
// trace sits in: with traceMemory {2} and traceNames {"Loop A"}, memory 2 shows "Loop A". The
// trace count is the smallest of the two vector sizes and kBodeMemories, so neither vector is read
// past its end.
void CTabTabReviewGraph::FillMemoryLists(int hint) {
  const CBodeData& bode = doc().bodeData();
  std::array<std::string, kBodeMemories> texts = bode.memoryName;
  const std::size_t traces =
      std::min({bode.traceNames.size(), bode.traceMemory.size(), static_cast<std::size_t>(kBodeMemories)});
  for (std::size_t t = 0; t < traces; ++t) {
    const int memory = bode.traceMemory[t];
    if (memory >= 0 && memory < kBodeMemories) texts[static_cast<std::size_t>(memory)] = bode.traceNames[t];
  }

  const CSymbols& s = doc().symbols();
  // The lists apply while there is a measurement (the plant list to the Generic design only), as the
  // recalculation marks their symbols; a measurement imported since then counts at once.
  const bool loaded = MeasurementLoaded();
  // Each list with the symbol it shows and whether it is enabled; the plant list applies only to
  // the Generic topology.
  const std::tuple<QComboBox*, const CSymbol*, bool> lists[] = {
      {m_measurementList, &s.measurement_disp, loaded},
      {m_plantList, &s.plant_measurement_disp, loaded && s.top.enumValue == kGeneric}};
  for (const auto& [list, symbol, applies] : lists) {
    const QSignalBlocker quiet(list);
    // Refill the texts in place so an open list is not closed under the user.
    for (int i = 0; i < kBodeMemories; ++i) {
      const QString text = FromUtf8(texts[static_cast<std::size_t>(i)]);
      // Items are never removed: the first call adds all kBodeMemories items with their memory
      // index as data, later calls only replace texts, so positions and memory indices stay equal.
      if (i < list->count()) {
        list->setItemText(i, text);
      } else {
        list->addItem(text, i);
      }
    }
    // The selection is set from the symbol except on the update that this list's own choice
    // caused; a value not in the list gives index -1, which clears the selection.
    if (hint != symbol->ordinal) {
      const int index = list->findData(symbol->enumValue);
      list->setCurrentIndex(index);
    }
    list->setEnabled(applies);
  }
}

// Stores or takes the box states, rebuilds every series from nothing, adds the points of each
// shown curve, sets the vertical frames, draws the reference and crossover lines, aligns the label
// strips and redraws both plots.
void CTabTabReviewGraph::UpdateGraph() {
  const CVekDoc& d = doc();
  const CSymbols& s = d.symbols();
  CDesignEditor editor = edit();
  editor.AddLogLine("CTabTabReviewGraph::UpdateGraph");

  // Right after loading a design its saved states set the boxes once; otherwise the boxes rule.
  if (editor.TakeLoadedFromArchive()) {
    for (int c = 0; c < kCurveCount; ++c) m_curveBox[c]->setChecked(s.*kDisplayState[c] != 0);
  } else {
    for (int c = 0; c < kCurveCount; ++c) editor.SetCurveState(kDisplayState[c], m_curveBox[c]->isChecked() ? 1 : 0);
  }
  // Curves without data are switched off both in their box and in the stored state, so a later
  // load shows them off.
  if (!MeasurementLoaded()) {
    m_curveBox[kMeasured]->setChecked(false);
    editor.SetCurveState(&CSymbols::DisplayBode, 0);
  }
  // The same for the Spice curve when no Spice response exists.
  if (d.spiceResponse().empty()) {
    m_curveBox[kSpice]->setChecked(false);
    editor.SetCurveState(&CSymbols::DisplaySpice, 0);
  }

  // The margin around the plot takes the window's base colour, converted by Rgb into the graph's
  // colour format; the plot area itself stays white.
  const ColourRef window = [this] {
    const QColor c = palette().color(QPalette::Base);
    return Rgb(c.red(), c.green(), c.blue());
  }();
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    plot->backColour = window;
    plot->plotColour = 0xFFFFFF;
    plot->gridColour = 0xE1E1E1;
    plot->textColour = kBlack;
    // All eleven ids, 0 to 10, are removed before being added again, so every call starts from
    // empty series and repeated updates do not stack points.
    for (int id : {0, 1, 2, 3, 4, 7, 9, 8, 5, 6, 10}) plot->RemoveSeries(id);
    plot->AddSeries(kPlant, kBlue, kSeriesSolid);
    plot->AddSeries(kComp, kRed, kSeriesSolid);
    plot->AddSeries(kLoop, kGreen, kSeriesSolid);
    plot->AddSeries(kMeasured, kBlack, kSeriesSolid);
    plot->AddSeries(kSpice, kBlack, kSeriesSolid);
    plot->AddSeries(kFxMax, kTeal, kSeriesDashed);
    plot->AddSeries(kFxMin, kTeal, kSeriesDashed);
    plot->AddSeries(kFxNominal, kBlack, kSeriesDashed);
    plot->AddSeries(kCursor, kBlack, kSeriesDashed);
    plot->AddSeries(kReference, kBlack, kSeriesDashed);
    plot->AddSeries(kQuantised, kMagenta, kSeriesSolid);
  }
  // Drawn only when EvaluateDigitalLoop produced a result, that is for a digital design with the
  // box checked and a controller that could be built.
  if (m_digital) {
    const LoopCurve& q = m_digital->quantised;
    for (std::size_t j = 0; j < q.freq.size(); ++j) {
      m_gain->AddPoint(q.freq[j], q.gainDb[j], kQuantised);
      m_phase->AddPoint(q.freq[j], q.phase[j] * kDegreesPerRadian, kQuantised);
    }
  }

  const FrequencyResponse& r = s.NominalResponse;
  const std::size_t n = r.size();
  // The shown flags were written from the boxes just above; phases are stored in radians, so
  // -1.5708 becomes -90 degrees.
  for (std::size_t j = 0; j < n; ++j) {
    const double f = r.Freq[j];
    if (s.DisplayPlant) {
      m_gain->AddPoint(f, r.PlantGain[j], kPlant);
      m_phase->AddPoint(f, r.PlantPhase[j] * kDegreesPerRadian, kPlant);
    }
    if (s.DisplayComp) {
      m_gain->AddPoint(f, r.CompGain[j], kComp);
      m_phase->AddPoint(f, r.CompPhase[j] * kDegreesPerRadian, kComp);
    }
    if (s.DisplayOpen) {
      m_gain->AddPoint(f, r.LoopGain[j], kLoop);
      m_phase->AddPoint(f, r.LoopPhase[j] * kDegreesPerRadian, kLoop);
    }
  }

  // Starting both at 0 means the measured curve can only widen the phase frame, and the frame
  // keeps 0 degrees.
  double least = 0;
  double greatest = 0;
  const int m = MeasuredMemory();
  if (s.DisplayBode && m >= 0) {
    const CBodeData& bode = d.bodeData();
    const auto mi = static_cast<std::size_t>(m);
    // The shorter of the value and frequency vectors sets the count, so a memory whose vectors
    // differ in length is not overrun.
    const std::size_t gains = std::min(bode.gain[mi].size(), bode.gainFreq[mi].size());
    for (std::size_t i = 0; i < gains; ++i) m_gain->AddPoint(bode.gainFreq[mi][i], bode.gain[mi][i], kMeasured);
    const std::size_t phases = std::min(bode.phase[mi].size(), bode.phaseFreq[mi].size());
    const bool minus180 = bode.minus180[mi];
    for (std::size_t i = 0; i < phases; ++i) {
      // A phase that is not finite is still added as a point but does not move the frame.
      const double a = MeasuredPhaseDegrees(bode.phase[mi][i], minus180);
      if (std::isfinite(a)) {
        least = std::min(least, a);
        greatest = std::max(greatest, a);
      }
      m_phase->AddPoint(bode.phaseFreq[mi][i], a, kMeasured);
    }
  }

  if (s.DisplaySpice) {
    const SpiceLoopResponse& spice = d.spiceResponse();
    const std::size_t points = std::min({spice.spiceFrequency.size(), spice.spiceGain.size(), spice.spicePhase.size()});
    for (std::size_t i = 0; i < points; ++i) {
      m_gain->AddPoint(spice.spiceFrequency[i], spice.spiceGain[i], kSpice);
      // Spice phases are added as they are, without the radian conversion the nominal curves get.
      m_phase->AddPoint(spice.spiceFrequency[i], spice.spicePhase[i], kSpice);
    }
  }

  // The frames come from the engine (also for a response without points, so an empty design still
  // shows its grid). The measured curve may leave the phase frame: the frame then grows to the next
  // 45 degree line beyond it, so the grid keeps its round labels; it always contains 0 degrees.
  m_gain->yAxis.min = s.GainAxisMin;
  m_gain->yAxis.max = s.GainAxisMax;
  m_gain->yAxis.majorStep = 20;
  m_gain->yAxis.minorStep = 0;
  // With PhaseAxisMin -180 and a measured low of -200 degrees, floor(-200 / 45) * 45 gives -225,
  // so the frame runs from -225.
  m_phase->yAxis.min = std::min(s.PhaseAxisMin, std::floor(least / 45) * 45);
  m_phase->yAxis.max = std::max(s.PhaseAxisMax, std::ceil(greatest / 45) * 45);
  m_phase->yAxis.majorStep = 45;
  m_phase->yAxis.minorStep = 0;

  // Reference and crossover lines are drawn only when the nominal response has points.
  if (n > 0) {
    // The reference lines span the plotted frequencies within 60 Hz to 1 MHz, so they show at any
    // switching frequency rather than only when the plot reaches 1 MHz.
    const double from = std::max(kReferenceFrom, r.Freq.front());
    const double to = std::min(kReferenceTo, r.Freq.back());
    // A crossover index out of range falls back to the first point; a negative index becomes a
    // huge unsigned value and so also fails the test.
    const std::size_t k = static_cast<std::size_t>(s.CrossoverIndex) < n ? s.CrossoverIndex : 0;
    // A phase margin target of 45 degrees puts the phase reference at -135 degrees.
    const double phaseReference = s.Omd.value - 180;
    m_gain->AddPoint(from, 0, kReference);
    m_gain->AddPoint(to, 0, kReference);
    m_phase->AddPoint(from, phaseReference, kReference);
    m_phase->AddPoint(to, phaseReference, kReference);
    // Crossover markers run over the whole height of each plot.
    AddVerticalLine(kFxNominal, r.Freq[k]);
    AddVerticalLine(kFxMax, s.FxMax);
    AddVerticalLine(kFxMin, s.FxMin);
  }

  SetHorizontalRange();
  AlignPlots();
  m_gain->Redraw();
  m_phase->Redraw();
}

// Two points at the bottom and top of the frame at frequency f, in both plots.
void CTabTabReviewGraph::AddVerticalLine(int id, double f) {
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    plot->AddPoint(f, plot->yAxis.min, id);
    plot->AddPoint(f, plot->yAxis.max, id);
  }
}

// The first pass resets the minimum to 0 so a wider strip from an earlier call does not hide the
// natural widths; the second gives both plots the widest, at least kDefaultLabelStrip.
void CTabTabReviewGraph::AlignPlots() {
  // The gain labels ("-60") are narrower than the phase labels ("-180"); with a common label strip
  // both plot areas start at the same x, so equal frequencies sit above each other.
  int strip = kDefaultLabelStrip;
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    plot->yLabelStripMin = 0;
    plot->UpdateLayout();
    strip = std::max(strip, plot->yLabels.width);
  }
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    plot->yLabelStripMin = strip;
    plot->UpdateLayout();
  }
}

// The frequency frame follows the nominal response's first and last frequency, and falls back to
// the first frame when the response is empty.
void CTabTabReviewGraph::SetHorizontalRange() {
  const FrequencyResponse& r = doc().symbols().NominalResponse;
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    // Without points the plots keep the frame they were created with.
    plot->xAxis.min = r.size() > 0 ? r.Freq.front() : 50;
    plot->xAxis.max = r.size() > 0 ? r.Freq.back() : 1000000;
    plot->xAxis.majorStep = 0;
    plot->xAxis.minorStep = 0;
  }
}

// Nominal figures need the loop box checked and a response; the sweep figures need only the
// response. Red marks also appear only while there is a response.
void CTabTabReviewGraph::ShowFigures() {
  const CSymbols& s = doc().symbols();
  const bool hasResponse = s.NominalResponse.size() > 0;

  if (m_curveBox[kLoop]->isChecked() && hasResponse) {
    SetText(m_nominal[kFx], CFormat("%1.0fHz", s.Fx_calc.value));
    SetText(m_nominal[kPm], CFormat("%1.0f\u00b0", s.Omd_calc.value));
    SetText(m_nominal[kGm], GainMarginText(s.Gm_calc.value));
    SetText(m_nominal[kSlope], CFormat("%1.1fdB/dec", s.Slope.value));
  } else {
    for (int f : {kFx, kPm, kGm, kSlope}) SetText(m_nominal[f], kNotAvailable);
  }

  // Figures of an unstable or unbuildable loop are shown in red, with the reasons as their tool tip.
  const LoopVerdict verdict = JudgeLoop(s);
  std::string reasons;
  // Every reason of the verdict, one per line of the tool tip.
  for (const std::string& r : verdict.reasons) reasons += (reasons.empty() ? "" : "\n") + r;
  const auto mark = [&](QLineEdit* field, bool bad) {
    field->setStyleSheet(bad && hasResponse ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    field->setToolTip(bad && hasResponse ? FromUtf8(reasons) : QString());
  };
  mark(m_nominal[kFx], !std::isfinite(s.Fx_calc.value));
  // Written with ! so that a NaN margin also counts as bad: with a 45 degree target, 34 degrees
  // fails the 35 degree limit and is marked.
  mark(m_nominal[kPm], !(s.Omd_calc.value >= s.Omd.value - 10));
  mark(m_nominal[kGm], !(s.Gm_calc.value > 0));
  mark(m_sweep[kPm], s.PmMin < 0 || std::isnan(s.PmMin));
  mark(m_sweep[kGm], s.GmMin < 0 || std::isnan(s.GmMin));

  if (hasResponse) {
    // Crossover limits in Hz shown in kHz: 2500 shows as "2.50".
    SetText(m_sweep[kFx], CFormat("%1.2f / %1.2fkHz", s.FxMin / 1000, s.FxMax / 1000));
    SetText(m_sweep[kPm], CFormat("%1.0f / %1.0f\u00b0", s.PmMin, s.PmMax));
    SetText(m_sweep[kGm], GainMarginRangeText(s.GmMin, s.GmMax));
    SetText(m_sweep[kSlope], CFormat("%1.1f / %1.1fdB/dec", s.SlopeMin, s.SlopeMax));
  } else {
    for (int f : {kFx, kPm, kGm, kSlope}) SetText(m_sweep[f], kNotAvailable);
  }

  const int top = s.top.enumValue;
  // RHPZ figures appear only for topology values from kFlybackDcm to kSepic inclusive, so this
  // test depends on the order of the topology enumeration.
  if (top >= kFlybackDcm && top <= kSepic) {
    SetText(m_nominal[kRhpz], CFormat("%1.1fkHz", s.Frhpz.value / 1000));
    SetText(m_sweep[kRhpz], CFormat("%1.1f / %1.1fkHz", s.FrhpzMin.value / 1000, s.FrhpzMax.value / 1000));
  } else {
    SetText(m_nominal[kRhpz], kNotAvailable);
    SetText(m_sweep[kRhpz], kNotAvailable);
  }

  const int m = MeasuredMemory();
  // Measured figures need the box checked, a loaded measurement and a valid displayed memory; the
  // measured RHPZ field is left blank.
  if (m_curveBox[kMeasured]->isChecked() && MeasurementLoaded() && m >= 0) {
    const CBodeData& bode = doc().bodeData();
    const auto mi = static_cast<std::size_t>(m);
    // Measured from the phase as shown, so it needs no turning here.
    const double pm = bode.measuredPm[mi];
    SetText(m_measured[kFx], CFormat("%1.0fHz", bode.measuredFx[mi]));
    SetText(m_measured[kPm], CFormat("%1.0f\u00b0", pm));
    SetText(m_measured[kGm], CFormat("%1.0fdB", bode.measuredGm[mi]));
    SetText(m_measured[kSlope], CFormat("%1.1fdB/dec", bode.measuredSlope[mi]));
    SetText(m_measured[kRhpz], "");
  } else {
    for (QLineEdit* field : m_measured) SetText(field, kNotAvailable);
  }
}

// The digital controls are enabled only for a digital design. Result and error are cleared on
// every call; m_digital stays empty for an analogue design, with the box unchecked, or when the
// controller cannot be built, in which case BuildFirmwareController's reason is kept in
// m_digitalError.
void CTabTabReviewGraph::EvaluateDigitalLoop() {
  const CSymbols& s = doc().symbols();
  const bool digital = s.ad.enumValue == kDigital;
  m_quantisedBox->setEnabled(digital);
  m_quantisedFormat->setEnabled(digital);
  m_modulator->setEnabled(digital);
  m_digital.reset();
  m_digitalError.clear();
  if (!digital || !m_quantisedBox->isChecked()) return;
  const auto format = static_cast<FirmwareFormat>(m_quantisedFormat->currentData().toInt());
  const std::optional<FirmwareController> c = BuildFirmwareController(s, format, m_digitalError);
  if (!c) return;
  m_digital = AnalyseDigitalLoop(s, &*c, static_cast<ModulatorSampling>(m_modulator->currentData().toInt()));
}

// Margins without a crossover or gain margin show "n/a" per field. The two warnings are joined
// with a space when both exist; without a result the row shows m_digitalError instead, which is
// empty for an analogue design or an unchecked box.
void CTabTabReviewGraph::ShowDigitalFigures() {
  const auto show = [this](const std::array<QLineEdit*, 3>& fields, const LoopMargins& m) {
    SetText(fields[0], m.hasCrossover ? CFormat("%1.0fHz", m.crossover) : kNotAvailable);
    SetText(fields[1], m.hasCrossover ? CFormat("%1.1f\u00b0", m.phaseMargin) : kNotAvailable);
    SetText(fields[2], m.hasGainMargin ? CFormat("%1.1fdB", m.gainMargin) : kNotAvailable);
  };
  if (m_digital && m_digital->applies) {
    show(m_quantised, m_digital->quantisedMargins);
    if (m_digital->sampled.freq.empty()) {
      for (QLineEdit* field : m_sampled) SetText(field, kNotAvailable);
    } else {
      show(m_sampled, m_digital->sampledMargins);
    }
    std::string warning = m_digital->quantisationWarning;
    if (!warning.empty() && !m_digital->integratorWarning.empty()) warning += ' ';
    warning += m_digital->integratorWarning;
    m_quantisedWarning->setText(FromUtf8(warning));
  } else {
    for (QLineEdit* field : m_quantised) SetText(field, kNotAvailable);
    for (QLineEdit* field : m_sampled) SetText(field, kNotAvailable);
    m_quantisedWarning->setText(FromUtf8(m_digitalError));
  }
}

// The curve id is also the series id, so visibility and stored state use the same index; Refresh
// then rebuilds the plots with the new state.
void CTabTabReviewGraph::OnCurveBox(int curve) {
  const bool on = m_curveBox[curve]->isChecked();
  edit().SetCurveState(kDisplayState[curve], on ? 1 : 0);
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) plot->SetSeriesVisible(on ? 1 : 0, curve);
  Refresh(kHintAll);
  m_gain->Redraw();
  m_phase->Redraw();
}

void CTabTabReviewGraph::OnMeasured180() {
  // A table's curve has its own choice; the analyser's memories follow the design's.
  edit().SetMeasurementTurned(MeasuredMemory(), m_measured180->isChecked());
  Refresh(doc().symbols().m180.enumValue);
  UpdateGraph();
}

void CTabTabReviewGraph::OnPlant180() {
  edit().SetPlantTurned(m_plant180->isChecked());
  ShowPlantChoice();
}

// A negative index carries no memory; the item's data is the memory index, and the hint is the
// symbol's ordinal so FillMemoryLists keeps the selection the user just made.
void CTabTabReviewGraph::OnMeasurementChosen(int index) {
  if (index < 0) return;
  edit().ChooseMeasurementMemory(m_measurementList->itemData(index).toInt());
  Refresh(doc().symbols().measurement_disp.ordinal);
}

void CTabTabReviewGraph::OnPlantMemoryChosen(int index) {
  if (index < 0) return;
  edit().ChoosePlantMemory(m_plantList->itemData(index).toInt());
  ShowPlantChoice();
}

void CTabTabReviewGraph::ShowPlantChoice() {
  // The edit has read the plant again and recalculated; every view already shows the new loop.
  Refresh(doc().symbols().plant_measurement_disp.enumValue);
  UpdateGraph();
}

// The pointer's x within the plot area maps linearly to an index of the nominal response, not by
// log frequency: with 200 points and a width of 400, x = 100 gives index 50. A pointer left of the
// area gives index 0, and x is capped at the width, where the index is clamped to the last point.
void CTabTabReviewGraph::OnGraphMouseMove(CMfcCtrlGraph* graph) {
  if (graph != m_gain && graph != m_phase) return;
  const CSymbols& s = doc().symbols();
  const FrequencyResponse& r = s.NominalResponse;
  const std::size_t n = r.size();
  if (n == 0) return;

  const int w = graph->plotRect.width;
  const int x = std::min(graph->notifyX - graph->plotRect.left, w);
  const double position = w > 0 ? static_cast<double>(n) * x / w : 0.0;
  const double rounded = std::floor(position + 0.5);
  const std::size_t k = rounded <= 0 ? 0 : std::min(static_cast<std::size_t>(rounded), n - 1);
  const double f = r.Freq[k];

  m_bodeGroup->setTitle(FromUtf8(CFormat("Bode Plot (Gain/Phase at %1.2f Hz)", f)));
  const auto readOut = [](double gain, double phaseDegrees) {
    return CFormat("%1.2fdB / %1.2f\u00b0", gain, phaseDegrees);
  };
  // Only curves on display get a read-out; the others keep their last text until the pointer
  // leaves.
  if (s.DisplayPlant) SetText(m_cursor[kPlant], readOut(r.PlantGain[k], r.PlantPhase[k] * kDegreesPerRadian));
  if (s.DisplayOpen) SetText(m_cursor[kLoop], readOut(r.LoopGain[k], r.LoopPhase[k] * kDegreesPerRadian));
  if (s.DisplayComp) SetText(m_cursor[kComp], readOut(r.CompGain[k], r.CompPhase[k] * kDegreesPerRadian));

  const SpiceLoopResponse& spice = doc().spiceResponse();
  if (s.DisplaySpice && !spice.empty()) {
    // Spice and measured read-outs use the sample nearest the cursor frequency, and are skipped
    // when that index lies beyond the gain or phase values.
    const std::size_t i = NearestIndex(spice.spiceFrequency, f);
    if (i < spice.spiceGain.size() && i < spice.spicePhase.size()) {
      SetText(m_cursor[kSpice], readOut(spice.spiceGain[i], spice.spicePhase[i]));
    }
  }

  const int m = MeasuredMemory();
  if (s.DisplayBode && m >= 0) {
    const CBodeData& bode = doc().bodeData();
    const auto mi = static_cast<std::size_t>(m);
    // Checked first, as NearestIndex returns 0 for an empty vector.
    if (!bode.gainFreq[mi].empty()) {
      const std::size_t i = NearestIndex(bode.gainFreq[mi], f);
      if (i < bode.gain[mi].size() && i < bode.phase[mi].size()) {
        SetText(m_cursor[kMeasured],
                readOut(bode.gain[mi][i], MeasuredPhaseDegrees(bode.phase[mi][i], bode.minus180[mi])));
      }
    }
  }

  // The cursor series is recreated on every move, so only one cursor line is ever drawn.
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    plot->RemoveSeries(kCursor);
    plot->AddSeries(kCursor, kBlack, kSeriesDashed);
  }
  AddVerticalLine(kCursor, f);
  m_gain->Redraw();
  m_phase->Redraw();
}

void CTabTabReviewGraph::OnGraphMouseLeave(CMfcCtrlGraph* graph) {
  if (graph != m_gain && graph != m_phase) return;
  // Back to the title the group was created with, trailing space included.
  m_bodeGroup->setTitle(QStringLiteral("Bode Plot "));
  for (int c : {kPlant, kLoop, kComp, kSpice, kMeasured}) m_cursor[c]->clear();
  for (CMfcCtrlGraph* plot : {m_gain, m_phase}) {
    plot->RemoveSeries(kCursor);
    plot->Redraw();
  }
}

}  // namespace vek
