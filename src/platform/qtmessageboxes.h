// Modal message boxes shown with QMessageBox.
#pragma once

#include <map>
#include <string>

#include "platform/alertcounts.h"
#include "platform/messageboxes.h"

class QMessageBox;

namespace kx90 {

class qtmessageboxes : public messageboxes {
 public:
  void alert(const std::string& text) override;
  void alertwith(const std::string& text, const std::string& detail) override;
  int choose(const std::string& text, const std::string& detail,
             const std::vector<std::string>& buttons) override;

 private:
  void show(const std::string& text, const std::string& detail);
  void recount(const std::string& key, const std::string& detail);

  alertcounts counts_;
  std::map<std::string, QMessageBox*> open_;  // the box of each alert open now
};

}  // namespace kx90
