// Copies of the key table kept before the keyboard's firmware is replaced:
// key files in a folder of their own, named by the moment they were made so
// that they sort oldest first, and only the newest few kept.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx90::keybackup {

// How many copies the folder keeps; older ones are removed.
constexpr int kKept = 20;

// The name of a copy made at a moment: "keys-2026-03-09_14-05-07Z.kxk", in
// UTC so that names sort as the moments do through any change of the clocks.
// A later copy in the same second takes the next sequence number
// ("..._02.kxk" for 2, and so on); 1 has none.
std::string name(std::chrono::system_clock::time_point at, int sequence = 1);

// Where a name the program made stands among the copies: the moment's text
// and the sequence number. Nothing for any other name, so that no file a
// user put into the folder is ever taken for a copy and removed.
struct rank {
  std::string moment;
  int sequence = 1;
  auto operator<=>(const rank&) const = default;
};
std::optional<rank> rankof(std::string_view filename);

struct outcome {
  bool ok = false;
  std::filesystem::path file;  // the copy written, when ok
  std::string reason;          // why it was not, otherwise
};

// Writes text as a new copy in folder (made when missing) under a name no
// file there has, durably and whole or not at all; then removes all but the
// newest kept copies.
outcome keep(const std::filesystem::path& folder, std::string_view text,
             std::chrono::system_clock::time_point at, int kept = kKept);

// Removes all but the newest kept copies the program made in folder; returns
// how many went.
// The copy named spare is never one of them, whatever its name says of its
// time: a clock set back must not remove the copy just made.
int prune(const std::filesystem::path& folder, int kept = kKept,
          const std::filesystem::path& spare = {});

// The path as a user would type it: the home folder as "~".
std::string shown(const std::filesystem::path& file, const std::filesystem::path& home);

}  // namespace kx90::keybackup
