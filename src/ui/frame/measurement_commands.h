#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "bode/column_roles.h"
#include "bode/text_table_reader.h"

class QWidget;

namespace vek {

class CVekDoc;
class IReporter;

// Asks for a table's columns (the column dialog; tests answer in its place). nullopt: cancelled.
using ColumnChooser =
    std::function<std::optional<std::vector<ColumnRole>>(const QString& fileName, const TablePreview& preview)>;

// Imports any measurement file into the document (File Import, a dropped file, the command line):
// a table whose columns its header does not name asks for them with choose (the column dialog when
// empty) and is read again with the answer. False when it failed or the user cancelled; a failure
// is shown in a message box unless error is given, which then receives the reason.
bool ImportMeasurementShowingErrors(QWidget* parent, CVekDoc& doc, const QString& path, IReporter* reporter,
                                    const ColumnChooser& choose = {}, QString* error = nullptr);

// Writes the displayed measurement memory as CSV (frequency, gain in dB, phase in degrees as shown)
// to a file the user chooses.
void ExportMeasurementCsv(QWidget* parent, CVekDoc& doc);
// Writes one of the design's curves (plant, compensator or loop, asked for) as CSV to a file the
// user chooses, in the same three columns.
void ExportResponseCsv(QWidget* parent, CVekDoc& doc);

}  // namespace vek
