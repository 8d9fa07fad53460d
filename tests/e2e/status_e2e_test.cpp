// The connection as the user sees it, on the emulated keyboard over a real
// pseudo-terminal: answering, silent, lost, and back by itself.
#include <QElapsedTimer>

#include "e2e/appfixture.h"
#include "platform/qtserialservice.h"

namespace kx90 {
namespace {

using testing::waitfor;

struct StatusE2e : testing::appfixture {
  std::string state() { return program->health().statetext(); }
  std::string line() { return program->watch().line().text().toStdString(); }
  bool dimmed() { return program->mainwindow().isdimmed(); }

  // Milliseconds until the keyboard state reads want, or -1.
  int64_t until(const std::string& want, int ms) {
    QElapsedTimer t;
    t.start();
    return waitfor([&] { return state() == want; }, ms) ? t.elapsed() : -1;
  }
  bool showing(const std::string& part) {
    return waitfor([&] { return line().find(part) != std::string::npos; }, 5000);
  }
  bool heard(const std::string& frame) {
    return testing::tohex(keyboard->heard).find(frame) != std::string::npos;
  }
};

TEST_F(StatusE2e, SilentLostAndBackByItself) {
  startlinked(1);
  ASSERT_TRUE(settled());
  EXPECT_TRUE(showing(linkpath + " \u00B7 38400 8O2  |  Answering"));
  EXPECT_FALSE(dimmed());

  keyboard->pause();
  const int64_t silent = until("No answer", 5000);
  EXPECT_GE(silent, 0);
  EXPECT_LE(silent, 1500);
  EXPECT_TRUE(showing("No answer"));
  EXPECT_TRUE(dimmed());

  keyboard->resume();
  EXPECT_GE(until("Answering", 5000), 0);
  EXPECT_TRUE(showing("Answering"));
  EXPECT_FALSE(dimmed());

  // The adapter is pulled: said so, no box, nothing spins.
  keyboard->hangup();
  EXPECT_TRUE(showing("Port lost"));
  EXPECT_TRUE(boxes.texts.empty());

  // It comes back at the same path and the program takes it up again,
  // reading the key table as after any port change.
  keyboard = std::make_unique<testing::ptykeyboard>(1);
  ASSERT_FALSE(keyboard->path.empty());
  relink();
  QElapsedTimer back;
  back.start();
  ASSERT_TRUE(waitfor([&] { return program->health().portopen(); }, 5000));
  EXPECT_LE(back.elapsed(), 2000);
  EXPECT_TRUE(waitfor([&] { return heard("02 B2 01 00 B5"); }, 5000));
  EXPECT_GE(until("Answering", 5000), 0);
  EXPECT_TRUE(showing("Read 37 keys")) << line();
  EXPECT_TRUE(boxes.texts.empty());
}

// A saved port that will not open says so once, with the reason; the quiet
// search then takes it up when it works.
TEST_F(StatusE2e, AFailingSavedPortIsReportedOnceAndTakenUpLater) {
  keyboard = std::make_unique<testing::ptykeyboard>(0);
  linkpath = (folder.path() / "ttyKX0").string();
  const auto notatty = folder.path() / "notatty";
  std::ofstream(notatty) << "x";
  std::filesystem::create_symlink(notatty, linkpath);
  std::string duringbox;
  boxes.shown = [&] { duringbox = line(); };
  launch(0, linkpath, {});
  ASSERT_EQ(boxes.texts, std::vector<std::string>{"Error opening Controller serial port"});
  EXPECT_FALSE(boxes.details.at(0).empty());
  // Named with its reason while the box is up and after it, as it is retried.
  const std::string refused = linkpath + ": ";
  EXPECT_EQ(duringbox.rfind(refused, 0), 0u) << duringbox;
  EXPECT_NE(duringbox.find(" \u2014 retrying  |  Not connected"), std::string::npos) << duringbox;
  EXPECT_EQ(line(), duringbox);
  EXPECT_TRUE(dimmed());

  testing::spin(2500);  // two looks at least, each failing quietly
  EXPECT_EQ(boxes.texts.size(), 1u);
  relink();
  EXPECT_TRUE(waitfor([&] { return program->health().portopen(); }, 5000));
  EXPECT_GE(until("Answering", 5000), 0);
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// Another program has the port: it is named in the box and on the status
// line, no group advice is given, and the port is taken up once it is free.
TEST_F(StatusE2e, APortInUseNamesItsHolderAndIsTakenUpWhenFree) {
  keyboard = std::make_unique<testing::ptykeyboard>(0);
  ASSERT_FALSE(keyboard->path.empty());
  qtserialservice holder{{keyboard->path}};
  const auto names = holder.portnames();
  ASSERT_TRUE(holder.open(static_cast<int>(names.size()) - 2));
  launch(0, keyboard->path, {});
  const std::string process = "(process " + std::to_string(::getpid()) + ")";
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.details[0].find(keyboard->path + " is in use by "), std::string::npos)
      << boxes.details[0];
  EXPECT_NE(boxes.details[0].find(process), std::string::npos) << boxes.details[0];
  EXPECT_EQ(boxes.details[0].find("usermod"), std::string::npos) << boxes.details[0];
  EXPECT_TRUE(showing(keyboard->path + ": in use by ")) << line();
  EXPECT_TRUE(showing(process + " \u2014 retrying  |  Not connected")) << line();

  holder.close();
  EXPECT_TRUE(waitfor([&] { return program->health().portopen(); }, 3000));
  EXPECT_GE(until("Answering", 5000), 0);
  EXPECT_EQ(boxes.texts.size(), 1u);
}

}  // namespace
}  // namespace kx90
