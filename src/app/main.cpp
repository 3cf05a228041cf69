#include <QApplication>

#include "mainwindow.h"
#include "qtuserdialogs.h"
#include "settingsstore.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tolvane"));
  QApplication::setOrganizationName(QStringLiteral("Quandrel"));

  const std::unique_ptr<SettingsStore> settings = SettingsStore::openDefault();
  QtUserDialogs dialogs;
  // One optional argument: a library file to open; further arguments are ignored.
  const QStringList arguments = QApplication::arguments();
  MainWindow window(ProgramFolder(QApplication::applicationDirPath()), *settings, dialogs,
                    arguments.value(1));
  window.show();
  return app.exec();
}
