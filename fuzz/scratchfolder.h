// A folder for the files one fuzz run writes, on memory-backed /dev/shm when
// there is one, since every input rewrites a file there. It is removed when
// the run ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kx90::fuzzing {

// The first call names the folder; the path is never destroyed, so the
// clean-up at exit can still use it.
inline const std::filesystem::path& scratchfolder(const std::string& name) {
  namespace fs = std::filesystem;
  static const fs::path* const path = [&] {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? "/dev/shm" : fs::temp_directory_path();
    auto* p = new fs::path(base / (name + "." + std::to_string(::getpid())));
    fs::create_directories(*p);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*path, ignored);
    });
    return p;
  }();
  return *path;
}

}  // namespace kx90::fuzzing
