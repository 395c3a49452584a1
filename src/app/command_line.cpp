/*
 * Turns the GUI's arguments into a CommandLine in one pass. Options that take a value consume the
 * argument after them, any other word starting with "--" is refused, a file that IsMeasurementFile
 * recognises becomes the measurement and any other word becomes the design file. The first error
 * stops the pass.
 */
#include "app/command_line.h"

#include "model/number_text.h"
#include "ui/frame/main_frame.h"

namespace vek {

std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString* error) {
  CommandLine line;
  // Every error path returns through this, so it yields nullopt and drops the message when the
  // caller passes a null error pointer.
  auto fail = [error](const QString& message) {
    if (error) *error = message;
    return std::nullopt;
  };
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QStringLiteral("--screenshot") || a == QStringLiteral("--input-tab") ||
        a == QStringLiteral("--review-tab") || a == QStringLiteral("--size")) {
      if (i + 1 >= arguments.size()) return fail(a + QStringLiteral(" needs a value"));
      // The pre-increment consumes the value, so a value such as "x.vek" is never read again as a
      // file to open.
      const QString value = arguments[++i];
      if (a == QStringLiteral("--screenshot")) {
        if (value.isEmpty()) return fail(QStringLiteral("--screenshot needs a file name"));
        line.screenshotFile = value;
        continue;
      }
      if (a == QStringLiteral("--size")) {
        const QStringList parts = value.split(QLatin1Char('x'));
        bool wOk = false;
        bool hOk = false;
        // "1920x1080" splits into two parts, giving 1920 and 1080. "1920" or "1x2x3" has the wrong
        // part count, so both ok flags stay false and the option fails.
        const int w = parts.size() == 2 ? parts[0].toInt(&wOk) : 0;
        const int h = parts.size() == 2 ? parts[1].toInt(&hOk) : 0;
        if (!wOk || !hOk || w < 200 || h < 200 || w > 10000 || h > 10000)
          return fail(QStringLiteral("--size needs WIDTHxHEIGHT in pixels (200 to 10000), not \"") + value + '"');
        line.width = w;
        line.height = h;
        continue;
      }
      const std::optional<int> n = ParseInt(value.toStdString());
      if (!n || *n < 0) return fail(a + QStringLiteral(" needs a tab number from 0, not \"") + value + '"');
      (a == QStringLiteral("--input-tab") ? line.inputTab : line.reviewTab) = *n;
      continue;
    }
    if (a.startsWith(QStringLiteral("--"))) return fail(QStringLiteral("unknown option ") + a);
    if (IsMeasurementFile(a)) {
      if (!line.measurementFile.isEmpty()) return fail(QStringLiteral("only one measurement file can be imported"));
      line.measurementFile = a;
      continue;
    }
    if (!line.designFile.isEmpty()) return fail(QStringLiteral("only one design file can be opened"));
    line.designFile = a;
  }
  return line;
}

}  // namespace vek
