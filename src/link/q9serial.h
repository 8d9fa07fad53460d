// The serial link: opens the keyboard's port with the fixed line settings,
// collects received bytes in a 256-byte ring and cuts checked frames out of
// it, reporting frames with a wrong checksum and bytes that start no valid
// frame, each with the time its bytes were read.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>

#include "link/frame.h"
#include "link/protocol.h"
#include "link/roads.h"
#include "platform/messageboxes.h"
#include "platform/serialservice.h"
#include "settings/config.h"

namespace kx90 {

class q9serial : public linkwriter {
 public:
  static constexpr int kRingSize = 256;
  static constexpr int kMaxUnread = kRingSize - 1;
  static constexpr int kLongestFrame = kx90::kLongestFrame;

  q9serial(serialservice& port, config& settings, messageboxes& boxes);
  ~q9serial() override;
  q9serial(const q9serial&) = delete;
  q9serial& operator=(const q9serial&) = delete;

  void init();
  void portopen(int index);
  // Opens without a message; a port that cannot be opened yet is simply
  // tried again later. Raises newname only when the port opened.
  bool tryopen(int index);
  bool write(std::span<const uint8_t> bytes) override;
  std::string whynot() const override { return whynot_; }

  // The data-available handler.
  void dataavailable();

  int unread() const { return static_cast<uint8_t>(inp - outp); }
  // Bytes already skipped and not yet told: stray bytes whose run may go on,
  // and the start of what may prove to be a frame with a wrong checksum.
  int held() const { return static_cast<int>(stray_.size()) + suspectlength_ - cover_; }

  // What the link tells; anyone may listen.
  // The incoming road: every good frame, every run of skipped bytes, and
  // the dispatcher's verdict on each frame.
  incoming arrivals;
  // After every portopen, whether it opened or not: the new portname.
  fanout<std::string> newname;
  // Every open of a port that failed, as soon as it failed: before the box
  // that portopen shows, and for the quiet tries of tryopen too.
  struct refusal {
    std::string port;
    std::string reason;  // in a few words ("permission denied")
  };
  fanout<refusal> refused;
  // The open port was closed under the program (adapter pulled, line hung
  // up), or the line refuses what is written (the bytes wait in order), or
  // takes it again.
  enum class lineevent { lost, blocked, moving };
  fanout<lineevent> line;

  framebuffer incmd{};
  uint8_t inp = 0;
  uint8_t outp = 0;
  std::array<uint8_t, 257> rxbuff{};
  bool serialopen = false;
  std::string portname = "None";
  // The latest open's failure; its port is "" when it opened or none was tried.
  refusal lastrefusal;

 private:
  struct read {
    std::vector<uint8_t> bytes;
    uint64_t micros = 0;
  };

  void receiveguarded();
  void receive(const read& r);
  void append(uint8_t b, uint64_t micros);
  void cutframes();
  bool cutone();
  void suspect(int length, uint8_t sum);
  void skip(uint8_t b, uint64_t micros);
  void dropsuspect();
  void tellstray();
  void tellsafely(const arrival& a);
  bool openindex(int index);
  void resync();
  void portlost();
  bool openport(int index);

  serialservice& port_;
  config& settings_;
  messageboxes& boxes_;
  bool guard_ = false;
  std::deque<read> nested_;  // reads taken while a frame's handler ran the event loop
  std::array<uint64_t, kRingSize> rxstamp_{};  // when each ring byte was read
  // A frame is due at outp: right after a good frame or a bad one. Only there
  // can a wrong checksum mean a damaged frame rather than stray bytes.
  bool synced_ = false;
  // The damaged frame being skipped: its bytes, length, the bytes of it not
  // yet skipped, and when its last byte was read. A good frame inside it
  // shows it was none; its skipped bytes are then stray.
  std::array<uint8_t, kLongestFrame> suspect_{};
  int suspectlength_ = 0;
  int cover_ = 0;
  uint64_t suspectat_ = 0;
  std::vector<uint8_t> stray_;  // skipped bytes not yet told
  uint64_t strayat_ = 0;
  std::string whynot_ = "no port";
  std::exception_ptr failure_;
};

}  // namespace kx90
