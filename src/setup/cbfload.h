// The setup definitions file "kx90.cbf": where it is looked for, and how its
// lines are sorted into the setup window's menu lists, its version text and
// the macro editor's ready-made macros.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "keys/macrosink.h"
#include "platform/messageboxes.h"

namespace kx90 {

// What one load gives the setup window.
struct cbfdefs {
  std::vector<std::string> unitarray;
  std::vector<std::string> tcarray;
  std::vector<std::string> ifacearray;
  // Set by a "[VERSION]" header; a file without one leaves the label's text.
  std::optional<std::string> version;
};

namespace cbfload {

inline constexpr const char* kFileName = "kx90.cbf";
// A longer line keeps only its start; the rest up to the line break is dropped.
inline constexpr size_t kMaxLine = 64 * 1024;

// The file beside the program, else in ../share/kx90 beside it (an installed
// program); only regular files count.
std::optional<std::filesystem::path> findcbf(const std::filesystem::path& programfolder);

// Sorts the lines of an open definitions file into defs (which starts
// empty) and hands macro lines to macros. "Unexpected [End]" goes to boxes.
void loadlines(std::istream& in, cbfdefs& defs, macrosink& macros, messageboxes& boxes);

// Looks the file up from programfolder and loads it. Without a readable
// file: the message "kx90.cbf Not Found", empty lists, and false.
bool loadfile(const std::filesystem::path& programfolder, cbfdefs& defs, macrosink& macros,
              messageboxes& boxes);

}  // namespace cbfload

}  // namespace kx90
