// Replacing a file whole through a temporary beside it, so that a crash, a full
// disk or a killed process leaves the old file or the new one, never a mix.
#pragma once

#include <filesystem>
#include <string_view>

namespace kx90::atomicfile {

// The file a write to file lands in: a symbolic link is followed, so the link
// stays a link and the file it names is replaced.
std::filesystem::path resolved(const std::filesystem::path& file);

// Replaces file (through a link: the file it names) with data, durably. A new
// file gets mode 0666 less the umask, a replaced one keeps its mode. Returns 0,
// or the errno of the step that failed; then the old file is untouched and no
// temporary remains.
int replace(const std::filesystem::path& file, std::string_view data);

// Whether name is one of replace's temporaries for a file named target:
// target, a dot and six letters or digits.
bool istemporary(std::string_view name, std::string_view target);

// Removes the regular files of this user that a replace of file killed
// half-way left behind it; returns how many went.
int removeleftovers(const std::filesystem::path& file);

}  // namespace kx90::atomicfile
