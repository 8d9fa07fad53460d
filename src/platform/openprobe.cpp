// The facts behind an open failure, read from lock files, /proc, the group
// file and the device itself.
#include "platform/openprobe.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace kx90 {

namespace {

namespace fs = std::filesystem;

// Lock files, comm files and group files are small; anything longer than
// this is not one of them and is read no further.
constexpr std::streamsize kMostRead = 64 * 1024;

// Reads at most kMostRead bytes and never fails: a file that cannot be opened gives "", and a
// longer one is cut at that length.
std::string readsmall(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<size_t>(kMostRead), '\0');
  in.read(text.data(), kMostRead);
  // gcount is what was actually read, so a 12-byte lock file gives a 12-character string with no
  // trailing zeros.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// A last line without a newline still counts, and a trailing newline adds no empty line: "a\nb\n"
// gives two lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// All-blank text gives "". The carriage return is stripped so lines ending in CRLF compare as
// plain text.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) parts.push_back(part);
  // getline drops an empty last field, so a trailing separator adds it back: "wheel:x:10:" gives
  // four parts, which keeps a group with no members past the field count check in findgroup.
  if (!s.empty() && s.back() == by) parts.emplace_back();
  return parts;
}

// A program's name from a file anyone may write, fit to be shown in a box:
// printable ASCII only, and short.
std::string shownname(const std::string& recorded) {
  std::string name;
  for (const char c : trimmed(recorded)) {
    // Control bytes and anything outside ASCII are dropped, not replaced, and the 64 limit counts
    // only the kept characters.
    if (c >= 0x20 && c < 0x7F) name += c;
    if (name.size() == 64) break;
  }
  return name;
}

// The host's own check wins when it is set. Otherwise a folder under proc for the pid means
// running, and an error while looking reads as not running.
bool alive(const hostview& host, int pid) {
  if (host.running) return host.running(pid);
  std::error_code ignored;
  return fs::is_directory(host.proc / std::to_string(pid), ignored);
}

// The first line of proc's comm file, trimmed; "" when it is unreadable or empty.
std::string programof(const hostview& host, int pid) {
  const auto comm = lines(readsmall(host.proc / std::to_string(pid) / "comm"));
  return comm.empty() ? std::string() : trimmed(comm[0]);
}

// Folders are tried in the order of lockdirs. A missing file, or one naming no pid, moves on to
// the next folder, and the first usable lock decides.
std::optional<portholder> fromlock(const std::string& device, const hostview& host) {
  for (const auto& dir : host.lockdirs) {
    const fs::path file = dir / lockname(device);
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) continue;
    const std::string content = readsmall(file);
    const int pid = lockpid(content);
    if (pid <= 0) continue;
    // The program is looked up only for a live holder. A dead one keeps its pid and lock path,
    // which is all stalelock needs.
    portholder h{pid, alive(host, pid), {}, file.string()};
    if (h.alive) h.program = programof(host, pid);
    // The lock's own record of its program, for a process /proc hides.
    const auto recorded = lines(content);
    // The lock's second line is used only when proc gave no name, and only after shownname has cut
    // it to printable ASCII.
    if (h.alive && h.program.empty() && recorded.size() > 1) h.program = shownname(recorded[1]);
    return h;
  }
  return std::nullopt;
}

// stat follows a /proc fd link to the open file itself, so this compares the device number that
// descriptor refers to. Pipes and sockets fail S_ISCHR.
bool isdevice(const fs::path& path, dev_t device) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

// A process with the device open, found through its descriptors; only
// those of processes this user may look into are seen.
std::optional<portholder> fromproc(const std::string& device, const hostview& host) {
  struct stat st {};
  // Only a character device has a device number to match descriptors against.
  if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  // A listing error ends the scan with nothing found, and ec is checked before each step.
  for (fs::directory_iterator p(host.proc, ec), end; !ec && p != end; p.increment(ec)) {
    const std::string name = p->path().filename().string();
    // Only names of up to nine digits are taken as process folders, which keeps stoi within int.
    // This program's own folder is skipped so it never names itself as the holder.
    if (name == self || name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::error_code fdec;
    // A process whose fd folder cannot be read, such as another user's, sets fdec and is passed
    // over.
    for (fs::directory_iterator fd(p->path() / "fd", fdec); !fdec && fd != end;
         fd.increment(fdec)) {
      if (!isdevice(fd->path(), st.st_rdev)) continue;
      const int pid = std::stoi(name);
      // The first match wins, and it counts as alive because it was found among running processes.
      return portholder{pid, true, programof(host, pid), {}};
    }
  }
  return std::nullopt;
}

// Builds ls-style text: a type letter, then the nine permission bits from owner read (0400) down.
// For example, 0660 on a character device gives "crw-rw----".
std::string modetext(mode_t m) {
  std::string text = S_ISCHR(m) ? "c" : S_ISDIR(m) ? "d" : S_ISBLK(m) ? "b" : "-";
  const char* letters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) text += (m & (0400 >> bit)) ? letters[bit] : '-';
  return text;
}

// Falls back to the uid as digits when no user entry is found.
std::string ownername(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd p{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &p, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return std::to_string(uid);
}

deviceaccess accessof(const std::string& device, const hostview& host) {
  struct stat st {};
  deviceaccess a;
  // A device that cannot be stat'ed leaves examined false and every field at its default.
  if (::stat(device.c_str(), &st) != 0) return a;
  a.examined = true;
  // Without a usable check, the device counts as not usable.
  a.usable = host.usable && host.usable(device);
  a.mode = modetext(st.st_mode);
  a.owner = ownername(st.st_uid);
  const groupentry g = findgroup(readsmall(host.groupfile), st.st_gid);
  a.group = g.found ? g.name : std::to_string(st.st_gid);
  // Both group bits must be set. With 0640 the group may only read, so joining it would not help.
  a.grouprw = (st.st_mode & 060) == 060;
  a.rootgroup = st.st_gid == 0;
  // Membership comes from the primary group in passwd or a listing in the group file. An empty
  // user name is never matched against members.
  a.listed = st.st_gid == host.primarygroup ||
             (!host.user.empty() && std::count(g.members.begin(), g.members.end(), host.user) > 0);
  const auto& s = host.sessiongroups;
  a.insession = std::find(s.begin(), s.end(), st.st_gid) != s.end();
  return a;
}

}  // namespace

// "/dev/ttyUSB0" gives "LCK..ttyUSB0" and "/dev/pts/3" gives "LCK..pts_3". A path outside /dev
// keeps its leading slash as an underscore: "/tmp/x" gives "LCK.._tmp_x".
std::string lockname(const std::string& device) {
  std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
  std::replace(name.begin(), name.end(), '/', '_');
  return "LCK.." + name;
}

int lockpid(const std::string& content) {
  const auto all = lines(content);
  // A first line padded with spaces still counts: "  1234\n" gives 1234. The nine-digit cap keeps
  // stoi within int.
  const std::string first = all.empty() ? std::string() : trimmed(all[0]);
  if (first.empty() || first.size() > 9 ||
      first.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoi(first);
}

// Lines are name:password:gid:members. A line with fewer than four fields or a non-numeric gid is
// skipped, and the first line with the gid wins.
groupentry findgroup(const std::string& groupfile, gid_t gid) {
  for (const std::string& line : lines(groupfile)) {
    const auto fields = split(line, ':');
    if (fields.size() < 4 || fields[2].empty() || fields[2].size() > 9 ||
        fields[2].find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (static_cast<gid_t>(std::stoul(fields[2])) != gid) continue;
    groupentry g{true, fields[0], {}};
    for (const auto& m : split(fields[3], ',')) {
      // Blank members are dropped, so "a,,b" gives two names.
      if (!trimmed(m).empty()) g.members.push_back(trimmed(m));
    }
    return g;
  }
  return {};
}

openfacts examineopen(const std::string& device, const std::string& reason, bool denied,
                      const hostview& host) {
  openfacts f;
  f.device = device;
  f.reason = reason;
  f.denied = denied;
  f.holder = fromlock(device, host);
  // /proc is searched only for a refusal that no live lock holder explains. A dead lock holder is
  // replaced only when some process is found, so stalelock can still see it otherwise.
  if (denied && !(f.holder && f.holder->alive)) {
    if (auto held = fromproc(device, host)) f.holder = held;
  }
  f.access = accessof(device, host);
  // Only the first lock folder that exists, in the order of lockdirs, is reported.
  for (const auto& dir : host.lockdirs) {
    std::error_code ignored;
    if (!fs::is_directory(dir, ignored)) continue;
    f.lockfolder = dir.string();
    f.lockwritable = host.usable && host.usable(f.lockfolder);
    break;
  }
  return f;
}

hostview hostview::real() {
  hostview h;
  std::vector<char> buffer(16384);
  passwd p{};
  passwd* found = nullptr;
  // With no passwd entry the user name stays empty, and the real gid stands in as the primary
  // group.
  if (getpwuid_r(::getuid(), &p, buffer.data(), buffer.size(), &found) == 0 && found) {
    h.user = found->pw_name ? found->pw_name : "";
    h.primarygroup = found->pw_gid;
  } else {
    h.primarygroup = ::getgid();
  }
  // getgroups(0, nullptr) gives the count. The second call may fill fewer, so the vector is cut to
  // what it returned, or emptied on -1.
  const int n = ::getgroups(0, nullptr);
  if (n > 0) {
    h.sessiongroups.resize(static_cast<size_t>(n));
    h.sessiongroups.resize(
        static_cast<size_t>(std::max(0, ::getgroups(n, h.sessiongroups.data()))));
  }
  // The effective gid is added because getgroups need not include it.
  h.sessiongroups.push_back(::getegid());
  h.usable = [](const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; };
  // Another user's process refuses the signal but is there all the same.
  h.running = [](int pid) { return ::kill(pid, 0) == 0 || errno == EPERM; };
  return h;
}

}  // namespace kx90
