// Firmware download against a keyboard at the real line's pace: the program's
// own objects and serial port, q9sim --pace on a pseudo-terminal, 64 KiB sent.
// Prints the rate as a share of the line's ceiling (an 8-byte chunk costs its
// 12-byte frame and the keyboard's 4-byte request at 3200 bytes a second each
// way: 1600 bytes a second), and the program's turnaround per chunk, from the
// request's last byte on the line to the chunk's first byte, median and p99.
// Then the same with q9sim holding its bytes as the keyboard's USB-serial
// converter does, at its default latency timer (16 ms) and in low-latency
// mode (1 ms): the cost of each chunk request waiting on the timer.
// Usage: download_bench [Q9SIM [KIB]] (default: q9sim beside this program's
// folder, 64 KiB).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>

#include "shell/app.h"
#include "shell/kxapp.h"
#include "support/fakes.h"
#include "support/platformfakes.h"

namespace {

using namespace kx90;
namespace fs = std::filesystem;

size_t kImage = 64 * 1024;
constexpr double kCeiling = 1600;  // bytes a second

struct figures {
  double seconds = 0;
  std::vector<long> turnarounds;  // microseconds
};

long percentile(std::vector<long> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

size_t lines(const fs::path& file) {
  std::ifstream in(file);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// Waits in the event loop as the program does, asleep between events: a
// busy wait would take the processor from the keyboard and the link.
bool waituntil(const std::function<bool()>& done, int ms) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  check.start(20);
  if (!done()) loop.exec();
  return done();
}

struct setup {
  const char* name;
  bool test;      // "Test" ticked: no polls beside the download
  int latencyms;  // the converter's latency timer; 0: no converter
};

std::optional<figures> download(kxapp& application, const QString& q9sim, const setup& how) {
  testing::tempfolder folder;
  const fs::path timings = folder.path() / "turnarounds";
  QProcess sim;
  sim.start(q9sim, {"--pace", "--latency", QString::number(how.latencyms), "--turnaround-out",
                    QString::fromStdString(timings.string())});
  if (!sim.waitForReadyRead(5000)) return std::nullopt;
  const std::string pty = sim.readLine().trimmed().toStdString();

  std::vector<uint8_t> image(kImage);
  std::mt19937 gen(1);
  for (auto& b : image) b = static_cast<uint8_t>(gen());
  const fs::path bin = folder.path() / "firmware.bin";
  std::ofstream(bin, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  std::ofstream(folder.path() / "KX-90.ini") << "serport0\n" << pty << "\nkeyboard\n0\n";

  testing::recordingboxes boxes;
  testing::scripteddialogs dialogs;
  dialogs.answers.push_back(bin);
  std::optional<figures> result;
  {
    app program(application, folder.path(), {pty}, {.boxes = &boxes, .dialogs = &dialogs});
    program.start();
    prefw& prefs = program.preferences();
    prefs.testfbox()->setChecked(how.test);
    const auto idle = [&] {
      return program.mainwindow().controller().tmode == panelcontroller::kIdle;
    };
    waituntil([] { return false; }, 300);  // the start-up read begins
    if (waituntil(idle, 20000)) {
      prefs.kenabsw()->click();
      waituntil([] { return false; },
                300);  // the enter-download frame goes out with the next idle tick
      prefs.kfile()->click();
      // The first chunk answers "Start", not a request: its entry is left out.
      const size_t before = lines(timings) + 1;
      QElapsedTimer clock;
      clock.start();
      prefs.kstart()->click();
      if (waituntil([&] { return !prefs.lfinished()->isHidden(); }, 300000)) {
        result = figures{.seconds = double(clock.nsecsElapsed()) / 1e9, .turnarounds = {}};
        result->turnarounds.resize(before);  // the marker: turnarounds before "Start"
      }
    }
  }
  sim.terminate();
  sim.waitForFinished(5000);
  if (!result) return result;
  std::ifstream in(timings);
  const size_t skip = result->turnarounds.size();
  result->turnarounds.clear();
  size_t n = 0;
  for (long us; in >> us; ++n)
    if (n >= skip) result->turnarounds.push_back(us);
  for (const auto& text : boxes.texts) std::fprintf(stderr, "message: %s\n", text.c_str());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  kxapp application(argc, argv);
  const QString q9sim =
      argc > 1 ? QString(argv[1]) : QCoreApplication::applicationDirPath() + "/../q9sim";
  if (argc > 2) kImage = std::max(1, std::atoi(argv[2])) * size_t(1024);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%zu KiB", kImage / 1024);
  std::printf(" firmware to q9sim --pace (ceiling %.0f bytes/s)\n", kCeiling);
  const setup setups[] = {
      {"polls running", false, 0},
      {"Test ticked", true, 0},
      {"latency 16 ms", false, 16},
      {"latency 1 ms", false, 1},
  };
  for (const setup& how : setups) {
    const auto f = download(application, q9sim, how);
    if (!f) {
      std::printf("%-14s download did not finish\n", how.name);
      return 1;
    }
    const double rate = double(kImage) / f->seconds;
    std::printf(
        "%-14s %6.2f s  %6.1f bytes/s  %5.1f %% of ceiling  turnaround median %ld us, p99 %ld "
        "us, max %ld us, sum %.2f s (%zu chunks)\n",
        how.name, f->seconds, rate, 100 * rate / kCeiling, percentile(f->turnarounds, 0.5),
        percentile(f->turnarounds, 0.99), percentile(f->turnarounds, 1.0),
        double(std::accumulate(f->turnarounds.begin(), f->turnarounds.end(), 0L)) / 1e6,
        f->turnarounds.size());
  }
  return 0;
}
