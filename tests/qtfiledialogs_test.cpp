// The real save dialog as savefile sets it up, inspected without showing it.
#include "platform/qtfiledialogs.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace kx90 {
namespace {

// The dialog is built but never shown or executed, so each check reads back what savedialog set
// from the request without any user input.
TEST(QtFileDialogs, TheSaveDialogAddsTheExtensionAndAsksBeforeReplacing) {
  testing::tempfolder folder;
  const filerequest request{.title = "Select a KX-90 file",
                            .folder = folder.path(),
                            .proposedname = "kx90.kxk",
                            .typetitle = "kx90",
                            .extension = "kxk",
                            .defaultsuffix = "kxk"};
  const auto dialog = qtfiledialogs::savedialog(request, nullptr);
  EXPECT_EQ(dialog->defaultSuffix(), "kxk");
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  // With DontConfirmOverwrite off, the dialog asks before replacing an existing file.
  EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog->windowTitle(), "Select a KX-90 file");
  EXPECT_EQ(dialog->nameFilters(), QStringList{"kx90 (*.kxk)"});
  // Both sides are compared as plain strings, so the folder path must match exactly.
  EXPECT_EQ(dialog->directory().absolutePath().toStdString(), folder.path().string());
  EXPECT_FALSE(dialog->isVisible());

  // A copy whose defaultsuffix is cleared checks that no default suffix is set, so a typed name
  // gets no ".kxk" added.
  filerequest plain = request;
  plain.defaultsuffix.clear();
  EXPECT_TRUE(qtfiledialogs::savedialog(plain, nullptr)->defaultSuffix().isEmpty());
}

}  // namespace
}  // namespace kx90
