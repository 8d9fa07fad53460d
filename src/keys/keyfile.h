// Key files: the key table as tab-separated "key" lines and one closing "kbd"
// line naming the model, written atomically and read back line by line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "platform/messageboxes.h"

namespace kx90::keyfile {

// Keys a file may name: the panel's macro keys 0..39.
constexpr int kKeys = 40;
// Models a "kbd" line may name: 0..4.
constexpr int32_t kModels = 5;
// A longer line keeps only its first kMaxLine bytes.
constexpr size_t kMaxLine = 64 * 1024;

// Where the key lines and the model line of a file go.
class keysink {
 public:
  virtual ~keysink() = default;
  virtual void settag(int key, int32_t code) = 0;
  virtual void Setkeyboard(int32_t model) = 0;
};

// The highest key number a file saved under this "keyboard" setting holds.
int lastkey(int32_t model);

// The whole file: key lines 0..lastkey(model) with tag(i), then "kbd".
std::string keylines(const std::function<int32_t(int)>& tag, int32_t model);
// The same with key lines 0..last (at most the 40 a file may name), for a
// table that must be kept whole whatever the model.
std::string keylines(const std::function<int32_t(int)>& tag, int32_t model, int last);

// The chosen path, with ".kxk" appended unless its file name already holds
// ".kxk" in any letter case.
std::filesystem::path withextension(const std::filesystem::path& chosen);

// Replaces file with text through a temporary beside it; on failure the old
// file is left whole, no temporary remains, and the reason is returned.
bool replace(const std::filesystem::path& file, const std::string& text, std::string& reason);

// Saves the key table under the chosen name (".kxk" rule applied); a failure
// is told to the user. Returns whether the file was written.
bool save(const std::filesystem::path& chosen, const std::function<int32_t(int)>& tag,
          int32_t model, messageboxes& boxes);

// Takes a key file's bytes in pieces of any size and hands each complete
// line to the sink. CR, LF and CR LF all end a line; a byte-order mark
// before the first line is skipped.
class linereader {
 public:
  explicit linereader(keysink& sink) : sink_(sink) {}
  void feed(std::span<const char> bytes);
  // The last line, when the file does not end with a line end.
  void finish();
  // True once a key outside 0..39 or a model outside 0..4 ended the loading.
  bool stopped() const { return stopped_; }

 private:
  void endline();
  void apply(std::string line);

  keysink& sink_;
  std::string line_;
  bool afterCR_ = false;
  bool firstline_ = true;
  bool stopped_ = false;
};

// Loads a regular file into the sink. False when there is no such regular
// file or it cannot be opened (nothing applied then) or a read fails.
bool load(const std::filesystem::path& file, keysink& sink);

}  // namespace kx90::keyfile
