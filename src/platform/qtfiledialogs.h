// File dialogs through QFileDialog.
#pragma once

#include "platform/filedialogs.h"

namespace kx90 {

class qtfiledialogs : public filedialogs {
 public:
  std::optional<std::filesystem::path> openfile(const filerequest& request) override;
  std::optional<std::filesystem::path> savefile(const filerequest& request) override;
  std::filesystem::path documents() const override;
};

}  // namespace kx90
