// The firmware download: the "Update Firmware" group's buttons, progress bar
// and "Finished" label as plain values, and a firmware image sent to the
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
  // The keyboard stopped asking for chunks in the middle of the image.
  bool stalled = false;

  bool operator==(const firmwarecontrols&) const = default;
};

namespace cbsr {
// The open dialog for a firmware file; nothing when the user cancels.
std::optional<std::filesystem::path> openbinfile(filedialogs& dialogs);
}  // namespace cbsr

// The keyboard is told an image is complete only after every byte of the
// image chosen in the current download went out, in order, from its first,
// after the enter-download frame of that download. So the image is read whole
// when chosen, each "Enable" begins a new download without it, and "File" is
// offered only before an image is chosen. Nothing of a download goes out
// before its enter-download frame has, and nothing after "Reset" or
// "Restart" ended it: a chunk request then is not answered. A button that is
// disabled does nothing, as on screen.
class firmwaredownload {
 public:
  static constexpr int kChunk = 8;  // firmware bytes in one chunk frame at most
  // The keyboard asks for the next chunk within milliseconds; this long
  // without a request means it has stopped.
  static constexpr int64_t kStallMs = 2000;

  using clock = std::function<int64_t()>;  // milliseconds, never going back

  // serialopen tells whether the keyboard's port is open.
  firmwaredownload(q9sr& sr, messageboxes& boxes, filedialogs& dialogs,
                   std::function<bool()> serialopen, clock now = nullptr);
  firmwaredownload(const firmwaredownload&) = delete;
  firmwaredownload& operator=(const firmwaredownload&) = delete;

  // Whether the traffic view is open: choosing a file then starts the list
  // of chosen files afresh.
  std::function<bool()> trafficshown;

  // A copy of the panel's key table made before a download's first chunk or
  // end frame, which may replace what the keyboard holds: where the user
  // finds it, or why there is none.
  struct keptcopy {
    bool ok = false;
    std::string where;
  };
  std::function<keptcopy()> keepkeys;

  // "Enable": true when the keyboard is being put into download mode.
  bool kenabsw_Action();
  void kfile_Action();
  void kstart_Action();
  void krestart_Action();
  void KReset_Action();
  // A chunk request of the keyboard, whatever the buttons show.
  void rxdatarq();
  // The end frame, once the whole image has gone out.
  void Downdone();
  // Once per tick of the panel, after its frame: sends a first chunk that
  // waited for the enter-download frame, and notices a keyboard that stopped
  // asking. True when the controls changed.
  bool tick();
  // For the status line: empty unless something needs saying.
  std::string statustext() const;
  // Another port, perhaps another keyboard: what the group says of an
  // earlier download is not about this one.
  void portchanged();

  const firmwarecontrols& controls() const { return controls_; }
  // The firmware file last chosen; nothing after a cancelled or refused choice.
  const std::optional<std::filesystem::path>& f() const { return f_; }
  // The image being sent, if one was chosen since the last "Enable".
  const std::optional<std::vector<uint8_t>>& image() const { return image_; }
  uint64_t sent() const { return sent_; }

 private:
  enum class phase { none, entering, entered };
  // The copy of the key table in this download: still to be made, made, or
  // not made, and then sent without once the user pressed "Start" again.
  enum class copy { due, kept, failed, waived };

  void enterdownloadsent(bool written);
  // Sends the next chunk of the image, or the end frame once it has all gone.
  void sendnext();
  // Whether the first frame of the image may go: the copy was made, or the
  // user knows it was not.
  bool keptkeys();
  void endsession();

  q9sr& sr_;
  messageboxes& boxes_;
  filedialogs& dialogs_;
  std::function<bool()> serialopen_;
  firmwarecontrols controls_;
  std::optional<std::filesystem::path> f_;
  std::optional<std::vector<uint8_t>> image_;
  uint64_t sent_ = 0;  // bytes of the image sent in this download
  clock now_;
  phase phase_ = phase::none;
  copy copy_ = copy::due;
  std::string copynote_;
  static constexpr int kStartWaitTicks = 2;  // this tick's end and the next
  bool startdue_ = false;                    // "Start" came before the enter-download frame left
  int startwait_ = 0;
  int64_t lastrequest_ = 0;
  fanout<sentframe>::subscription framesent_;
};

}  // namespace kx90
