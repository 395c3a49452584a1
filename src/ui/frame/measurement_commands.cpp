/*
 * Carries out File Import of measurement files and the two CSV exports for the main window. The
 * import first tries the file with default options; only when the result asks for columns does it
 * read the file again for a preview, get the column roles from the chooser or the column dialog,
 * and import once more with them. A failure goes either to the caller's error string or into a
 * message box. Both exports turn phase from radians into degrees and write through
 * WriteShowingErrors, which reports a failed write in a message box.
 */
#include "ui/frame/measurement_commands.h"

#include <numbers>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "bode/bode3_import.h"
#include "bode/bode_data.h"
#include "bode/measurement_import.h"
#include "bode/memory_curve.h"
#include "model/symbols.h"
#include "model/vek_doc.h"
#include "ui/frame/column_dialog.h"

namespace vek {

namespace {

// Phases are held in radians; the exports multiply by this, so a phase of pi/2 is written as 90.
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

std::string LocalPath(const QString& path) {
  // encodeName gives the path in the local 8-bit encoding that the std::string file functions
  // take.
  return QFile::encodeName(path).toStdString();
}

QString ChooseCsvFile(QWidget* parent, const QString& title) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("CSV File (*.csv)"), QStringLiteral("All Files (*.*)")});
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // An empty string means cancelled; every caller stops on an empty path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void WriteShowingErrors(QWidget* parent, const QString& path, const std::string& text) {
  std::string error;
  if (WriteTextFile(LocalPath(path), text, error)) return;
  QMessageBox::critical(parent, QStringLiteral("Error"), QString::fromStdString(error));
}

}  // namespace

bool ImportMeasurementShowingErrors(QWidget* parent, CVekDoc& doc, const QString& path, IReporter* reporter,
                                    const ColumnChooser& choose, QString* error) {
  MeasurementImportOptions options;
  MeasurementImportResult r = ImportMeasurementIntoDocument(doc, LocalPath(path), options, reporter);
  // Only a table whose header names no columns sets needsColumns; any other failure goes straight
  // to the report below.
  if (!r.ok && r.needsColumns) {
    // The same file again for the dialog's preview; it was just read, so this cannot take long.
    std::string bytes;
    std::string reason;
    TablePreview preview;
    // If the bytes cannot be read again, r stays the first failed result and that reason is
    // reported.
    if (ReadMeasurementFileBytes(LocalPath(path), bytes, reason)) {
      // Only the preview is used here; the result of this read is ignored.
      ReadMeasurementBytes(bytes, QFileInfo(path).fileName().toStdString(), std::nullopt, &preview);
      const QString name = QFileInfo(path).fileName();
      std::optional<std::vector<ColumnRole>> roles;
      if (choose) {
        roles = choose(name, preview);
      } else {
        CColumnDialog dialog(name, preview, parent);
        if (dialog.exec() == QDialog::Accepted) roles = dialog.roles();
      }
      // A cancelled question returns false without touching error and without a message box.
      if (!roles) return false;  // cancelled: nothing to say
      options.columns = std::move(roles);
      // The second attempt, with the chosen columns, replaces r, so its outcome alone decides what
      // follows.
      r = ImportMeasurementIntoDocument(doc, LocalPath(path), options, reporter);
    }
  }
  if (r.ok) return true;
  const QString reason = QString::fromStdString(r.error);
  // With error given, the reason goes to the caller and no message box is shown.
  if (error) {
    *error = reason;
    return false;
  }
  // An analyser archive gets its own headline; the reason from the import always goes into the
  // informative text.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                  r.kind == MeasurementFileKind::kAnalyserArchive
                      ? QString::fromStdString(std::string(kBodeImportFailedMessage))
                      : QStringLiteral("The measurement could not be imported."),
                  QMessageBox::Ok, parent);
  box.setInformativeText(reason);
  box.exec();
  return false;
}

void ExportMeasurementCsv(QWidget* parent, CVekDoc& doc) {
  // The displayed memory's number doubles as the memory index and appears in the messages.
  const int m = doc.symbols().measurement_disp.enumValue;
  const MeasuredCurve c = CurveOfMemory(doc.bodeData(), m);
  // An empty memory is reported before any file dialog opens, so no empty CSV is ever written.
  if (c.frequency.empty()) {
    QMessageBox::information(parent, QStringLiteral("Export"),
                             QStringLiteral("The displayed measurement memory %1 is empty.").arg(m));
    return;
  }
  const QString path = ChooseCsvFile(parent, QStringLiteral("Measurement memory %1 as CSV").arg(m));
  if (path.isEmpty()) return;
  std::vector<double> degrees;
  for (const double p : c.phase) degrees.push_back(p * kDegreesPerRadian);
  WriteShowingErrors(parent, path, CurveCsv(c.frequency, c.gain, degrees));
}

void ExportResponseCsv(QWidget* parent, CVekDoc& doc) {
  const FrequencyResponse& r = doc.symbols().NominalResponse;
  if (r.size() == 0) {
    QMessageBox::information(parent, QStringLiteral("Export"), QStringLiteral("The design has no response."));
    return;
  }
  const QStringList curves = {QStringLiteral("Plant"), QStringLiteral("Compensator"), QStringLiteral("Loop")};
  bool ok = false;
  const QString curve =
      QInputDialog::getItem(parent, QStringLiteral("Export"), QStringLiteral("Curve:"), curves, 2, false, &ok);
  if (!ok) return;
  const QString path = ChooseCsvFile(parent, QStringLiteral("%1 as CSV").arg(curve));
  if (path.isEmpty()) return;
  // The list is not editable, so curve is one of the three; the default offered, index 2, is Loop.
  const int which = static_cast<int>(curves.indexOf(curve));
  // Indices 0 and 1 pick plant and compensator; anything else picks the loop curve.
  const std::vector<double>& gain = which == 0 ? r.PlantGain : which == 1 ? r.CompGain : r.LoopGain;
  const std::vector<double>& phase = which == 0 ? r.PlantPhase : which == 1 ? r.CompPhase : r.LoopPhase;
  std::vector<double> degrees;
  for (const double p : phase) degrees.push_back(p * kDegreesPerRadian);
  WriteShowingErrors(parent, path, CurveCsv(r.Freq, gain, degrees));
}

}  // namespace vek
