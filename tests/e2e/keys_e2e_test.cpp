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

// Write All Keys reads the table back: the status says whether the keyboard
// holds what was sent, and the panel then shows what it holds.
TEST_F(KeysE2e, WriteAllKeysIsReadBackAndComparedWithWhatWasSent) {
  struct row {
    std::vector<int> stuck;
    std::string result;
  };
  const row rows[] = {
      {{}, "Answering  |  Wrote 26 keys, checked"},
      {{3, 7}, "Answering  |  Wrote 26 keys: keys 3 and 7 differ"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.result);
    faults.stuckKeys = r.stuck;
    start(0);
    ASSERT_TRUE(settled());
    auto& panel = program->mainwindow();
    for (int k = 0; k < 26; ++k) panel.macrokey(k)->settag(100 + k);
    menu("Unlock Key Macros");
    menu("Write All Keys");
    auto line = [&] { return program->watch().line().text().toStdString(); };
    EXPECT_TRUE(waitfor([&] { return line().ends_with(r.result); }, 4000)) << line();
    EXPECT_EQ(tablewrites(), 26);
    for (int k = 0; k < 26; ++k) {
      const bool stuck = std::count(r.stuck.begin(), r.stuck.end(), k) > 0;
      EXPECT_EQ(panel.macrokey(k)->tag, stuck ? k : 100 + k) << k;
      EXPECT_EQ(keyboard->keyboard.keytable()[k], stuck ? k : 100 + k) << k;
    }
    EXPECT_TRUE(boxes.texts.empty());
    program.reset();
  }
}

// A keyboard silent from the start, going silent half way, or unplugged
// while the table is read back: nothing is claimed as written.
TEST_F(KeysE2e, AWriteTheKeyboardDidNotAnswerIsOnlySent) {
  struct row {
    const char* name;
    int after;  // key writes heard before the keyboard goes
    bool unplug;
    std::string result;
  };
  const row rows[] = {
      {"silent", 0, false, "No answer  |  Sent 26 keys \u2014 keyboard not answering"},
      {"paused half way", 13, false, "Sent 26 keys \u2014 keyboard not answering"},
      {"gone while checking", 26, true, "Port lost  |  Sent 26 keys, not checked: port lost"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    start(0);
    ASSERT_TRUE(settled());
    menu("Unlock Key Macros");
    if (r.after == 0) keyboard->pause();
    menu("Write All Keys");
    if (r.after > 0) {
      ASSERT_TRUE(waitfor([&] { return tablewrites() >= r.after; }, 3000));
      r.unplug ? keyboard->hangup() : keyboard->pause();
    }
    auto line = [&] { return program->watch().line().text().toStdString(); };
    EXPECT_TRUE(waitfor([&] { return line().ends_with(r.result); }, 4000)) << line();
    EXPECT_EQ(line().find("Wrote"), std::string::npos) << line();
    program.reset();
  }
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
  // Nor is anything else sent taken for sent.
  menu("Read All Keys");
  menu("Lock Key Macros");
  menu("Unlock Key Macros");
  menu("Unlock Key Macros");
  EXPECT_TRUE(waitfor(
      [&] {
        return line().ends_with(
            "Write All Keys: no port; Read All Keys: no port; Lock Key Macros: no port; "
            "Unlock Key Macros: no port");
      },
      1000))
      << line();
}

}  // namespace
}  // namespace kx90
