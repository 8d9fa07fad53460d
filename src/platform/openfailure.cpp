// Open-failure texts and the device's owning group.
#include "platform/openfailure.h"

#include <grp.h>
#include <sys/stat.h>

#include <vector>

namespace kx90 {

std::string owninggroup(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  // getgrgid_r: the static buffer of getgrgid may be shared with other callers.
  std::vector<char> buffer(16384);
  group g{};
  group* found = nullptr;
  if (getgrgid_r(st.st_gid, &g, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->gr_name)
    return found->gr_name;
  return std::to_string(st.st_gid);
}

std::string openfailuretext(const std::string& reason, bool denied, const std::string& device) {
  std::string text = reason;
  if (!denied) return text;
  const std::string group = owninggroup(device);
  if (group.empty()) return text;
  if (!text.empty()) text += "\n\n";
  text += device + " belongs to the group \"" + group +
          "\". To use it, add yourself to that group (sudo usermod -aG " + group +
          " $USER), then log out and log in again.";
  return text;
}

}  // namespace kx90
