#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "ui/doc/doc_signals.h"
#include "ui/frame/measurement_commands.h"
#include "ui/frame/recent_files.h"
#include "ui/frame/window_placement.h"

class QAction;
class QActionGroup;
class QMenu;
class QSplitter;
class QUrl;

namespace vek {

class CFrameStatusBar;
class CUpdateCheck;
class IUpdatePrompts;
class CVekViewLog;
class CVekViewReview;
class CVekViewUser;

// The question asked before a modified design is replaced or the program ends.
QString SaveChangesQuestion(const CVekDoc& doc);
inline constexpr char kResetQuestion[] =
    "This will clear your design and reset everything back to defaults. Would you like to continue?";
inline constexpr char kResetCaption[] = "Vek Reset";
inline constexpr char kResetPrompt[] = "Resets design and clears all variables back to the default state";
// The message pane keeps this height; the review view takes the rest of the right column.
inline constexpr int kMessagePaneHeight = 100;

// Whether a file is an analyser measurement to import rather than a design to open. Told apart by
// the extension, as the file manager tells the two registered file types apart.
bool IsMeasurementFile(const QString& path);

// The main window: the input view on the left, the review view above the message pane on the right,
// the toolbar, the menus and the status bar with the loss budget. It handles the file commands,
// Reset to Defaults, the calculation-point commands and the Help menu, and keeps its placement and
// the recent-file list in the settings.
class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  enum class SaveAnswer { kYes, kNo, kCancel };
  using SavePrompt = std::function<SaveAnswer(const QString& question)>;

  explicit CMainFrame(CDocSignals& signals_, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CVekDoc& doc() { return m_signals.doc(); }
  CVekViewUser* inputView() const { return m_user; }
  CVekViewReview* reviewView() const { return m_review; }
  CVekViewLog* logView() const { return m_log; }
  CFrameStatusBar* frameStatusBar() const { return m_status; }
  QSplitter* rightSplitter() const { return m_right; }
  QAction* calculationAction(int point) const;
  QAction* toggleAction() const { return m_toggle; }
  QMenu* recentFileMenu() const { return m_fileMenu; }
  const CRecentFileList& recentFiles() const { return m_recent; }

  // Opens a design (command line, File Open, a recent file, a dropped file). On failure the design is
  // back at its defaults and error receives the reason; no message is shown. Values the file held
  // that the design cannot take were repaired; repairs (when given) receives one line per repair.
  bool OpenDesign(const QString& path, QString* error, QStringList* repairs = nullptr);
  // The same with the failure shown in a message box.
  bool OpenDesignShowingErrors(const QString& path);
  // Imports an analyser file's memories into the design (File Import, a dropped file, the command
  // line). On failure error receives the reason; no message is shown.
  bool ImportBode3File(const QString& path, QString* error);
  // The same with the failure shown in a message box.
  bool ImportBode3FileShowingErrors(const QString& path);

  // Asks whether to save a modified design: true when the caller may go on (saved, not saved, or
  // nothing to save), false when the user cancelled or the save failed. ask decides in place of the
  // message box.
  bool SaveModified(const SavePrompt& ask);
  bool SaveModified();
  // Save As asks for the path through this instead of the file dialog when set.
  void SetSavePathChooser(std::function<QString()> chooser) { m_chooseSavePath = std::move(chooser); }
  // A save onto a read-only design asks through this (the reason shown) whether to save under another
  // name, instead of the message box, when set.
  void SetReadOnlyPrompt(std::function<bool(const QString&)> ask) { m_askSaveAsForReadOnly = std::move(ask); }

  void FileNew();
  void FileOpen();
  bool FileSave();
  bool FileSaveAs();
  void ImportBode3();
  // File Import of any measurement file: asks for the file, then as ImportMeasurementFile.
  void ImportMeasurement();
  // Imports a measurement file into the open design (File Import, a dropped file, the command
  // line), asking for a table's columns when its header does not name them. On failure the reason
  // goes to error when given, else into a message box.
  bool ImportMeasurementFile(const QString& path, QString* error = nullptr);
  // The column question answered in place of the dialog (tests).
  void SetColumnChooser(ColumnChooser choose) { m_chooseColumns = std::move(choose); }
  void ExportBodex();
  // Asks the reset question (confirm answers it in place of the message box); true when reset.
  bool ResetToDefaults(const std::function<bool()>& confirm);
  bool ResetToDefaults();

  void SetCalculationPoint(int point);
  void ToggleCalculationPoint();
  // The check mark of the "Calculate I and V at..." items follows calc.
  void UpdateCalculationChecks();
  // Edit > Undo / Redo name the step they take back or replay, and are off when there is none.
  void UpdateEditActions();
  void UndoSteps(int count);

  // The loss-budget panes from the document's TotalLosses, PLB_power and PLB_percent.
  void UpdateStatusBar();

  // Applies the stored placement; requested is the show state asked for (-1: the window's default).
  void RestoreWindowPlacement(int requested = -1);
  WindowPlacement CurrentPlacement() const;
  void SaveWindowPlacement();

  // The information document fetched at start; the message pane shows it while nothing is listed.
  void SetInformationDocument(const QByteArray& rtf);
  // Start-up: the version check (which may offer an upgrade) and the download of the information
  // document, which ends in SetInformationDocument.
  void StartBackgroundServices();

  // Gives the review view the right column's height less the message pane's.
  void KeepMessagePaneHeight();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void RebuildRecentFileMenu();
  void OnTitleChanged(const QString& title);
  bool SaveTo(const QString& path);
  void AfterDocumentReplaced();
  void FocusNextPane(int step);
  void OpenAddress(const QUrl& url);

  CDocSignals& m_signals;
  CVekViewUser* m_user = nullptr;
  CVekViewReview* m_review = nullptr;
  CVekViewLog* m_log = nullptr;
  QSplitter* m_main = nullptr;
  QSplitter* m_right = nullptr;
  CFrameStatusBar* m_status = nullptr;
  CRecentFileList m_recent;
  std::function<QString()> m_chooseSavePath;
  std::function<bool(const QString&)> m_askSaveAsForReadOnly;
  ColumnChooser m_chooseColumns;
  bool m_firstShown = false;
  std::unique_ptr<IUpdatePrompts> m_prompts;
  CUpdateCheck* m_updateCheck = nullptr;

  QAction* m_new = nullptr;
  QAction* m_open = nullptr;
  QAction* m_close = nullptr;
  QAction* m_save = nullptr;
  QAction* m_saveAs = nullptr;
  QAction* m_import = nullptr;
  QAction* m_export = nullptr;
  QAction* m_importTable = nullptr;
  QAction* m_exportMemoryCsv = nullptr;
  QAction* m_exportCurveCsv = nullptr;
  QAction* m_exit = nullptr;
  QAction* m_reset = nullptr;
  QAction* m_undo = nullptr;
  QAction* m_redo = nullptr;
  QMenu* m_historyMenu = nullptr;
  QAction* m_calc[4] = {};
  QActionGroup* m_calcGroup = nullptr;
  QAction* m_toggle = nullptr;
  QAction* m_helpTopics = nullptr;
  QAction* m_reportBug = nullptr;
  QAction* m_eula = nullptr;
  QAction* m_about = nullptr;
  QMenu* m_fileMenu = nullptr;
  QAction* m_recentSeparator = nullptr;
  QList<QAction*> m_recentActions;
};

}  // namespace vek
