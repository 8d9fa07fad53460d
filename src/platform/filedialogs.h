// The seam to the open and save file dialogs; tests answer with a chosen
// path or a cancel.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kx90 {

struct filerequest {
  std::string title;
  std::filesystem::path folder;  // where the dialog opens
  std::string proposedname;      // save dialogs only; may be empty
  std::string typetitle;         // the file type as the filter names it, e.g. "kx90"
  std::string extension;         // without the dot, e.g. "kxk"
  // Save dialogs: added by the dialog to a name typed without an extension,
  // before it asks about replacing a file, so that it asks about the real name.
  std::string defaultsuffix = {};  // without the dot; empty for none
};

class filedialogs {
 public:
  virtual ~filedialogs() = default;
  // The chosen file, or nothing when the user cancels.
  virtual std::optional<std::filesystem::path> openfile(const filerequest& request) = 0;
  virtual std::optional<std::filesystem::path> savefile(const filerequest& request) = 0;
  // The user's documents folder (home when there is none).
  virtual std::filesystem::path documents() const = 0;
};

}  // namespace kx90
