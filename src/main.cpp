// kx90: mirrors a control keyboard attached through a USB-serial adapter.
#include <QDirIterator>
#include <QIcon>
#include <QStandardPaths>

#include "shell/app.h"
#include "shell/kxapp.h"

namespace {

// Every size of the icon built into the program, so the windows show it
// before (or without) an installed icon theme.
QIcon programicon() {
  QIcon icon;
  QDirIterator sizes(":/kx90", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
  while (sizes.hasNext()) icon.addFile(sizes.next());
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  kx90::kxapp application(argc, argv);
  QApplication::setWindowIcon(programicon());
  QGuiApplication::setDesktopFileName(KX90_APP_ID);
  const auto folder =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
  kx90::app program(application, std::filesystem::path(folder) / "KX-90");
  program.start();
  return application.exec();
}
