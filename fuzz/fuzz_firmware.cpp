// Random orders of everything that meets a firmware download: the five
// buttons, file choices and files changing on disk, the panel's ticks with
// its deferred queue, key clicks and bulk transfers holding the queue up,
// and a line that carries each frame late or loses it, both ways, to the
// keyboard emulator. Checks the download's promises on every frame written:
// no chunk and no end frame outside a download whose enter-download frame
// went out before it; an end frame only after every byte of the image, in
// order, within one download; "Finished" only with that end frame; and every
// image the keyboard completes is the one the program sent, byte for byte,
// unless the line itself lost a download frame on its way there (nothing in
// the frames lets either end notice a lost chunk while the keyboard's
// request for another one is under way, nor a lost "Reset").
#include <cstdint>
#include <deque>
#include <fstream>
#include <vector>

#include "panel/panelcontroller.h"
#include "prefs/firmware.h"
#include "scratchfolder.h"
#include "sim/q9emu.h"
#include "support/fakes.h"
#include "support/platformfakes.h"

namespace {

using namespace kx90;
namespace fs = std::filesystem;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool isdownload(const frame& f, uint8_t sub) {
  return f.size() >= 4 && f[1] == command::download && f[2] == sub;
}

// What the program wrote, in order, read as the keyboard would read a
// perfect line: where each download begins and ends, and what it holds.
struct writtenorder {
  bool downloading = false;
  std::vector<uint8_t> assembled;

  // image: what the program sends in its current download, if anything.
  void see(const frame& f, const std::optional<std::vector<uint8_t>>& image) {
    if (f.size() == 4 && isdownload(f, 0x00)) {
      downloading = true;
      assembled.clear();
    } else if (f.size() == 4 && (isdownload(f, 0x04) || isdownload(f, 0x05))) {
      downloading = false;
    } else if (f.size() == 4 && isdownload(f, 0x01)) {
      check(downloading && image && assembled == *image);
    } else if (isdownload(f, 0x01)) {
      check(downloading && image);
      assembled.insert(assembled.end(), f.begin() + 3, f.end() - 1);
      check(assembled.size() <= image->size() &&
            std::equal(assembled.begin(), assembled.end(), image->begin()));
    }
  }
};

constexpr int kFiles = 3;

struct harness;

// The line: each frame waits until it is carried, or is lost.
struct line : linkwriter {
  harness& h;
  std::deque<frame> tokeyboard;
  std::deque<frame> toprogram;
  explicit line(harness& owner) : h(owner) {}
  bool write(std::span<const uint8_t> bytes) override;
};

// A panel whose keys send their codes, as the real one's do.
struct panel : testing::quietpanel {
  q9sr* sr = nullptr;
  bool test = false;
  void write2kx90(int key) override { sr->Wrteeprom(1, key, key); }
};

struct harness {
  line wire{*this};
  q9sr sr{wire};
  panel host;
  testing::recordingboxes boxes;
  testing::scripteddialogs dialogs;
  panelcontroller controller{sr, host, boxes};
  firmwaredownload fw{sr, boxes, dialogs, [] { return true; }, [this] { return ms; }};
  sim::q9emu keyboard;
  writtenorder order;
  std::deque<std::vector<uint8_t>> endsent;  // the image behind each end frame on the line
  std::vector<uint8_t> ondisk[kFiles];
  int64_t ms = 0;
  bool wrotefinish = false;
  // Whether the line lost a download frame of the keyboard's current
  // download ([0]) and of each download that a frame still on the line
  // begins ([1], ...).
  std::deque<bool> lostin{false};

  harness() {
    host.sr = &sr;
    controller.testf = [this] { return host.test; };
    controller.kmax = 25;
    sr.goodconfig = true;
    sr.uconfig[panelcontroller::kLockByte] = 1;
  }

  fs::path file(int i) const {
    return fuzzing::scratchfolder("fuzz_firmware") / ("fw" + std::to_string(i) + ".bin");
  }
  void rewrite(int i, size_t length, uint8_t seed) {
    ondisk[i].resize(length);
    for (size_t b = 0; b < length; ++b) ondisk[i][b] = static_cast<uint8_t>(seed + b * 7);
    std::ofstream(file(i), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(ondisk[i].data()),
               static_cast<std::streamsize>(length));
  }
  void choose(uint8_t pick) {
    const int i = pick % (kFiles + 1);
    const bool offered = fw.controls().kfile;
    if (offered) dialogs.answers.push_back(i < kFiles ? std::optional(file(i)) : std::nullopt);
    fw.kfile_Action();  // a disabled "File" shows no dialog
    if (offered && fw.f()) check(fw.image() && *fw.image() == ondisk[i]);
  }
  void written(const frame& f) {
    order.see(f, fw.image());
    if (f.size() == 4 && isdownload(f, 0x01)) {
      endsent.push_back(*fw.image());
      wrotefinish = true;
    }
  }
  // The keyboard takes the oldest frame on the line; an end frame it takes
  // as the end of a download must complete exactly the image sent.
  void tokeyboard() {
    if (wire.tokeyboard.empty()) return;
    const frame f = std::move(wire.tokeyboard.front());
    wire.tokeyboard.pop_front();
    const int before = keyboard.firmwareDownloads();
    keyboard.receive(f, static_cast<uint64_t>(ms));
    if (f.size() == 4 && isdownload(f, 0x00)) {
      lostin.pop_front();
      if (lostin.empty()) lostin.push_back(false);
    }
    if (f.size() == 4 && isdownload(f, 0x01)) {
      const std::vector<uint8_t> image = std::move(endsent.front());
      endsent.pop_front();
      if (keyboard.firmwareDownloads() != before && !lostin.front()) {
        const auto got = keyboard.firmware();
        check(std::equal(got.begin(), got.end(), image.begin(), image.end()));
      }
    }
    for (auto& reply : keyboard.output(static_cast<uint64_t>(ms))) {
      wire.toprogram.emplace_back(reply.begin(), reply.end());
    }
  }
  // The program takes the oldest reply; a chunk request reaches the download.
  void toprogram() {
    if (wire.toprogram.empty()) return;
    const frame f = std::move(wire.toprogram.front());
    wire.toprogram.pop_front();
    if (f.size() >= 3 && f[1] == command::download && f[2] == 0x01) fw.rxdatarq();
  }
  void lose(uint8_t which) {
    auto& q = which & 1 ? wire.toprogram : wire.tokeyboard;
    if (q.empty()) return;
    const size_t at = (which >> 1) % q.size();
    if (&q == &wire.tokeyboard && q[at].size() >= 4 && q[at][1] == command::download) {
      size_t enters = 0;
      for (size_t i = 0; i < at; ++i) enters += q[i].size() == 4 && isdownload(q[i], 0x00);
      if (lostin.size() <= enters + 1) lostin.resize(enters + 2, false);
      lostin[enters] = true;
      // A lost enter-download frame begins no download: what would have
      // been its frames fall to the download before it.
      if (q[at].size() == 4 && isdownload(q[at], 0x00)) {
        lostin[enters] = lostin[enters] || lostin[enters + 1];
        lostin.erase(lostin.begin() + static_cast<std::ptrdiff_t>(enters) + 1);
      }
      // A lost end frame takes its image along: the keyboard never sees it.
      if (q[at].size() == 4 && isdownload(q[at], 0x01)) {
        size_t ends = 0;
        for (size_t i = 0; i < at; ++i) ends += q[i].size() == 4 && isdownload(q[i], 0x01);
        endsent.erase(endsent.begin() + static_cast<std::ptrdiff_t>(ends));
      }
    }
    q.erase(q.begin() + static_cast<std::ptrdiff_t>(at));
  }
  void tick() {
    ms += 50;
    controller.Timer1_Action();
    fw.tick();
  }
  // "Finished" appears only together with an end frame written for it.
  void run(const std::function<void()>& step) {
    const bool finished = fw.controls().lfinished;
    wrotefinish = false;
    step();
    if (fw.controls().lfinished && !finished) check(wrotefinish);
  }
};

bool line::write(std::span<const uint8_t> bytes) {
  frame f(bytes.begin(), bytes.end());
  h.written(f);
  tokeyboard.push_back(std::move(f));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  harness h;
  for (int i = 0; i < kFiles; ++i) h.rewrite(i, 20 * i + 3, static_cast<uint8_t>(i));
  for (size_t at = 0; at < size; ++at) {
    const uint8_t op = data[at];
    const uint8_t arg = at + 1 < size ? data[at + 1] : 0;
    h.run([&] {
      switch (op % 16) {
        case 0:
          h.fw.kenabsw_Action();
          break;
        case 1:
          h.choose(arg), ++at;
          break;
        case 2:
          h.fw.kstart_Action();
          break;
        case 3:
          h.fw.krestart_Action();
          break;
        case 4:
          h.fw.KReset_Action();
          break;
        case 5:
        case 6:
          h.tick();
          break;
        case 7:
        case 8:
          h.tokeyboard();
          break;
        case 9:
        case 10:
          h.toprogram();
          break;
        case 11:
          h.lose(arg), ++at;  // the line lost a frame, either way
          break;
        case 12:
          h.sr.q9kdown(arg % 30), h.sr.q9kup(arg % 30), ++at;
          break;
        case 13:
          if (arg & 1) {
            h.controller.Writekeys();
          } else {
            h.controller.Readkeys();
          }
          ++at;
          break;
        case 14:
          h.host.test = arg & 1, ++at;
          break;
        case 15:
          h.rewrite(arg % kFiles, arg, static_cast<uint8_t>(op ^ arg)), ++at;
          break;
      }
    });
  }
  // Whatever is still on the line arrives.
  while (!h.wire.tokeyboard.empty() || !h.wire.toprogram.empty()) {
    h.run([&] {
      h.tokeyboard();
      h.toprogram();
    });
  }
  return 0;
}
