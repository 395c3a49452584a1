/*
 * Builds the Tolerances page and ties its table, entries and buttons to the document's tolerance
 * set and to an analysis on a worker thread. Edits of the table and of the C0 derating pass
 * through the engine's parse and refusal rules and then edit().SetToleranceSet. ShowSet then
 * rewrites the widgets from the document, and m_filling keeps those writes from coming back as
 * edits. StartRun checks the samples and seed, builds a CBuiltDesign and the Monte Carlo options,
 * and starts m_worker. The worker runs the worst case and then the Monte Carlo, and queues
 * OnFinished back to the page's thread. OnFinished joins the thread, writes the report and fills
 * the two histograms, and m_pending makes that happen once per run.
 */
#include "ui/tolerance/tab_review_tolerance.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "model/number_text.h"
#include "model/symbols.h"
#include "tolerance/efficiency_curve.h"
#include "tolerance/tolerance_report.h"
#include "ui/tolerance/histogram_view.h"

namespace vek {

namespace {

// Table columns. Row r holds ToleranceItem r.
constexpr int kColItem = 0;
constexpr int kColMinus = 1;
constexpr int kColPlus = 2;
constexpr int kColDistribution = 3;
constexpr int kColWhat = 4;

QString FromUtf8(const std::string& text) {
  // Passes the byte length explicitly, so the whole std::string is converted as UTF-8.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

}  // namespace

CTabReviewTolerance::CTabReviewTolerance(CDocSignals& signals_, QWidget* parent) : CReviewPage(signals_, parent) {
  BuildControls();
}

CTabReviewTolerance::~CTabReviewTolerance() {
  // Asks the analyses to stop and joins, so the worker never runs on after the page's members are
  // gone.
  m_cancelFlag = true;
  if (m_worker.joinable()) m_worker.join();
}

void CTabReviewTolerance::BuildControls() {
  auto* layout = new QVBoxLayout(this);

  // One row per tolerance item, five columns.
  m_table = new QTableWidget(kToleranceItemCount, 5, this);
  m_table->setHorizontalHeaderLabels({"Item", QString::fromUtf8("\xE2\x88\x92 %"), "+ %", "Distribution", "Covers"});
  m_table->verticalHeader()->setVisible(false);
  m_table->horizontalHeader()->setSectionResizeMode(kColWhat, QHeaderView::Stretch);
  for (int row = 0; row < kToleranceItemCount; ++row) {
    const auto item = static_cast<ToleranceItem>(row);
    auto* name = new QTableWidgetItem(FromUtf8(std::string(ToleranceItemName(item))));
    // Enabled only: the name and description cells can be neither edited nor selected.
    name->setFlags(Qt::ItemIsEnabled);
    m_table->setItem(row, kColItem, name);
    auto* what = new QTableWidgetItem(FromUtf8(std::string(ToleranceItemDescription(item))));
    what->setFlags(Qt::ItemIsEnabled);
    m_table->setItem(row, kColWhat, what);
    m_table->setItem(row, kColMinus, new QTableWidgetItem);
    m_table->setItem(row, kColPlus, new QTableWidgetItem);
    // Index 0 is uniform and index 1 is normal, the numbering that ShowSet and EditTolerance use.
    auto* dist = new QComboBox(m_table);
    dist->addItems({"uniform", QString::fromUtf8("normal (limits at 3\xCF\x83)")});
    // Each combo reports its own row through the captured row.
    connect(dist, &QComboBox::currentIndexChanged, this, [this, row] { OnDistributionChanged(row); });
    m_table->setCellWidget(row, kColDistribution, dist);
  }
  m_table->resizeColumnsToContents();
  // cellChanged fires for the page's own writes as well as the user's, which is why ShowSet raises
  // m_filling.
  connect(m_table, &QTableWidget::cellChanged, this, &CTabReviewTolerance::OnCellChanged);

  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel("C0 derating (fraction at the working voltage):", this));
  m_derating = new QLineEdit(this);
  m_derating->setFixedWidth(60);
  connect(m_derating, &QLineEdit::editingFinished, this, &CTabReviewTolerance::OnDeratingEdited);
  controls->addWidget(m_derating);
  controls->addStretch(1);
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(new QLabel("Samples:", this));
  m_samples = new QLineEdit(QString::number(kDefaultSampleCount), this);
  m_samples->setObjectName("samples");
  m_samples->setFixedWidth(80);
  runRow->addWidget(m_samples);
  runRow->addWidget(new QLabel("Seed:", this));
  m_seed = new QLineEdit(QString::number(kDefaultSeed), this);
  m_seed->setFixedWidth(80);
  runRow->addWidget(m_seed);
  m_run = new QPushButton("Run", this);
  m_run->setToolTip("Worst case and Monte Carlo yield of the design as built");
  connect(m_run, &QPushButton::clicked, this, &CTabReviewTolerance::OnRun);
  runRow->addWidget(m_run);
  m_cancel = new QPushButton("Cancel", this);
  // Cancel is enabled only while a run is going on.
  m_cancel->setEnabled(false);
  connect(m_cancel, &QPushButton::clicked, this, &CTabReviewTolerance::OnCancel);
  runRow->addWidget(m_cancel);
  m_progress = new QProgressBar(this);
  // A range of 0 to 1 at value 0 shows an empty bar before any run; StartRun sets the real range.
  m_progress->setRange(0, 1);
  m_progress->setValue(0);
  runRow->addWidget(m_progress, 1);

  m_message = new QLabel(this);
  m_message->setStyleSheet("color: #b00000");
  m_message->setWordWrap(true);
  m_held = new QLabel(this);
  m_held->setWordWrap(true);
  m_held->setTextInteractionFlags(Qt::TextSelectableByMouse);

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  m_results = new QPlainTextEdit(this);
  m_results->setReadOnly(true);
  m_results->setFont(fixed);
  m_results->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_results->setPlaceholderText("Run shows the worst case and the Monte Carlo yield of the design as built.");
  m_efficiency = new QPlainTextEdit(this);
  m_efficiency->setReadOnly(true);
  m_efficiency->setFont(fixed);
  m_efficiency->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_pmHistogram = new CHistogramView(this);
  m_gmHistogram = new CHistogramView(this);

  auto* histograms = new QVBoxLayout;
  histograms->addWidget(m_pmHistogram);
  histograms->addWidget(m_gmHistogram);
  auto* histogramBox = new QWidget(this);
  histogramBox->setLayout(histograms);

  auto* lower = new QSplitter(Qt::Horizontal, this);
  lower->addWidget(m_results);
  lower->addWidget(histogramBox);
  lower->addWidget(m_efficiency);
  // The report, the histograms and the efficiency share the width in the ratio 3:2:2.
  lower->setStretchFactor(0, 3);
  lower->setStretchFactor(1, 2);
  lower->setStretchFactor(2, 2);

  auto* upper = new QWidget(this);
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->addWidget(m_table);
  upperLayout->addLayout(controls);
  upperLayout->addLayout(runRow);
  upperLayout->addWidget(m_message);
  upperLayout->addWidget(m_held);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(upper);
  split->addWidget(lower);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  // Most of the tolerance table in view.
  m_table->setMinimumHeight(m_table->verticalHeader()->defaultSectionSize() * 5);
  layout->addWidget(split);
}

// Each document change rewrites the table, the held list and the efficiency. The results of an
// earlier run stay as they are.
void CTabReviewTolerance::OnUpdate(int) {
  ShowSet();
  ShowHeld();
  ShowEfficiency();
}

void CTabReviewTolerance::showEvent(QShowEvent* event) {
  CReviewPage::showEvent(event);
  // ShowEfficiency skips hidden pages, so the text is brought up to date when the page comes into
  // view.
  ShowEfficiency();
}

void CTabReviewTolerance::ShowSet() {
  // Raised while the table and combos are written, so that OnCellChanged and OnDistributionChanged
  // ignore the changes.
  m_filling = true;
  const ToleranceSet& set = doc().tolerances();
  for (int row = 0; row < kToleranceItemCount; ++row) {
    const Tolerance& t = set.items[static_cast<std::size_t>(row)];
    if (t.fromDesignLimits) {
      // Limits taken from the design show as the words CTRmin and CTRmax, which EditTolerance
      // recognises in order to keep them.
      m_table->item(row, kColMinus)->setText("CTRmin");
      m_table->item(row, kColPlus)->setText("CTRmax");
    } else {
      // Written with up to 10 significant digits.
      m_table->item(row, kColMinus)->setText(QString::number(t.minusPercent, 'g', 10));
      m_table->item(row, kColPlus)->setText(QString::number(t.plusPercent, 'g', 10));
    }
    auto* dist = static_cast<QComboBox*>(m_table->cellWidget(row, kColDistribution));
    dist->setCurrentIndex(t.distribution == Distribution::kNormal ? 1 : 0);
  }
  m_derating->setText(QString::number(set.c0Derating, 'g', 10));
  m_filling = false;
}

void CTabReviewTolerance::ShowHeld() {
  const CSymbols& s = doc().symbols();
  std::string held;
  // Joins the names with single spaces and puts none before the first.
  for (int o : HeldSymbols(s)) held += (held.empty() ? "" : " ") + s[o].name;
  m_held->setText("A built board holds these at their design values (the compensator as built): " + FromUtf8(held));
}

void CTabReviewTolerance::ShowEfficiency() {
  if (!isVisible()) return;  // forty recalculations: only for a page the user looks at
  const CSymbols& s = doc().symbols();
  m_efficiency->setPlainText(
      FromUtf8("Efficiency against load, power stage as built\n" + EfficiencyText(s, ComputeEfficiencyCurves(s))));
}

bool CTabReviewTolerance::EditTolerance(int row, const QString& minus, const QString& plus, int distribution,
                                        std::string& error) {
  // Refuses a row outside the table without a message.
  if (row < 0 || row >= kToleranceItemCount) return false;
  const auto item = static_cast<ToleranceItem>(row);
  // Works on a copy; the document changes only through SetToleranceSet below.
  ToleranceSet set = doc().tolerances();
  Tolerance& t = set[item];
  // When the limits come from the design and both cells still read CTRmin and CTRmax, only the
  // distribution changes.
  const bool keepLimits = t.fromDesignLimits && minus == "CTRmin" && plus == "CTRmax";
  if (!keepLimits) {
    // The same text rule as vek-cli's --tol: lower then upper, each a percentage.
    const std::string text =
        ToUtf8(minus.trimmed()) + ":" + ToUtf8(plus.trimmed()) + (distribution == 1 ? ":normal" : ":uniform");
    // For minus 5, plus 10 and the normal distribution the text is 5:10:normal. A refusal leaves
    // its message in error, and ShowSet puts the document's values back into the table.
    if (auto refused = ParseTolerance(item, text, t)) {
      error = *refused;
      ShowSet();
      return false;
    }
  } else {
    t.distribution = distribution == 1 ? Distribution::kNormal : Distribution::kUniform;
  }
  // The engine can still refuse the whole set, and then the table is restored the same way.
  if (auto refused = edit().SetToleranceSet(set)) {
    error = *refused;
    ShowSet();
    return false;
  }
  error.clear();
  // After acceptance the table shows the set as stored, and the held list is written again.
  ShowSet();
  ShowHeld();
  return true;
}

void CTabReviewTolerance::OnCellChanged(int row, int column) {
  // Only the two percentage columns count as edits; other columns and writes made by ShowSet are
  // passed over.
  if (m_filling || (column != kColMinus && column != kColPlus)) return;
  auto* dist = static_cast<QComboBox*>(m_table->cellWidget(row, kColDistribution));
  std::string error;
  EditTolerance(row, m_table->item(row, kColMinus)->text(), m_table->item(row, kColPlus)->text(), dist->currentIndex(),
                error);
  // An empty error clears an earlier message.
  m_message->setText(FromUtf8(error));
}

void CTabReviewTolerance::OnDistributionChanged(int row) {
  if (m_filling) return;
  // Goes through the minus column so that the change passes OnCellChanged's column check and both
  // cells are read with the new distribution.
  OnCellChanged(row, kColMinus);
}

void CTabReviewTolerance::OnDeratingEdited() {
  ToleranceSet set = doc().tolerances();
  const auto v = ParseDouble(ToUtf8(m_derating->text()));
  // A text that is not a number gets its own message; a number goes to the engine's
  // RefusedDerating.
  const auto refused = v ? RefusedDerating(*v) : std::optional<std::string>("the C0 derating is not a number");
  if (refused) {
    m_message->setText(FromUtf8(*refused));
    // ShowSet puts the stored derating back into the entry.
    ShowSet();
    return;
  }
  set.c0Derating = *v;
  if (auto refusedSet = edit().SetToleranceSet(set)) {
    m_message->setText(FromUtf8(*refusedSet));
    ShowSet();
    return;
  }
  m_message->clear();
}

bool CTabReviewTolerance::StartRun(std::string& error) {
  // A joinable thread is a run that OnFinished has not yet joined.
  if (m_worker.joinable()) {
    error = "an analysis is running";
    return false;
  }
  const auto samples = ParseDouble(ToUtf8(m_samples->text()));
  const auto seed = ParseDouble(ToUtf8(m_seed->text()));
  // Negative and fractional counts are refused before the range check.
  if (!samples || *samples != std::floor(*samples) || *samples < 0) {
    error = "the number of samples must be a whole number";
    return false;
  }
  if (*samples > static_cast<double>(kMaxSampleCount) || *samples < 1) {
    // RefusedSampleCount is given a count just outside the range on the offending side, 0 or
    // kMaxSampleCount + 1, to produce the engine's message.
    error = *RefusedSampleCount(*samples < 1 ? 0 : kMaxSampleCount + 1);
    return false;
  }
  // The seed must be whole and lie from 0 to the bound named in the message before it is cast to
  // 64 bits.
  if (!seed || *seed != std::floor(*seed) || *seed < 0 || *seed > 9.007199254740992e15) {
    error = "the seed must be a whole number from 0 to 9007199254740992";
    return false;
  }
  const CSymbols& s = doc().symbols();
  // Built from the current symbols and tolerances when the run starts.
  m_design = std::make_unique<CBuiltDesign>(s, doc().tolerances());
  m_options = MonteCarloOptions{};
  m_options.samples = static_cast<std::size_t>(*samples);
  m_options.seed = static_cast<std::uint64_t>(*seed);
  m_options.limits = DefaultYieldLimits(s);
  m_cancelFlag = false;
  // Both analyses read the same flag, so Cancel stops whichever of them is running.
  m_options.control.cancel = &m_cancelFlag;
  // The worker's progress reaches the page through the event loop.
  m_options.control.progress = [this](std::size_t done, std::size_t total) {
    // Called on the worker thread; the queued call runs OnProgress in the page's thread.
    QMetaObject::invokeMethod(
        this, [this, done, total] { OnProgress(done, total); }, Qt::QueuedConnection);
  };
  m_run->setEnabled(false);
  m_cancel->setEnabled(true);
  // QProgressBar takes an int, so the maximum is capped at 1<<30. With 2,000,000,000 samples the
  // bar is full from done = 1,073,741,824 on.
  m_progress->setRange(0, static_cast<int>(std::min<std::size_t>(m_options.samples, 1u << 30)));
  m_progress->setValue(0);
  m_results->setPlainText("Running ...");
  // Marks results still to be shown, so the first OnFinished shows them and any later one returns.
  m_pending = true;
  // The worker writes m_worstCase and m_monteCarlo, which the page reads only after joining it in
  // OnFinished.
  m_worker = std::thread([this] {
    BatchControl wcControl;
    wcControl.cancel = &m_cancelFlag;
    m_worstCase = RunWorstCase(*m_design, wcControl);
    m_monteCarlo = RunMonteCarlo(*m_design, m_options);
    // Queued back to the page's thread once both analyses are done.
    QMetaObject::invokeMethod(
        this, [this] { OnFinished(); }, Qt::QueuedConnection);
  });
  error.clear();
  return true;
}

void CTabReviewTolerance::WaitForRun() {
  // Joins and shows the results at once; the queued OnFinished that follows finds m_pending
  // cleared.
  if (m_worker.joinable()) m_worker.join();
  OnFinished();
}

void CTabReviewTolerance::OnRun() {
  std::string error;
  if (!StartRun(error)) m_message->setText(FromUtf8(error));
}

void CTabReviewTolerance::OnCancel() {
  // Only raises the flag. The worker then ends, and OnFinished restores the buttons.
  m_cancelFlag = true;
}

void CTabReviewTolerance::OnProgress(qulonglong done, qulonglong) {
  // Progress queued before the join but delivered after it is dropped, so it cannot lower a bar
  // that has been set to full.
  if (m_worker.joinable()) m_progress->setValue(static_cast<int>(std::min<qulonglong>(done, 1u << 30)));
}

void CTabReviewTolerance::OnFinished() {
  // The worker queues this call as its last step, so the join waits at most for the thread to
  // return.
  if (m_worker.joinable()) m_worker.join();
  if (!m_pending) return;  // already shown
  m_pending = false;
  m_run->setEnabled(true);
  m_cancel->setEnabled(false);
  // The bar is set to full even when the run was cancelled.
  m_progress->setValue(m_progress->maximum());
  const CSymbols& s = doc().symbols();
  // The report is the held and varied list, then the worst case, then the Monte Carlo text.
  m_report = HeldAndVariedText(s, *m_design, doc().tolerances()) + WorstCaseText(s, *m_design, m_worstCase) +
             MonteCarloText(m_monteCarlo, m_options);
  m_results->setPlainText(FromUtf8(m_report));
  // The histograms take the statistics of the lowest phase margin and the lowest gain margin, with
  // the yield limits as red lines.
  const ResultStatistics& pm = m_monteCarlo.statistics[static_cast<std::size_t>(SampleResult::kPmMin)];
  const ResultStatistics& gm = m_monteCarlo.statistics[static_cast<std::size_t>(SampleResult::kGmMin)];
  m_pmHistogram->SetData(QString::fromUtf8("Lowest phase margin over the corners (\xC2\xB0)"), pm.histogram,
                         pm.histogramFrom, pm.histogramTo, m_options.limits.minPhaseMargin);
  m_gmHistogram->SetData("Lowest gain margin over the corners (dB)", gm.histogram, gm.histogramFrom, gm.histogramTo,
                         m_options.limits.minGainMargin);
  emit RunFinished();
}

}  // namespace vek
