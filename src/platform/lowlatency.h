// Asking a USB-serial driver to pass received bytes on at once rather than
// after its latency timer (16 ms by default), which the keyboard's request
// and reply traffic would otherwise wait on every time.
#pragma once

namespace kx90 {

// Sets the low-latency flag of the serial port open on fd; false where the
// driver refuses or the descriptor is no serial port that has one (a
// pseudo-terminal). Nothing else about the port changes either way.
bool asklowlatency(int fd);

}  // namespace kx90
