// File dialogs through QFileDialog.
#include "platform/qtfiledialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace kx90 {

namespace {

QString filter(const filerequest& request) {
  return QString::fromStdString(request.typetitle + " (*." + request.extension + ")");
}

QString startpath(const filerequest& request) {
  QDir folder(QString::fromStdString(request.folder.string()));
  return request.proposedname.empty()
             ? folder.path()
             : folder.filePath(QString::fromStdString(request.proposedname));
}

std::optional<std::filesystem::path> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return std::filesystem::path(path.toStdString());
}

}  // namespace

std::optional<std::filesystem::path> qtfiledialogs::openfile(const filerequest& request) {
  return chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                             QString::fromStdString(request.title),
                                             startpath(request), filter(request)));
}

std::optional<std::filesystem::path> qtfiledialogs::savefile(const filerequest& request) {
  // The program itself decides about the extension and about replacing.
  return chosen(QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                             QString::fromStdString(request.title),
                                             startpath(request), filter(request)));
}

std::filesystem::path qtfiledialogs::documents() const {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty() || !QDir(docs).exists()) docs = QDir::homePath();
  return docs.toStdString();
}

}  // namespace kx90
