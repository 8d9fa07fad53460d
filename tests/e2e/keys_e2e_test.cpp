// The key table end to end against the keyboard emulator: reading it into the
// panel, the macro lock refusing a write, and a key file saved, loaded and
// written back to the keyboard.
#include <gtest/gtest.h>

#include <QMenu>

#include "e2e/appfixture.h"

namespace kx90 {
namespace {

using testing::framesof;
using testing::waitfor;

struct KeysE2e : testing::appfixture {
  void menu(const QString& text) {
    for (QAction* m : program->mainwindow().menuBar()->actions()) {
      for (QAction* item : m->menu()->actions()) {
        if (item->text() == text) return item->trigger();
      }
    }
    FAIL() << "no menu item " << text.toStdString();
  }

  // Key-table writes (03 B1 01 ...) the keyboard has heard so far.
  int tablewrites() {
    int n = 0;
    for (const auto& f : framesof(keyboard->heard)) n += f.rfind("03 B1 01 ", 0) == 0;
    return n;
  }

  // Stores a code in the keyboard's own table, as if programmed on the unit.
  void program_keyboard(int key, uint8_t code) {
    frame f = {0x03, 0xB1, 0x01, static_cast<uint8_t>(key), code};
    q9sr::appendsum(f);
    keyboard->keyboard.receive(f, 0);
  }
};

TEST_F(KeysE2e, ReadAllKeysFillsThePanelWithTheKeyboardsTable) {
  start(1);  // MQ-90: the read covers keys 0..39
  ASSERT_TRUE(settled());
  for (int k = 0; k < 40; ++k) program_keyboard(k, static_cast<uint8_t>(200 - k));
  const size_t before = framesof(keyboard->heard).size();
  menu("Read All Keys");
  auto& panel = program->mainwindow();
  ASSERT_TRUE(waitfor([&] {
    for (int k = 0; k < 40; ++k)
      if (panel.macrokey(k)->tag != 200 - k) return false;
    return true;
  }));
  std::vector<std::string> reads;
  const auto frames = framesof(keyboard->heard);
  for (size_t i = before; i < frames.size(); ++i)
    if (frames[i].rfind("02 B2 01 ", 0) == 0) reads.push_back(frames[i].substr(0, 11));
  EXPECT_EQ(reads, (std::vector<std::string>{"02 B2 01 00", "02 B2 01 08", "02 B2 01 10",
                                             "02 B2 01 18", "02 B2 01 20"}));
}

TEST_F(KeysE2e, LockedMacrosRefuseWriteAllKeys) {
  start(0);
  ASSERT_TRUE(settled());
  menu("Lock Key Macros");
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.block(0)[16] == 0; }));
  const int writes = tablewrites();
  menu("Write All Keys");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Macro's Locked "});
  testing::spin(400);  // more than the 26 ticks an unlocked write would take
  EXPECT_EQ(tablewrites(), writes);
}

TEST_F(KeysE2e, ASavedTableLoadsBackAndReachesTheKeyboard) {
  start(0);
  ASSERT_TRUE(settled());
  auto& panel = program->mainwindow();
  for (int k = 0; k <= 21; ++k) panel.macrokey(k)->settag(k == 5 ? -1 : 50 + k);
  const auto file = folder.path() / "table";
  dialogs.answers = {file};
  menu("Save As");
  ASSERT_TRUE(std::filesystem::exists(file.string() + ".kxk"));

  for (int k = 0; k <= 21; ++k) panel.macrokey(k)->settag(0);
  dialogs.answers = {file.string() + ".kxk"};
  menu("Load");
  for (int k = 0; k <= 21; ++k) EXPECT_EQ(panel.macrokey(k)->tag, k == 5 ? -1 : 50 + k) << k;
  EXPECT_TRUE(boxes.texts.empty());  // same model: no change of keyboard
  EXPECT_EQ(tablewrites(), 0);       // loading sends nothing

  menu("Unlock Key Macros");
  menu("Write All Keys");
  ASSERT_TRUE(waitfor([&] { return tablewrites() == 26; }));
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.keytable()[21] == 71; }));
  const auto table = keyboard->keyboard.keytable();
  for (int k = 0; k <= 21; ++k) EXPECT_EQ(table[k], k == 5 ? 0xFF : 50 + k) << k;
  EXPECT_TRUE(boxes.texts.empty());
}

// A replugged adapter brings the automatic key read; keys loaded from a file
// and not yet written stay in the panel and the settings, a write the
// unplugging cut short says where it stopped, and Write All Keys then sends
// the loaded table whole.
TEST_F(KeysE2e, ReconnectingKeepsLoadedKeysAndSaysWhatWasCutOff) {
  startlinked(0);
  ASSERT_TRUE(settled());
  for (int k = 0; k < 26; ++k) program_keyboard(k, 7);
  const auto file = folder.path() / "keys.kxk";
  std::ofstream(file) << "key\t2\t9\nkey\t20\t11\nkbd\t0\n";
  dialogs.answers.push_back(file);
  menu("Load");
  auto& panel = program->mainwindow();
  ASSERT_EQ(panel.macrokey(2)->tag, 9);
  menu("Unlock Key Macros");
  auto line = [&] { return program->watch().line().text().toStdString(); };
  auto replug = [&] {
    keyboard->hangup();
    EXPECT_TRUE(waitfor([&] { return line().find("Port lost") != std::string::npos; }, 3000));
    keyboard = std::make_unique<testing::ptykeyboard>(0);
    for (int k = 0; k < 26; ++k) program_keyboard(k, 7);
    relink();
    ASSERT_TRUE(waitfor([&] { return program->health().portopen(); }, 5000));
  };

  menu("Write All Keys");
  ASSERT_TRUE(waitfor([&] { return tablewrites() >= 9; }, 3000));
  replug();
  EXPECT_TRUE(waitfor(
      [&] {
        return line().find("Keys not read: the panel's unwritten keys are kept") !=
               std::string::npos;
      },
      3000))
      << line();
  EXPECT_NE(line().find("Write All Keys stopped at key "), std::string::npos) << line();
  testing::spin(1000);
  EXPECT_EQ(panel.macrokey(2)->tag, 9);
  EXPECT_EQ(panel.macrokey(20)->tag, 11);
  EXPECT_EQ(program->settings().getint(panel.macrokey(2)->settingsname()), 9);
  EXPECT_EQ(tablewrites(), 0);

  menu("Write All Keys");
  ASSERT_TRUE(waitfor([&] { return tablewrites() == 26; }, 5000));
  ASSERT_TRUE(waitfor([&] { return line().find("Wrote 26 keys") != std::string::npos; }, 3000));
  EXPECT_EQ(keyboard->keyboard.keytable()[2], 9);
  EXPECT_EQ(keyboard->keyboard.keytable()[20], 11);

  // Written, the table is the keyboard's again: the next replug reads it.
  replug();
  EXPECT_TRUE(waitfor([&] { return panel.macrokey(2)->tag == 7; }, 5000));
  EXPECT_TRUE(boxes.texts.empty());
}

// Without a port, a key write or read is not started and the status says so.
TEST_F(KeysE2e, AWriteWithoutAPortSaysSo) {
  startlinked(0);
  ASSERT_TRUE(settled());
  menu("Unlock Key Macros");
  keyboard->hangup();
  auto line = [&] { return program->watch().line().text().toStdString(); };
  ASSERT_TRUE(waitfor([&] { return line().find("Port lost") != std::string::npos; }, 3000));
  menu("Write All Keys");
  EXPECT_TRUE(
      waitfor([&] { return line().find("Write All Keys: no port") != std::string::npos; }, 1000))
      << line();
  EXPECT_EQ(program->mainwindow().controller().tmode, panelcontroller::kIdle);
}

}  // namespace
}  // namespace kx90
