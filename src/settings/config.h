// The settings store: a fixed table of 128 key/value text pairs mirrored in
// one small text file that is rewritten whole after a value changes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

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
  // A change not yet in the file is written now.
  ~config();
  config(const config&) = default;
  config& operator=(const config&) = default;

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
  // that write failed (the change stays pending).
  bool flush();
  bool pending() const { return pending_; }
  // How many times the file has been written.
  int rewrites() const { return rewrites_; }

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
  bool pending_ = false;
  bool scheduled_ = false;
  int rewrites_ = 0;
  std::function<void()> flushsoon_;

  void changed();
};

}  // namespace kx90
