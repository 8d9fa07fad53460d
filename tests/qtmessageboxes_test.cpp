// The real message boxes, driven from timers inside their own modal loops.
#include "platform/qtmessageboxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/qtboxes.h"

namespace kx90 {
namespace {

std::vector<std::string> warnings;

// The offscreen platform's own remarks are no alert.
void keepwarning(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (!text.startsWith("This plugin does not support")) warnings.push_back(text.toStdString());
}

using testing::shownboxes;

QMessageBox* shownwith(const QString& text) {
  for (QMessageBox* box : shownboxes())
    if (box->text() == text) return box;
  return nullptr;
}

// Runs step after a moment, inside whichever modal loop is running then.
void later(std::function<void()> step) {
  QTimer::singleShot(20, step);
}

struct QtMessageboxesTest : ::testing::Test {
  qtmessageboxes boxes;
  QtMessageHandler previous = nullptr;
  void SetUp() override {
    warnings.clear();
    previous = qInstallMessageHandler(keepwarning);
    // A box the script failed to close must not hold the test forever.
    QTimer::singleShot(10000, [] {
      for (QMessageBox* box : shownboxes()) box->done(QMessageBox::Ok);
    });
  }
  void TearDown() override { qInstallMessageHandler(previous); }
};

// The same alert while its box is open is counted there, live, and told on
// standard error when the box closes; another alert still gets its own box.
TEST_F(QtMessageboxesTest, TheSameAlertWhileItsBoxIsOpenIsCountedNotStacked) {
  std::vector<size_t> open;  // how many boxes each step saw
  std::vector<QString> counted;
  later([&] {
    open.push_back(shownboxes().size());
    for (int i = 0; i < 3; ++i) boxes.alert("A");
    counted.push_back(shownwith("A")->informativeText());
    later([&] {
      open.push_back(shownboxes().size());
      boxes.alert("A");
      boxes.alertwith("B", "why");
      counted.push_back(shownwith("B")->informativeText());
      shownwith("B")->done(QMessageBox::Ok);
      later([&] {
        open.push_back(shownboxes().size());
        counted.push_back(shownwith("A")->informativeText());
        shownwith("A")->done(QMessageBox::Ok);
      });
    });
    boxes.alertwith("B", "why");
  });
  boxes.alert("A");

  EXPECT_EQ(open, (std::vector<size_t>{1, 2, 1}));
  EXPECT_EQ(counted, (std::vector<QString>{"(and 3 more)", "why\n\n(and 1 more)", "(and 4 more)"}));
  EXPECT_EQ(warnings,
            (std::vector<std::string>{"A", "B\nwhy", "B (and 1 more)", "A (and 4 more)"}));
  EXPECT_TRUE(shownboxes().empty());

  // Once closed, the alert shows a box of its own again.
  later([&] {
    open.push_back(shownboxes().size());
    counted.push_back(shownwith("A")->informativeText());
    shownwith("A")->done(QMessageBox::Ok);
  });
  boxes.alert("A");
  EXPECT_EQ(open.back(), 1u);
  EXPECT_EQ(counted.back(), "");
}

// A question tells which button was pressed; Escape takes "Cancel" where
// there is one, and a box closed otherwise tells none.
TEST_F(QtMessageboxesTest, AQuestionTellsTheButtonPressed) {
  const std::vector<std::string> three = {"Save As", "Copy Anyway", "Cancel"};
  const std::vector<std::string> two = {"Yes", "No"};
  struct Case {
    const std::vector<std::string>& buttons;
    std::function<void(QMessageBox&)> answer;
    int chosen;
  };
  const auto press = [](const char* caption) {
    return [caption](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (b->text() == caption) b->click();
    };
  };
  const std::vector<Case> cases = {
      {three, press("Copy Anyway"), 1},
      {three, press("Save As"), 0},
      {three, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 2},
      {three, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, 0},
      {two, [](QMessageBox& box) { box.done(QMessageBox::Ok); }, -1},
  };
  for (const Case& c : cases) {
    later([&] {
      QMessageBox* box = shownwith("Copy?");
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->informativeText(), "Why");
      c.answer(*box);
      if (box->isVisible()) box->done(QMessageBox::Ok);
    });
    EXPECT_EQ(boxes.choose("Copy?", "Why", c.buttons), c.chosen);
  }
}

}  // namespace
}  // namespace kx90
