// The key-file dialogs: the same file type, start folder, proposed name and
// title for saving and for opening, chosen by the "mq7" setting.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/filedialogs.h"
#include "settings/config.h"

namespace kx90::cbsr {

// What both key-file dialogs show.
filerequest kxrequest(filedialogs& dialogs, config& settings);

// The file the user chose, or nothing when the dialog was cancelled.
std::optional<std::filesystem::path> saveaskxfile(filedialogs& dialogs, config& settings);
std::optional<std::filesystem::path> openkxfile(filedialogs& dialogs, config& settings);

}  // namespace kx90::cbsr
