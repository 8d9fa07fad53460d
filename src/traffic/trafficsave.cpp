// The traffic log file, streamed through a small buffer into a temporary
// that replaces the target only once it is complete and on disk.
#include "traffic/trafficsave.h"

#include <cstring>

#include "settings/atomicfile.h"

namespace kx90 {

namespace {

constexpr std::size_t kChunk = 256 * 1024;

// The header and the rows, oldest first, a chunk at a time.
bool writerows(const atomicfile::sink& put, const trafficrows& rows, const std::string& header) {
  std::string chunk = header + "\n";
  chunk.reserve(kChunk + 512);
  for (std::size_t row = rows.size(); row-- > 0;) {
    rows.appendline(row, chunk);
    if (chunk.size() < kChunk) continue;
    if (!put(chunk)) return false;
    chunk.clear();
  }
  return put(chunk);
}

}  // namespace

bool savetraffic(const trafficrows& rows, const std::filesystem::path& file,
                 const std::string& header, std::string& reason) {
  const int error = atomicfile::replacewith(
      file, [&](const atomicfile::sink& put) { return writerows(put, rows, header); });
  if (error != 0) reason = std::strerror(error);
  return error == 0;
}

}  // namespace kx90
