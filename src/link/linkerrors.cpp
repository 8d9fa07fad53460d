// Counting what went wrong on the way in.
#include "link/linkerrors.h"

namespace kx90 {

namespace {

// "1 frame", "2 frames".
std::string counted(uint64_t n, const char* one, const char* many) {
  // Chooses the word by n alone, so 0 would take the plural; append never passes 0.
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void append(std::string& text, uint64_t n, const char* one, const char* many) {
  if (n == 0) return;
  // A separator goes only between counts, so the first count has no leading comma.
  text += text.empty() ? "" : ", ";
  text += counted(n, one, many);
}

}  // namespace

void linkerrors::heard(const arrival& a) {
  switch (a.what) {
    case arrival::kind::badsum:
      ++badsums_;
      break;
    case arrival::kind::skipped:
      // A skipped arrival is one run of stray bytes: the runs go into total() and the bytes into
      // the text, so both are kept.
      ++strayruns_;
      straybytes_ += a.bytes.size();
      break;
    case arrival::kind::nocell:
      ++nocells_;
      break;
    case arrival::kind::rejected:
      ++rejected_;
      break;
    default:
      break;
  }
}

void linkerrors::restart(const std::string& port) {
  *this = {};
  port_ = port;
}

std::string linkerrors::text() const {
  std::string counts;
  append(counts, badsums_, "frame with a bad checksum", "frames with a bad checksum");
  append(counts, straybytes_, "stray byte", "stray bytes");
  append(counts, nocells_, "display line with no cell", "display lines with no cell");
  append(counts, rejected_, "frame not handled", "frames not handled");
  // When nothing is counted the result is empty, with no "Since" part.
  if (counts.empty()) return {};
  const std::string since = port_.empty()     ? "Since the start"
                            : port_ == "None" ? "Since the port closed"
                                              : "Since " + port_ + " opened";
  return since + ": " + counts;
}

}  // namespace kx90
