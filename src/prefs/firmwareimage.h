// A firmware file read whole into memory when it is chosen, so that nothing
// done to the file on disk afterwards can change what the keyboard receives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kx90 {

struct firmwareimage {
  // No keyboard's firmware comes near this; anything larger is not firmware.
  static constexpr uint64_t kMaxBytes = 16u << 20;

  std::vector<uint8_t> bytes;
  std::string error;  // empty when the file was read; else the message for the user

  bool ok() const { return error.empty(); }
};

// Takes only a regular, non-empty file of at most kMaxBytes; a pipe or a device could
// be read for ever, so it is turned away before a byte of it is read.
firmwareimage loadimage(const std::filesystem::path& path);

}  // namespace kx90
