// Why a serial port would not open, in words for the user: the system's
// reason, who holds the port when another program has it, and, for a port
// the user may not open, whether joining a group would help.
#pragma once

#include <optional>
#include <string>

namespace kx90 {

// A program that has the port: from its lock file, or from /proc when it
// holds the device open without one.
struct portholder {
  int pid = 0;
  bool alive = false;
  std::string program;   // "" when unknown
  std::string lockfile;  // "" when found through /proc
};

// The device's permissions as they concern the user who tried to open it.
struct deviceaccess {
  bool examined = false;  // false: the device could not be examined
  bool usable = false;    // read and write access for this user now
  std::string mode;       // "crw-rw----"
  std::string owner;
  std::string group;
  bool grouprw = false;  // the group has read and write access
  bool rootgroup = false;
  bool listed = false;     // the user is a member of the group (the group file)
  bool insession = false;  // the running session has the group
};

struct openfacts {
  std::string device;   // "/dev/ttyS0"
  std::string reason;   // the system's own text
  bool denied = false;  // refused for permissions, or because someone has it
  std::optional<portholder> holder;
  deviceaccess access;
  // The first lock folder there is, and whether this user may write in it:
  // where it may not, the port cannot be locked, whoever has it.
  std::string lockfolder;
  bool lockwritable = true;
};

struct openexplanation {
  std::string brief;  // for the status line: "permission denied"
  std::string full;   // for the box: the reason, then what it means
};

openexplanation explainopen(const openfacts& facts);

// A lock file whose process no longer exists blocks nobody: it may go.
bool stalelock(const openfacts& facts);

}  // namespace kx90
