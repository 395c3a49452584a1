/*
 * Builds the transient page. It shows a step described by its kind and optional entries, a table
 * of figures per operating point, plots of output voltage and current with the corners' envelope,
 * and a plot of output impedance and audio susceptibility. Refresh is the one path from entries
 * and design to screen: ReadRequest turns the entries into a StepRequest, and ResolveStep fills in
 * the defaults. AnalyseTransient then computes m_result and ClosedLoopCurvesAtCorners computes
 * m_curves. ShowFigures, DrawWaveforms and DrawImpedance draw from those two members, where index
 * 0 is the nominal operating point and the other indices are corners that the envelopes span. The
 * export functions write m_result, m_curves or the rendered plots to a file chosen through
 * OnExport.
 */
#include "ui/transient/tab_review_transient.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "model/file_replace.h"
#include "model/number_text.h"
#include "model/symbols.h"
#include "report/transient_text.h"
#include "ui/graph/mfc_ctrl_graph.h"
#include "ui/response/bode_series.h"

namespace vek {

namespace {

using namespace bode_series;

// Series of the waveform plots and of the impedance plot.
constexpr int kNominal = 0;
// StylePlot clears the ids 0 through kAudioLow, so a series id must lie in that range to be
// removed on each redraw.
constexpr int kEnvelopeHigh = 1;
constexpr int kEnvelopeLow = 2;
constexpr int kBandHigh = 3;
constexpr int kBandLow = 4;
constexpr int kDutyLimit = 5;
constexpr int kAudio = 6;
constexpr int kAudioHigh = 7;
constexpr int kAudioLow = 8;
constexpr ColourRef kOrange = 0x0080FF;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Figure(const char* format, double v) {
  // A NaN figure shows as a dash.
  if (std::isnan(v)) return "-";
  return CFormat(format, v);
}

void StylePlot(CMfcCtrlGraph& plot, const QWidget& page, const char* xTitle, const char* yTitle) {
  const QColor c = page.palette().color(QPalette::Base);
  // The plot's background follows the page's Base colour, while the plotting area stays white.
  plot.backColour = Rgb(c.red(), c.green(), c.blue());
  plot.plotColour = 0xFFFFFF;
  plot.gridColour = 0xE1E1E1;
  plot.textColour = kBlack;
  plot.xTitle.text = xTitle;
  plot.yTitle.text = yTitle;
  plot.xTitle.fontHeight = kAxisTitleFont;
  plot.yTitle.fontHeight = kAxisTitleFont;
  plot.title.text.clear();
  // Removes every series of the previous draw before the callers add theirs again.
  for (int id = 0; id <= kAudioLow; ++id) plot.RemoveSeries(id);
}

// The smallest and largest value per sample over the corners' waveforms (the nominal one left out).
void Envelope(const TransientResult& r, std::vector<double> StepWaveform::*member, std::vector<double>& lo,
              std::vector<double>& hi) {
  // Every sample starts as NaN and stays NaN when no corner waveform is usable.
  lo.assign(r.time.size(), std::nan(""));
  hi.assign(r.time.size(), std::nan(""));
  // Starts at 1 because index 0 is the nominal waveform.
  for (std::size_t i = 1; i < r.waveforms.size(); ++i) {
    const StepWaveform& w = r.waveforms[i];
    if (!w.ok()) continue;
    const std::vector<double>& v = w.*member;
    // A waveform of a different length from the time axis is read only up to the shorter of the
    // two.
    for (std::size_t k = 0; k < v.size() && k < lo.size(); ++k) {
      // The first value seen replaces the NaN, and later values widen the range.
      lo[k] = std::isnan(lo[k]) ? v[k] : std::min(lo[k], v[k]);
      hi[k] = std::isnan(hi[k]) ? v[k] : std::max(hi[k], v[k]);
    }
  }
}

}  // namespace

CTabReviewTransient::CTabReviewTransient(CDocSignals& signals_, QWidget* parent) : CReviewPage(signals_, parent) {
  BuildControls();
}

void CTabReviewTransient::BuildControls() {
  auto* step = new QGridLayout;
  step->setHorizontalSpacing(6);
  step->setVerticalSpacing(3);
  m_kind = new QComboBox(this);
  m_kind->setObjectName(QStringLiteral("stepKind"));
  m_kind->addItem(QStringLiteral("Load step"));
  m_kind->addItem(QStringLiteral("Input voltage step"));
  // Each entry recomputes the whole page when editing finishes.
  const auto entry = [this](const char* name, const char* tip) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(QString::fromUtf8(tip));
    e->setMaximumWidth(90);
    connect(e, &QLineEdit::editingFinished, this, [this] { Refresh(); });
    return e;
  };
  m_from = entry("stepFrom", "Where the step starts; empty: the design's default (Io, or Vin_min).");
  m_to = entry("stepTo", "Where the step ends; empty: the design's default (Io_step_per x Io, or Vin_max).");
  m_rise = entry("stepRise", "Rise time of the step in µs; empty or 0: an ideal step.");
  m_band = entry("stepBand", "Half-width of the settling band in mV; empty: 1 % of Vout.");
  m_fromUnit = new QLabel(QStringLiteral("A"), this);
  m_toUnit = new QLabel(QStringLiteral("A"), this);
  step->addWidget(m_kind, 0, 0, 1, 2);
  step->addWidget(new QLabel(QStringLiteral("From"), this), 1, 0);
  step->addWidget(m_from, 1, 1);
  step->addWidget(m_fromUnit, 1, 2);
  step->addWidget(new QLabel(QStringLiteral("To"), this), 2, 0);
  step->addWidget(m_to, 2, 1);
  step->addWidget(m_toUnit, 2, 2);
  step->addWidget(new QLabel(QStringLiteral("Rise"), this), 3, 0);
  step->addWidget(m_rise, 3, 1);
  step->addWidget(new QLabel(QString::fromUtf8("µs"), this), 3, 2);
  step->addWidget(new QLabel(QStringLiteral("Band ±"), this), 4, 0);
  step->addWidget(m_band, 4, 1);
  step->addWidget(new QLabel(QStringLiteral("mV"), this), 4, 2);
  m_export = new QPushButton(QStringLiteral("Export..."), this);
  m_export->setObjectName(QStringLiteral("exportButton"));
  step->addWidget(m_export, 5, 0, 1, 3);
  // activated fires on the user's choice only, not when the index is set in code.
  connect(m_kind, &QComboBox::activated, this, [this] { OnStepKindChanged(); });
  connect(m_export, &QPushButton::clicked, this, [this] { OnExport(); });

  m_table = new QTableWidget(0, 6, this);
  m_table->setObjectName(QStringLiteral("figures"));
  m_table->setHorizontalHeaderLabels({QStringLiteral("Operating point"), QStringLiteral("Peak (mV)"),
                                      QString::fromUtf8("At (µs)"), QString::fromUtf8("Settling (µs)"),
                                      QStringLiteral("Duty (%)"), QString::fromUtf8("Duty limit at (µs)")});
  m_table->verticalHeader()->setVisible(false);
  // The figures table is read only; Refresh rebuilds it on every change.
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionMode(QAbstractItemView::NoSelection);
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setMaximumHeight(150);

  m_notes = new QLabel(this);
  m_notes->setObjectName(QStringLiteral("notes"));
  m_notes->setWordWrap(true);
  m_notes->setStyleSheet(QStringLiteral("color: #b00000"));

  auto* figures = new QVBoxLayout;
  figures->addWidget(m_table);
  figures->addWidget(m_notes);

  auto* top = new QHBoxLayout;
  top->addLayout(step);
  top->addLayout(figures, 1);

  m_voltage = new CMfcCtrlGraph(this);
  m_voltage->setObjectName(QStringLiteral("voltagePlot"));
  m_current = new CMfcCtrlGraph(this);
  m_current->setObjectName(QStringLiteral("currentPlot"));
  m_impedance = new CMfcCtrlGraph(this);
  m_impedance->setObjectName(QStringLiteral("impedancePlot"));

  auto* plots = new QGridLayout;
  plots->setSpacing(4);
  plots->addWidget(m_voltage, 0, 0);
  plots->addWidget(m_current, 1, 0);
  plots->addWidget(m_impedance, 0, 1, 2, 1);
  plots->setColumnStretch(0, 1);
  plots->setColumnStretch(1, 1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(4, 4, 4, 3);
  page->setSpacing(4);
  page->addLayout(top);
  page->addLayout(plots, 1);
}

void CTabReviewTransient::OnUpdate(int /*hint*/) {
  Refresh();
}

// Clears From and To, whose units change between amperes and volts, and the placeholders then show
// the new kind's defaults.
void CTabReviewTransient::OnStepKindChanged() {
  // The entries belong to the kind of step: amperes are no input voltage.
  m_from->clear();
  m_to->clear();
  Refresh();
}

bool CTabReviewTransient::ReadRequest(StepRequest& request) {
  request.kind = m_kind->currentIndex() == 1 ? StepKind::kLine : StepKind::kLoad;
  const struct {
    QLineEdit* field;
    const char* what;
    double scale;
    std::optional<double>* target;
  } fields[] = {
      {m_from, "From", 1.0, &request.from}, {m_to, "To", 1.0, &request.to}, {m_band, "Band", 1e-3, &request.band}};
  for (const auto& f : fields) {
    const std::string text = f.field->text().trimmed().toStdString();
    // An empty entry leaves its optional unset, and ResolveStep then supplies the design's
    // default.
    if (text.empty()) continue;
    const std::optional<double> v = ParseDouble(text);
    if (!v) {
      // The first text that is not a number stops the reading and becomes the message shown in the
      // notes.
      m_inputError = std::string(f.what) + ": \"" + text + "\" is not a number";
      return false;
    }
    *f.target = *v * f.scale;
  }
  const std::string rise = m_rise->text().trimmed().toStdString();
  if (!rise.empty()) {
    const std::optional<double> v = ParseDouble(rise);
    if (!v) {
      m_inputError = "Rise: \"" + rise + "\" is not a number";
      return false;
    }
    // Converts microseconds to seconds, so 2.5 becomes 2.5e-6.
    request.rise = *v * 1e-6;
  }
  return true;
}

void CTabReviewTransient::Refresh() {
  const CSymbols& s = doc().symbols();
  const bool load = m_kind->currentIndex() == 0;
  m_fromUnit->setText(load ? QStringLiteral("A") : QStringLiteral("V"));
  m_toUnit->setText(load ? QStringLiteral("A") : QStringLiteral("V"));

  m_inputError.clear();
  // Cleared first, so a refused entry shows an empty table and empty waveform plots with the
  // reason in the notes, rather than an older result.
  m_result = TransientResult{};
  StepRequest request;
  StepSpec spec;
  // AnalyseTransient runs only when the entries read and the step resolves, and either failure
  // leaves its text in m_inputError.
  if (ReadRequest(request) && ResolveStep(s, request, spec, m_inputError)) m_result = AnalyseTransient(s, spec);
  m_from->setPlaceholderText(FromUtf8(CFormat("%.4g", load ? s.Io.value : s.Vin_min.value)));
  m_to->setPlaceholderText(FromUtf8(CFormat("%.4g", load ? s.Io.value * s.Io_step_per.value : s.Vin_max.value)));
  // The default band, 1 % of Vout, is shown in millivolts, so 5 V gives 50.
  m_band->setPlaceholderText(FromUtf8(CFormat("%.4g", 10 * s.Vout.value)));
  m_rise->setPlaceholderText(QStringLiteral("0"));

  // The impedance curves do not depend on the step entries and are computed even when the step is
  // refused.
  m_curves = ClosedLoopCurvesAtCorners(s, m_impedanceProblem);
  ShowFigures();
  DrawWaveforms();
  DrawImpedance();
}

void CTabReviewTransient::ShowFigures() {
  const TransientResult& r = m_result;
  // One row per waveform, with the nominal first.
  m_table->setRowCount(static_cast<int>(r.waveforms.size()));
  int row = 0;
  for (const StepWaveform& w : r.waveforms) {
    // Only the label is set here; the other cells start empty.
    std::string cells[6] = {w.label};
    if (w.ok()) {
      cells[1] = Figure("%.4g", w.peakDeviation * 1e3);
      cells[2] = Figure("%.4g", w.peakTime * 1e6);
      // A waveform that never enters the band shows words instead of a time.
      cells[3] = std::isnan(w.settlingTime) ? "not settled" : Figure("%.4g", w.settlingTime * 1e6);
      cells[4] = CFormat("%.3g .. %.3g", w.dutyMin * 100, w.dutyMax * 100);
      cells[5] = w.dutyLimited() ? Figure("%.4g", w.dutyLimitTime * 1e6) : "-";
    } else {
      // A waveform that failed shows its problem in the peak column.
      cells[1] = w.problem;
    }
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(FromUtf8(cells[c]));
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The worst peak is marked red only when it belongs to a corner row, not to the nominal row.
      if (row == static_cast<int>(r.worstPeak) && c == 1 && row != 0) item->setForeground(QColor(0xb0, 0, 0));
      m_table->setItem(row, c, item);
    }
    ++row;
  }

  std::string notes;
  const auto add = [&notes](const std::string& line) {
    if (!notes.empty()) notes += '\n';
    notes += line;
  };
  if (!m_inputError.empty()) add("The step cannot be shown: " + m_inputError + ".");
  if (!r.problem.empty()) add(r.problem);
  for (const StepWaveform& w : r.waveforms) {
    // A waveform that hits the duty limit gets that note alone, even when it also fails to settle.
    if (w.ok() && w.dutyLimited())
      add(
          CFormat("%s: the step needs a duty cycle of %.3g %% to %.3g %% (the modulator gives 0 %% to %.3g %%) from "
                  "%.4g µs; the converter saturates there and the waveform after the red line is not what the "
                  "circuit does.",
                  w.label.c_str(), w.dutyMin * 100, w.dutyMax * 100, w.dutyLimit * 100, w.dutyLimitTime * 1e6));
    else if (w.ok() && std::isnan(w.settlingTime))
      add(w.label + ": the output does not settle into the band within the time shown.");
  }
  // Skipped when it repeats the result's problem text.
  if (!m_impedanceProblem.empty() && m_impedanceProblem != r.problem) add(m_impedanceProblem);
  m_notes->setText(FromUtf8(notes));
}

void CTabReviewTransient::DrawWaveforms() {
  const TransientResult& r = m_result;
  StylePlot(*m_voltage, *this, "Time (us)", "Output voltage (V)");
  StylePlot(*m_current, *this, r.currentName.empty() ? "Time (us)" : "Time (us)",
            (r.currentName.empty() ? std::string("Current (A)") : r.currentName + " (A)").c_str());
  for (CMfcCtrlGraph* plot : {m_voltage, m_current}) {
    plot->xAxis.logScale = false;
    plot->xAxis.autoRange = true;
    plot->yAxis.autoRange = true;
    plot->xAxis.majorStep = 0;
    plot->yAxis.majorStep = 0;
    plot->AddSeries(kEnvelopeHigh, kTeal, kSeriesDashed);
    plot->AddSeries(kEnvelopeLow, kTeal, kSeriesDashed);
    plot->AddSeries(kNominal, kBlue, kSeriesSolid);
    plot->AddSeries(kDutyLimit, kRed, kSeriesDashed);
  }
  m_voltage->AddSeries(kBandHigh, kBlack, kSeriesDashed);
  m_voltage->AddSeries(kBandLow, kBlack, kSeriesDashed);

  // With no usable nominal waveform the plots show their empty frames.
  if (r.waveforms.empty() || !r.waveforms[0].ok()) {
    m_voltage->Redraw();
    m_current->Redraw();
    return;
  }
  const StepWaveform& nominal = r.waveforms[0];
  std::vector<double> vlo, vhi, ilo, ihi;
  Envelope(r, &StepWaveform::vout, vlo, vhi);
  Envelope(r, &StepWaveform::current, ilo, ihi);
  // The settling band centres on the nominal waveform's final value, which is its start plus its
  // final deviation.
  const double finalV = nominal.startVout + nominal.finalDeviation;
  for (std::size_t k = 0; k < r.time.size(); ++k) {
    // Time is stored in seconds and plotted in microseconds.
    const double t = r.time[k] * 1e6;
    m_voltage->AddPoint(t, nominal.vout[k], kNominal);
    m_current->AddPoint(t, nominal.current[k], kNominal);
    m_voltage->AddPoint(t, vhi[k], kEnvelopeHigh);
    m_voltage->AddPoint(t, vlo[k], kEnvelopeLow);
    m_current->AddPoint(t, ihi[k], kEnvelopeHigh);
    m_current->AddPoint(t, ilo[k], kEnvelopeLow);
  }
  const double t0 = r.time.front() * 1e6;
  const double t1 = r.time.back() * 1e6;
  // The band is drawn as two horizontal lines from the later of 0 and the first time to the last
  // time.
  for (double t : {std::max(0.0, t0), t1}) {
    m_voltage->AddPoint(t, finalV + r.spec.band, kBandHigh);
    m_voltage->AddPoint(t, finalV - r.spec.band, kBandLow);
  }
  // Where the first operating point runs into the duty-cycle limit: the linear waveform stops
  // being the circuit's there.
  double limitAt = std::nan("");
  for (const StepWaveform& w : r.waveforms) {
    // The comparison is false while limitAt is NaN, so the first limited waveform sets it. After
    // that only an earlier time replaces it, which gives the earliest time over all operating
    // points.
    if (w.ok() && w.dutyLimited() && !(w.dutyLimitTime >= limitAt)) limitAt = w.dutyLimitTime;
  }
  if (!std::isnan(limitAt)) {
    for (CMfcCtrlGraph* plot : {m_voltage, m_current}) {
      // The ranges are computed first so that the red line spans the y range of the data already
      // added.
      plot->RecomputeRanges();
      const double lo = plot->yAxis.min, hi = plot->yAxis.max;
      plot->AddPoint(limitAt * 1e6, lo, kDutyLimit);
      plot->AddPoint(limitAt * 1e6, hi, kDutyLimit);
    }
  }
  m_voltage->Redraw();
  m_current->Redraw();
}

void CTabReviewTransient::DrawImpedance() {
  StylePlot(*m_impedance, *this, "Frequency (Hz)", "|Zout| (dBOhm) blue, audio susceptibility (dB) red");
  CMfcCtrlGraph& p = *m_impedance;
  p.xAxis.logScale = true;
  p.xAxis.autoRange = true;
  p.xAxis.majorStep = 0;
  p.xAxis.minorStep = 0;
  p.yAxis.autoRange = true;
  // Grid lines fall every 20 dB.
  p.yAxis.majorStep = 20;
  p.AddSeries(kEnvelopeHigh, kTeal, kSeriesDashed);
  p.AddSeries(kEnvelopeLow, kTeal, kSeriesDashed);
  p.AddSeries(kAudioHigh, kOrange, kSeriesDashed);
  p.AddSeries(kAudioLow, kOrange, kSeriesDashed);
  p.AddSeries(kNominal, kBlue, kSeriesSolid);
  p.AddSeries(kAudio, kRed, kSeriesSolid);
  if (m_curves.empty()) {
    p.Redraw();
    return;
  }
  const ClosedLoopCurves& n = m_curves[0];
  for (std::size_t i = 0; i < n.freq.size(); ++i) {
    double zlo = NAN, zhi = NAN, alo = NAN, ahi = NAN;
    // Corners only. A corner with fewer points than the nominal frequency grid is skipped at the
    // higher indices.
    for (std::size_t c = 1; c < m_curves.size(); ++c) {
      if (i >= m_curves[c].impedance.size()) continue;
      // Impedance in dB Ohm, so 0.1 Ohm gives -20.
      const double z = 20 * std::log10(m_curves[c].impedance[i]);
      const double a = m_curves[c].audio[i];
      zlo = std::isnan(zlo) ? z : std::min(zlo, z);
      zhi = std::isnan(zhi) ? z : std::max(zhi, z);
      alo = std::isnan(alo) ? a : std::min(alo, a);
      ahi = std::isnan(ahi) ? a : std::max(ahi, a);
    }
    const double f = n.freq[i];
    p.AddPoint(f, 20 * std::log10(n.impedance[i]), kNominal);
    // Audio values that are not finite are left out rather than plotted.
    if (std::isfinite(n.audio[i])) p.AddPoint(f, n.audio[i], kAudio);
    p.AddPoint(f, zhi, kEnvelopeHigh);
    p.AddPoint(f, zlo, kEnvelopeLow);
    if (std::isfinite(ahi)) p.AddPoint(f, ahi, kAudioHigh);
    if (std::isfinite(alo)) p.AddPoint(f, alo, kAudioLow);
  }
  p.Redraw();
}

bool CTabReviewTransient::ExportWaveforms(const std::string& path, std::string& error) const {
  // A result that carries a problem is not exported, even when waveforms are present.
  if (m_result.waveforms.empty() || !m_result.problem.empty()) {
    error = "There is no step response to export.";
    return false;
  }
  // A failure comes back as an error_code and is turned into "path: message".
  if (const std::error_code ec = ReplaceFileContents(path, TransientText(m_result, true))) {
    error = path + ": " + ec.message();
    return false;
  }
  return true;
}

bool CTabReviewTransient::ExportImpedance(const std::string& path, std::string& error) const {
  if (m_curves.empty()) {
    error = "There is no impedance to export.";
    return false;
  }
  if (const std::error_code ec = ReplaceFileContents(path, ImpedanceText(m_curves, true))) {
    error = path + ": " + ec.message();
    return false;
  }
  return true;
}

bool CTabReviewTransient::ExportPlots(const std::string& path, std::string& error) {
  // The three plots side by side as on the page, at a size fit for a report.
  const QSize cell(800, 400);
  // A 1600 by 800 sheet with voltage at top left, current below it, and the impedance plot over
  // the full height of the right half, as on the page.
  QImage sheet(cell.width() * 2, cell.height() * 2, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    // The painter's scope closes before the image is saved.
    QPainter painter(&sheet);
    painter.drawImage(0, 0, m_voltage->RenderToBitmap(cell));
    painter.drawImage(0, cell.height(), m_current->RenderToBitmap(cell));
    painter.drawImage(cell.width(), 0, m_impedance->RenderToBitmap(QSize(cell.width(), cell.height() * 2)));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The PNG is encoded into memory first, so ReplaceFileContents writes it in one call like the
  // CSV exports.
  buffer.open(QIODevice::WriteOnly);
  if (!sheet.save(&buffer, "PNG")) {
    error = "The picture could not be encoded.";
    return false;
  }
  if (const std::error_code ec =
          ReplaceFileContents(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    error = path + ": " + ec.message();
    return false;
  }
  return true;
}

void CTabReviewTransient::OnExport() {
  QMenu menu(this);
  QAction* waves = menu.addAction(QStringLiteral("Waveforms (CSV)..."));
  QAction* impedance = menu.addAction(QStringLiteral("Impedance and audio susceptibility (CSV)..."));
  QAction* plots = menu.addAction(QStringLiteral("Plots (PNG)..."));
  // The menu opens under the button's bottom-left corner, and closing it without a choice returns
  // null.
  QAction* chosen = menu.exec(m_export->mapToGlobal(QPoint(0, m_export->height())));
  if (!chosen) return;
  const bool png = chosen == plots;
  const QString file = QFileDialog::getSaveFileName(
      this, chosen->text().remove(QStringLiteral("...")), QString(),
      png ? QStringLiteral("PNG pictures (*.png)") : QStringLiteral("Comma-separated values (*.csv)"));
  // A cancelled dialog gives an empty name.
  if (file.isEmpty()) return;
  const std::string path = file.toStdString();
  std::string error;
  // Anything other than the two CSV actions is the PNG export.
  const bool ok = chosen == waves       ? ExportWaveforms(path, error)
                  : chosen == impedance ? ExportImpedance(path, error)
                                        : ExportPlots(path, error);
  if (!ok) QMessageBox::warning(this, QStringLiteral("Export"), FromUtf8(error));
}

}  // namespace vek
