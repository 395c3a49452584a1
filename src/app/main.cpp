#include <cstdio>

#include <QApplication>
#include <QIcon>

#include "app/command_line.h"
#include "app/vek_app.h"
#include "model/temporaries.h"
#include "ui/frame/app_settings.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QString::fromLatin1(vek::kSettingsCompany));
  QApplication::setApplicationName(QString::fromLatin1(vek::kApplicationTitle));
  // The desktop entry's name ties the windows to the menu entry and its icon (Wayland app id); the
  // icon comes from the installed theme, or from the copy built in when Vek runs from its build tree.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.quenlo.vek"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("com.quenlo.vek"), QIcon(QStringLiteral(":/app/vek.svg"))));

  QString error;
  const std::optional<vek::CommandLine> line = vek::ParseCommandLine(QApplication::arguments().mid(1), &error);
  if (!line) {
    std::fprintf(stderr, "vek: %s\n%s\n", error.toLocal8Bit().constData(), vek::kUsage);
    return 2;
  }
  // Quitting while an import or a save still has its temporaries removes them: nothing of this
  // program's stays in the temporary folder or beside a design.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { vek::RemoveRegisteredTemporaries(); });
  vek::CVekApp app;
  if (const std::optional<int> exitCode = app.Start(*line)) return *exitCode;
  return QApplication::exec();
}
