// Loading the setup definitions file: line reading, section headers and the
// lists each section fills.
#include "setup/cbfload.h"

#include <fstream>

#include "text/asciitext.h"
#include "text/bytemark.h"

namespace kx90::cbfload {

namespace {

enum class section { none, unit, generator, iface, macro0, macro1, macro2 };

// The white space the text helpers trim, except the tab: a tab is a field
// separator and always counts.
constexpr const char* kBlanks = " \r\n\v\f";

std::string trimblanks(const std::string& s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// One line ending in LF, CR or CR LF (the ending is not part of it); false
// at the end of the stream when nothing was left to read.
bool readline(std::streambuf& in, std::string& line) {
  using traits = std::streambuf::traits_type;
  line.clear();
  int c = in.sbumpc();
  if (c == traits::eof()) return false;
  for (; c != traits::eof() && c != '\n'; c = in.sbumpc()) {
    if (c == '\r') {
      if (in.sgetc() == '\n') in.sbumpc();
      break;
    }
    if (line.size() < kMaxLine) line.push_back(traits::to_char_type(c));
  }
  return true;
}

// The first field of a header line, before the first tab and trimmed; a
// line without a tab is its own name, untrimmed.
std::string sectionname(const std::string& line) {
  const auto tab = line.find('\t');
  return tab == std::string::npos ? line : trimblanks(line.substr(0, tab));
}

struct loader {
  cbfdefs& defs;
  macrosink& macros;
  messageboxes& boxes;
  section open = section::none;

  void header(const std::string& line) {
    const std::string name = sectionname(line);
    if (sametext(name, "[VERSION]")) {
      const auto tab = line.find('\t');
      defs.version = tab == std::string::npos ? std::string() : line.substr(tab + 1);
      open = section::none;
    } else if (sametext(name, "[UNIT]")) {
      open = section::unit;
    } else if (sametext(name, "[GENERATOR]")) {
      open = section::generator;
    } else if (sametext(name, "[IFACE]")) {
      open = section::iface;
    } else if (sametext(name, "[MACRO0]")) {
      open = section::macro0;
    } else if (sametext(name, "[MACRO1]")) {
      open = section::macro1;
    } else if (sametext(name, "[MACRO2]")) {
      open = section::macro2;
    } else if (sametext(name, "[END]")) {
      if (open == section::none) boxes.alert("Unexpected [End]");
      open = section::none;
    } else {
      open = section::none;
    }
  }

  void data(const std::string& line) {
    switch (open) {
      case section::unit:
        defs.unitarray.push_back(line);
        break;
      case section::generator:
        defs.tcarray.push_back(line);
        break;
      case section::iface:
        defs.ifacearray.push_back(line);
        break;
      case section::macro0:
        macros.Add2class(line, 0);
        break;
      case section::macro1:
        macros.Add2class(line, 1);
        break;
      case section::macro2:
        macros.Add2class(line, 2);
        break;
      case section::none:
        break;
    }
  }

  void take(const std::string& line) {
    if (trimblanks(line).empty()) return;
    if (line.front() == '[') {
      header(line);
    } else {
      data(line);
    }
  }
};

}  // namespace

std::optional<std::filesystem::path> findcbf(const std::filesystem::path& programfolder) {
  for (const auto& folder : {programfolder, programfolder / ".." / "share" / "kx90"}) {
    const auto file = folder / kFileName;
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  return std::nullopt;
}

void loadlines(std::istream& in, cbfdefs& defs, macrosink& macros, messageboxes& boxes) {
  defs.unitarray.clear();
  defs.tcarray.clear();
  defs.ifacearray.clear();
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return;
  loader load{defs, macros, boxes};
  std::string line;
  // A mark before the first line would hide a header that starts it.
  for (bool first = true; readline(*buffer, line); first = false) {
    if (first) dropbytemark(line);
    load.take(line);
  }
}

bool loadfile(const std::filesystem::path& programfolder, cbfdefs& defs, macrosink& macros,
              messageboxes& boxes) {
  defs.unitarray.clear();
  defs.tcarray.clear();
  defs.ifacearray.clear();
  const auto file = findcbf(programfolder);
  std::ifstream in;
  if (file) in.open(*file, std::ios::binary);
  // A file that is there but cannot be read is as good as missing.
  if (!in.is_open()) {
    boxes.alert(std::string(kFileName) + " Not Found");
    return false;
  }
  loadlines(in, defs, macros, boxes);
  return true;
}

}  // namespace kx90::cbfload
