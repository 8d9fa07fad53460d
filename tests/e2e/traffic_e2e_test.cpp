// The traffic view on the whole program against the emulated keyboard: a key
// press is listed, and with "show Cyclic" lit so are the polls and the
// keyboard's LED report that answers the press.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "e2e/appfixture.h"

namespace kx90 {
namespace {

using testing::spin;
using testing::tohex;
using testing::waitfor;

struct TrafficE2e : testing::appfixture {
  // The view's rows, top (newest) first.
  std::vector<std::string> rows() {
    std::vector<std::string> texts;
    const QAbstractItemModel* model = program->trafficview().q9list->model();
    for (int r = 0; r < model->rowCount(); ++r)
      texts.push_back(model->index(r, 0).data().toString().toStdString());
    return texts;
  }
  // Where the first row (from the top) with this text is; -1 when there is none.
  int rowof(const std::string& text) {
    const auto all = rows();
    const auto found = std::find(all.begin(), all.end(), text);
    return found == all.end() ? -1 : static_cast<int>(found - all.begin());
  }
  bool anyrow(const std::string& start) {
    const auto all = rows();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& r) { return r.starts_with(start); });
  }
  void click(int key) {
    macrok* k = program->mainwindow().macrokey(key);
    QTest::mousePress(k, Qt::LeftButton, {}, QPoint(30, 30));
    // The release would replace the press in the deferred slot before the next tick.
    waitfor([&] { return program->protocol().q9next.empty(); }, 200);
    QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(30, 30));
  }
  // The LED report the keyboard sends for its present LED state.
  std::string ledreport() {
    const auto leds = keyboard->keyboard.leds();
    frame f = {0x14, 0xB9, 0x0A, leds[0], leds[1], leds[2]};
    q9sr::appendsum(f);
    return "Rx-" + tohex(f) + " ";
  }
};

TEST_F(TrafficE2e, KeyPressIsListedButNotThePollsNorTheirReplies) {
  start(0);
  ASSERT_TRUE(settled());
  program->ViewQ9View_Action();
  ASSERT_TRUE(program->trafficview().isVisible());
  QTest::mousePress(program->mainwindow().macrokey(3), Qt::LeftButton, {}, QPoint(30, 30));
  ASSERT_TRUE(waitfor([&] { return rowof("02 B8 03 00 BD ") >= 0; }, 1000));
  QTest::mouseRelease(program->mainwindow().macrokey(3), Qt::LeftButton, {}, QPoint(30, 30));
  ASSERT_TRUE(waitfor([&] { return rowof("02 B8 03 01 BE ") >= 0; }, 1000));
  EXPECT_LT(rowof("02 B8 03 01 BE "), rowof("02 B8 03 00 BD "));  // newest on top
  // The keyboard has answered a poll with the key's LED, and the panel shows it.
  ASSERT_TRUE(waitfor([&] { return program->mainwindow().Line1(2)->text() == "Key 3"; }, 1000));
  spin(200);
  EXPECT_FALSE(anyrow("01 B9 "));
  EXPECT_FALSE(anyrow("Rx-14 B9 "));
  EXPECT_FALSE(program->protocol().showcyclic);
}

TEST_F(TrafficE2e, WithShowCyclicTheKeyboardsReplyIsListedAboveThePress) {
  start(0);
  ASSERT_TRUE(settled());
  program->ViewQ9View_Action();
  q9view& view = program->trafficview();
  QTest::mouseClick(view.cyshow, Qt::LeftButton, {}, QPoint(20, 10));
  ASSERT_TRUE(program->protocol().showcyclic);
  ASSERT_TRUE(waitfor([&] { return anyrow("01 B9 "); }, 1000));  // polls are listed now
  click(3);
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.ledLit(3); }, 1000));
  const std::string reply = ledreport();
  ASSERT_TRUE(waitfor([&] { return rowof(reply) >= 0; }, 1000)) << reply;
  const int press = rowof("02 B8 03 00 BD ");
  ASSERT_GE(press, 0);
  EXPECT_LT(rowof(reply), press);

  // Clear empties the list; closing the view stops the listing altogether.
  view.BevelButton2->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(rowof(reply), -1);
  view.BevelButton1->click();
  QCoreApplication::processEvents();  // rows received just before Close reach the list
  const auto kept = rows();
  spin(200);
  EXPECT_EQ(rows(), kept);
}

TEST_F(TrafficE2e, MeaningsNameTheKeyboardsTrafficAndTheSavedLogHasThem) {
  start(0, {"q9showmeanings", "true"});  // remembered from an earlier run
  ASSERT_TRUE(settled());
  program->ViewQ9View_Action();
  q9view& view = program->trafficview();
  const QAbstractItemModel& model = *view.q9list->model();
  ASSERT_EQ(model.columnCount(), 2);
  QTest::mouseClick(view.cyshow, Qt::LeftButton, {}, QPoint(20, 10));
  click(3);
  ASSERT_TRUE(waitfor([&] { return keyboard->keyboard.ledLit(3); }, 1000));
  const std::string reply = ledreport();
  ASSERT_TRUE(waitfor([&] { return rowof(reply) >= 0; }, 1000)) << reply;
  const auto meaning = [&](int row) { return model.index(row, 1).data().toString(); };
  EXPECT_EQ(meaning(rowof("02 B8 03 00 BD ")), "key 03 press");
  EXPECT_EQ(meaning(rowof("02 B8 03 01 BE ")), "key 03 release");
  const QString led = meaning(rowof(reply));
  EXPECT_TRUE(led.contains(
      QRegularExpression(R"(^LED report: keys? ([0-9A-F]{2}, )*03(, [0-9A-F]{2})* lit$)")))
      << led.toStdString();
  const auto all = rows();
  const auto poll = std::find_if(all.begin(), all.end(),
                                 [](const std::string& r) { return r.starts_with("01 B9 "); });
  ASSERT_NE(poll, all.end());
  EXPECT_TRUE(meaning(static_cast<int>(poll - all.begin())).startsWith("poll "));

  const auto file = folder.path() / "traffic.txt";
  dialogs.answers.push_back(file);
  view.saveasitem->trigger();
  std::ifstream in(file);
  std::string header;
  std::getline(in, header);
  EXPECT_NE(header.find(keyboard->path), std::string::npos) << header;
  bool pressed = false;
  for (std::string line; std::getline(in, line);)
    pressed = pressed || line.ends_with("\tTx\t02 B8 03 00 BD\tkey 03 press");
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(boxes.texts.empty());
}

// Bytes the keyboard garbled are listed with "show Cyclic" dark, in the
// error's colour, and counted in the status line's tip.
TEST_F(TrafficE2e, FramesThatWentWrongAreListedAndCountedInTheStatusTip) {
  start(0);
  ASSERT_TRUE(settled());
  program->ViewQ9View_Action();
  keyboard->inject(testing::hex("14 B9 0A 01 00 00 D9"));  // the checksum is one off
  ASSERT_TRUE(waitfor([&] { return anyrow("Rx-14 B9 0A 01 00 00 D9 "); }, 2000));
  keyboard->inject(testing::hex("40"));
  ASSERT_TRUE(waitfor([&] { return anyrow("Rx-40 "); }, 2000));
  const QAbstractItemModel* model = program->trafficview().q9list->model();
  EXPECT_EQ(model->rowCount(), 2);
  for (int r = 0; r < model->rowCount(); ++r) {
    EXPECT_TRUE(model->index(r, 0).data(Qt::ToolTipRole).toString().startsWith("error: "));
    EXPECT_TRUE(model->index(r, 0).data(Qt::ForegroundRole).value<QColor>().isValid());
  }
  statusline& line = program->watch().line();
  EXPECT_TRUE(waitfor(
      [&] { return line.toolTip().endsWith(": 1 frame with a bad checksum, 1 stray byte"); }, 2000))
      << line.toolTip().toStdString();
}

}  // namespace
}  // namespace kx90
