// Writing the settings file on a thread of its own, so that a slow disk holds
// up nothing but the write: the event thread hands over a snapshot and goes on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kx90 {

class settingswriter {
 public:
  // Writes text as the whole of file; 0, or the errno of the step that failed.
  using writefn = std::function<int(const std::filesystem::path& file, const std::string& text)>;

  // What the writer has done so far.
  struct outcome {
    uint64_t generation = 0;  // of the snapshot written last, 0 before the first
    int error = 0;            // of that write
    int writes = 0;           // how many writes succeeded
  };

  // wake is called on the writer's thread after every write; it must only
  // arrange for outcome() to be looked at on the owner's thread.
  settingswriter(writefn write, std::function<void()> wake);
  // Writes the snapshot still waiting, if any, before the thread ends.
  ~settingswriter();
  settingswriter(const settingswriter&) = delete;
  settingswriter& operator=(const settingswriter&) = delete;

  // Hands a snapshot over without waiting for the disk. A snapshot that has
  // not been started yet is superseded by it and never written.
  void submit(std::filesystem::path file, std::string text, uint64_t generation);
  // Blocks until every snapshot handed over has been dealt with.
  void wait();
  outcome done() const;

 private:
  struct snapshot {
    std::filesystem::path file;
    std::string text;
    uint64_t generation = 0;
  };

  void run();
  int writeguarded(const snapshot& next);
  void wakeguarded();

  writefn write_;
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::optional<snapshot> next_;
  bool busy_ = false;
  bool stopping_ = false;
  outcome done_;
  // Last, so that everything the thread uses exists before it starts.
  std::thread thread_;
};

}  // namespace kx90
