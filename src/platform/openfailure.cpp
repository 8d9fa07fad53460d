// Open-failure texts: from what the system showed to what the user is told.
#include "platform/openfailure.h"

namespace kx90 {

namespace {

std::string lowerfirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

std::string holdertext(const portholder& h) {
  const std::string process = "process " + std::to_string(h.pid);
  return h.program.empty() ? process : h.program + " (" + process + ")";
}

// The advice for a device the user may not open, or "" when there is none
// to give: joining a group helps only when that group may read and write it,
// and root's group is no group to join.
std::string permissionadvice(const std::string& device, const deviceaccess& a) {
  const std::string group = "\"" + a.group + "\"";
  if (a.grouprw && !a.rootgroup && !a.listed) {
    return device + " belongs to the group " + group +
           ". To use it, add yourself to that group (sudo usermod -aG " + a.group +
           " $USER), then log out and log in again.";
  }
  if (a.grouprw && !a.rootgroup && !a.insession) {
    return "You are a member of the group " + group + ", which may use " + device +
           ", but this session started before you joined it: log out and log in again.";
  }
  std::string who = a.owner.empty() ? "its owner" : a.owner;
  if (a.grouprw) who += " and the group " + group;
  return "The permissions of " + device + " (" + a.mode + " " + a.owner + " " + a.group +
         ") let only " + who + " open it.";
}

std::string joined(const std::string& reason, const std::string& meaning) {
  return reason.empty() ? meaning : reason + "\n\n" + meaning;
}

}  // namespace

bool stalelock(const openfacts& facts) {
  return facts.holder && !facts.holder->alive && facts.holder->pid > 0 &&
         !facts.holder->lockfile.empty();
}

openexplanation explainopen(const openfacts& f) {
  if (f.holder && f.holder->alive) {
    const std::string who = holdertext(*f.holder);
    std::string meaning = f.device + " is in use by " + who;
    if (!f.holder->lockfile.empty()) meaning += ", which holds its lock " + f.holder->lockfile;
    meaning += ". Close it there, or choose another port.";
    return {"in use by " + who, joined(f.reason, meaning)};
  }
  if (f.denied && f.access.examined && !f.access.usable) {
    return {"permission denied", joined(f.reason, permissionadvice(f.device, f.access))};
  }
  // Still there after it was cleared away: another user's, in a folder
  // where only its owner may remove it.
  if (stalelock(f)) {
    const std::string& lock = f.holder->lockfile;
    return {
        "stale lock " + lock,
        joined(f.reason,
               "The lock " + lock + " was left by process " + std::to_string(f.holder->pid) +
                   ", which has ended, and this user may not remove it (sudo rm " + lock + ").")};
  }
  if (f.denied && f.access.examined && !f.lockwritable) {
    return {
        "cannot write its lock",
        joined(f.reason, "The lock of " + f.device +
                             " cannot be made: this user may not write in " + f.lockfolder + ".")};
  }
  // Refused although this user may read and write it: someone else has it.
  if (f.denied && f.access.examined) {
    return {"in use by another program",
            joined(f.reason, f.device + " is in use by another program.")};
  }
  const std::string brief = f.reason.empty() ? "will not open" : lowerfirst(f.reason);
  return {brief, f.reason};
}

}  // namespace kx90
