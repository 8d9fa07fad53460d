// File dialogs through QFileDialog.
#pragma once

#include <QFileDialog>
#include <memory>

#include "platform/filedialogs.h"

namespace kx90 {

class qtfiledialogs : public filedialogs {
 public:
  std::optional<std::filesystem::path> openfile(const filerequest& request) override;
  std::optional<std::filesystem::path> savefile(const filerequest& request) override;
  std::filesystem::path documents() const override;

  // The save dialog savefile shows, set up but not shown.
  static std::unique_ptr<QFileDialog> savedialog(const filerequest& request, QWidget* parent);
};

}  // namespace kx90
