// A line that refuses the program's bytes for a while (output stopped on the
// pseudo-terminal, as flow control does): everything sent waits in order and
// arrives once the line moves again, the port stays open, and a long wait is
// shown on the status line.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <fstream>

#include "e2e/appfixture.h"

namespace kx90 {
namespace {

using testing::framesof;
using testing::waitfor;

struct LineE2e : testing::appfixture {
  std::string line() { return program->watch().line().text().toStdString(); }
  bool showing(const std::string& part, int ms = 5000) {
    return waitfor([&] { return line().find(part) != std::string::npos; }, ms);
  }
  void menu(const QString& text) {
    for (QAction* m : program->mainwindow().menuBar()->actions()) {
      for (QAction* item : m->menu()->actions()) {
        if (item->text() == text) return item->trigger();
      }
    }
    FAIL() << "no menu item " << text.toStdString();
  }
  // The frames the keyboard has heard from byte offset on, all of them whole.
  std::vector<std::string> heardfrom(size_t offset) {
    const std::vector<uint8_t> tail(keyboard->heard.begin() + static_cast<long>(offset),
                                    keyboard->heard.end());
    const auto frames = framesof(tail);
    size_t length = 0;
    for (const auto& f : frames) length += (f.size() + 1) / 3;
    EXPECT_EQ(length, tail.size()) << "a frame cut short or mixed with another";
    return frames;
  }
};

double cpuseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(LineE2e, WriteAllKeysThroughABlockedLineArrivesWholeAndInOrder) {
  start(0);
  ASSERT_TRUE(settled());
  auto& panel = program->mainwindow();
  for (int k = 0; k <= 21; ++k) panel.macrokey(k)->settag(100 + k);
  menu("Unlock Key Macros");
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.block(0)[16] != 0; }));

  keyboard->stopline();
  QElapsedTimer blocked;
  blocked.start();
  testing::spin(100);  // what was on the line before it stopped comes in
  const size_t before = keyboard->heard.size();
  menu("Write All Keys");
  ASSERT_TRUE(showing("Line blocked", 4000)) << line();
  EXPECT_GE(blocked.elapsed(), linkhealth::kBlockedMs);
  EXPECT_LE(blocked.elapsed(), linkhealth::kBlockedMs + 1000);
  EXPECT_EQ(keyboard->heard.size(), before);
  testing::spin(1000);
  EXPECT_TRUE(program->health().portopen());

  keyboard->startline();
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.keytable()[21] == 121; }));
  const auto table = keyboard->keyboard.keytable();
  for (int k = 0; k <= 21; ++k) EXPECT_EQ(table[k], 100 + k) << k;
  std::vector<std::string> writes;
  for (const auto& f : heardfrom(before))
    if (f.rfind("03 B1 01 ", 0) == 0) writes.push_back(f.substr(9, 2));
  ASSERT_EQ(writes.size(), 26u);
  for (size_t k = 0; k < writes.size(); ++k) EXPECT_EQ(std::stoi(writes[k], nullptr, 16), int(k));
  EXPECT_TRUE(showing("Answering  |  Wrote 26 keys")) << line();
  EXPECT_TRUE(program->health().portopen());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(LineE2e, AFirmwareDownloadGoesOnAfterTheLineMovesAgain) {
  start(0);
  ASSERT_TRUE(settled());
  const auto image = testing::randombytes(8 * 1024, 3);
  const auto bin = folder.path() / "firmware.bin";
  testing::writefile(bin, image);
  dialogs.answers.push_back(bin);
  program->ViewPrefw_Action();
  prefw& prefs = program->preferences();
  QTest::mouseClick(prefs.kenabsw(), Qt::LeftButton);
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.downloading(); }, 2000));
  QTest::mouseClick(prefs.kfile(), Qt::LeftButton);
  QTest::mouseClick(prefs.kstart(), Qt::LeftButton);
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.firmwareLength() >= 1024; }, 10000));

  keyboard->stopline();
  testing::spin(3000);
  EXPECT_LT(keyboard->keyboard.firmwareLength(), image.size());
  keyboard->startline();
  ASSERT_TRUE(waitfor([&] { return !prefs.lfinished()->isHidden(); }, 30000));
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.firmwareComplete(); }, 2000));
  const auto got = keyboard->keyboard.firmware();
  EXPECT_TRUE(std::equal(got.begin(), got.end(), image.begin(), image.end()));
  EXPECT_TRUE(boxes.texts.empty());
}

// Pulling the adapter while bytes wait is still a lost port, said once,
// and the program does not spin on it.
TEST_F(LineE2e, PullingABlockedLineLosesThePortWithoutSpinning) {
  start(0);
  ASSERT_TRUE(settled());
  keyboard->stopline();
  testing::spin(300);
  keyboard->hangup();
  ASSERT_TRUE(showing("Port lost")) << line();
  const double before = cpuseconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(1500, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_LT(cpuseconds() - before, 0.1 * static_cast<double>(wall.elapsed()) / 1000.0);
  EXPECT_FALSE(program->health().portopen());
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
}  // namespace kx90
