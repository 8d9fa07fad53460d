// For the settings benchmark only, loaded with LD_PRELOAD: every fsync and
// fdatasync of the process first sleeps KX90_SLOWSYNC_MS milliseconds, as on a
// laptop's slow or busy disk, where a sync can take hundreds of them.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

void delay() {
  static const long ms = [] {
    const char* value = std::getenv("KX90_SLOWSYNC_MS");
    return value ? std::strtol(value, nullptr, 10) : 0L;
  }();
  if (ms <= 0) return;
  timespec left{ms / 1000, (ms % 1000) * 1'000'000};
  while (nanosleep(&left, &left) != 0) {
  }
}

template <class Real>
Real next(const char* name) {
  return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  delay();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  delay();
  return real(fd);
}
