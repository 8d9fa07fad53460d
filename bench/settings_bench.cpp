// What the settings file costs while a key file is loaded and the key table is
// read: the whole program on its built-in simulated keyboard (model MQ-90, keys
// 0..39), once with every change written before putconfig returns, once with
// the changes of one turn of the event loop written together.
// Usage: settings_bench [lines [rounds]], by default 40 and 5. A key file of
// more than 40 lines gives each key new codes in turn, so every line is a change.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/app.h"

namespace kx90 {
namespace {

namespace fs = std::filesystem;

struct quietboxes : messageboxes {
  void alert(const std::string&) override {}
};

struct onefile : filedialogs {
  fs::path file;
  std::optional<fs::path> openfile(const filerequest&) override { return file; }
  std::optional<fs::path> savefile(const filerequest&) override { return std::nullopt; }
  fs::path documents() const override { return file.parent_path(); }
};

struct onescreen : screens {
  int count() const override { return 1; }
  int usabletop() const override { return 0; }
};

bool waitfor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  return done();
}

// Line i gives key i % 40 the code 100 + its round, so every line changes a
// key; the emulator's table gives key k the code k, so the read changes each again.
void writekeyfile(const fs::path& file, int lines) {
  std::ofstream out(file);
  for (int i = 0; i < lines; ++i) out << "key\t" << i % 40 << "\t" << 100 + (i / 40) % 100 << "\n";
  out << "kbd\t1\n";
}

struct figures {
  double loadms = 0;
  double readms = 0;
  int loadwrites = 0;
  int readwrites = 0;
};

figures round(bool coalesced, int lines) {
  std::string made = (fs::temp_directory_path() / "kx90-settings-bench-XXXXXX").string();
  if (!mkdtemp(made.data())) std::exit(1);
  const fs::path folder = made;
  std::ofstream(folder / "KX-90.ini") << "serport0\n"
                                      << qtserialservice::kSimulated << "\nkeyboard\n1\n";
  onefile dialogs;
  dialogs.file = folder / "keys.kxk";
  writekeyfile(dialogs.file, lines);
  quietboxes boxes;
  onescreen screen;
  figures f;
  {
    app program(*static_cast<kxapp*>(QCoreApplication::instance()), folder, {},
                appplatform{.boxes = &boxes, .dialogs = &dialogs, .screenset = &screen});
    program.start();
    auto& panel = program.mainwindow();
    config& settings = program.settings();
    // Settled: the start-up reads are over and keys 0..31 show the keyboard's codes.
    if (!waitfor([&] { return panel.controller().tmode == 0 && panel.macrokey(31)->tag == 31; }))
      std::exit(2);
    settings.flush();
    if (!coalesced) settings.setflushsoon(nullptr);

    QElapsedTimer clock;
    int before = settings.rewrites();
    clock.start();
    program.FileLoad_Action();
    QCoreApplication::processEvents();  // the turn in which the load's changes are written
    f.loadms = clock.nsecsElapsed() / 1e6;
    f.loadwrites = settings.rewrites() - before;
    if (settings.pending()) std::exit(3);

    before = settings.rewrites();
    clock.restart();
    panel.Readkeys();
    const auto readback = [&] {
      for (int k = 0; k < 40; ++k)
        if (panel.macrokey(k)->tag != k) return false;
      return !settings.pending();
    };
    if (!waitfor(readback)) std::exit(4);
    f.readms = clock.nsecsElapsed() / 1e6;
    f.readwrites = settings.rewrites() - before;
  }
  fs::remove_all(folder);
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void report(const char* mode, bool coalesced, int lines, int rounds) {
  std::vector<double> load, read, loadwrites, readwrites;
  for (int r = 0; r < rounds; ++r) {
    const figures f = round(coalesced, lines);
    load.push_back(f.loadms);
    read.push_back(f.readms);
    loadwrites.push_back(f.loadwrites);
    readwrites.push_back(f.readwrites);
  }
  std::printf("%-22s load: %5.0f rewrites %9.1f ms   read: %3.0f rewrites %7.1f ms\n", mode,
              median(loadwrites), median(load), median(readwrites), median(read));
}

}  // namespace
}  // namespace kx90

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  kx90::kxapp application(argc, argv);
  std::printf("key file of %d lines, then Read All Keys (keys 0..39); medians of %d rounds\n",
              lines, rounds);
  kx90::report("every change written", false, lines, rounds);
  kx90::report("once per loop turn", true, lines, rounds);
  return 0;
}
