// The firmware download: the "Update Firmware" group's buttons, progress bar
// and "Finished" label as plain values, and a firmware file sent to the
// keyboard in chunks of up to eight bytes, each one asked for by the keyboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/q9sr.h"
#include "platform/filedialogs.h"
#include "platform/messageboxes.h"

namespace kx90 {

// What the group shows; the preferences window draws it after each action.
struct firmwarecontrols {
  bool kenabsw = true;
  bool kfile = false;
  bool kstart = false;
  bool krestart = false;
  bool KReset = false;
  bool pbarvisible = false;
  int pbarvalue = 0;
  int pbarmaximum = 100;
  bool lfinished = false;
  std::vector<std::string> Desc;
};

namespace cbsr {
// The open dialog for a firmware file; nothing when the user cancels.
std::optional<std::filesystem::path> openbinfile(filedialogs& dialogs);
}  // namespace cbsr

class firmwaredownload {
 public:
  static constexpr int kChunk = 8;  // firmware bytes in one chunk frame at most

  // serialopen tells whether the keyboard's port is open.
  firmwaredownload(q9sr& sr, messageboxes& boxes, filedialogs& dialogs,
                   std::function<bool()> serialopen);

  // "Enable": true when the keyboard is being put into download mode.
  bool kenabsw_Action();
  void kfile_Action();
  void kstart_Action();
  void krestart_Action();
  void KReset_Action();
  // A chunk request of the keyboard, whatever the buttons show.
  void rxdatarq();
  void Downdone();

  const firmwarecontrols& controls() const { return controls_; }
  // The firmware file last chosen; nothing after a cancelled choice.
  const std::optional<std::filesystem::path>& f() const { return f_; }
  uint64_t sent() const { return sent_; }
  uint64_t length() const { return length_; }

 private:
  bool openstream(const std::filesystem::path& path);
  void refuse(const std::filesystem::path& path);
  void stopshort();
  int barvalue(uint64_t bytes) const { return static_cast<int>(bytes >> barshift_); }

  q9sr& sr_;
  messageboxes& boxes_;
  filedialogs& dialogs_;
  std::function<bool()> serialopen_;
  firmwarecontrols controls_;
  std::optional<std::filesystem::path> f_;
  std::filesystem::path streampath_;  // the file q9sr.stream reads
  uint64_t length_ = 0;               // the file's length when it was chosen
  uint64_t sent_ = 0;                 // bytes sent so far: the stream's position
  int barshift_ = 0;                  // the bar counts bytes >> barshift_, so it fits an int
};

}  // namespace kx90
