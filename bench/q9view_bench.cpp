// The traffic view under load: a million received frames listed through the
// dispatcher with the view shown, times and meanings on, then one more row,
// scrolling, saving every row to a file, and Clear.
// Usage: q9view_bench [rows [rows-per-turn]], by default 1000000 and 1000: the
// frames arrive in bursts, and the event loop turns (publishes and paints) after each.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/parseq9.h"
#include "settings/config.h"
#include "traffic/q9view.h"

namespace kx90 {
namespace {

// The serial link and the panel: the bench only wants the view's share.
struct nowhere : linkwriter {
  bool write(std::span<const uint8_t>) override { return true; }
};
struct nobody : q9consumer {
  void UpdLED() override {}
  bool lcddata(int, const std::string&) override { return true; }
  int macrokeycount() const override { return 0; }
  void settag(int, int32_t) override {}
  void pcbrev(const std::string&) override {}
  void corerev(const std::string&) override {}
  void mainrev(const std::string&) override {}
  void rxdatarq() override {}
};

// Counts the list's paints: the fill must have been drawn as it went.
struct paintcounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

double peakmib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double residentmib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The received frames in turn: LED reports and display lines, each built
// over the stale bytes of the one before, as in the link's buffer.
void nextframe(framebuffer& f, uint32_t i) {
  if (i % 2 == 0) {
    f[0] = 0x14, f[1] = 0xB9, f[2] = 0x0A;
    f[3] = static_cast<uint8_t>(i), f[4] = static_cast<uint8_t>(i >> 8);
    f[5] = static_cast<uint8_t>(i >> 16);
  } else {
    f[0] = 0x1F, f[1] = 0xB9;
    for (int k = 2; k < 17; ++k) f[k] = static_cast<uint8_t>('A' + (i + k) % 26);
  }
  const int n = framedatalength(f[0]);
  uint8_t sum = 0;
  for (int k = 0; k < n + 2; ++k) sum = static_cast<uint8_t>(sum + f[k]);
  f[n + 2] = sum;
}

// One step on the screen: the action, the event loop's turn and a repaint of
// the list done at once (the platform's own frame pacing comes on top); in ms.
template <typename Action>
double onscreen(QTableView& list, Action action) {
  QElapsedTimer clock;
  clock.start();
  action();
  QCoreApplication::processEvents();
  list.viewport()->repaint();
  return clock.nsecsElapsed() / 1e6;
}

int run(long rows, long perturn) {
  std::string folder = (std::filesystem::temp_directory_path() / "kx90-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  config settings(folder);
  settings.initconfig("KX-90");
  nowhere link;
  nobody panel;
  q9sr sr(link);
  q9view view(sr, settings);
  incoming road;
  view.follow(sr.road(), road);
  paintcounter counter;
  view.q9list->viewport()->installEventFilter(&counter);
  view.show();
  view.cyshow_action();  // "show Cyclic": LED and display reports are listed
  view.ShowTimes(true);
  view.ShowMeanings(true);
  QCoreApplication::processEvents();
  const double baseline = residentmib();

  framebuffer f{};
  QElapsedTimer clock;
  clock.start();
  for (long i = 0; i < rows;) {
    for (long k = 0; k < perturn && i < rows; ++k, ++i) {
      nextframe(f, static_cast<uint32_t>(i));
      parseq9(sr, panel, f, [&](bool listed) { road.tell(arrival::verdict(listed, f)); });
    }
    QCoreApplication::processEvents();
  }
  const double filled = clock.nsecsElapsed() / 1e3;
  const int listed = view.q9list->model()->rowCount();
  const double peak = peakmib();
  const int painted = counter.paints;

  QTableView& list = *view.q9list;
  const double onemore = onscreen(list, [&] {
    nextframe(f, 7);
    parseq9(sr, panel, f, [&](bool listed) { road.tell(arrival::verdict(listed, f)); });
  });
  QScrollBar* bar = list.verticalScrollBar();
  const double tobottom = onscreen(list, [&] { list.scrollToBottom(); });
  const double pageup =
      onscreen(list, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); });
  const double totop = onscreen(list, [&] { list.scrollToTop(); });
  const double pagedown =
      onscreen(list, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
  QElapsedTimer saving;
  saving.start();
  const bool saved = view.savelog(std::filesystem::path(folder) / "traffic.txt");
  const double savems = saving.nsecsElapsed() / 1e6;
  const double savedmib =
      saved ? std::filesystem::file_size(std::filesystem::path(folder) / "traffic.txt") /
                  (1024.0 * 1024.0)
            : 0;
  const double aftersave = peakmib();
  const double cleared = onscreen(list, [&] { view.Clearall(); });
  const double after = residentmib();

  std::printf("rows listed            %d (%ld per turn of the event loop)\n", listed, perturn);
  std::printf("per row, amortised     %.3f us\n", filled / static_cast<double>(rows));
  std::printf("peak memory            %.1f MiB (%.1f MiB before the rows)\n", peak, baseline);
  std::printf("memory per row         %.1f bytes\n",
              (peak - baseline) * 1024 * 1024 / static_cast<double>(rows));
  std::printf("one more row, painted  %.3f ms\n", onemore);
  std::printf("scroll to bottom       %.3f ms\n", tobottom);
  std::printf("page up                %.3f ms\n", pageup);
  std::printf("scroll to top          %.3f ms\n", totop);
  std::printf("page down              %.3f ms\n", pagedown);
  std::printf("save every row          %.1f ms (%.1f MiB written, peak memory %.1f MiB after)\n",
              savems, savedmib, aftersave);
  std::printf("Clear, painted         %.3f ms (resident %.1f MiB after)\n", cleared, after);
  std::printf("list painted           %d times while filling\n", painted);
  std::filesystem::remove_all(folder);
  return listed == rows && saved ? 0 : 2;
}

}  // namespace
}  // namespace kx90

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "1");
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long perturn = argc > 2 ? std::atol(argv[2]) : 1000;
  QApplication application(argc, argv);
  return kx90::run(rows, std::max(1L, perturn));
}
