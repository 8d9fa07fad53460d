// Modal message boxes shown with QMessageBox.
#include "platform/qtmessageboxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace kx90 {

void qtmessageboxes::alert(const std::string& text) {
  show(text, {});
}

void qtmessageboxes::alertwith(const std::string& text, const std::string& detail) {
  show(text, detail);
}

// The text also goes to standard error, where a box that nobody sees (a
// session without a screen, a start from a script) still leaves a trace.
// The same alert again while its box is open (a burst of bad replies, each
// failing the same way) is counted in that box rather than stacked on it.
void qtmessageboxes::show(const std::string& text, const std::string& detail) {
  const std::string key = text + '\n' + detail;
  if (counts_.repeat(key)) return recount(key, detail);
  if (detail.empty()) {
    qWarning("%s", text.c_str());
  } else {
    qWarning("%s\n%s", text.c_str(), detail.c_str());
  }
  QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(text), QMessageBox::Ok);
  if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
  // However the box ends, the alert shows again next time.
  struct forget {
    qtmessageboxes& self;
    const std::string& key;
    const std::string& text;
    ~forget() {
      self.open_.erase(key);
      const int more = self.counts_.closed(key);
      if (more > 0) qWarning("%s %s", text.c_str(), alertcounts::informative({}, more).c_str());
    }
  } onclose{*this, key, text};
  open_[key] = &box;
  box.exec();
}

// The first button is the default; Escape and the window's close give -1
// unless a button named "Cancel" is there to take them.
int qtmessageboxes::choose(const std::string& text, const std::string& detail,
                           const std::vector<std::string>& buttons) {
  QMessageBox box(QMessageBox::Question, QString(), QString::fromStdString(text));
  if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
  std::vector<QAbstractButton*> made;
  for (const std::string& caption : buttons) {
    const bool cancel = caption == "Cancel";
    made.push_back(box.addButton(QString::fromStdString(caption),
                                 cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    if (cancel) box.setEscapeButton(made.back());
  }
  if (!made.empty()) box.setDefaultButton(qobject_cast<QPushButton*>(made.front()));
  box.exec();
  const auto pressed = std::find(made.begin(), made.end(), box.clickedButton());
  return pressed == made.end() ? -1 : static_cast<int>(pressed - made.begin());
}

void qtmessageboxes::recount(const std::string& key, const std::string& detail) {
  const auto it = open_.find(key);
  if (it == open_.end()) return;
  it->second->setInformativeText(
      QString::fromStdString(alertcounts::informative(detail, counts_.more(key))));
}

}  // namespace kx90
