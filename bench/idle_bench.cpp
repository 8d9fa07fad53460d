// The program's idle cost: the whole application polling the keyboard
// emulator (q9sim, a separate process) over a pseudo-terminal, with the
// panel and its status line shown, measured with getrusage over 30 seconds.
// Usage: idle_bench [seconds [model]]; q9sim is taken from beside the bench's
// folder (build/q9sim). Prints the CPU share of one core per 10-second window,
// their median, and the status line at the end, so that a silent link cannot
// pass for a cheap one.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/kxapp.h"

namespace kx90 {
namespace {

double cpuseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The event loop as the program runs it, sleeping between events.
void runfor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A box would stop the measurement until someone closes it; say it instead.
struct printedboxes : messageboxes {
  void alert(const std::string& text) override { std::fprintf(stderr, "box: %s\n", text.c_str()); }
};

int bench(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 30;
  const int model = argc > 2 ? std::clamp(std::atoi(argv[2]), 0, 4) : 0;
  kxapp application(argc, argv);

  QProcess sim;
  const QString q9sim = QCoreApplication::applicationDirPath() + "/../q9sim";
  sim.start(q9sim, {"--model", QString::number(model)});
  if (!sim.waitForReadyRead(5000)) {
    std::fprintf(stderr, "idle_bench: %s did not start\n", qPrintable(q9sim));
    return 1;
  }
  const std::string pty = sim.readLine().trimmed().toStdString();

  const auto folder = std::filesystem::temp_directory_path() / "kx90-idle-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "KX-90.ini") << "serport0\n" << pty << "\nkeyboard\n" << model << "\n";

  {
    printedboxes boxes;
    const std::filesystem::path build =
        (QCoreApplication::applicationDirPath() + "/..").toStdString();
    app program(application, folder, {pty}, appplatform{.boxes = &boxes, .programfolder = build});
    program.start();
    runfor(3000);  // the start-up reads are over; only polling from here

    std::vector<double> shares;
    const double first = cpuseconds();
    const int before = program.health().portopen() ? 1 : 0;
    QElapsedTimer wall;
    wall.start();
    for (int w = 0; w < seconds / 10; ++w) {
      const double cpu = cpuseconds();
      const qint64 start = wall.elapsed();
      runfor(10000);
      shares.push_back(100.0 * (cpuseconds() - cpu) / ((wall.elapsed() - start) / 1000.0));
    }
    const double total = 100.0 * (cpuseconds() - first) / (wall.elapsed() / 1000.0);
    std::sort(shares.begin(), shares.end());
    std::printf("platform %s, model %d, %s\n", qPrintable(QApplication::platformName()), model,
                pty.c_str());
    std::printf("status line: %s\n", program.watch().line().text().toStdString().c_str());
    for (size_t i = 0; i < shares.size(); ++i) std::printf("window %zu: %.3f %%\n", i, shares[i]);
    std::printf("median of %zu windows: %.3f %% of one core; all %d s: %.3f %%\n", shares.size(),
                shares[shares.size() / 2], seconds, total);
    std::printf("port open throughout: %s\n", before && program.health().portopen() ? "yes" : "no");
  }
  sim.terminate();
  sim.waitForFinished(3000);
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace kx90

int main(int argc, char** argv) {
  return kx90::bench(argc, argv);
}
