// Key files: writing the table and the model line, the ".kxk" naming rule,
// the atomic replacement of the file, and the line-by-line loader.
#include "keys/keyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "settings/atomicfile.h"
#include "text/asciitext.h"
#include "text/bytemark.h"
#include "text/cbsr.h"

namespace kx90::keyfile {

namespace fs = std::filesystem;

// Models 0 to 3 each have their own highest key; any other value gives 0, so keylines then writes
// key 0 alone before the "kbd" line.
int lastkey(int32_t model) {
  switch (model) {
    case 0:
      return 21;
    case 1:
      return 37;
    case 2:
      return 31;
    case 3:
      return 24;
    default:
      return 0;
  }
}

std::string keylines(const std::function<int32_t(int)>& tag, int32_t model) {
  return keylines(tag, model, lastkey(model));
}

std::string keylines(const std::function<int32_t(int)>& tag, int32_t model, int last) {
  std::string text;
  // The bound is capped at kKeys - 1, so last = 50 writes keys 0..39, and a negative last writes
  // no key lines, only the "kbd" line.
  for (int i = 0; i <= std::min(last, kKeys - 1); ++i) {
    text += "key\t" + std::to_string(i) + "\t" + std::to_string(tag(i)) + "\n";
  }
  text += "kbd\t" + std::to_string(model) + "\n";
  return text;
}

fs::path withextension(const fs::path& chosen) {
  std::string name = chosen.filename().string();
  // Only the lowercased copy is searched; the path returned keeps its own case. The match may sit
  // anywhere in the name: "keys" becomes "keys.kxk", while "a.KXK.bak" is kept as it is.
  std::transform(name.begin(), name.end(), name.begin(), lowerascii);
  if (name.find(".kxk") != std::string::npos) return chosen;
  return fs::path(chosen.string() + ".kxk");
}

bool replace(const fs::path& file, const std::string& text, std::string& reason) {
  const int error = atomicfile::replace(file, text);
  // The nonzero result is an errno value, which strerror turns into the reason shown to the user.
  if (error != 0) reason = std::strerror(error);
  return error == 0;
}

bool save(const fs::path& chosen, const std::function<int32_t(int)>& tag, int32_t model,
          messageboxes& boxes) {
  const fs::path file = withextension(chosen);
  std::string reason;
  if (replace(file, keylines(tag, model), reason)) return true;
  boxes.alert("The key file \"" + file.string() + "\" could not be saved: " + reason);
  return false;
}

void linereader::feed(std::span<const char> bytes) {
  for (char c : bytes) {
    // Once a bad key or model has stopped the reader, every byte after it is ignored, even within
    // the same piece.
    if (stopped_) return;
    // afterCR_ lasts from one feed call to the next, so a CR LF pair split between two pieces
    // still ends only one line.
    const bool pairedLF = afterCR_ && c == '\n';
    afterCR_ = c == '\r';
    if (pairedLF) continue;
    if (c == '\r' || c == '\n') {
      endline();
    } else if (line_.size() < kMaxLine) {
      line_ += c;
    }
  }
}

void linereader::finish() {
  // An unterminated last line that is empty adds nothing, whereas a blank line that has a line end
  // still reaches apply.
  if (!line_.empty()) endline();
}

void linereader::endline() {
  std::string line;
  // The swap leaves line_ empty for the next line's bytes.
  line.swap(line_);
  // Only the first line is checked for a mark, whether or not it has one.
  if (firstline_) dropbytemark(line);
  firstline_ = false;
  if (!stopped_) apply(std::move(line));
}

namespace {

// The last field of a line keeps its blanks, so a hand-edited file may put
// some before a number; the fields before it come trimmed.
int32_t fieldnumber(std::string& line) {
  return leadingnumber(pastblanks(cbsr::splittab(line)));
}

}  // namespace

void linereader::apply(std::string line) {
  // A first field other than "key" or "kbd" is skipped without stopping.
  const std::string first = cbsr::splittab(line);
  if (sametext(first, "key")) {
    const int32_t n = fieldnumber(line);
    const int32_t c = fieldnumber(line);
    // A key outside 0..39 stops the whole load, but lines applied before it stay applied.
    if (n < 0 || n >= kKeys) {
      stopped_ = true;
      return;
    }
    sink_.settag(n, c);
  } else if (sametext(first, "kbd")) {
    const int32_t k = fieldnumber(line);
    if (k < 0 || k >= kModels) {
      stopped_ = true;
      return;
    }
    sink_.Setkeyboard(k);
  }
}

bool load(const fs::path& file, keysink& sink) {
  // O_NONBLOCK keeps a FIFO chosen in the dialog from hanging the program.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // Directories, devices and FIFOs are refused here, before any line reaches the sink.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  linereader reader(sink);
  char buffer[64 * 1024];
  bool ok = true;
  while (!reader.stopped()) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried rather than counted as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    reader.feed(std::span<const char>(buffer, static_cast<size_t>(got)));
  }
  ::close(fd);
  // After a failed read, a last line with no line end is never applied.
  if (ok) reader.finish();
  return ok;
}

}  // namespace kx90::keyfile
