// The serial driver's low-latency flag.
#include "platform/lowlatency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace kx90 {

// The flag is read first and written back only when missing, with all other fields left as they
// were read.
bool asklowlatency(int fd) {
  serial_struct serial{};
  if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  // Already set: true without a second ioctl the driver could refuse.
  if (serial.flags & ASYNC_LOW_LATENCY) return true;
  serial.flags |= ASYNC_LOW_LATENCY;
  return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

}  // namespace kx90
