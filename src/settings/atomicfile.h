// Replacing a file whole through a temporary beside it, so that a crash, a full
// disk or a killed process leaves the old file or the new one, never a mix.
// Where the folder refuses the temporary but the file itself may be written
// (a file the user owns in a folder they may not write in), the file is
// rewritten in place instead: not atomic, but saved rather than refused. The
// new contents are gathered and their room reserved before the first old
// byte is overwritten.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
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

// Takes a piece of the new contents; false, with errno set, when it could not
// be written.
using sink = std::function<bool(std::string_view piece)>;

// As replace, with the contents handed to the sink piece by piece by write,
// so a large file never needs a copy in memory; write returns false when it
// failed.
int replacewith(const std::filesystem::path& file, const std::function<bool(const sink&)>& write);

// Makes the temporary for target: an open descriptor with the temporary's
// name in temp, or -1 with errno set. Tests hand replacewith one that fails,
// since root, who runs them, may create files in any folder.
using tempmaker = int (*)(const std::filesystem::path& target, std::string& temp);
int replacewith(const std::filesystem::path& file, const std::function<bool(const sink&)>& write,
                tempmaker maketemporary);

// Whether name is one of replace's temporaries for a file named target: a
// dot, target, ".kx90tmp-" and six letters or digits. Hidden and marked, so
// that no file a user keeps beside the target ("KX-90.ini.backup") has it.
bool istemporary(std::string_view name, std::string_view target);

// How old a temporary must be before it counts as left behind: younger, it may
// belong to another running copy that is still writing (or syncing) it.
inline constexpr std::chrono::seconds kLeftoverAge{60};

// Removes the temporaries that a replace of file killed half-way left beside
// it: regular files of this user, last written at least minage ago. Returns
// how many went.
int removeleftovers(const std::filesystem::path& file, std::chrono::seconds minage = kLeftoverAge);

}  // namespace kx90::atomicfile
