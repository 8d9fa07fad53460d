// A burst of failing replies against the program's real message boxes: one
// box, counting the rest, however many come while it is open.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include "e2e/appfixture.h"
#include "support/qtboxes.h"

namespace kx90 {
namespace {

using testing::waitfor;

std::vector<std::string> warnings;

void keepwarning(QtMsgType, const QMessageLogContext&, const QString& text) {
  warnings.push_back(text.toStdString());
}

using testing::shownboxes;

// A key-memory reply of block 0 whose eight bytes run past the block's end.
frame outofrange() {
  frame f{0x1A, 0xB2, 0, 60, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
  q9sr::appendsum(f);
  return f;
}

struct AlertE2e : testing::appfixture {
  QtMessageHandler previous = nullptr;
  void SetUp() override {
    warnings.clear();
    previous = qInstallMessageHandler(keepwarning);
  }
  void TearDown() override { qInstallMessageHandler(previous); }
};

// Each bad reply goes out once the box has counted the one before, so
// every one of them fails on its own read.
TEST_F(AlertE2e, AHundredBadRepliesGiveOneBoxThatCountsTheRest) {
  realboxes = true;
  start(0);
  ASSERT_TRUE(settled());
  const QString text = kxapp::kOutOfBounds;
  int injected = 0;
  size_t most = 0;
  QString last;
  bool closed = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const auto shown = shownboxes();
    most = std::max(most, shown.size());
    if (shown.empty() || shown.front()->text() != text) return;
    last = shown.front()->informativeText();
    const QString counted = injected > 1 ? QString("(and %1 more)").arg(injected - 1) : "";
    if (last != counted) return;
    if (injected == 100) {
      shown.front()->done(QMessageBox::Ok);
      closed = true;
      return;
    }
    keyboard->inject(outofrange());
    ++injected;
  });
  driver.start(5);
  // Boxes that pile up must not hold the test for good.
  QTimer::singleShot(25000, [] {
    for (QMessageBox* box : shownboxes()) box->done(QMessageBox::Ok);
  });
  keyboard->inject(outofrange());
  injected = 1;
  ASSERT_TRUE(waitfor([&] { return closed; }, 30000)) << injected << " " << last.toStdString();
  driver.stop();
  EXPECT_EQ(most, 1u);
  EXPECT_EQ(last, "(and 99 more)");
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), text.toStdString()), 1);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), text.toStdString() + " (and 99 more)"), 1);

  // The next one, after the box has closed, is shown again.
  bool again = false;
  QTimer::singleShot(200, [&] {
    for (QMessageBox* box : shownboxes()) {
      again = again || box->text() == text;
      box->done(QMessageBox::Ok);
    }
  });
  keyboard->inject(outofrange());
  EXPECT_TRUE(waitfor([&] { return again; }, 3000));
}

}  // namespace
}  // namespace kx90
