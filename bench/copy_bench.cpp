// The memory a large Copy keeps: a million rows listed with times and
// meanings, all selected and copied, then held while the program owns the
// clipboard. With --qstring the text is made the simple way instead (one
// std::string, then a QString for QClipboard::setText), for comparison.
// Usage: copy_bench [rows] [--qstring] [--hold seconds]
// Under X11 (DISPLAY set) the clipboard is the real one: --hold keeps the
// program running so that another program can paste, and prints the resident
// memory once more at the end.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/filedialogs.h"
#include "platform/messageboxes.h"
#include "settings/config.h"
#include "traffic/q9view.h"

namespace kx90 {
namespace {

struct nowhere : linkwriter {
  bool write(std::span<const uint8_t>) override { return true; }
};

// Answers the large copy's question with "Copy Anyway".
struct copyanyway : messageboxes {
  void alert(const std::string& text) override { std::printf("box: %s\n", text.c_str()); }
  int choose(const std::string&, const std::string&,
             const std::vector<std::string>& buttons) override {
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == "Copy Anyway") return static_cast<int>(i);
    return -1;
  }
};
struct nodialogs : filedialogs {
  std::optional<std::filesystem::path> openfile(const filerequest&) override { return {}; }
  std::optional<std::filesystem::path> savefile(const filerequest&) override { return {}; }
  std::filesystem::path documents() const override { return "/tmp"; }
};

double residentmib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

int run(long rows, bool qstring, int hold) {
  std::string folder = (std::filesystem::temp_directory_path() / "kx90-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  config settings(folder);
  settings.initconfig("KX-90");
  nowhere link;
  q9sr sr(link);
  q9view view(sr, settings);
  copyanyway boxes;
  nodialogs dialogs;
  view.setsaving(dialogs, boxes, [] { return std::string("None"); });
  view.show();
  view.ShowTimes(true);
  view.ShowMeanings(true);
  framebuffer f{};
  for (long i = 0; i < rows; ++i) {
    const uint8_t led[] = {0x14, 0xB9, 0x0A, static_cast<uint8_t>(i), 0, 0, 0};
    std::memcpy(f.data(), led, sizeof led);
    f[6] = static_cast<uint8_t>(0x14 + 0xB9 + 0x0A + f[3]);
    view.Disp_array(f, "Rx-");
  }
  settle(200);
  view.q9list->selectAll();
  settle(200);
  const double before = residentmib();
  QElapsedTimer clock;
  clock.start();
  qsizetype length = 0;
  if (qstring) {
    std::string text;
    const auto& model = *static_cast<const trafficmodel*>(view.q9list->model());
    for (long row = rows; row-- > 0;)
      appendshownline(model.rows(), static_cast<std::size_t>(row), model.showing(), text);
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    length = static_cast<qsizetype>(text.size());
  } else {
    view.Copy();
  }
  const double copyms = clock.nsecsElapsed() / 1e6;
  settle(200);
  const double after = residentmib();
  if (!qstring) length = QGuiApplication::clipboard()->text().size();
  std::printf("platform               %s\n", qPrintable(QGuiApplication::platformName()));
  std::printf("rows copied            %ld (%s)\n", rows,
              qstring ? "std::string, then QString" : "Copy");
  std::printf("text                   %.1f MiB\n", static_cast<double>(length) / (1024.0 * 1024.0));
  std::printf("copy took              %.0f ms\n", copyms);
  std::printf("resident before Copy   %.1f MiB\n", before);
  std::printf("resident after Copy    %.1f MiB (+%.1f)\n", after, after - before);
  if (hold > 0) {
    std::printf("holding the clipboard for %d s\n", hold);
    std::fflush(stdout);
    settle(hold * 1000);
    std::printf("resident at the end    %.1f MiB\n", residentmib());
  }
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace kx90

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  long rows = 1000000;
  bool qstring = false;
  int hold = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--qstring") == 0) {
      qstring = true;
    } else if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) {
      hold = std::atoi(argv[++i]);
    } else {
      rows = std::atol(argv[i]);
    }
  }
  QApplication application(argc, argv);
  return kx90::run(rows, qstring, hold);
}
