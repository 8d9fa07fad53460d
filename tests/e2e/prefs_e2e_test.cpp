// The preferences window against the keyboard emulator over a pseudo-
// terminal: the revisions it reports, and a whole firmware download paced by
// the keyboard's chunk requests.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <random>

#include "e2e/appfixture.h"

namespace kx90 {
namespace {

using testing::waitfor;

using PrefsE2e = testing::appfixture;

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
  std::vector<uint8_t> image(64 * 1024);
  std::mt19937 bytes(7);
  for (auto& b : image) b = static_cast<uint8_t>(bytes());
  const auto bin = folder.path() / "firmware.bin";
  std::ofstream(bin, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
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

}  // namespace
}  // namespace kx90
