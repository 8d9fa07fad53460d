// Random sequences of the five firmware buttons, file choices, changes to the
// files on disk and the keyboard's chunk requests, with the keyboard emulator
// on the other end. Checks the download's promise: every image the keyboard
// completes is the chosen file, byte for byte, as it was when chosen.
#include <cstdint>
#include <fstream>
#include <vector>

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

// Everything the program writes reaches the keyboard at once.
struct keyboardline : linkwriter {
  sim::q9emu keyboard;
  void write(std::span<const uint8_t> bytes) override { keyboard.receive(bytes, 0); }
};

constexpr int kFiles = 3;

struct harness {
  keyboardline line;
  q9sr sr{line};
  testing::recordingboxes boxes;
  testing::scripteddialogs dialogs;
  firmwaredownload fw{sr, boxes, dialogs, [] { return true; }};
  std::vector<uint8_t> ondisk[kFiles];
  std::vector<uint8_t> chosen;  // the last file taken, as it was then
  int completed = 0;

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
    if (offered && fw.f()) chosen = ondisk[i];
  }
  // The keyboard's replies: each chunk request reaches the download.
  void deliver(bool requests) {
    for (const auto& reply : line.keyboard.output(0)) {
      if (requests && reply.size() > 2 && reply[1] == 0xB0) fw.rxdatarq();
    }
  }
  void verify() {
    if (line.keyboard.firmwareDownloads() == completed) return;
    completed = line.keyboard.firmwareDownloads();
    const auto image = line.keyboard.firmware();
    check(std::equal(image.begin(), image.end(), chosen.begin(), chosen.end()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  harness h;
  for (int i = 0; i < kFiles; ++i) h.rewrite(i, 20 * i + 3, static_cast<uint8_t>(i));
  for (size_t at = 0; at < size; ++at) {
    const uint8_t op = data[at];
    const uint8_t arg = at + 1 < size ? data[at + 1] : 0;
    switch (op % 10) {
      case 0:
        // The enter-download frame leaves on the next idle tick, long
        // before a person can choose a file and press "Start".
        if (h.fw.kenabsw_Action()) h.sr.buildrq(true);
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
        h.deliver(true);
        break;
      case 7:
        h.deliver(false);  // the line lost the keyboard's replies
        break;
      case 8:
        h.fw.rxdatarq();  // a request out of turn
        break;
      case 9:
        h.rewrite(arg % kFiles, arg, static_cast<uint8_t>(op ^ arg)), ++at;
        break;
    }
    h.verify();
  }
  return 0;
}
