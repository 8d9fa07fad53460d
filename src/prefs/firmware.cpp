// The firmware download's sequence: "Enable", "File", "Start", the chunks the
// keyboard asks for, the end frame, "Restart" and "Reset".
#include "prefs/firmware.h"

#include <algorithm>
#include <array>
#include <utility>

#include "prefs/firmwareimage.h"

namespace kx90 {

std::optional<std::filesystem::path> cbsr::openbinfile(filedialogs& dialogs) {
  return dialogs.openfile({.title = "Select a Bin file",
                           .folder = dialogs.documents(),
                           .proposedname = "",
                           .typetitle = "binary",
                           .extension = "bin"});
}

firmwaredownload::firmwaredownload(q9sr& sr, messageboxes& boxes, filedialogs& dialogs,
                                   std::function<bool()> serialopen, clock now)
    : sr_(sr),
      boxes_(boxes),
      dialogs_(dialogs),
      serialopen_(std::move(serialopen)),
      now_(now ? std::move(now) : clock([] { return int64_t{0}; })) {
  framesent_ = sr_.road().listen([this](const sentframe& s) {
    const frame& enter = q9sr::enterdownload();
    if (std::equal(s.bytes.begin(), s.bytes.end(), enter.begin(), enter.end())) {
      enterdownloadsent(s.written);
    }
  });
}

// The keyboard starts an empty image on the enter-download frame, so nothing
// of an earlier download may feed this one: its image is dropped, and with it
// "Start", which would have sent it.
bool firmwaredownload::kenabsw_Action() {
  if (!controls_.kenabsw) return false;
  if (!serialopen_ || !serialopen_()) {
    boxes_.alert("Serial Not Open");
    return false;
  }
  image_.reset();
  sent_ = 0;
  copy_ = copy::due;
  copynote_.clear();
  controls_.kfile = true;
  controls_.KReset = true;
  controls_.krestart = true;
  controls_.kenabsw = false;
  controls_.kstart = false;
  controls_.stalled = false;
  phase_ = phase::entering;
  startdue_ = false;
  sr_.q9initdown();  // goes out on the next idle tick, after any bulk transfer
  controls_.lfinished = false;
  return true;
}

// Until now the keyboard was not downloading: chunk requests were not
// answered and a "Start" waited. A frame no port took leaves the keyboard as
// it was, and the group as before "Enable".
void firmwaredownload::enterdownloadsent(bool written) {
  if (phase_ != phase::entering) return;
  if (!written) {
    endsession();
    controls_.kenabsw = true;
    controls_.kfile = false;
    controls_.KReset = false;
    controls_.krestart = false;
    boxes_.alert("Serial Not Open");
    return;
  }
  phase_ = phase::entered;
  lastrequest_ = now_();
  startwait_ = kStartWaitTicks;
}

void firmwaredownload::kfile_Action() {
  if (!controls_.kfile) return;
  if (trafficshown && trafficshown()) controls_.Desc.clear();
  f_ = cbsr::openbinfile(dialogs_);
  controls_.pbarvalue = 0;
  if (!f_) return;
  firmwareimage loaded = loadimage(*f_);
  if (!loaded.ok()) {
    f_.reset();
    boxes_.alert(loaded.error);
    return;
  }
  controls_.Desc.push_back(f_->string());
  controls_.Desc.push_back(f_->filename().string());
  image_ = std::move(loaded.bytes);
  sent_ = 0;
  controls_.pbarmaximum = static_cast<int>(image_->size());
  controls_.kfile = false;
  controls_.KReset = true;
  controls_.kstart = true;
}

// The keyboard takes chunks only once it has entered download mode, so the
// first chunk waits for the enter-download frame if that has not gone out
// yet (a bulk transfer or queued key frames hold it back). A keyboard that
// has asked already has its first chunk: one chunk at a time is in flight,
// so a chunk the line loses stops the download instead of leaving a gap in
// the image.
//
// A copy of the key table that could not be made holds the download back
// once, with the reason: new firmware may clear the keyboard's table, and
// the user should not lose it unawares. "Start" again goes on without one,
// so a full disk or a read-only home never bars the download.
void firmwaredownload::kstart_Action() {
  if (!controls_.kstart) return;
  if (copy_ == copy::failed) {
    copy_ = copy::waived;
    copynote_ = "Download goes on without a copy of the keys";
  }
  if (!keptkeys()) return;
  controls_.pbarvisible = true;
  controls_.krestart = false;
  controls_.kstart = false;
  controls_.stalled = false;
  lastrequest_ = now_();
  if (phase_ != phase::entered) {
    startdue_ = true;
    startwait_ = kStartWaitTicks;
  } else if (sent_ == 0) {
    sendnext();
  }
}

// A request that came before this download's enter-download frame went out,
// or after "Reset" or "Restart" ended it, is the keyboard's answer to
// something else: answering it would put bytes where they do not belong.
void firmwaredownload::rxdatarq() {
  if (phase_ != phase::entered) return;
  lastrequest_ = now_();
  controls_.stalled = false;
  startdue_ = false;
  sendnext();
}

void firmwaredownload::sendnext() {
  if (!image_) return;  // no image in this download: nothing to send
  if (sent_ == 0 && !keptkeys()) return;
  if (sent_ >= image_->size()) {
    Downdone();
    return;
  }
  const auto k = static_cast<size_t>(std::min<uint64_t>(kChunk, image_->size() - sent_));
  std::array<uint8_t, 1 + kChunk> data{downloadcode::data};
  std::copy_n(image_->begin() + static_cast<std::ptrdiff_t>(sent_), k, data.begin() + 1);
  const frame chunk = buildframe(command::download, std::span(data).first(1 + k));
  // A chunk no port took was not sent; the next request asks for it again.
  if (!sr_.q9write(chunk)) return;
  sent_ += k;
  controls_.pbarvalue = static_cast<int>(sent_);
}

// A chunk request before "Start" may be the first to need the copy; one
// that failed is told once, and only "Start" goes on without it.
bool firmwaredownload::keptkeys() {
  if (copy_ == copy::kept || copy_ == copy::waived || !keepkeys) return true;
  if (copy_ == copy::failed) return false;
  const keptcopy made = keepkeys();
  if (made.ok) {
    copy_ = copy::kept;
    copynote_ = "Keys kept in " + made.where;
    return true;
  }
  copy_ = copy::failed;
  copynote_ = "Keys not kept: " + made.where;
  boxes_.alertwith("The key table could not be kept before the firmware download",
                   "The copy could not be written: " + made.where +
                       "\n\nPress Start again to send the firmware without a copy.");
  return false;
}

void firmwaredownload::Downdone() {
  if (phase_ != phase::entered || !image_ || sent_ < image_->size()) return;
  if (!sr_.q9write(buildframe(command::download, {downloadcode::data}))) return;
  controls_.kfile = false;
  controls_.KReset = true;
  controls_.krestart = true;
  controls_.kstart = false;
  controls_.pbarvisible = false;
  controls_.lfinished = true;
  controls_.stalled = false;
}

// "Reset" and "Restart" end the download: the keyboard leaves download mode,
// so what "File" and "Start" would send could only be lost. An enter-download
// frame still waiting is taken back rather than sent after them.
void firmwaredownload::endsession() {
  sr_.canceldownload();
  phase_ = phase::none;
  startdue_ = false;
  controls_.kfile = false;
  controls_.kstart = false;
  controls_.stalled = false;
}

void firmwaredownload::krestart_Action() {
  if (!controls_.krestart) return;
  endsession();
  controls_.kenabsw = true;
  controls_.KReset = false;
  controls_.krestart = false;
  controls_.pbarvisible = false;
  sr_.q9restart();
}

void firmwaredownload::KReset_Action() {
  if (!controls_.KReset) return;
  endsession();
  controls_.kenabsw = true;
  sr_.q9reset();
}

// A "Start" that came before the keyboard was told to enter download mode
// gives the keyboard a tick to ask for the first chunk itself; one that does
// not ask on entering gets it then.
bool firmwaredownload::tick() {
  if (startdue_ && phase_ == phase::entered && --startwait_ <= 0) {
    startdue_ = false;
    if (sent_ == 0) sendnext();
    return true;
  }
  const bool sending = phase_ == phase::entered && controls_.pbarvisible;
  if (!sending || controls_.stalled || now_() - lastrequest_ < kStallMs) return false;
  controls_.stalled = true;
  return true;
}

void firmwaredownload::portchanged() {
  controls_.lfinished = false;
}

std::string firmwaredownload::statustext() const {
  if (!controls_.stalled) return copynote_;
  const uint64_t total = image_ ? image_->size() : 0;
  const uint64_t percent = total ? sent_ * 100 / total : 0;
  return "Firmware stopped at " + std::to_string(percent) +
         " %: the keyboard stopped asking; Reset starts over";
}

}  // namespace kx90
