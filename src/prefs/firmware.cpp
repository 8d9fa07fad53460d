// The firmware download's sequence: "Enable", "File", "Start", the chunks the
// keyboard asks for, the end frame, "Restart" and "Reset".
#include "prefs/firmware.h"

#include <algorithm>

#include "prefs/firmwareimage.h"

namespace kx90 {

namespace {

constexpr uint8_t kData = 0x01;  // chunk frames and the end frame

}  // namespace

std::optional<std::filesystem::path> cbsr::openbinfile(filedialogs& dialogs) {
  return dialogs.openfile({.title = "Select a Bin file",
                           .folder = dialogs.documents(),
                           .proposedname = "",
                           .typetitle = "binary",
                           .extension = "bin"});
}

firmwaredownload::firmwaredownload(q9sr& sr, messageboxes& boxes, filedialogs& dialogs,
                                   std::function<bool()> serialopen)
    : sr_(sr), boxes_(boxes), dialogs_(dialogs), serialopen_(std::move(serialopen)) {}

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
  controls_.kfile = true;
  controls_.KReset = true;
  controls_.krestart = true;
  controls_.kenabsw = false;
  controls_.kstart = false;
  sr_.q9initdown();  // goes out on the next idle tick, after any bulk transfer
  controls_.lfinished = false;
  return true;
}

void firmwaredownload::kfile_Action() {
  if (!controls_.kfile) return;
  if (sr_.visibleview()) controls_.Desc.clear();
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
// first chunk waits behind the enter-download frame if that has not gone out
// yet (a bulk transfer or queued key frames hold it back).
void firmwaredownload::kstart_Action() {
  if (!controls_.kstart) return;
  controls_.pbarvisible = true;
  controls_.krestart = false;
  controls_.kstart = false;
  if (auto chunk = nextchunk()) sr_.q9writeinorder(std::move(*chunk));
}

void firmwaredownload::rxdatarq() {
  if (auto chunk = nextchunk()) sr_.q9write(*chunk);
}

std::optional<frame> firmwaredownload::nextchunk() {
  if (!image_) return std::nullopt;  // no image in this download: nothing to send
  if (sent_ >= image_->size()) {
    Downdone();
    return std::nullopt;
  }
  const auto k = static_cast<size_t>(std::min<uint64_t>(kChunk, image_->size() - sent_));
  frame chunk = {static_cast<uint8_t>(k + 1), command::download, kData};
  chunk.resize(3 + k);
  std::copy_n(image_->begin() + static_cast<std::ptrdiff_t>(sent_), k, chunk.begin() + 3);
  sent_ += k;
  q9sr::appendsum(chunk);
  controls_.pbarvalue = static_cast<int>(sent_);
  return chunk;
}

void firmwaredownload::Downdone() {
  if (!image_ || sent_ < image_->size()) return;
  controls_.kfile = false;
  controls_.KReset = true;
  controls_.krestart = true;
  controls_.kstart = false;
  frame end = {1, command::download, kData};
  q9sr::appendsum(end);
  sr_.q9writeinorder(std::move(end));
  controls_.pbarvisible = false;
  controls_.lfinished = true;
}

void firmwaredownload::krestart_Action() {
  if (!controls_.krestart) return;
  controls_.kenabsw = true;
  controls_.kfile = false;
  controls_.KReset = false;
  controls_.krestart = false;
  controls_.pbarvisible = false;
  sr_.q9restart();
}

void firmwaredownload::KReset_Action() {
  if (!controls_.KReset) return;
  controls_.kenabsw = true;
  sr_.q9reset();
}

}  // namespace kx90
