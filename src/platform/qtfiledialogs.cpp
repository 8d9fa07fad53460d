// File dialogs through QFileDialog.
#include "platform/qtfiledialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace kx90 {

namespace {

// A type title "Text" with extension "txt" gives "Text (*.txt)".
QString filter(const filerequest& request) {
  return QString::fromStdString(request.typetitle + " (*." + request.extension + ")");
}

// With no proposed name the dialog opens on the folder. With one, the name is joined to the folder
// so the field starts filled in.
QString startpath(const filerequest& request) {
  QDir folder(QString::fromStdString(request.folder.string()));
  return request.proposedname.empty()
             ? folder.path()
             : folder.filePath(QString::fromStdString(request.proposedname));
}

// Qt returns an empty string when the dialog is cancelled, which becomes nullopt here.
std::optional<std::filesystem::path> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return std::filesystem::path(path.toStdString());
}

}  // namespace

// The active window, which may be null, becomes the parent the dialog is modal to.
std::optional<std::filesystem::path> qtfiledialogs::openfile(const filerequest& request) {
  return chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                             QString::fromStdString(request.title),
                                             startpath(request), filter(request)));
}

std::unique_ptr<QFileDialog> qtfiledialogs::savedialog(const filerequest& request,
                                                       QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(request.title),
                                              startpath(request), filter(request));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // The dialog confirms replacing only the name it returns, so it must add the extension itself.
  dialog->setDefaultSuffix(QString::fromStdString(request.defaultsuffix));
  return dialog;
}

std::optional<std::filesystem::path> qtfiledialogs::savefile(const filerequest& request) {
  const auto dialog = savedialog(request, QApplication::activeWindow());
  // Both Cancel and closing the window give nullopt.
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  // An accepted dialog with no selection also gives nullopt, and the first path otherwise.
  return files.isEmpty() ? std::nullopt : chosen(files.first());
}

std::filesystem::path qtfiledialogs::documents() const {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when Qt names no documents folder, or names one that does not
  // exist.
  if (docs.isEmpty() || !QDir(docs).exists()) docs = QDir::homePath();
  return docs.toStdString();
}

}  // namespace kx90
