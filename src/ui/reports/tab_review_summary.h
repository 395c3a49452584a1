#pragma once

#include <QUrl>
#include <functional>

#include "report/summary_report.h"
#include "ui/reports/summary_pictures.h"
#include "ui/review/review_page.h"
#include "ui/richtext/rich_edit_ctrl_ex.h"

class QPushButton;

namespace vek {

// The "Summary" page: the whole design as formatted text with the Bode plots and the circuit
// diagram below it. The text holds no state of its own: it is rebuilt from the design whenever the
// page is shown and after every recalculation while it is visible.
class CTabReviewSummary : public CReviewPage {
  Q_OBJECT
 public:
  explicit CTabReviewSummary(CDocSignals& signals_, QWidget* parent = nullptr);

  void OnUpdate(int hint) override;

  // Rebuilds the text and the pictures from the design.
  void Rebuild();
  // Writes the shown summary to path as RTF (text and pictures). False with a reason on failure;
  // an existing file is replaced only by a complete new one.
  bool SaveSummary(const QString& path, QString* error = nullptr);
  // Builds the transformer mail link and hands it to the opener.
  void EmailTransformerDesign();

  // How a mailto link reaches the user's mail program: QDesktopServices::openUrl unless replaced.
  using UrlOpener = std::function<bool(const QUrl&)>;
  void SetUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
  // How the save dialog asks for a path (an empty path is a cancel); a file dialog unless replaced.
  using PathChooser = std::function<QString(QWidget* parent)>;
  void SetPathChooser(PathChooser chooser) { m_choosePath = std::move(chooser); }

  CRichEditCtrlEx* richEdit() const { return m_text; }
  QPushButton* saveButton() const { return m_save; }
  QPushButton* transformerButton() const { return m_transformer; }
  const SummaryDiagramLayers& diagramLayers() const { return m_report.diagramLayers(); }

 public slots:
  void OnSaveSummaryAs();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateButtons();

  CRichEditCtrlEx* m_text;
  QPushButton* m_save;
  QPushButton* m_transformer;
  CSummaryPictureSource m_pictures;
  CSummaryReport m_report;
  UrlOpener m_openUrl;
  PathChooser m_choosePath;
};

}  // namespace vek
