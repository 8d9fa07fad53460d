// Keeping copies of the key table: their names, writing one without ever
// taking another's name, and removing the oldest.
#include "keys/keybackup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "settings/atomicfile.h"

namespace kx90::keybackup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "keys-";
constexpr std::string_view kExtension = ".kxk";
// "2026-03-09_14-05-07Z": where each digit stands; the rest is as shown.
constexpr std::string_view kMomentShape = "0000-00-00_00-00-00Z";
// More copies than this in one second is a clock gone wrong, not a user.
constexpr int kMaxSequence = 999;

bool isdigit(char c) {
  return c >= '0' && c <= '9';
}

bool hasshape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '0' ? !isdigit(text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

std::string sequencetext(int sequence) {
  char text[16];
  std::snprintf(text, sizeof text, "_%02d", sequence);
  return text;
}

// The sequence after the moment: nothing for 1, "_" and two or more digits
// for 2 and above, exactly as name writes it.
std::optional<int> sequenceof(std::string_view text) {
  if (text.empty()) return 1;
  if (text.size() < 3 || text.size() > 4 || text[0] != '_') return std::nullopt;
  if (!std::all_of(text.begin() + 1, text.end(), isdigit)) return std::nullopt;
  int n = 0;
  for (char c : text.substr(1)) n = n * 10 + (c - '0');
  if (n < 2 || sequencetext(n) != text) return std::nullopt;
  return n;
}

// Takes the name for the caller: created empty and exclusively, so neither a
// copy made in the same second nor another running program gets it too.
bool claim(const fs::path& file, int& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = errno;
    return false;
  }
  ::close(fd);
  return true;
}

outcome failed(std::string reason) {
  return {.ok = false, .file = {}, .reason = std::move(reason)};
}

}  // namespace

std::string name(std::chrono::system_clock::time_point at, int sequence) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char moment[64];
  std::snprintf(moment, sizeof moment, "%04d-%02d-%02d_%02d-%02d-%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string text = std::string(kPrefix) + moment;
  if (sequence > 1) text += sequencetext(sequence);
  return text + std::string(kExtension);
}

std::optional<rank> rankof(std::string_view filename) {
  if (!filename.starts_with(kPrefix) || !filename.ends_with(kExtension)) return std::nullopt;
  filename.remove_prefix(kPrefix.size());
  filename.remove_suffix(kExtension.size());
  if (filename.size() < kMomentShape.size()) return std::nullopt;
  const std::string_view moment = filename.substr(0, kMomentShape.size());
  if (!hasshape(moment, kMomentShape)) return std::nullopt;
  const auto sequence = sequenceof(filename.substr(kMomentShape.size()));
  if (!sequence) return std::nullopt;
  return rank{std::string(moment), *sequence};
}

outcome keep(const fs::path& folder, std::string_view text,
             std::chrono::system_clock::time_point at, int kept) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failed("the folder " + folder.string() + " could not be made: " + ec.message());
  fs::path file;
  for (int sequence = 1;; ++sequence) {
    if (sequence > kMaxSequence) return failed("no free name in " + folder.string());
    file = folder / name(at, sequence);
    int error = 0;
    if (claim(file, error)) break;
    if (error != EEXIST) return failed(file.string() + ": " + std::strerror(error));
  }
  if (const int error = atomicfile::replace(file, text); error != 0) {
    fs::remove(file, ec);
    return failed(file.string() + ": " + std::strerror(error));
  }
  prune(folder, kept, file);
  return {.ok = true, .file = file, .reason = {}};
}

int prune(const fs::path& folder, int kept, const fs::path& spare) {
  std::vector<std::pair<rank, fs::path>> copies;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto r = rankof(it->path().filename().string());
    if (!r || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    if (!spare.empty() && it->path() == spare) {
      --kept;  // it counts among the kept ones
      continue;
    }
    copies.emplace_back(*r, it->path());
  }
  std::sort(copies.begin(), copies.end());
  int removed = 0;
  for (size_t i = 0; i + static_cast<size_t>(std::max(kept, 0)) < copies.size(); ++i) {
    if (fs::remove(copies[i].second, ec)) ++removed;
  }
  return removed;
}

std::string shown(const fs::path& file, const fs::path& home) {
  const std::string text = file.string();
  std::string prefix = home.string();
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (prefix.empty() || prefix == "/" || !text.starts_with(prefix + "/")) return text;
  return "~" + text.substr(prefix.size());
}

}  // namespace kx90::keybackup
