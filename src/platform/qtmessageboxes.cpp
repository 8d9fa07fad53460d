// Modal message boxes shown with QMessageBox.
#include "platform/qtmessageboxes.h"

#include <QMessageBox>

namespace kx90 {

// The text also goes to standard error, where a box that nobody sees (a
// session without a screen, a start from a script) still leaves a trace.
void qtmessageboxes::alert(const std::string& text) {
  qWarning("%s", text.c_str());
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

void qtmessageboxes::alertwith(const std::string& text, const std::string& detail) {
  qWarning("%s\n%s", text.c_str(), detail.c_str());
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(text), QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(detail));
  box.exec();
}

}  // namespace kx90
