// The connection as the user sees it: the open port and its line, whether
// the keyboard answers, and the progress and result of the running bulk
// transfer. Fed by the link, the panel's timer and the traffic itself; time
// comes from an injected clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "link/frame.h"
#include "link/keycheck.h"
#include "link/roads.h"
#include "link/transfer.h"
#include "platform/serialservice.h"

namespace kx90 {

class linkhealth {
 public:
  using clock = std::function<int64_t()>;  // milliseconds, never going back

  // Quiet polls get a report at least every half second, so a second of
  // silence after a request means the keyboard is not there.
  static constexpr int64_t kSilenceMs = 1000;
  // How long the last replies of a finished read may take before it counts
  // only the ones that came.
  static constexpr int64_t kLateRepliesMs = 500;
  // A line that has refused every byte this long is shown as blocked;
  // shorter stalls are flow control doing its job.
  static constexpr int64_t kBlockedMs = 2000;

  enum class keyboard { notconnected, answering, noanswer, lost, lineblocked, pollingoff };
  using transfer = transferstate::kind;

  explicit linkhealth(clock now) : now_(std::move(now)) {}

  // line: the line settings in short ("38400 8O2"); empty for a port
  // without a line, such as the simulated keyboard.
  void opened(const std::string& port, const std::string& line);
  void closed();
  void lost();
  // The port would not open, for reason ("permission denied"); retrying: the
  // program tries it again by itself. Shown until a port opens or closes.
  void refused(const std::string& port, const std::string& reason, bool retrying);
  void sent(std::span<const uint8_t> bytes);
  void received(const framebuffer& f);
  // Hears both roads: the frames written, and the good frames that arrive.
  void follow(outgoing& out, incoming& in);
  // The line refuses what is written (true) or takes it again (false).
  void blocked(bool on);
  // The panel's transfer after each timer tick. A write's check follows the
  // write in the same run: the result compares what was sent with what the
  // keyboard reports back.
  void ticked(const transferstate& now);
  // What became of a transfer that never ran or was cut short ("Write All
  // Keys: no port"); shown in the transfer's place until the next one runs.
  // A note that follows another one in the meantime is added to it, unless
  // it says the same again.
  void transfernote(const std::string& text);
  // What the firmware download needs to say, if anything.
  void firmwarenote(std::string text) { firmware_ = std::move(text); }

  keyboard state() const;
  // With polls off nothing asks the keyboard, so its silence says nothing.
  bool dimmed() const {
    const keyboard k = state();
    return k != keyboard::answering && k != keyboard::pollingoff;
  }
  bool portopen() const { return open_; }

  std::string porttext() const;
  std::string statetext() const;
  std::string transfertext() const;
  // Everything above in one line.
  std::string text() const;

  // Whether a frame sent to the keyboard asks for a reply: polls, reads and
  // the revision request do; key presses and writes never get one.
  static bool expectsreply(std::span<const uint8_t> bytes);

 private:
  struct progress {
    transfer kind = transfer::none;
    int sent = 0;
    int total = 0;
    int replies = 0;
    int keys = 0;
    int32_t kmax = 0;
    std::optional<int64_t> endedat;
    int first = 0;    // the first key a check covers
    int written = 0;  // keys the write before a check sent
    std::optional<int64_t> startedat;
  };

  void follow(const progress& seen);
  void ended();
  std::string cutofftext() const;
  void countreply(const framebuffer& f);
  bool checking() const;
  bool settled() const;
  std::string resulttext() const;
  std::string checkresult() const;
  std::string checkwhat() const;

  clock now_;
  bool open_ = false;
  bool lost_ = false;
  std::string port_;
  std::string line_;
  std::optional<int64_t> lastgood_;
  std::optional<int64_t> waitingsince_;
  // The same for requests other than polls: the only clock while polls are off.
  std::optional<int64_t> askedsince_;
  bool pollsoff_ = false;
  bool keysunwritten_ = false;
  bool keysedited_ = false;
  std::string refusal_;
  std::optional<int64_t> blockedsince_;
  progress run_;
  keycheck check_;
  fanout<sentframe>::subscription sent_;
  fanout<arrival>::subscription arrived_;
  std::string note_;
  std::string firmware_;
};

// The line settings in short, as serial programs write them: "38400 8O2".
std::string linetext(const linesettings& s);

}  // namespace kx90
