// The settings store: a fixed table of 128 key/value text pairs mirrored in
// one small text file that is rewritten whole after a value changes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "settings/settingswriter.h"

namespace kx90 {

// A window's top-left corner, as the store remembers it.
struct WindowPoz {
  int left = 0;
  int top = 0;
};

class config {
 public:
  static constexpr int kPairs = 128;
  static constexpr int kLines = 2 * kPairs;
  static constexpr int kTopFloor = 30;

  // folder: where the settings file lives; created on the first save.
  explicit config(std::filesystem::path folder);
  // Opened at once, as initconfig(base) does.
  config(std::filesystem::path folder, const std::string& base);
  // A change not yet in the file is written now, and waited for.
  ~config();
  // One store per file: two would overwrite each other's changes.
  config(const config&) = delete;
  config& operator=(const config&) = delete;

  void initconfig(const std::string& base);
  int findconfig(const std::string& key);
  std::string getstring(const std::string& key);
  void putconfig(const std::string& key, const std::string& value);
  void putconfig(const std::string& key, int32_t value);
  bool saveconfig();

  // Without a hook every change is written before putconfig returns. With one,
  // a change only marks the file stale and calls the hook, once until the
  // next flush; whoever sets it must call flush soon (the application does on
  // the next turn of its event loop), so a burst of changes costs one write.
  void setflushsoon(std::function<void()> flushsoon);
  // Writes the table if a change has not reached the file yet; false when
  // that write failed (the change stays pending). With a writer thread it
  // only hands a snapshot over, and the outcome is known after collect.
  bool flush();
  // Whether a change has not been seen to reach the file yet.
  bool pending() const { return dirty_ || landed_ != submitted_; }
  // How many times the file has been written.
  int rewrites() const { return rewrites_; }

  // From now on the file is written on a thread of its own, so that no
  // caller waits for the disk. wake is called on that thread after each write
  // and must see that collect runs on the store's own thread soon. write
  // replaces the real writing (tests). False when no thread could be
  // started: the file is then written on the caller's thread, as without one.
  bool writeinbackground(std::function<void()> wake, settingswriter::writefn write = {});
  // Takes in what the writer thread has done: a failed write of the newest
  // snapshot leaves its change pending, as a failed flush does.
  void collect();
  // Flushes and waits until the writer thread is done; true when the file
  // holds the table.
  bool sync();

  bool getbool(const std::string& key);
  void putbool(const std::string& key, bool value);
  int32_t getint(const std::string& key);
  int32_t getint0(const std::string& key);
  void putint(const std::string& key, int32_t value);
  std::string getfont(const std::string& key);

  void getwindowpoz(WindowPoz& window, const std::string& name);
  void putwindowpoz(const WindowPoz& window, const std::string& name);

  bool cfound() const { return cfound_; }
  const std::filesystem::path& filename() const { return filename_; }
  const std::array<std::string, kLines>& parray() const { return parray_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path filename_;
  std::array<std::string, kLines> parray_;
  bool cfound_ = false;
  // A change that no write has been started for.
  bool dirty_ = false;
  bool scheduled_ = false;
  int rewrites_ = 0;
  std::function<void()> flushsoon_;
  // Snapshots are numbered; the file holds the table once the newest one landed.
  uint64_t submitted_ = 0;
  uint64_t landed_ = 0;
  int collectedwrites_ = 0;
  std::unique_ptr<settingswriter> writer_;

  void changed();
  std::string text() const;
  bool writenow();
  void handoff();
};

}  // namespace kx90
