// The preferences window against the keyboard emulator over a pseudo-
// terminal: the revisions it reports, and a whole firmware download paced by
// the keyboard's chunk requests.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "e2e/appfixture.h"
#include "keys/keybackup.h"
#include "keys/keyfile.h"

namespace kx90 {
namespace {

using testing::waitfor;

using PrefsE2e = testing::appfixture;

using testing::randombytes;
using testing::writefile;

// Each byte as two hex digits and a blank, as the labels show them.
std::string bytetext(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t b : bytes) text += testing::tohex(std::span(&b, 1)) + " ";
  return text;
}

TEST_F(PrefsE2e, OpeningThePreferencesShowsTheKeyboardsRevisions) {
  start(1);
  ASSERT_TRUE(settled());
  prefw& prefs = program->preferences();
  EXPECT_EQ(prefs.pcbrev()->text(), "pcbrev");
  program->ViewPrefw_Action();
  ASSERT_TRUE(prefs.isVisible());
  const auto rev = keyboard->keyboard.revisions();
  ASSERT_TRUE(waitfor([&] { return prefs.mainrev()->text() != "mainrev"; }, 2000));
  EXPECT_EQ(prefs.pcbrev()->text().toStdString(), "pcb rev - " + bytetext(rev.subspan(0, 2)));
  EXPECT_EQ(prefs.corerev()->text().toStdString(), "core rev - " + bytetext(rev.subspan(2, 4)));
  EXPECT_EQ(prefs.mainrev()->text().toStdString(), "main rev - " + bytetext(rev.subspan(6, 4)));
}

// However the window comes on screen, and whichever keyboard answers while
// it shows: its revisions, and nothing of the keyboard that was there before.
TEST_F(PrefsE2e, TheRevisionsShownAreThoseOfTheKeyboardThatAnswers) {
  start(1);
  ASSERT_TRUE(settled());
  prefw& prefs = program->preferences();
  const auto shownrevisions = [&] {
    return waitfor([&] { return prefs.mainrev()->text().startsWith("main rev - "); }, 3000);
  };
  prefs.show();  // as the first start and "Enable" show it, not the menu
  ASSERT_TRUE(shownrevisions());
  const int port = prefs.portselect1()->currentIndex();
  ASSERT_GT(port, 0);
  // An earlier download's "Finished" belongs to the keyboard that had it.
  const auto bin = folder.path() / "fw.bin";
  writefile(bin, randombytes(16, 1));
  dialogs.answers.push_back(bin);
  QTest::mouseClick(prefs.kenabsw(), Qt::LeftButton);
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.downloading(); }, 2000));
  QTest::mouseClick(prefs.kfile(), Qt::LeftButton);
  QTest::mouseClick(prefs.kstart(), Qt::LeftButton);
  ASSERT_TRUE(waitfor([&] { return !prefs.lfinished()->isHidden(); }, 5000));

  emit prefs.portselect1()->activated(0);  // "none"
  EXPECT_EQ(prefs.pcbrev()->text(), "pcbrev");
  EXPECT_EQ(prefs.corerev()->text(), "corerev");
  EXPECT_EQ(prefs.mainrev()->text(), "mainrev");
  EXPECT_TRUE(prefs.lfinished()->isHidden());
  emit prefs.portselect1()->activated(port);
  EXPECT_EQ(prefs.mainrev()->text(), "mainrev");
  EXPECT_TRUE(shownrevisions());  // asked for once the keyboard answered, with no menu command
  EXPECT_TRUE(boxes.texts.empty());
}

// "Refresh" lists the ports anew and leaves the open port selected.
TEST_F(PrefsE2e, RefreshKeepsTheOpenPortSelected) {
  start(0);
  ASSERT_TRUE(settled());
  prefw& prefs = program->preferences();
  program->ViewPrefw_Action();
  QComboBox& ports = *prefs.portselect1();
  const QString shown = ports.currentText();
  ASSERT_TRUE(shown.startsWith(QString::fromStdString(keyboard->path))) << shown.toStdString();
  QPushButton* refresh = nullptr;
  for (auto* b : prefs.findChildren<QPushButton*>())
    if (b->text() == "Refresh") refresh = b;
  ASSERT_TRUE(refresh);
  QTest::mouseClick(refresh, Qt::LeftButton);
  EXPECT_EQ(ports.currentText(), shown);
  EXPECT_TRUE(program->health().portopen());
  EXPECT_EQ(program->health().state(), linkhealth::keyboard::answering);
}

TEST_F(PrefsE2e, LoadKbdFileLoadsAKeyFileIntoThePanel) {
  start(0);
  ASSERT_TRUE(settled());
  const auto keys = folder.path() / "keys.kxk";
  std::ofstream(keys) << "key\t2\t9\nkbd\t0\n";
  dialogs.answers.push_back(keys);
  QTest::mouseClick(program->preferences().BevelButton1(), Qt::LeftButton);
  EXPECT_EQ(program->mainwindow().macrokey(2)->tag, 9);
  EXPECT_TRUE(boxes.texts.empty());  // the model it names is the one selected
}

TEST_F(PrefsE2e, AFirmwareFileReachesTheKeyboardWhole) {
  start(0);
  ASSERT_TRUE(settled());
  const auto image = randombytes(64 * 1024, 7);
  const auto bin = folder.path() / "firmware.bin";
  writefile(bin, image);
  dialogs.answers.push_back(bin);

  program->ViewPrefw_Action();
  prefw& prefs = program->preferences();
  auto& pty = *keyboard;
  QTest::mouseClick(prefs.kenabsw(), Qt::LeftButton);
  ASSERT_TRUE(waitfor([&] { return pty.keyboard.downloading(); }, 1000));
  QTest::mouseClick(prefs.kfile(), Qt::LeftButton);
  EXPECT_EQ(prefs.pbar()->maximum(), 65536);
  QTest::mouseClick(prefs.kstart(), Qt::LeftButton);
  ASSERT_TRUE(waitfor([&] { return !prefs.lfinished()->isHidden(); }, 30000));
  // "Finished" shows as the end frame leaves; the keyboard has it a moment later.
  EXPECT_TRUE(waitfor([&] { return pty.keyboard.firmwareComplete(); }, 1000));
  EXPECT_EQ(pty.keyboard.firmwareDownloads(), 1);
  const auto got = pty.keyboard.firmware();
  EXPECT_TRUE(std::equal(got.begin(), got.end(), image.begin(), image.end()));
  EXPECT_EQ(prefs.pbar()->value(), 65536);
  EXPECT_TRUE(prefs.pbar()->isHidden());
  EXPECT_TRUE(prefs.krestart()->isEnabled());
  EXPECT_TRUE(boxes.texts.empty());

  QTest::mouseClick(prefs.krestart(), Qt::LeftButton);
  ASSERT_TRUE(waitfor(
      [&] {
        const auto heard = testing::framesof(pty.heard);
        return std::find(heard.rbegin(), heard.rend(), "01 B0 04 B5") != heard.rend();
      },
      1000));
  EXPECT_TRUE(prefs.kenabsw()->isEnabled());
  EXPECT_EQ(pty.keyboard.firmwareLength(), image.size());  // a restart keeps the image
}

// Whatever the user does around a download, the keyboard completes an image
// only when it is the chosen file, byte for byte.
struct FirmwareE2e : testing::appfixture {
  prefw* prefs = nullptr;

  void open() {
    start(0);
    ASSERT_TRUE(settled());
    program->ViewPrefw_Action();
    prefs = &program->preferences();
  }
  void click(QPushButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // "Enable", and the keyboard's first chunk request handled by the program:
  // by then the program has polled the keyboard a few times more.
  void enable() {
    click(prefs->kenabsw());
    ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.downloading(); }, 2000));
    ASSERT_TRUE(pollsafter(3));
  }
  bool pollsafter(int n) {
    auto polls = [&] {
      const auto heard = testing::framesof(keyboard->heard);
      return std::count_if(heard.begin(), heard.end(),
                           [](const std::string& f) { return f.rfind("01 B9", 0) == 0; });
    };
    const auto before = polls();
    return waitfor([&] { return polls() >= before + n; }, 3000);
  }
  void choose(const std::filesystem::path& file) {
    dialogs.answers.push_back(file);
    click(prefs->kfile());
  }
  void startandfinish() {
    click(prefs->kstart());
    ASSERT_TRUE(waitfor([&] { return !prefs->lfinished()->isHidden(); }, 30000));
    ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.firmwareComplete(); }, 2000));
  }
  bool midway() {
    return waitfor([&] { return keyboard->keyboard.firmwareLength() >= 512; }, 5000);
  }
  bool completed(const std::vector<uint8_t>& image) {
    const auto got = keyboard->keyboard.firmware();
    return keyboard->keyboard.firmwareComplete() &&
           std::equal(got.begin(), got.end(), image.begin(), image.end());
  }
};

TEST_F(FirmwareE2e, EnableBeginsANewDownloadThatNeedsTheFileChosenAgain) {
  const std::pair<const char*, std::function<void(FirmwareE2e&)>> firstends[] = {
      {"finished, then Restart",
       [](FirmwareE2e& t) {
         t.startandfinish();
         t.click(t.prefs->krestart());
       }},
      {"Reset midway",
       [](FirmwareE2e& t) {
         t.click(t.prefs->kstart());
         ASSERT_TRUE(t.midway());
         t.click(t.prefs->KReset());
       }},
  };
  for (const auto& [how, firstend] : firstends) {
    SCOPED_TRACE(how);
    open();
    const auto a = randombytes(4096, 1);
    const auto b = randombytes(3001, 2);
    writefile(folder.path() / "a.bin", a);
    writefile(folder.path() / "b.bin", b);
    enable();
    choose(folder.path() / "a.bin");
    firstend(*this);
    const int before = keyboard->keyboard.firmwareDownloads();

    enable();
    EXPECT_EQ(keyboard->keyboard.firmwareDownloads(), before);  // no empty or partial image
    EXPECT_EQ(keyboard->keyboard.firmwareLength(), 0u);
    EXPECT_TRUE(prefs->kfile()->isEnabled());
    EXPECT_FALSE(prefs->kstart()->isEnabled());
    choose(folder.path() / "b.bin");
    startandfinish();
    EXPECT_EQ(keyboard->keyboard.firmwareDownloads(), before + 1);
    EXPECT_TRUE(completed(b));
    EXPECT_TRUE(boxes.texts.empty());
    program.reset();
  }
}

TEST_F(FirmwareE2e, TheKeyboardGetsTheFileAsItWasWhenChosen) {
  // Large enough that no read-ahead can hold the whole file.
  const auto original = randombytes(96 * 1024, 3);
  const std::pair<const char*, std::function<void(const std::filesystem::path&)>> changes[] = {
      {"shrinks", [](const auto& bin) { std::filesystem::resize_file(bin, 1000); }},
      {"is rewritten longer", [](const auto& bin) { writefile(bin, randombytes(128 * 1024, 4)); }},
  };
  for (const auto& [how, change] : changes) {
    SCOPED_TRACE(how);
    open();
    const auto bin = folder.path() / "fw.bin";
    writefile(bin, original);
    enable();
    choose(bin);
    click(prefs->kstart());
    ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.firmwareLength() >= 40000; }, 30000));
    change(bin);
    EXPECT_FALSE(prefs->kfile()->isEnabled());  // no second file into this image
    ASSERT_TRUE(waitfor([&] { return !prefs->lfinished()->isHidden(); }, 30000));
    ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.firmwareComplete(); }, 2000));
    EXPECT_EQ(keyboard->keyboard.firmwareDownloads(), 1);
    EXPECT_TRUE(completed(original));
    EXPECT_TRUE(boxes.texts.empty());
    program.reset();
  }
}

// The enter-download frame waits behind a key write and the user's clicks;
// nothing of the download may pass it, and Reset and Restart do not leave it
// to follow them.
TEST_F(FirmwareE2e, WhatWaitsBehindAKeyWriteKeepsItsOrder) {
  const auto image = randombytes(4096, 5);
  struct row {
    const char* what;
    int clicks;
    std::function<void(FirmwareE2e&)> during;  // within the hold
    bool completes;                            // the keyboard ends with the image
  };
  const auto bin = [this] { return folder.path() / "fw.bin"; };
  const row rows[] = {
      {"Enable, File, Start", 14,
       [&](FirmwareE2e& t) {
         t.click(t.prefs->kenabsw());
         t.choose(bin());
         t.click(t.prefs->kstart());
       },
       true},
      {"Enable, Reset, Enable, File: the keyboard asks by itself", 14,
       [&](FirmwareE2e& t) {
         t.click(t.prefs->kenabsw());
         t.click(t.prefs->KReset());
         t.click(t.prefs->kenabsw());
         t.choose(bin());
       },
       true},
      {"Enable, Restart", 0,
       [](FirmwareE2e& t) {
         t.click(t.prefs->kenabsw());
         t.click(t.prefs->krestart());
       },
       false},
      {"a queue filled by clicks, Enable, File, Start", 24,
       [&](FirmwareE2e& t) {
         t.click(t.prefs->kenabsw());
         t.choose(bin());
         t.click(t.prefs->kstart());
       },
       true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    open();
    writefile(bin(), image);
    panelcontroller& panel = program->mainwindow().controller();
    panel.lockmacros(false);
    panel.Writekeys();
    for (int i = 0; i < r.clicks; ++i) {
      QTest::mouseClick(program->mainwindow().macrokey(i % 20), Qt::LeftButton);
    }
    r.during(*this);
    ASSERT_EQ(panel.tmode, panelcontroller::kWriteKeys);  // all of it within the hold
    if (r.completes) {
      ASSERT_TRUE(waitfor([&] { return !prefs->lfinished()->isHidden(); }, 20000));
      ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.firmwareComplete(); }, 2000));
      EXPECT_TRUE(completed(image));
      EXPECT_EQ(keyboard->keyboard.firmwareDownloads(), 1);
    } else {
      ASSERT_TRUE(waitfor([&] { return program->protocol().q9next.empty(); }, 10000));
      ASSERT_TRUE(pollsafter(3));
      EXPECT_FALSE(keyboard->keyboard.downloading());
      EXPECT_TRUE(prefs->kenabsw()->isEnabled());
      const auto heard = testing::framesof(keyboard->heard);
      EXPECT_EQ(std::count(heard.begin(), heard.end(), "01 B0 00 B1"), 0);
    }
    EXPECT_TRUE(boxes.texts.empty());
    program.reset();
  }
}

// The keyboard stops asking half way (here: it is switched off and on); the
// window and the status line say so, and Reset starts over.
// The panel's key table is on disk before the keyboard gets any of the new
// firmware; where it went is said. A copy that cannot be made holds the
// download back until "Start" is pressed again.
TEST_F(FirmwareE2e, StartKeepsThePanelsKeysFirst) {
  open();
  program->mainwindow().macrokey(3)->settag(42);
  const auto image = randombytes(64, 8);
  writefile(folder.path() / "fw.bin", image);
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "a copy is made" : "no copy can be made");
    std::filesystem::remove_all(backups());
    if (!writable) std::ofstream(backups()) << "a file where the folder should be";
    enable();
    choose(folder.path() / "fw.bin");
    const size_t heard = keyboard->heard.size();
    click(prefs->kstart());
    const auto says = [&](const std::string& text) {
      return waitfor(
          [&] {
            return program->watch().line().text().toStdString().find(text) != std::string::npos;
          },
          2000);
    };
    if (writable) {
      const auto copies = std::vector<std::filesystem::directory_entry>(
          std::filesystem::directory_iterator(backups()), {});
      ASSERT_EQ(copies.size(), 1u);
      const auto name = copies[0].path().filename().string();
      EXPECT_TRUE(keybackup::rankof(name)) << name;
      std::ifstream in(copies[0].path());
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      const auto tag = [&](int i) { return program->mainwindow().macrokey(i)->tag; };
      // The whole table the panel writes, more than a saved file of model 0 holds.
      const int kmax = program->mainwindow().controller().kmax;
      ASSERT_GT(kmax, keyfile::lastkey(0));
      EXPECT_EQ(text, keyfile::keylines(tag, 0, kmax));
      EXPECT_NE(text.find("key\t3\t42\n"), std::string::npos);
      EXPECT_TRUE(says("Keys kept in " + copies[0].path().string()));
      EXPECT_TRUE(boxes.texts.empty());
    } else {
      ASSERT_EQ(boxes.texts.size(), 1u);
      EXPECT_NE(boxes.details[0].find("Press Start again"), std::string::npos);
      EXPECT_TRUE(says("Keys not kept: "));
      ASSERT_TRUE(pollsafter(3));
      EXPECT_EQ(keyboard->keyboard.firmwareLength(), 0u);
      const auto frames = testing::framesof(std::vector<uint8_t>(
          keyboard->heard.begin() + static_cast<std::ptrdiff_t>(heard), keyboard->heard.end()));
      EXPECT_TRUE(std::none_of(frames.begin(), frames.end(),
                               [](const std::string& f) { return f.find(" B0 01") == 2; }));
      click(prefs->kstart());
    }
    ASSERT_TRUE(waitfor([&] { return !prefs->lfinished()->isHidden(); }, 10000));
    // "Finished" shows as the end frame leaves; the keyboard has it a moment later.
    EXPECT_TRUE(waitfor([&] { return completed(image); }, 2000));
    click(prefs->krestart());
  }
}

TEST_F(FirmwareE2e, AStalledDownloadIsSaid) {
  open();
  const auto image = randombytes(64 * 1024, 6);
  writefile(folder.path() / "fw.bin", image);
  enable();
  choose(folder.path() / "fw.bin");
  click(prefs->kstart());
  ASSERT_TRUE(midway());
  keyboard->pause();
  const std::string said = "the keyboard stopped asking; Reset starts over";
  ASSERT_TRUE(waitfor(
      [&] { return program->watch().line().text().toStdString().find(said) != std::string::npos; },
      5000));
  EXPECT_TRUE(prefs->pbar()->format().contains("Reset starts over"));
  EXPECT_TRUE(prefs->pbar()->isVisible());
  keyboard->resume();
  click(prefs->KReset());
  EXPECT_TRUE(waitfor(
      [&] { return program->watch().line().text().toStdString().find(said) == std::string::npos; },
      2000));
  EXPECT_EQ(prefs->pbar()->format(), "%p%");
  enable();
  choose(folder.path() / "fw.bin");
  startandfinish();
  EXPECT_TRUE(completed(image));
}

}  // namespace
}  // namespace kx90
