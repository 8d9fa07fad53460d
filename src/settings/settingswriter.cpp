// The settings file's writing thread: one write at a time, always of the
// newest snapshot, with what happened left for the owner to collect.
#include "settings/settingswriter.h"

#include <cerrno>
#include <utility>

namespace kx90 {

settingswriter::settingswriter(writefn write, std::function<void()> wake)
    : write_(std::move(write)), wake_(std::move(wake)), thread_([this] { run(); }) {}

settingswriter::~settingswriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void settingswriter::submit(std::filesystem::path file, std::string text, uint64_t generation) {
  {
    const std::lock_guard lock(mutex_);
    next_ = snapshot{std::move(file), std::move(text), generation};
  }
  work_.notify_one();
}

void settingswriter::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !next_ && !busy_; });
}

settingswriter::outcome settingswriter::done() const {
  const std::lock_guard lock(mutex_);
  return done_;
}

void settingswriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return next_ || stopping_; });
    // Stopping still writes what is waiting: it is the newest state of the settings.
    if (!next_) return;
    const snapshot current = std::move(*next_);
    next_.reset();
    busy_ = true;
    lock.unlock();
    const int error = writeguarded(current);
    lock.lock();
    busy_ = false;
    done_.generation = current.generation;
    done_.error = error;
    done_.writes += error == 0;
    idle_.notify_all();
    lock.unlock();
    wakeguarded();
    lock.lock();
  }
}

// Nothing may escape the thread: that would end the program.
int settingswriter::writeguarded(const snapshot& next) {
  try {
    return write_(next.file, next.text);
  } catch (...) {
    return EIO;
  }
}

// A wake-up that could not be delivered only delays the news until the owner looks.
void settingswriter::wakeguarded() {
  try {
    if (wake_) wake_();
  } catch (...) {
  }
}

}  // namespace kx90
