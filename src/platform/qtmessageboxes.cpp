// Modal message boxes shown with QMessageBox.
#include "platform/qtmessageboxes.h"

#include <QMessageBox>

namespace kx90 {

void qtmessageboxes::alert(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

void qtmessageboxes::alertwith(const std::string& text, const std::string& detail) {
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(text), QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(detail));
  box.exec();
}

}  // namespace kx90
