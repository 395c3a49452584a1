/*
 * Main application window: it builds the input, review and message panes, the menus, the tool bar,
 * the status bar and the shortcuts, and routes every file, edit and calculation command to the
 * shared document reached through doc(). Commands that replace the design first ask about unsaved
 * changes through SaveModified, then call AfterDocumentReplaced so the views rebuild their pages,
 * and keep the recent-file list and its menu entries in step. The document's Updated, TitleChanged
 * and HistoryChanged signals drive the status bar, the calculation-point checks and the Undo/Redo
 * texts. Window placement is read from QSettings by RestoreWindowPlacement and written on close.
 */
#include "ui/frame/main_frame.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>

#include "bode/bode3_import.h"
#include "bode/bodex_export.h"
#include "control/loop_verdict.h"
#include "model/file_replace.h"
#include "model/reporter.h"
#include "ui/frame/app_settings.h"
#include "ui/frame/frame_status_bar.h"
#include "ui/frame/measurement_commands.h"
#include "ui/frame/plb_status.h"
#include "ui/frame/vek_view_log.h"
#include "ui/guide/user_guide.h"
#include "ui/help/help_dialogs.h"
#include "ui/help/information_document.h"
#include "ui/input/vek_view_user.h"
#include "ui/response/plant_fit_dialog.h"
#include "ui/review/vek_view_review.h"
#include "update/addresses.h"
#include "update/update_check.h"
#include "update/update_prompts.h"

namespace vek {

namespace {

// File names go to the engine in the system's file-name encoding; its messages are UTF-8.
std::string LocalPath(const QString& path) {
  // Converts with Qt's local 8-bit file-name codec, so non-ASCII paths reach the engine in the
  // form the system's file calls expect.
  return QFile::encodeName(path).toStdString();
}
QString PathFromLocal(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}
// QString::fromStdString decodes UTF-8, which matches the engine's messages but not file names;
// paths coming back from the engine must use PathFromLocal instead.
QString FromLocal(const std::string& text) {
  return QString::fromStdString(text);
}

// File-layer trouble of the analyser exchange (a working file that cannot be removed) goes to the
// document's action log, which the debug log page lists.
class CActionLogReporter final : public IReporter {
 public:
  explicit CActionLogReporter(CVekDoc& doc) : m_doc(doc) {}
  // Trailing CR and LF characters are stripped so each report becomes a single log line; a message
  // made only of line breaks is logged as an empty line.
  void Report(std::string_view message) override {
    std::string line(message);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    m_doc.AddLogLine(line);
  }

 private:
  CVekDoc& m_doc;
};

// The index into this table is the calculation point, matching doc().symbols().calc.enumValue and
// the m_calc actions, so the order must not change.
const char* const kCalculationPointTexts[4] = {"Recommended", "Maximum Input Voltage", "Nominal Input Voltage",
                                               "Minimum Input Voltage"};

}  // namespace

bool IsMeasurementFile(const QString& path) {
  // The forms File > Import reads: analyser archives, text tables, simulator exports, Touchstone.
  // Any other name is taken for a design, whose loader says clearly when it is none.
  static const QStringList kExtensions = {QStringLiteral("bode3"), QStringLiteral("csv"), QStringLiteral("txt"),
                                          QStringLiteral("tsv"),   QStringLiteral("dat"), QStringLiteral("s2p")};
  // QFileInfo::suffix takes only the text after the last dot, so "a.tar.csv" counts as a
  // measurement and a name without a dot never does. Because "bode3" is listed, a dropped .bode3
  // file goes through ImportMeasurementFile rather than ImportBode3.
  return kExtensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

QString SaveChangesQuestion(const CVekDoc& doc) {
  // A design that was never saved has no path and is shown as "Untitled".
  const QString name = doc.path().empty() ? QStringLiteral("Untitled") : PathFromLocal(doc.path());
  return QStringLiteral("Save changes to %1?").arg(name);
}

// The CDocSignals reference is kept for the frame's lifetime and handed to each view, so the
// signals object must outlive the window.
CMainFrame::CMainFrame(CDocSignals& signals_, QWidget* parent) : QMainWindow(parent), m_signals(signals_) {
  // The views are created in the order they are refreshed: input, review, message pane.
  m_main = new QSplitter(Qt::Horizontal, this);
  // With collapsing switched off, dragging a splitter handle can shrink a pane but never hide it
  // completely.
  m_main->setChildrenCollapsible(false);
  // The input pages are forms of a fixed size; like a form view, the column scrolls when it is
  // narrower or lower than the page, so the window is not held at the size of the largest page.
  auto* userScroll = new QScrollArea(m_main);
  userScroll->setFrameShape(QFrame::NoFrame);
  userScroll->setWidgetResizable(true);
  m_user = new CVekViewUser(m_signals);
  userScroll->setWidget(m_user);
  m_right = new QSplitter(Qt::Vertical, m_main);
  m_right->setChildrenCollapsible(false);
  m_review = new CVekViewReview(m_signals, m_right);
  m_log = new CVekViewLog(m_signals, m_right);
  m_review->setMinimumHeight(1);
  m_log->setMinimumHeight(1);
  // Only the review pane takes extra height when the right column grows; the message pane keeps
  // its size, and KeepMessagePaneHeight holds it there.
  m_right->setStretchFactor(0, 1);
  m_right->setStretchFactor(1, 0);
  // The input column keeps its width when the window is resized, and all extra width goes to the
  // right column.
  m_main->setStretchFactor(0, 0);
  m_main->setStretchFactor(1, 1);
  setCentralWidget(m_main);
  // The filter lets eventFilter see resizes of the message pane, including ones the splitter makes
  // by itself.
  m_log->installEventFilter(this);
  connect(m_right, &QSplitter::splitterMoved, this, [this] { KeepMessagePaneHeight(); });

  m_status = new CFrameStatusBar(this);
  setStatusBar(m_status);

  // The recent list must be loaded before CreateMenus, because building the File menu fills in the
  // recent entries.
  m_recent.Load();
  CreateActions();
  CreateMenus();
  CreateToolBar();
  setAcceptDrops(true);

  auto* nextPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
  connect(nextPane, &QShortcut::activated, this, [this] { FocusNextPane(1); });
  auto* previousPane = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
  connect(previousPane, &QShortcut::activated, this, [this] { FocusNextPane(-1); });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowUserGuide(this); });
  // Context help (Shift+F1) has nothing to show; the key is taken so that it does nothing.
  new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this);

  // The update hint is ignored: any document change refreshes the status bar, the calculation
  // checks and the Undo/Redo entries.
  connect(&m_signals, &CDocSignals::Updated, this, [this](int) {
    UpdateStatusBar();
    UpdateCalculationChecks();
    UpdateEditActions();
  });
  connect(&m_signals, &CDocSignals::TitleChanged, this, &CMainFrame::OnTitleChanged);
  connect(&m_signals, &CDocSignals::HistoryChanged, this, &CMainFrame::UpdateEditActions);
  // Shows the initial title and status right away, since no signal has fired yet for the document
  // that is already loaded.
  OnTitleChanged(FromLocal(doc().title()));
  UpdateStatusBar();
  UpdateCalculationChecks();
  // This is the starting size; RestoreWindowPlacement later applies a stored rectangle when there
  // is one.
  resize(1306, 856);
}

CMainFrame::~CMainFrame() {
  // The update check holds a reference to the prompts: it goes first.
  delete m_updateCheck;
}

void CMainFrame::CreateActions() {
  QStyle* st = style();
  // The text after the tab character is shown as the shortcut column in the menu, while
  // setShortcut is what actually binds the key.
  m_new = new QAction(st->standardIcon(QStyle::SP_FileIcon), QStringLiteral("&New\tCtrl+N"), this);
  m_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  m_new->setStatusTip(QStringLiteral("Create a new document"));
  m_new->setToolTip(QStringLiteral("New"));
  connect(m_new, &QAction::triggered, this, &CMainFrame::FileNew);

  m_open = new QAction(st->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("&Open...\tCtrl+O"), this);
  m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  m_open->setStatusTip(QStringLiteral("Open an existing document"));
  m_open->setToolTip(QStringLiteral("Open"));
  connect(m_open, &QAction::triggered, this, &CMainFrame::FileOpen);

  m_close = new QAction(QStringLiteral("&Close"), this);
  m_close->setStatusTip(QStringLiteral("Close the active document"));
  connect(m_close, &QAction::triggered, this, &QWidget::close);

  m_save = new QAction(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Save\tCtrl+S"), this);
  m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  m_save->setStatusTip(QStringLiteral("Save the active document"));
  m_save->setToolTip(QStringLiteral("Save"));
  // A lambda is used because FileSave returns bool, and the result of a triggered action has
  // nowhere to go.
  connect(m_save, &QAction::triggered, this, [this] { FileSave(); });

  m_saveAs = new QAction(QStringLiteral("Save &As..."), this);
  m_saveAs->setStatusTip(QStringLiteral("Save the active document with a new name"));
  connect(m_saveAs, &QAction::triggered, this, [this] { FileSaveAs(); });

  m_import = new QAction(QStringLiteral("Omicron Lab Bode3 File (.bode3)"), this);
  connect(m_import, &QAction::triggered, this, &CMainFrame::ImportBode3);
  m_export = new QAction(QStringLiteral("Omicron Lab Bode File (.bodex)"), this);
  connect(m_export, &QAction::triggered, this, &CMainFrame::ExportBodex);
  m_importTable = new QAction(QStringLiteral("Measurement (CSV/Text Table, LTspice Export, Touchstone .s2p)"), this);
  connect(m_importTable, &QAction::triggered, this, &CMainFrame::ImportMeasurement);
  m_exportMemoryCsv = new QAction(QStringLiteral("Measurement Memory as CSV (.csv)"), this);
  // Both CSV exports are free functions that read the document at the moment they are triggered,
  // so the frame keeps no export state.
  connect(m_exportMemoryCsv, &QAction::triggered, this, [this] { ExportMeasurementCsv(this, doc()); });
  m_exportCurveCsv = new QAction(QStringLiteral("Plant, Compensator or Loop as CSV (.csv)"), this);
  connect(m_exportCurveCsv, &QAction::triggered, this, [this] { ExportResponseCsv(this, doc()); });

  m_exit = new QAction(QStringLiteral("E&xit"), this);
  m_exit->setStatusTip(QStringLiteral("Quit the application; prompts to save documents"));
  connect(m_exit, &QAction::triggered, this, &QWidget::close);

  m_reset = new QAction(st->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Reset to Defaults"), this);
  m_reset->setStatusTip(QString::fromLatin1(kResetPrompt));
  m_reset->setToolTip(QStringLiteral("Reset to Defaults"));
  connect(m_reset, &QAction::triggered, this, [this] { ResetToDefaults(); });

  m_calcGroup = new QActionGroup(this);
  // ExclusiveOptional keeps at most one point checked but also allows none.
  // UpdateCalculationChecks depends on that when the document's point is not one of the four.
  m_calcGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int point = 0; point < 4; ++point) {
    m_calc[point] = new QAction(QString::fromLatin1(kCalculationPointTexts[point]), m_calcGroup);
    m_calc[point]->setCheckable(true);
    // The loop index is captured by value, so each action passes its own point number to
    // SetCalculationPoint.
    connect(m_calc[point], &QAction::triggered, this, [this, point] { SetCalculationPoint(point); });
  }
  // This only sets the first check; the constructor's later call to UpdateCalculationChecks
  // replaces it with the document's actual point.
  m_calc[0]->setChecked(true);
  m_toggle = new QAction(QStringLiteral("Toggle"), this);
  m_toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(m_toggle, &QAction::triggered, this, &CMainFrame::ToggleCalculationPoint);

  m_helpTopics = new QAction(QStringLiteral("&Help Topics"), this);
  connect(m_helpTopics, &QAction::triggered, this, [this] { ShowUserGuide(this); });
  m_reportBug = new QAction(QStringLiteral("Report a Bug"), this);
  connect(m_reportBug, &QAction::triggered, this, [this] { OpenAddress(ContactUrl()); });
  m_eula = new QAction(QStringLiteral("EULA"), this);
  connect(m_eula, &QAction::triggered, this, [this] { ShowLicenceDialog(this); });
  m_about = new QAction(QStringLiteral("&About Vek"), this);
  m_about->setStatusTip(QStringLiteral("Display program information, version number and copyright"));
  connect(m_about, &QAction::triggered, this, [this] { ShowAboutDialog(this); });
}

void CMainFrame::CreateMenus() {
  m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
  m_fileMenu->addAction(m_new);
  m_fileMenu->addAction(m_open);
  m_fileMenu->addAction(m_close);
  m_fileMenu->addAction(m_save);
  m_fileMenu->addAction(m_saveAs);
  m_fileMenu->addSeparator();
  QMenu* importMenu = m_fileMenu->addMenu(QStringLiteral("Import..."));
  importMenu->addAction(m_import);
  importMenu->addAction(m_importTable);
  QMenu* exportMenu = m_fileMenu->addMenu(QStringLiteral("Export..."));
  exportMenu->addAction(m_export);
  exportMenu->addAction(m_exportMemoryCsv);
  exportMenu->addAction(m_exportCurveCsv);
  // This separator marks where the recent files go: RebuildRecentFileMenu inserts them right after
  // it, which places them between this separator and the one above Exit.
  m_recentSeparator = m_fileMenu->addSeparator();
  m_fileMenu->addSeparator();
  m_fileMenu->addAction(m_exit);
  RebuildRecentFileMenu();

  QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
  // Undo goes through UndoSteps, the same path the history submenu uses, with a count of one.
  m_undo = editMenu->addAction(QStringLiteral("&Undo"), this, [this] { UndoSteps(1); });
  m_undo->setObjectName(QStringLiteral("editUndo"));
  m_undo->setShortcut(QKeySequence::Undo);
  m_redo = editMenu->addAction(QStringLiteral("&Redo"), this, [this] { doc().Redo(); });
  m_redo->setObjectName(QStringLiteral("editRedo"));
  m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  editMenu->addSeparator();
  m_historyMenu = editMenu->addMenu(QStringLiteral("Undo &History"));
  // The texts are refreshed on each opening of the menu as well as on HistoryChanged, so the menu
  // never shows stale step names.
  connect(editMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateEditActions);
  // This first call happens after m_undo, m_redo and m_historyMenu exist; before that,
  // UpdateEditActions returns early.
  UpdateEditActions();

  QMenu* calculations = menuBar()->addMenu(QStringLiteral("&Calculations"));
  calculations->addAction(m_reset);
  calculations->addSeparator();
  QMenu* point = calculations->addMenu(QStringLiteral("Calculate I and V at..."));
  for (QAction* a : m_calc) point->addAction(a);
  point->addSeparator();
  point->addAction(m_toggle);
  calculations->addSeparator();
  calculations->addAction(QStringLiteral("Measured Plant and Model Fit..."), this, [this] {
    // The dialog is modal and lives on the stack, so it is destroyed as soon as exec returns.
    CPlantFitDialog dialog(doc(), this);
    dialog.exec();
  });
  // The checks are re-read from the document whenever either menu opens, so a point changed from
  // the input view shows correctly.
  connect(calculations, &QMenu::aboutToShow, this, &CMainFrame::UpdateCalculationChecks);
  connect(point, &QMenu::aboutToShow, this, &CMainFrame::UpdateCalculationChecks);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(m_helpTopics);
  help->addAction(m_reportBug);
  help->addAction(m_eula);
  help->addSeparator();
  help->addAction(m_about);
}

void CMainFrame::CreateToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Standard"));
  bar->setObjectName(QStringLiteral("StandardToolBar"));
  bar->setIconSize(QSize(16, 15));
  bar->setMovable(true);
  bar->setFloatable(true);
  bar->setAllowedAreas(Qt::AllToolBarAreas);
  bar->addAction(m_new);
  bar->addAction(m_open);
  bar->addAction(m_save);
  bar->addSeparator();
  bar->addAction(m_reset);
}

void CMainFrame::RebuildRecentFileMenu() {
  // The old entries are detached from the menu first and deleted later, because a rebuild can
  // start from one of their own triggered slots.
  for (QAction* a : m_recentActions) {
    m_fileMenu->removeAction(a);
    a->deleteLater();
  }
  m_recentActions.clear();
  QAction* before = nullptr;
  const QList<QAction*> all = m_fileMenu->actions();
  const qsizetype at = all.indexOf(m_recentSeparator);
  // The action after the separator is the insertion anchor. If there is none, before stays null
  // and insertActions appends at the end of the menu.
  if (at >= 0 && at + 1 < all.size()) before = all[at + 1];
  const QStringList& files = m_recent.files();
  // With no recent files, a disabled "Recent File" entry keeps the place in the menu.
  if (files.isEmpty()) {
    auto* placeholder = new QAction(QStringLiteral("Recent File"), this);
    placeholder->setEnabled(false);
    m_recentActions.append(placeholder);
  }
  for (int i = 0; i < files.size(); ++i) {
    QString shown = QDir::toNativeSeparators(files[i]);
    // An ampersand in a path would be taken as a mnemonic marker, so it is doubled to show as a
    // literal character. The "&N" prefix makes the digit the entry's access key.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this);
    a->setStatusTip(QStringLiteral("Open this document"));
    // The path is copied out of the list so the lambda keeps it even after the list changes.
    const QString path = files[i];
    connect(a, &QAction::triggered, this, [this, path] {
      if (SaveModified()) OpenDesignShowingErrors(path);
    });
    m_recentActions.append(a);
  }
  m_fileMenu->insertActions(before, m_recentActions);
}

QAction* CMainFrame::calculationAction(int point) const {
  // A point outside 0 to 3 returns nullptr instead of indexing past the array.
  return point >= 0 && point < 4 ? m_calc[point] : nullptr;
}

void CMainFrame::UpdateEditActions() {
  // UpdateEditActions can be called before CreateMenus has made the actions, through the
  // constructor's signal connections, and does nothing in that case.
  if (m_undo == nullptr) return;
  const CEditHistory& h = doc().history();
  m_undo->setEnabled(h.CanUndo());
  m_undo->setText(h.CanUndo() ? QStringLiteral("&Undo %1").arg(FromLocal(h.UndoText())) : QStringLiteral("&Undo"));
  m_redo->setEnabled(h.CanRedo());
  m_redo->setText(h.CanRedo() ? QStringLiteral("&Redo %1").arg(FromLocal(h.RedoText())) : QStringLiteral("&Redo"));
  // The latest steps, newest first; picking one takes it back with every step after it.
  constexpr int kHistoryShown = 20;
  m_historyMenu->clear();
  // UndoList is newest first, so entry i is undone together with the i newer steps above it. For
  // example, picking the third entry calls UndoSteps(3). Only the first 20 steps are offered.
  const std::vector<std::string> steps = h.UndoList();
  for (int i = 0; i < static_cast<int>(steps.size()) && i < kHistoryShown; ++i)
    m_historyMenu->addAction(FromLocal(steps[static_cast<std::size_t>(i)]), this, [this, i] { UndoSteps(i + 1); });
  m_historyMenu->setEnabled(!steps.empty());
}

void CMainFrame::UndoSteps(int count) {
  // The loop stops early as soon as Undo reports that nothing is left to take back, so a count
  // larger than the history is harmless.
  for (int i = 0; i < count && doc().Undo(); ++i) {
  }
}

void CMainFrame::OnTitleChanged(const QString& title) {
  setWindowTitle(title + QStringLiteral(" - ") + QString::fromLatin1(kFrameWindowTitle));
}

// --- documents ---

bool CMainFrame::OpenDesign(const QString& path, QString* error, QStringList* repairs) {
  // Repairs the loader made are collected even when the open succeeds, so the caller can report
  // them as warnings.
  std::string reason;
  CollectingReporter repaired;
  const bool ok = doc().OpenDocument(LocalPath(path), &reason, &repaired);
  if (repairs)
    for (const std::string& line : repaired.messages) repairs->append(FromLocal(line));
  // The views are refreshed whether or not the open succeeded, so they always match whatever the
  // document holds afterwards.
  AfterDocumentReplaced();
  if (ok) {
    m_recent.Add(path);
  } else {
    // A path that fails to open is taken out of the recent list, so a vanished file does not stay
    // offered.
    m_recent.Remove(path);
    if (error) *error = FromLocal(reason);
  }
  RebuildRecentFileMenu();
  return ok;
}

bool CMainFrame::OpenDesignShowingErrors(const QString& path) {
  QString error;
  QStringList repairs;
  if (OpenDesign(path, &error, &repairs)) {
    // On success, repairs are shown joined one per line in a warning; nothing is shown when there
    // were none.
    if (!repairs.isEmpty()) QMessageBox::warning(this, QStringLiteral("Warning"), repairs.join(QLatin1Char('\n')));
    return true;
  }
  QMessageBox::critical(this, QStringLiteral("Error"), error);
  return false;
}

void CMainFrame::AfterDocumentReplaced() {
  // A new or opened design may have another technology than the one shown: the views choose their
  // technology and coefficient pages again and refresh everything.
  doc().UpdateAllViews(kHintTechnology);
  // The technology hint must come first, so the views have picked their pages before the full
  // refresh fills them in.
  doc().UpdateAllViews(kHintAll);
}

// The prompt is a parameter, so callers can answer the question without a message box. An
// unmodified document returns true without asking.
bool CMainFrame::SaveModified(const SavePrompt& ask) {
  if (!doc().modified()) return true;
  switch (ask(SaveChangesQuestion(doc()))) {
    case SaveAnswer::kCancel:
      return false;
    case SaveAnswer::kNo:
      return true;
    case SaveAnswer::kYes:
      // Yes returns the result of FileSave, so a cancelled Save As or a failed save also cancels
      // the close, new or open that asked.
      return FileSave();
  }
  // Reached only with a SaveAnswer value outside the three handled cases, which is then treated as
  // Cancel.
  return false;
}

bool CMainFrame::SaveModified() {
  return SaveModified([this](const QString& question) {
    // Closing the box with Escape or the title-bar button counts as Cancel.
    const auto answer = QMessageBox::question(this, QString::fromLatin1(kApplicationTitle), question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return SaveAnswer::kYes;
    if (answer == QMessageBox::No) return SaveAnswer::kNo;
    return SaveAnswer::kCancel;
  });
}

void CMainFrame::FileNew() {
  if (!SaveModified()) return;
  doc().NewDocument();
  AfterDocumentReplaced();
}

void CMainFrame::FileOpen() {
  if (!SaveModified()) return;
  const QString path = QFileDialog::getOpenFileName(
      this, QString(), QString(), QStringLiteral("%1;;All Files (*.*)").arg(QString::fromLatin1(kDesignFileFilter)));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return;
  OpenDesignShowingErrors(path);
}

bool CMainFrame::FileSave() {
  // A document with no path has never been saved, so Save turns into Save As.
  if (doc().path().empty()) return FileSaveAs();
  return SaveTo(PathFromLocal(doc().path()));
}

bool CMainFrame::FileSaveAs() {
  QString path;
  // When m_chooseSavePath is set, it replaces the dialog, and an empty string from it means the
  // save was cancelled.
  if (m_chooseSavePath) {
    path = m_chooseSavePath();
  } else {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QString::fromLatin1(kDesignFileFilter), QStringLiteral("All Files (*.*)")});
    dialog.setDefaultSuffix(QString::fromLatin1(kDesignFileExtension));
    const QString current = PathFromLocal(doc().path());
    // The dialog proposes the current file, or "Untitled.vek" for a new design.
    dialog.selectFile(current.isEmpty() ? QStringLiteral("Untitled.vek") : current);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return false;
  return SaveTo(path);
}

bool CMainFrame::SaveTo(const QString& path) {
  std::string reason;
  if (!doc().SaveDocument(LocalPath(path), &reason)) {
    // The design stays modified, so nothing is lost by a failed save. A read-only file protects a
    // released design: it stays as it is, and the design can go to a new file instead.
    if (IsReadOnlyFile(LocalPath(path))) {
      const QString question = FromLocal(reason) + QStringLiteral("\n\nSave the design under another name?");
      const bool saveAs = m_askSaveAsForReadOnly
                              ? m_askSaveAsForReadOnly(question)
                              : QMessageBox::question(this, QStringLiteral("Error"), question,
                                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
      // Accepting leads to FileSaveAs, which calls SaveTo again with the new path. Declining
      // returns false, and the design keeps its modified state.
      return saveAs && FileSaveAs();
    }
    QMessageBox::critical(this, QStringLiteral("Error"), FromLocal(reason));
    return false;
  }
  // Only a successful save moves the file to the top of the recent list.
  m_recent.Add(path);
  RebuildRecentFileMenu();
  return true;
}

bool CMainFrame::ResetToDefaults(const std::function<bool()>& confirm) {
  // The confirmation is a parameter so it can be answered without a dialog. Declining leaves the
  // document untouched.
  if (!confirm()) return false;
  doc().ResetToDefaults();
  // The defaults are analog: the technology and coefficient pages follow.
  doc().UpdateAllViews(kHintTechnology);
  return true;
}

bool CMainFrame::ResetToDefaults() {
  return ResetToDefaults([this] {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kResetCaption), QString::fromLatin1(kResetQuestion),
                    QMessageBox::Yes | QMessageBox::No, this);
    return box.exec() == QMessageBox::Yes;
  });
}

void CMainFrame::ImportBode3() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Bode3 File (*.bode3)"), QStringLiteral("All Files (*.*)")});
  dialog.setDefaultSuffix(QStringLiteral("bode3"));
  // A cancelled dialog returns without any message.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ImportBode3FileShowingErrors(dialog.selectedFiles().first());
}

bool CMainFrame::ImportBode3File(const QString& path, QString* error) {
  std::string reason;
  // The reporter lives only for this call; messages it receives go to the document's log through
  // AddLogLine.
  CActionLogReporter reporter(doc());
  if (ImportBode3IntoDocument(doc(), LocalPath(path), &reason, &reporter)) return true;
  if (error) *error = FromLocal(reason);
  return false;
}

bool CMainFrame::ImportBode3FileShowingErrors(const QString& path) {
  QString reason;
  if (ImportBode3File(path, &reason)) return true;
  // The box shows a fixed failure message as its main text and the engine's reason as the detailed
  // text.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), FromLocal(std::string(kBodeImportFailedMessage)),
                  QMessageBox::Ok, this);
  box.setInformativeText(reason);
  box.exec();
  return false;
}

void CMainFrame::ImportMeasurement() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(
      {QStringLiteral("Measurements (*.csv *.txt *.tsv *.dat *.s2p *.bode3)"), QStringLiteral("All Files (*.*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ImportMeasurementFile(dialog.selectedFiles().first());
}

bool CMainFrame::ImportMeasurementFile(const QString& path, QString* error) {
  CActionLogReporter reporter(doc());
  // The optional column chooser m_chooseColumns is passed on as it is; error reporting is done
  // inside ImportMeasurementShowingErrors.
  return ImportMeasurementShowingErrors(this, doc(), path, &reporter, m_chooseColumns, error);
}

void CMainFrame::ExportBodex() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Bode File (Bode) (*.bodex)"), QStringLiteral("All Files (*.*)")});
  dialog.setDefaultSuffix(QStringLiteral("bodex"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  CActionLogReporter reporter(doc());
  // The namespace qualifier selects the free export function, not this member of the same name.
  const BodexExportResult result =
      vek::ExportBodex(LocalPath(dialog.selectedFiles().first()), doc().symbols(), &reporter);
  // The box icon, caption and message all come from the result, and the detail text is added only
  // when a reason is given.
  QMessageBox box(result.ok ? QMessageBox::Information : QMessageBox::Critical, FromLocal(result.caption),
                  FromLocal(result.message), QMessageBox::Ok, this);
  if (!result.reason.empty()) box.setInformativeText(FromLocal(result.reason));
  box.exec();
}

// --- calculation point ---

void CMainFrame::SetCalculationPoint(int point) {
  // The input view changes the point in the document; the menu checks and the status bar are then
  // read back from it.
  m_user->SetCalculationPoint(point);
  UpdateCalculationChecks();
  UpdateStatusBar();
}

void CMainFrame::ToggleCalculationPoint() {
  m_user->ToggleCalculationPoint();
  UpdateCalculationChecks();
  UpdateStatusBar();
}

void CMainFrame::UpdateCalculationChecks() {
  const int calc = doc().symbols().calc.enumValue;
  // Exactly the action matching the document's point is checked. A value outside 0 to 3 leaves
  // every action unchecked, which the optional exclusion policy allows.
  for (int point = 0; point < 4; ++point) m_calc[point]->setChecked(calc == point);
}

void CMainFrame::UpdateStatusBar() {
  const CSymbols& s = doc().symbols();
  // The fourth argument is the output power, Vout times Io.
  m_status->ShowLossBudget(ComputePlbStatus(s.TotalLosses.value, s.PLB_power.value, s.PLB_percent.value,
                                            s.Vout.value * s.Io.value, s.nEff.value));
  const LoopVerdict verdict = JudgeLoop(s);
  QString reasons;
  // Reasons are joined with line breaks so each one sits on its own line in the tool tip.
  for (const std::string& r : verdict.reasons)
    reasons += (reasons.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(r);
  // An invalid loop is reported before an unstable one; a sound loop sends an empty state, which
  // clears the pane.
  m_status->ShowLoopState(verdict.ok()      ? QString()
                          : verdict.invalid ? QStringLiteral("Loop invalid")
                                            : QStringLiteral("Loop unstable"),
                          reasons);
}

// --- placement ---

void CMainFrame::RestoreWindowPlacement(int requested) {
  // The value -1 asks the method to choose the state itself: restore when the window is visible
  // and minimized, otherwise normal.
  if (requested == -1) requested = isVisible() && isMinimized() ? kShowStateRestore : kShowStateNormal;
  QSettings settings(kSettingsCompany, kSettingsApplication);
  const std::optional<WindowPlacement> stored = ParseWindowPos(settings.value(kWindowPosKey).toString());
  int state = requested;
  if (stored) {
    state = ShowStateToApply(requested, stored->showState);
    // The stored right and bottom are exclusive edges, as CurrentPlacement writes them, while
    // QRect's corner constructor takes inclusive ones. So left 100 and right 900 give a width of
    // 800.
    const QRect normal(QPoint(stored->left, stored->top), QPoint(stored->right - 1, stored->bottom - 1));
    // A rectangle that is empty or lies on no screen (a monitor since removed) would leave the
    // window unreachable; it then keeps its default size and place.
    bool onScreen = QGuiApplication::screens().isEmpty();
    for (const QScreen* screen : QGuiApplication::screens())
      if (screen->virtualGeometry().intersects(normal)) onScreen = true;
    if (normal.isValid() && onScreen) setGeometry(normal);
  }
  switch (state) {
    case kShowStateMaximized:
      showMaximized();
      break;
    case kShowStateMinimized:
    case 6:  // minimise
    case 7:  // minimised, not active
      showMinimized();
      break;
    default:
      // Every other state shows the window; a stored "hidden" would leave no window to close.
      showNormal();
      break;
  }
}

WindowPlacement CMainFrame::CurrentPlacement() const {
  WindowPlacement p;
  const Qt::WindowStates state = windowState();
  const bool minimized = state & Qt::WindowMinimized;
  const bool maximized = state & Qt::WindowMaximized;
  // Restore-to-maximized is flagged only when both state bits are set, that is, a maximized window
  // that was then minimized.
  p.flags = minimized && maximized ? kPlacementRestoreToMaximized : 0;
  p.showState = minimized ? kShowStateMinimized : maximized ? kShowStateMaximized : kShowStateNormal;
  p.showState = ShowStateForSaving(p.flags, p.showState, minimized);
  QRect normal = normalGeometry();
  // The normal geometry can be invalid before the window has been shown, so the current geometry
  // is stored instead.
  if (!normal.isValid()) normal = geometry();
  p.left = normal.left();
  p.top = normal.top();
  // Right and bottom are written as left plus width and top plus height, one past the last pixel,
  // which RestoreWindowPlacement undoes.
  p.right = normal.left() + normal.width();
  p.bottom = normal.top() + normal.height();
  return p;
}

void CMainFrame::SaveWindowPlacement() {
  QSettings settings(kSettingsCompany, kSettingsApplication);
  // Runs from closeEvent only when the close goes ahead, so a cancelled close stores nothing.
  settings.setValue(kWindowPosKey, FormatWindowPos(CurrentPlacement()));
}

// --- information document and services ---

void CMainFrame::SetInformationDocument(const QByteArray& rtf) {
  m_log->SetInformationDocument(rtf);
  // The hint 0 goes to every view, so the page showing the information document picks up the new
  // content.
  doc().UpdateAllViews(0);
}

void CMainFrame::StartBackgroundServices() {
  // The prompts and the update check are made only once, so calling this again just restarts the
  // check without adding a second connection.
  if (!m_prompts) m_prompts = std::make_unique<CMessageBoxPrompts>(this);
  if (!m_updateCheck) {
    m_updateCheck = new CUpdateCheck(*m_prompts, this, this);
    // The installer replaces the running program: leave without asking about the design.
    connect(m_updateCheck, &CUpdateCheck::InstallerStarted, this, [this] {
      // Clearing the modified flag makes the SaveModified call in closeEvent return at once, so no
      // save question holds the window open.
      doc().SetModified(false);
      close();
    });
  }
  m_updateCheck->Start();
  // A failed download leaves the information document empty: nothing to refresh.
  FetchInformationDocument(this, [this](const QByteArray& rtf) {
    if (!rtf.isEmpty()) SetInformationDocument(rtf);
  });
}

// --- layout and events ---

void CMainFrame::KeepMessagePaneHeight() {
  const int total = m_right->height();
  // The handle's width comes out of the space the two panes share, and the result is never
  // negative.
  const int available = std::max(0, total - m_right->handleWidth());
  // The review gets whatever is left above the fixed message-pane height, clamped into the space.
  // For example, a 600-pixel column with a 5-pixel handle and a 150-pixel pane height gives top
  // 450, so the log gets 145.
  const int top = std::clamp(total - kMessagePaneHeight, 0, available);
  m_right->setSizes({top, available - top});
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_log && event->type() == QEvent::Resize) {
    const int wanted = std::max(0, m_right->height() - kMessagePaneHeight);
    // Sizes are set again only when the review is off target, so the resize that setSizes itself
    // causes does not start an endless cycle.
    if (m_review->height() != wanted) KeepMessagePaneHeight();
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The status-bar panes are fractions of the window width, so they are laid out again on every
  // resize.
  m_status->LayoutPanes(width());
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show sets the splitter sizes; later shows keep whatever the user arranged.
  if (m_firstShown) return;
  m_firstShown = true;
  // The input view's column is as wide as its largest page, but leaves the results a third of the
  // window (the column scrolls).
  const int available = m_main->width() - m_main->handleWidth();
  // The pages are taller than the pane, so the column's vertical scroll bar takes its width from
  // the page unless it is added.
  int scrollBar = 0;
  if (auto* scroll = qobject_cast<QScrollArea*>(m_main->widget(0)))
    scrollBar = scroll->verticalScrollBar()->sizeHint().width();
  // The column is capped at two thirds of the space. For example, with 1200 pixels available, a
  // 900-pixel page gets only 800.
  const int ideal = std::min(m_user->IdealSize().width() + scrollBar, available * 2 / 3);
  // The right side gets at least one pixel, and a non-positive ideal width leaves the splitter as
  // it is.
  if (ideal > 0) m_main->setSizes({ideal, std::max(1, available - ideal)});
  KeepMessagePaneHeight();
  m_status->LayoutPanes(width());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!SaveModified()) {
    // Ignoring the event keeps the window open when the save question is cancelled or the save
    // fails.
    event->ignore();
    return;
  }
  SaveWindowPlacement();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // The drag is accepted if any local file is offered, even among remote URLs.
  if (std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
    event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  // One design is open at a time: the first dropped file is opened like File Open, or imported like
  // File Import when it is a measurement.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    activateWindow();
    const QString path = url.toLocalFile();
    // A measurement joins the open design; a design replaces it.
    if (IsMeasurementFile(path)) {
      ImportMeasurementFile(path);
    } else if (SaveModified()) {
      OpenDesignShowingErrors(path);
    }
    // Only the first local file is handled; every later file in the same drop is ignored.
    return;
  }
}

void CMainFrame::FocusNextPane(int step) {
  // The panes cycle in a fixed order: the input tabs, the review tabs, then the message pane.
  QWidget* panes[3] = {m_user->tabs(), m_review->tabs(), m_log};
  int current = -1;
  QWidget* focus = QApplication::focusWidget();
  for (int i = 0; i < 3; ++i)
    if (focus && (focus == panes[i] || panes[i]->isAncestorOf(focus))) current = i;
  // Focus inside a view but outside its tab widget still counts as that view's pane.
  if (current < 0 && focus && m_user->isAncestorOf(focus)) current = 0;
  if (current < 0 && focus && m_review->isAncestorOf(focus)) current = 1;
  // Adding 3 before the second modulo keeps the result in 0 to 2 when step is -1, so going back
  // from pane 0 reaches pane 2. With no recognised focus, the first pane is chosen whatever the
  // direction.
  const int next = ((current < 0 ? 0 : current + step) % 3 + 3) % 3;
  panes[next]->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OpenAddress(const QUrl& url) {
  // The result of openUrl is not checked, so a link that fails to open gives no message.
  QDesktopServices::openUrl(url);
}

}  // namespace vek
