// The key-file dialogs through the file-dialog seam.
#include "keys/kxdialogs.h"

namespace kx90::cbsr {

filerequest kxrequest(filedialogs& dialogs, config& settings) {
  // Only the title and the proposed name depend on "mq7"; the folder, type title and extension
  // stay the same.
  const bool mq7 = settings.getbool("mq7");
  return {.title = mq7 ? "Select a MQ-7  file" : "Select a KX-90 file",
          .folder = dialogs.documents(),
          .proposedname = mq7 ? "mq7.kxk" : "kx90.kxk",
          .typetitle = "kx90",
          .extension = "kxk"};
}

std::optional<std::filesystem::path> saveaskxfile(filedialogs& dialogs, config& settings) {
  filerequest request = kxrequest(dialogs, settings);
  // Only the save dialog gets a default suffix, and it is the type's own "kxk".
  request.defaultsuffix = request.extension;
  return dialogs.savefile(request);
}

std::optional<std::filesystem::path> openkxfile(filedialogs& dialogs, config& settings) {
  // Opening uses the shared request unchanged, with no default suffix.
  return dialogs.openfile(kxrequest(dialogs, settings));
}

}  // namespace kx90::cbsr
