// What the settings file costs while a key file is loaded and the key table is
// read: the whole program on its built-in simulated keyboard (model MQ-90, keys
// 0..39). First the number of rewrites and the time until the file holds the
// last change, once with every change written when it is made, once with the
// changes of one turn of the event loop written together. Then the longest gap
// between two ticks of the main window's timer (50 ms) during the load and
// during the read, on a quiet disk and while other processes flood the same
// disk with synchronous writes, beside what one replace of the file takes
// then, and where the event thread was whenever a tick was over 100 ms late.
// Usage: settings_bench [lines [rounds [flooders]]], by default 40, 5 and 2. A
// key file of more than 40 lines gives each key new codes in turn, so every
// line is a change. A disk whose syncs stay fast under any flood can be made
// slow with LD_PRELOAD=libslowsync.so KX90_SLOWSYNC_MS=300 (see slowsync.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "settings/atomicfile.h"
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

// Runs the event loop as the program does, sleeping between events, until done
// holds (looked at every few milliseconds) or time runs out.
bool waitfor(const std::function<bool()>& done, int ms = 20000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  look.start(2);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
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

// A fresh settings folder that chooses the simulated keyboard, model MQ-90, with
// a key file of the given length beside it; removed again at the end.
struct benchfolder {
  fs::path folder;
  onefile dialogs;
  quietboxes boxes;
  onescreen screen;

  explicit benchfolder(int lines) {
    std::string made = (fs::temp_directory_path() / "kx90-settings-bench-XXXXXX").string();
    if (!mkdtemp(made.data())) std::exit(1);
    folder = made;
    std::ofstream(folder / "KX-90.ini") << "serport0\n"
                                        << qtserialservice::kSimulated << "\nkeyboard\n1\n";
    dialogs.file = folder / "keys.kxk";
    writekeyfile(dialogs.file, lines);
  }
  ~benchfolder() { fs::remove_all(folder); }
  appplatform platform() { return {.boxes = &boxes, .dialogs = &dialogs, .screenset = &screen}; }
};

// Settled: the start-up reads are over, keys 0..31 show the keyboard's codes
// and the settings file holds them.
void settle(app& program) {
  auto& panel = program.mainwindow();
  config& settings = program.settings();
  if (!waitfor([&] { return panel.controller().tmode == 0 && panel.macrokey(31)->tag == 31; }))
    std::exit(2);
  settings.flush();
  if (!waitfor([&] { return !settings.pending(); })) std::exit(2);
}

// Keys 0..39 show the codes the keyboard keeps, and the file holds them.
bool readback(app& program) {
  for (int k = 0; k < 40; ++k)
    if (program.mainwindow().macrokey(k)->tag != k) return false;
  return !program.settings().pending();
}

figures round(bool coalesced, int lines) {
  benchfolder bench(lines);
  figures f;
  {
    app program(*static_cast<kxapp*>(QCoreApplication::instance()), bench.folder, {},
                bench.platform());
    program.start();
    settle(program);
    auto& panel = program.mainwindow();
    config& settings = program.settings();
    if (!coalesced) settings.setflushsoon(nullptr);

    QElapsedTimer clock;
    int before = settings.rewrites();
    clock.start();
    program.FileLoad_Action();
    if (!waitfor([&] { return !settings.pending(); })) std::exit(3);  // on disk
    f.loadms = clock.nsecsElapsed() / 1e6;
    f.loadwrites = settings.rewrites() - before;

    before = settings.rewrites();
    clock.restart();
    panel.Readkeys();
    if (!waitfor([&] { return readback(program); })) std::exit(4);
    f.readms = clock.nsecsElapsed() / 1e6;
    f.readwrites = settings.rewrites() - before;
  }
  return f;
}

// Other processes that write to the disk synchronously for as long as they
// live: each overwrites a 64 MiB file of its own in 256 KiB blocks, syncing
// after every block.
class flood {
 public:
  flood(const fs::path& folder, int writers) {
    // Made before the fork: the child may only make system calls.
    std::vector<char> block(kBlock, 'x');
    for (int w = 0; w < writers; ++w) {
      const std::string file = (folder / ("flood" + std::to_string(w))).string();
      const pid_t child = fork();
      if (child == 0) floodfile(file.c_str(), block.data());
      if (child > 0) children_.push_back(child);
    }
  }
  ~flood() {
    for (pid_t child : children_) kill(child, SIGKILL);
    for (pid_t child : children_) waitpid(child, nullptr, 0);
  }
  flood(const flood&) = delete;
  flood& operator=(const flood&) = delete;

 private:
  static constexpr size_t kBlock = 256 * 1024;
  static constexpr size_t kBlocks = 256;

  [[noreturn]] static void floodfile(const char* file, const char* block) {
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    for (size_t i = 0; fd >= 0; ++i) {
      if (::pwrite(fd, block, kBlock, static_cast<off_t>((i % kBlocks) * kBlock)) < 0) break;
      ::fsync(fd);
    }
    _exit(0);
  }

  std::vector<pid_t> children_;
};

// The longest time between two ticks of the main window's timer while it is
// watched; a gap that began before the watch counts from the tick before.
struct tickwatch {
  std::atomic<int64_t> last{-1};
  int64_t longest = 0;
  bool watching = false;

  static int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void tick() {
    const int64_t at = now();
    if (watching && last >= 0) longest = std::max(longest, at - last);
    last = at;
  }
  void begin() {
    longest = 0;
    watching = true;
  }
  double endms() {
    watching = false;
    return longest / 1e6;
  }
};

// Whenever a tick is more than 100 ms overdue, another thread looks at what
// the event thread is doing: the system call it waits in, or running. So a
// long gap names its cause.
class stallwatch {
 public:
  explicit stallwatch(const tickwatch& ticks)
      : ticks_(ticks), task_("/proc/self/task/" + std::to_string(gettid()) + "/syscall") {
    sampler_ = std::thread([this] { sample(); });
  }
  ~stallwatch() {
    stop_ = true;
    sampler_.join();
  }
  stallwatch(const stallwatch&) = delete;
  stallwatch& operator=(const stallwatch&) = delete;
  std::map<std::string, int> seen() {
    const std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  static std::string name(const std::string& call) {
    static const std::map<std::string, std::string> names = {{"0", "read"},
                                                             {"1", "write"},
                                                             {"3", "close"},
                                                             {"7", "poll"},
                                                             {"16", "ioctl"},
                                                             {"74", "fsync"},
                                                             {"75", "fdatasync"},
                                                             {"82", "rename"},
                                                             {"87", "unlink"},
                                                             {"202", "futex"},
                                                             {"230", "clock_nanosleep"},
                                                             {"257", "openat"},
                                                             {"271", "ppoll"},
                                                             {"316", "renameat2"}};
    const auto found = names.find(call);
    return found != names.end() ? found->second : "system call " + call;
  }
  void sample() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const int64_t last = ticks_.last;
      if (last < 0 || tickwatch::now() - last < 100'000'000) continue;
      std::string call;
      std::ifstream(task_) >> call;
      const std::lock_guard lock(mutex_);
      ++seen_[call == "running" ? call : name(call)];
    }
  }

  const tickwatch& ticks_;
  const std::string task_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::map<std::string, int> seen_;
  std::thread sampler_;
};

struct gaps {
  double loadms = 0;
  double readms = 0;
  std::vector<double> replacems;
  std::map<std::string, int> stalls;
};

// Runs until done holds and then one more tick has come, so that a gap in
// which done came true is measured too.
bool watchuntil(app& program, const std::function<bool()>& done) {
  if (!waitfor(done)) return false;
  bool ticked = false;
  const auto connection =
      QObject::connect(&program.mainwindow().Timer1(), &QTimer::timeout, [&] { ticked = true; });
  waitfor([&] { return ticked; });
  QObject::disconnect(connection);
  return true;
}

// The key file's load and the key table's read, with the ticks watched; with
// flooders > 0 other processes flood the disk all the while.
gaps gapround(int lines, int flooders) {
  benchfolder bench(lines);
  gaps g;
  app program(*static_cast<kxapp*>(QCoreApplication::instance()), bench.folder, {},
              bench.platform());
  program.start();
  settle(program);
  tickwatch watch;
  QObject::connect(&program.mainwindow().Timer1(), &QTimer::timeout, [&] { watch.tick(); });
  stallwatch stalls(watch);
  config& settings = program.settings();
  const flood disk(bench.folder, flooders);
  waitfor([] { return false; }, flooders > 0 ? 1000 : 200);  // the flood under way

  watch.begin();
  program.FileLoad_Action();
  if (!watchuntil(program, [&] { return !settings.pending(); })) std::exit(5);
  g.loadms = watch.endms();

  watch.begin();
  program.mainwindow().Readkeys();
  if (!watchuntil(program, [&] { return readback(program); })) std::exit(6);
  g.readms = watch.endms();
  g.stalls = stalls.seen();

  // What the event thread waited for on each write before it handed them off.
  const std::string text(1200, 'x');
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer clock;
    clock.start();
    atomicfile::replace(bench.folder / "replace.ini", text);
    g.replacems.push_back(clock.nsecsElapsed() / 1e6);
  }
  return g;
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

void reportgaps(const char* disk, int lines, int rounds, int flooders) {
  std::vector<double> load, read, replace;
  std::map<std::string, int> stalls;
  for (int r = 0; r < rounds; ++r) {
    const gaps g = gapround(lines, flooders);
    load.push_back(g.loadms);
    read.push_back(g.readms);
    replace.insert(replace.end(), g.replacems.begin(), g.replacems.end());
    for (const auto& [call, count] : g.stalls) stalls[call] += count;
  }
  const auto worst = [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  };
  std::printf(
      "%-22s load: %7.1f ms (worst %7.1f)   read: %7.1f ms (worst %7.1f)   "
      "one replace: %6.1f ms (worst %7.1f)\n",
      disk, median(load), worst(load), median(read), worst(read), median(replace), worst(replace));
  std::string where;
  for (const auto& [call, count] : stalls) where += " " + call + " x" + std::to_string(count);
  std::printf("%-22s event thread while a tick was over 100 ms late (every 5 ms):%s\n", "",
              where.empty() ? " never late" : where.c_str());
}

}  // namespace
}  // namespace kx90

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int flooders = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
  kx90::kxapp application(argc, argv);
  std::printf("key file of %d lines, then Read All Keys (keys 0..39); medians of %d rounds\n",
              lines, rounds);
  kx90::report("every change written", false, lines, rounds);
  kx90::report("once per loop turn", true, lines, rounds);
  std::printf("longest gap between two ticks (timer 50 ms), medians of %d rounds\n", rounds);
  kx90::reportgaps("quiet disk", lines, rounds, 0);
  const std::string flooded = "flooded by " + std::to_string(flooders);
  kx90::reportgaps(flooded.c_str(), lines, rounds, flooders);
  return 0;
}
