// Why a serial port would not open, in words for the user: the system's
// reason and, for a port the user may not open, how to be allowed to.
#pragma once

#include <string>

namespace kx90 {

// reason: the system's own text ("Permission denied"). denied: the failure
// was a permission error on device. The group named in the advice is the
// one that owns the device now.
std::string openfailuretext(const std::string& reason, bool denied, const std::string& device);

// The name of the group that owns path, its number when the group has no
// name, or "" when the path cannot be examined.
std::string owninggroup(const std::string& path);

}  // namespace kx90
