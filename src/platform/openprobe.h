// Gathers what the system knows about a port that would not open: its lock
// file, the process holding it, the device's permissions and the user's
// groups. Every place it reads is a field, so tests point it at fixtures.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/openfailure.h"

namespace kx90 {

struct hostview {
  std::vector<std::filesystem::path> lockdirs = {"/run/lock", "/var/lock"};
  std::filesystem::path proc = "/proc";
  std::filesystem::path groupfile = "/etc/group";
  std::string user;                  // the user's name
  gid_t primarygroup = 0;            // the user's own group
  std::vector<gid_t> sessiongroups;  // what the running session has
  // Whether this user may read and write path now.
  bool (*usable)(const std::string& path) = nullptr;
  // Whether a process runs; unset, its folder under proc says. /proc may
  // hide other users' processes, so the real view asks the kernel.
  bool (*running)(int pid) = nullptr;

  // The running program's own view of the machine.
  static hostview real();
};

// The lock file's name for a device: "LCK..ttyS0"; a device below a folder
// of /dev has its slashes as underscores ("LCK..pts_3").
std::string lockname(const std::string& device);

// The process number a lock file names: its first line, in ASCII; 0 when
// it names none.
int lockpid(const std::string& content);

// The members of gid in a group file's text; {} when it has no such group.
struct groupentry {
  bool found = false;
  std::string name;
  std::vector<std::string> members;
};
groupentry findgroup(const std::string& groupfile, gid_t gid);

openfacts examineopen(const std::string& device, const std::string& reason, bool denied,
                      const hostview& host);

}  // namespace kx90
