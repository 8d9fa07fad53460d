#include "link/q9view.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

#include "link/parseq9.h"
#include "settings/config.h"
#include "support/fakes.h"
#include "support/qtwait.h"

namespace kx90 {
namespace {

using testing::hex;

struct Q9viewTest : ::testing::Test {
  testing::tempfolder folder;
  config settings{folder.path()};
  testing::recordingwriter link;
  testing::recordingconsumer consumer;
  q9sr sr{link};
  std::unique_ptr<q9view> view;

  void SetUp() override {
    settings.initconfig("KX-90");
    view = std::make_unique<q9view>(sr, settings);
    sr.attachview(view.get());
  }
  void TearDown() override { sr.attachview(nullptr); }

  // A frame received from the keyboard, with stale bytes after it in the buffer.
  void receive(std::string_view hextext) {
    framebuffer buffer;
    buffer.fill(0x77);
    const auto bytes = hex(hextext);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    parseq9(sr, consumer, buffer);
  }
  // The list's rows, top first, once the event loop has had its turn.
  std::vector<std::string> rows() {
    QCoreApplication::processEvents();
    std::vector<std::string> texts;
    const QAbstractItemModel* model = view->q9list->model();
    for (int r = 0; r < model->rowCount(); ++r)
      texts.push_back(model->index(r, 0).data().toString().toStdString());
    return texts;
  }
  void clickcyclic() { QTest::mouseClick(view->cyshow, Qt::LeftButton, {}, QPoint(20, 10)); }
};

TEST_F(Q9viewTest, HiddenViewListsNothingAndKeepsNothing) {
  sr.q9kdown(5);
  sr.buildrq(false);
  sr.rqversion();
  receive("14 B9 0A 01 00 00 D8");
  receive("1A B3 01 02 03 04 05 06 07 08 09 0A 04");
  EXPECT_TRUE(rows().empty());
  view->show();
  EXPECT_TRUE(rows().empty());
  sr.rqversion();
  EXPECT_EQ(rows(), std::vector<std::string>{"00 B3 B3 "});
  view->BevelButton1->click();  // Close
  EXPECT_FALSE(view->isVisible());
  sr.rqversion();
  EXPECT_EQ(rows().size(), 1u);  // kept while hidden, nothing added
}

TEST_F(Q9viewTest, CyclicTrafficOnlyWhileShowCyclicIsLit) {
  view->show();
  sr.buildrq(false);                // poll
  receive("14 B9 0A 01 00 00 D8");  // LED report
  receive("00 11 11");              // class 0 cyclic message
  receive("61 40 00 A1");           // class 6
  sr.q9kdown(5);
  sr.buildrq(false);
  receive("1A B2 01 08 08 09 0A 0B 0C 0D 0E 0F 31");  // a reply that is not cyclic
  EXPECT_EQ(rows(), (std::vector<std::string>{"Rx-1A B2 01 08 08 09 0A 0B 0C 0D 0E 0F 31 ",
                                              "02 B8 05 00 BF "}));
  view->Clearall();

  clickcyclic();
  EXPECT_TRUE(view->cyshow->lit);
  EXPECT_TRUE(sr.showcyclic);
  sr.buildrq(false);
  receive("14 B9 0A 01 00 00 D8");
  receive("00 11 11");
  receive("61 40 00 A1");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Rx-61 40 00 A1 ", "Rx-00 11 11 ",
                                              "Rx-14 B9 0A 01 00 00 D8 ", "01 B9 02 BC "}));
}

TEST_F(Q9viewTest, ToggledTwiceShowCyclicIsDarkAgain) {
  view->show();
  EXPECT_EQ(view->cyshow->caption, "show Cyclic");
  EXPECT_EQ(view->cyshow->litcolor, 0xC5FFC5u);  // "green"
  EXPECT_FALSE(view->cyshow->lit);
  clickcyclic();
  clickcyclic();
  EXPECT_FALSE(view->cyshow->lit);
  EXPECT_FALSE(sr.showcyclic);
  sr.buildrq(false);
  EXPECT_TRUE(rows().empty());
}

TEST_F(Q9viewTest, ClearEmptiesTheListAndTheNextFrameIsTheOnlyRow) {
  view->show();
  for (int i = 0; i < 50; ++i) sr.rqconfig(1, i);
  EXPECT_EQ(rows().size(), 50u);
  sr.rqversion();  // waiting for the next turn when Clear comes
  view->BevelButton2->click();
  EXPECT_TRUE(rows().empty());
  receive("1A B2 01 08 08 09 0A 0B 0C 0D 0E 0F 31");
  EXPECT_EQ(rows(), std::vector<std::string>{"Rx-1A B2 01 08 08 09 0A 0B 0C 0D 0E 0F 31 "});
}

TEST_F(Q9viewTest, ABurstReachesTheListInOneInsertionNewestFirst) {
  view->show();
  rows();
  QSignalSpy inserted(view->q9list->model(), &QAbstractItemModel::rowsInserted);
  for (int i = 0; i < 300; ++i) sr.rqconfig(0, i);
  EXPECT_EQ(view->q9list->model()->rowCount(), 0);  // not before the loop turns
  const auto texts = rows();
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 299);
  ASSERT_EQ(texts.size(), 300u);
  EXPECT_EQ(texts.front(), "02 B2 00 2B DF ");  // offset 299 goes out as 2B
  EXPECT_EQ(texts.back(), "02 B2 00 00 B4 ");
  // Rows already listed keep their text when newer ones arrive on top.
  sr.rqversion();
  EXPECT_EQ(rows()[300], "02 B2 00 00 B4 ");
  // The list stays at its top: the newest row is the first one seen.
  const QTableView& list = *view->q9list;
  EXPECT_EQ(list.verticalScrollBar()->value(), 0);
  EXPECT_EQ(list.indexAt(QPoint(2, 2)).row(), 0);
}

TEST_F(Q9viewTest, LooksLikeOneColumnListWithoutHeading) {
  EXPECT_EQ(view->windowTitle(), "Q9 Communications View");
  view->show();
  EXPECT_EQ(view->size(), QSize(544, 365));
  EXPECT_EQ(view->q9list->geometry(), QRect(19, 14, 505, 301));
  EXPECT_EQ(view->cyshow->geometry(), QRect(166, 327, 155, 22));
  EXPECT_EQ(view->BevelButton2->geometry(), QRect(362, 327, 60, 22));
  EXPECT_EQ(view->BevelButton1->geometry(), QRect(451, 327, 60, 22));
  EXPECT_EQ(view->BevelButton2->text(), "Clear");
  EXPECT_EQ(view->BevelButton1->text(), "Close");
  EXPECT_FALSE(view->windowFlags() & Qt::WindowCloseButtonHint);

  for (int i = 0; i < 40; ++i) sr.rqconfig(i % 2, i);
  rows();
  QTableView& list = *view->q9list;
  EXPECT_EQ(list.model()->columnCount(), 1);
  EXPECT_TRUE(list.horizontalHeader()->isHidden());
  EXPECT_TRUE(list.verticalHeader()->isHidden());
  EXPECT_FALSE(list.showGrid());
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
  // The first row starts at the top-left of the list's area and spans its width.
  const QRect first = list.visualRect(list.model()->index(0, 0));
  EXPECT_EQ(first.topLeft(), QPoint(0, 0));
  EXPECT_EQ(first.width(), list.viewport()->width());
  EXPECT_EQ(list.rowHeight(39), first.height());
  EXPECT_GE(first.height(), list.fontMetrics().height());

  // Rows drawn straight from the font's glyphs look as the standard item
  // drawing would, selection included (glyph edges may differ by a shade).
  list.selectRow(3);
  const QImage fast = list.viewport()->grab().toImage();
  QStyledItemDelegate standard;
  QAbstractItemDelegate* own = list.itemDelegate();
  list.setItemDelegate(&standard);
  const QImage plain = list.viewport()->grab().toImage();
  list.setItemDelegate(own);
  ASSERT_EQ(fast.size(), plain.size());
  int differ = 0;
  for (int y = 0; y < fast.height(); ++y)
    for (int x = 0; x < fast.width(); ++x) differ += fast.pixel(x, y) != plain.pixel(x, y);
  EXPECT_LT(differ, fast.width() * fast.height() / 100);

  // The list follows every edge, Clear and Close the right and bottom ones.
  view->resize(700, 500);
  EXPECT_EQ(view->q9list->geometry(), QRect(19, 14, 661, 436));
  EXPECT_EQ(view->BevelButton2->geometry(), QRect(518, 462, 60, 22));
  EXPECT_EQ(view->BevelButton1->geometry(), QRect(607, 462, 60, 22));
  EXPECT_EQ(view->cyshow->geometry(), QRect(166, 327, 155, 22));
  EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(), list.viewport()->width());
}

}  // namespace
}  // namespace kx90
