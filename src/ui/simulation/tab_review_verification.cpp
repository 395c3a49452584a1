/*
 * Builds the Spice Simulation page and runs one simulation at a time on a CSimulationRun thread.
 * The constructor lays out the kind, input-voltage and simulator choices and sets their opening
 * state. RunSimulation gathers the checked kind, the document's simRange and the accepted program
 * paths into a SimulationRequest. It also hands the run a sink whose callbacks write into the
 * result text. The run's SimComplete signal returns through a queued connection to OnSimComplete,
 * which waits for the thread, deletes it, and redraws the views when the run replaced the loop
 * response. m_run is the shared state: it is non-null from the click until OnSimComplete or the
 * destructor lets it go.
 */
#include "ui/simulation/tab_review_verification.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/symbols.h"
#include "ui/frame/app_settings.h"
#include "ui/richtext/rich_edit_ctrl_ex.h"

namespace vek {

namespace {

// The default message hook: a modal box with one OK button that returns once the user closes it.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

// Creates a radio button owned by parent and adds it to group, which makes the buttons of one
// group exclusive of each other. The object name lets tests find the button.
QRadioButton* NewRadio(const QString& text, const QString& name, QButtonGroup* group, QWidget* parent) {
  auto* radio = new QRadioButton(text, parent);
  radio->setObjectName(name);
  group->addButton(radio);
  return radio;
}

}  // namespace

bool LtspiceFound(const QString& path) {
  // QFileInfo::isFile is false for a path that does not exist or that names a directory, so a
  // wrong entry never counts as found.
  return !path.isEmpty() && QFileInfo(path).isFile();
}

CTabReviewVerification::CTabReviewVerification(CDocSignals& signals_, QWidget* parent)
    : CReviewPage(signals_, parent), m_messageBox(ShowMessageBox) {
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* grid = new QGridLayout(options);

  m_kindButtons = new QButtonGroup(options);
  m_openLoop = NewRadio(QStringLiteral("Open Loop"), QStringLiteral("openLoop"), m_kindButtons, options);
  m_closedLoop = NewRadio(QStringLiteral("Closed Loop"), QStringLiteral("closedLoop"), m_kindButtons, options);
  m_frequencyResponse = NewRadio(QStringLiteral("Frequency Response (Warning: takes several hours)"),
                                 QStringLiteral("frequencyResponse"), m_kindButtons, options);
  grid->addWidget(m_openLoop, 0, 0);
  grid->addWidget(m_closedLoop, 1, 0);
  grid->addWidget(m_frequencyResponse, 2, 0);

  m_rangeButtons = new QButtonGroup(options);
  const char* const ranges[] = {"Vin Minimum", "Vin Nominal", "Vin Maximum"};
  const char* const rangeNames[] = {"vinMinimum", "vinNominal", "vinMaximum"};
  for (int r = 0; r < 3; ++r) {
    QRadioButton* radio = NewRadio(QLatin1String(ranges[r]), QLatin1String(rangeNames[r]), m_rangeButtons, options);
    // The button ids 0, 1 and 2 are the simRange values, so button(1) below is the nominal one and
    // r reaches ChooseRange unchanged.
    m_rangeButtons->setId(radio, r);
    grid->addWidget(radio, r, 1);
    // clicked, not toggled: only the user's click writes the range into the design, and checking a
    // button in code below does not.
    connect(radio, &QRadioButton::clicked, this, [this, r] { ChooseRange(r); });
  }

  // LTspice runs through Wine here and may be missing; ngspice simulates the same schematic.
  m_simulatorButtons = new QButtonGroup(options);
  auto* simulators = new QHBoxLayout;
  simulators->addWidget(new QLabel(QStringLiteral("Simulator:"), options));
  m_ltspice = NewRadio(QStringLiteral("LTspice"), QStringLiteral("ltspice"), m_simulatorButtons, options);
  m_ngspice = NewRadio(QStringLiteral("ngspice"), QStringLiteral("ngspice"), m_simulatorButtons, options);
  simulators->addWidget(m_ltspice);
  simulators->addWidget(m_ngspice);
  simulators->addStretch(1);
  // The simulator row spans both option columns, the path row spans three, and column 2 takes the
  // spare width.
  grid->addLayout(simulators, 3, 0, 1, 2);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(new QLabel(QStringLiteral("Path to LTspice executable:"), options));
  m_path = new QLineEdit(options);
  m_path->setObjectName(QStringLiteral("ltspicePath"));
  pathRow->addWidget(m_path, 1);
  grid->addLayout(pathRow, 4, 0, 1, 3);

  m_runButton = new QPushButton(QStringLiteral("Run LTspice Simulation"), options);
  m_runButton->setObjectName(QStringLiteral("runSimulation"));
  grid->addWidget(m_runButton, 5, 0, 1, 1, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);
  layout->addWidget(options);

  m_result = new CRichEditCtrlEx(this);
  m_result->setObjectName(QStringLiteral("resultText"));
  layout->addWidget(m_result, 1);

  // Opening the page: closed loop at the nominal input voltage (simRange itself is not changed), the
  // LTspice program of the settings, and the introduction.
  m_closedLoop->setChecked(true);
  // Only the button is checked: the document's simRange stays as it is, and RunSimulation reads
  // simRange, not this button.
  m_rangeButtons->button(1)->setChecked(true);
  const QString program = LtspiceProgramPath();
  m_path->setText(program);
  // Puts the cursor at the start so that a long path shows its beginning.
  m_path->setCursorPosition(0);
  (LtspiceFound(program) ? m_ltspice : m_ngspice)->setChecked(true);
  ShowIntroduction();

  connect(m_runButton, &QPushButton::clicked, this, &CTabReviewVerification::RunSimulation);
}

CTabReviewVerification::~CTabReviewVerification() {
  // Without a run there is nothing to release.
  if (!m_run) return;
  // A run cannot be cut short (LTspice may be open for hours) and must not outlive its thread
  // object: it is cut loose from the page and the document, and deletes itself when it ends.
  m_run->Abandon();
  // With the page's slots cut off, a late SimComplete never reaches a destroyed page.
  disconnect(m_run, nullptr, this, nullptr);
  connect(m_run, &QThread::finished, m_run, &QObject::deleteLater);
  // A thread that has already finished emits no further finished, so deleteLater would never come;
  // the run is deleted here instead.
  if (m_run->isFinished()) delete m_run;
}

void CTabReviewVerification::ShowIntroduction() {
  m_result->ClearText();
  // Appends each paragraph as markup and shows the text once at the end.
  for (const char* paragraph : SimulationIntroduction()) m_result->AppendMarkup(paragraph);
  m_result->ShowText();
  m_result->setReadOnly(true);
}

void CTabReviewVerification::OnUpdate(int /*hint*/) {}

SpiceSimulator CTabReviewVerification::simulator() const {
  // Any state other than ngspice checked means LTspice.
  return m_ngspice->isChecked() ? SpiceSimulator::kNgspice : SpiceSimulator::kLtspice;
}

void CTabReviewVerification::ChooseRange(int range) {
  // A design quantity, saved with the design (and undone like any choice).
  edit().SetSimulationRange(range);
}

void CTabReviewVerification::RunSimulation() {
  // A path that names no file is ignored; the last accepted one stays in use.
  const QString typed = m_path->text();
  // The path is stored and accepted before the busy check, so a typed path is kept even when the
  // run is refused.
  if (LtspiceFound(typed)) {
    SetLtspiceProgramPath(typed);
    m_accepted = typed;
  }
  // While m_run is set, the click only reports an error, and only when a hook is present.
  if (m_run) {
    if (m_messageBox)
      m_messageBox(this, QMessageBox::Critical, QStringLiteral("Error"),
                   QStringLiteral("Another simulation is currently running. Please wait for this to finish and/or "
                                  "close LTspice."));
    return;
  }

  // The run reads the symbols of resultDocument and is given that document's spiceResponse.
  CVekDoc& target = resultDocument();
  CSymbols& s = target.symbols();
  SimulationRequest request;
  request.closedLoop = m_closedLoop->isChecked();
  request.frequencyResponse = m_frequencyResponse->isChecked();
  // The input voltage comes from the document's simRange, not from the checked range button.
  request.range = s.simRange.enumValue;
  request.simulator = simulator();
  // Empty while no path has been accepted.
  request.ltspiceProgram = m_accepted.toStdString();
  request.ngspiceProgram = m_ngspiceProgram.toStdString();

  SimulationSink sink;
  // The sink's callbacks capture this and write into the result text.
  sink.appendMarkup = [this](const std::string& line) { m_result->AppendMarkup(line); };
  sink.appendPlain = [this](const std::string& text) {
    // The text goes in as the argument of %s, so a percent sign in it is not read as a format.
    m_result->Compose([&](CMarkupDocument& markup) { markup.AppendMarkupF("%s", text.c_str()); });
  };
  sink.appendError = [this](const std::string& text) {
    m_result->Compose([&](CMarkupDocument& markup) { markup.AppendMarkupF("<err>%s</err>", text.c_str()); });
  };
  sink.clear = [this] { m_result->ClearText(); };
  sink.show = [this] { m_result->ShowText(); };

  // The request and the sink are moved into the run.
  m_run = new CSimulationRun(s, target.spiceResponse(), std::move(request), std::move(sink));
  // Queued: SimComplete is handled in this page's thread, not in the thread that emits it.
  connect(m_run, &CSimulationRun::SimComplete, this, &CTabReviewVerification::OnSimComplete, Qt::QueuedConnection);
  m_run->start(QThread::LowestPriority);
}

void CTabReviewVerification::OnSimComplete() {
  if (!m_run) return;
  // wait() returns once the thread has ended, so the run is never deleted while its thread still
  // runs.
  m_run->wait();
  // Read before the delete, because the flag belongs to the run.
  const bool loopReplaced = m_run->loopReplaced();
  delete m_run;
  m_run = nullptr;
  // A new simulated loop response is drawn over the calculated one.
  if (loopReplaced) UpdateAllViews(kHintAll);
}

}  // namespace vek
