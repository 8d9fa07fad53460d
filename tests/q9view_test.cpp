#include "traffic/q9view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "link/parseq9.h"
#include "link/protocol.h"
#include "settings/config.h"
#include "support/fakes.h"
#include "support/linkparts.h"
#include "support/platformfakes.h"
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
  incoming road;
  std::unique_ptr<q9view> view;

  void SetUp() override {
    settings.initconfig("KX-90");
    view = std::make_unique<q9view>(sr, settings);
    view->follow(sr.road(), road);
  }

  // A frame received from the keyboard, with stale bytes after it in the buffer.
  void receive(std::string_view hextext) {
    framebuffer buffer;
    buffer.fill(0x77);
    const auto bytes = hex(hextext);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    parseq9(sr, consumer, buffer,
            [&](bool listed) { road.tell(arrival::verdict(listed, buffer)); });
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

// Rows drawn straight from the font's glyphs look as the standard item
// drawing would (glyph edges may differ by a shade).
void expectstandardlook(QTableView& list) {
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
  // A click selects one row; Shift and Ctrl extend it for copying.
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
  // The first row starts at the top-left of the list's area and spans its width.
  const QRect first = list.visualRect(list.model()->index(0, 0));
  EXPECT_EQ(first.topLeft(), QPoint(0, 0));
  EXPECT_EQ(first.width(), list.viewport()->width());
  EXPECT_EQ(list.rowHeight(39), first.height());
  EXPECT_GE(first.height(), list.fontMetrics().height());

  // Selection included.
  list.selectRow(3);
  expectstandardlook(list);

  // The list follows every edge, Clear and Close the right and bottom ones.
  view->resize(700, 500);
  EXPECT_EQ(view->q9list->geometry(), QRect(19, 14, 661, 436));
  EXPECT_EQ(view->BevelButton2->geometry(), QRect(518, 462, 60, 22));
  EXPECT_EQ(view->BevelButton1->geometry(), QRect(607, 462, 60, 22));
  EXPECT_EQ(view->cyshow->geometry(), QRect(166, 327, 155, 22));
  EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(), list.viewport()->width());
}

// The list's cells of one row, left to right.
std::vector<std::string> cells(const QAbstractItemModel& model, int row) {
  std::vector<std::string> texts;
  for (int c = 0; c < model.columnCount(); ++c)
    texts.push_back(model.index(row, c).data().toString().toStdString());
  return texts;
}

TEST_F(Q9viewTest, TimesAndMeaningsAreColumnsOnRequestAndRemembered) {
  view->show();
  EXPECT_EQ(view->q9list->model()->columnCount(), 1);  // as described, by default
  const std::vector<std::string> items = {"Pause",         "Copy",          "", "Show Times",
                                          "Times as Gaps", "Show Meanings", "", "Save As\u2026"};
  std::vector<std::string> menu;
  for (QAction* a : view->q9list->actions()) menu.push_back(a->text().toStdString());
  EXPECT_EQ(menu, items);
  EXPECT_FALSE(view->gapsitem->isEnabled());

  sr.q9kdown(5);
  sr.buildrq(false);
  receive("11 B0 01 C2");
  rows();
  const QAbstractItemModel& model = *view->q9list->model();
  // The meaning is each row's tooltip even while the column is hidden.
  EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(), "chunk request");

  view->meaningsitem->trigger();
  view->timesitem->trigger();
  ASSERT_EQ(model.columnCount(), 3);
  const auto newest = cells(model, 0);
  EXPECT_TRUE(QString::fromStdString(newest[0]).contains(QRegularExpression(R"(^\+\d+\.\d{3} s$)")))
      << newest[0];
  EXPECT_EQ(newest[1], "Rx-11 B0 01 C2 ");
  EXPECT_EQ(newest[2], "chunk request");
  EXPECT_EQ(cells(model, 1)[2], "key 05 press");
  // Times run forward from the bottom; as gaps, the oldest row keeps its
  // time and the newer one shows no more than its own.
  const auto seconds = [&](int row) {
    return QString::fromStdString(cells(model, row)[0]).mid(1).split(' ')[0].toDouble();
  };
  const std::string oldest = cells(model, 1)[0];
  const double newesttime = seconds(0);
  EXPECT_LE(seconds(1), newesttime);
  ASSERT_TRUE(view->gapsitem->isEnabled());
  view->gapsitem->trigger();
  EXPECT_EQ(cells(model, 1)[0], oldest);
  EXPECT_LE(seconds(0), newesttime);

  // The frame column is as wide as the longest frame, but no more than half
  // the list; the meanings take the rest.
  QTableView& list = *view->q9list;
  const int longest = list.fontMetrics().horizontalAdvance("Rx-" + QString("00 ").repeated(18));
  for (const int width : {544, 1000}) {
    view->resize(width, 400);
    const int framewidth = list.columnWidth(1);
    EXPECT_LE(framewidth, list.viewport()->width() / 2) << width;
    EXPECT_EQ(list.columnWidth(0) + framewidth + list.columnWidth(2), list.viewport()->width())
        << width;
  }
  EXPECT_GT(list.columnWidth(1), longest);  // at 1000, the whole frame
  // Times and meanings too, with a selected row and the list's focus.
  list.selectRow(1);
  list.setFocus();
  expectstandardlook(list);
  view->resize(544, 365);

  // A new view over the same settings starts with the same choices.
  EXPECT_TRUE(settings.getbool("q9showtimes"));
  EXPECT_TRUE(settings.getbool("q9showmeanings"));
  EXPECT_TRUE(settings.getbool("q9timegaps"));
  q9view again(sr, settings);
  EXPECT_EQ(again.q9list->model()->columnCount(), 3);
  EXPECT_TRUE(again.gapsitem->isChecked());

  // Off again: one stretched column, as at first.
  view->timesitem->trigger();
  view->meaningsitem->trigger();
  EXPECT_EQ(model.columnCount(), 1);
  EXPECT_EQ(cells(model, 0)[0], "Rx-11 B0 01 C2 ");
  EXPECT_EQ(list.columnWidth(0), list.viewport()->width());
  EXPECT_FALSE(view->gapsitem->isEnabled());
}

TEST_F(Q9viewTest, ShowingTheViewWritesNoSetting) {
  view->show();
  rows();
  EXPECT_FALSE(std::filesystem::exists(settings.filename()));
}

TEST_F(Q9viewTest, PauseHoldsNewRowsBackAndCountsThemInTheTitle) {
  view->show();
  sr.rqversion();
  rows();
  view->q9list->setFocus();
  QTest::keyClick(view->q9list, Qt::Key_Space);
  EXPECT_TRUE(view->pauseitem->isChecked());
  EXPECT_EQ(view->windowTitle(), "Q9 Communications View \u2014 paused, 0 new");
  for (int i = 0; i < 1234; ++i) sr.rqconfig(1, i);
  EXPECT_EQ(rows(), std::vector<std::string>{"00 B3 B3 "});
  EXPECT_EQ(view->windowTitle(), "Q9 Communications View \u2014 paused, 1,234 new");

  QTest::keyClick(view->q9list, Qt::Key_Space);  // resume
  EXPECT_FALSE(view->pauseitem->isChecked());
  EXPECT_EQ(view->windowTitle(), "Q9 Communications View");
  const auto all = rows();
  ASSERT_EQ(all.size(), 1235u);
  EXPECT_EQ(all.front(), "02 B2 01 D1 86 ");  // 1233 goes out as D1
  EXPECT_EQ(all.back(), "00 B3 B3 ");

  // Clear while paused drops the waiting rows too.
  view->pauseitem->trigger();
  sr.rqversion();
  rows();
  view->Clearall();
  EXPECT_EQ(view->windowTitle(), "Q9 Communications View \u2014 paused, 0 new");
  view->pauseitem->trigger();
  EXPECT_TRUE(rows().empty());
}

// Space pauses from anywhere in the view. After a click on Clear or Close,
// Space pauses and neither clears again nor hides the view; Enter presses a
// button Tab reached; "show Cyclic" reached by Tab toggles with Space.
TEST_F(Q9viewTest, SpacePausesAndNeverPressesAButton) {
  view->show();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  view->q9list->setFocus();
  const auto space = [] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCoreApplication::processEvents();
  };
  for (QPushButton* button : {view->BevelButton2, view->BevelButton1}) {
    SCOPED_TRACE(button->text().toStdString());
    view->show();
    QTest::mouseClick(button, Qt::LeftButton);
    view->show();
    sr.rqversion();
    EXPECT_EQ(rows().size(), 1u);
    space();
    EXPECT_TRUE(view->pauseitem->isChecked());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(rows().size(), 1u);
    space();
    EXPECT_FALSE(view->pauseitem->isChecked());
    view->Clearall();
  }

  sr.rqversion();
  rows();
  view->BevelButton2->setFocus(Qt::TabFocusReason);
  space();
  EXPECT_TRUE(view->pauseitem->isChecked());
  EXPECT_EQ(rows().size(), 1u);
  view->pauseitem->trigger();
  QTest::keyClick(view->BevelButton2, Qt::Key_Return);
  EXPECT_TRUE(rows().empty());

  view->cyshow->setFocus(Qt::TabFocusReason);
  space();
  EXPECT_TRUE(view->cyshow->lit);
  EXPECT_TRUE(sr.showcyclic);
  EXPECT_FALSE(view->pauseitem->isChecked());
  QTest::qWait(150);  // a press right after the release would be the desktop's repeat
  space();
  EXPECT_FALSE(view->cyshow->lit);
  // Held down, with repeats the desktop does not mark, it toggles once.
  const auto send = [&](QEvent::Type type) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(view->cyshow, &event);
  };
  QTest::qWait(150);
  send(QEvent::KeyPress);
  for (int i = 0; i < 3; ++i) {
    send(QEvent::KeyRelease);
    send(QEvent::KeyPress);
  }
  send(QEvent::KeyRelease);
  EXPECT_TRUE(view->cyshow->lit);
}

// Shift+F10 opens the list's context menu, as the Menu key does.
TEST_F(Q9viewTest, ShiftF10OpensTheListsMenu) {
  view->show();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  view->q9list->setFocus();
  QStringList items;
  QTimer::singleShot(0, [&items] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text();
      menu->close();
    }
  });
  QTest::keyClick(view->q9list, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(items, (QStringList{"Pause", "Copy", "Show Times", "Times as Gaps", "Show Meanings",
                                "Save As…"}));
}

TEST_F(Q9viewTest, CopyPutsTheSelectedRowsOldestFirstOnTheClipboardAsShown) {
  view->show();
  sr.q9kdown(5);
  sr.buildrq(false);
  receive("11 B0 01 C2");
  sr.rqversion();
  rows();
  QTableView& list = *view->q9list;
  // Rows 0 (newest) and 2 (oldest), chosen as a user would; only the frame column is shown.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(0, 0)).center());
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list.visualRect(list.model()->index(2, 0)).center());
  list.setFocus();
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "02 B8 05 00 BF \n00 B3 B3 \n");

  // The context menu's item copies the columns shown then, the time as a gap when gaps are.
  view->ShowTimes(true);
  view->TimesAsGaps(true);
  view->ShowMeanings(true);
  list.selectionModel()->select(list.model()->index(1, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->copyitem->trigger();
  const QString copied = QGuiApplication::clipboard()->text();
  const QAbstractItemModel& model = *list.model();
  EXPECT_EQ(copied, model.index(1, 0).data().toString() + "\tRx-11 B0 01 C2 \tchunk request\n");
  EXPECT_TRUE(copied.contains(QRegularExpression(R"(^\+\d+\.\d{3} s\t)"))) << copied.toStdString();
}

// Past the most rows Copy takes without asking, a box offers Save As in its place.
TEST_F(Q9viewTest, ALargeCopyAsksAndOffersSaveAs) {
  testing::scripteddialogs dialogs;
  testing::recordingboxes boxes;
  dialogs.docs = folder.path();
  view->setsaving(dialogs, boxes, [] { return std::string("None"); });
  view->show();
  const auto frame = hex("00 B3 B3");
  for (std::size_t i = 0; i <= kMostCopiedRows; ++i) view->Disp_mb(frame);
  rows();
  view->q9list->selectAll();
  QGuiApplication::clipboard()->setText("before");

  boxes.choices = {"Cancel"};
  view->Copy();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Copy 100,001 rows to the clipboard?");
  EXPECT_EQ(boxes.offered[0], (std::vector<std::string>{"Save As\u2026", "Copy Anyway", "Cancel"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

  const auto file = folder.path() / "log.txt";
  dialogs.answers.push_back(file);
  boxes.choices = {"Save As\u2026"};
  view->Copy();
  EXPECT_EQ(dialogs.saved.size(), 1u);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  std::ifstream in(file);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, kMostCopiedRows + 2);  // the header and every row

  boxes.choices = {"Copy Anyway"};
  view->Copy();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_EQ(copied.size(), static_cast<qsizetype>((kMostCopiedRows + 1) * 10));
  EXPECT_TRUE(copied.startsWith("00 B3 B3 \n"));

  // Exactly the most rows go without a question.
  view->q9list->selectionModel()->select(
      QItemSelection(view->q9list->model()->index(1, 0),
                     view->q9list->model()->index(static_cast<int>(kMostCopiedRows), 0)),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->Copy();
  EXPECT_EQ(boxes.texts.size(), 3u);
  EXPECT_EQ(QGuiApplication::clipboard()->text().size(),
            static_cast<qsizetype>(kMostCopiedRows * 10));
}

TEST_F(Q9viewTest, SaveAsWritesEveryRowUnderAHeaderWithThePort) {
  testing::scripteddialogs dialogs;
  testing::recordingboxes boxes;
  dialogs.docs = folder.path();
  view->setsaving(dialogs, boxes, [] { return std::string("/dev/ttyUSB7"); });
  view->show();
  view->pauseitem->trigger();  // rows waiting behind a pause are saved too
  sr.q9kdown(5);
  sr.buildrq(false);
  receive("11 B0 01 C2");
  rows();

  const auto file = folder.path() / "log.txt";
  dialogs.answers.push_back(file);
  view->saveasitem->trigger();
  ASSERT_EQ(dialogs.saved.size(), 1u);
  EXPECT_EQ(dialogs.saved[0].folder, folder.path());
  EXPECT_EQ(dialogs.saved[0].extension, "txt");
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("Q9 traffic on port /dev/ttyUSB7, saved 20")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("\tTx\t02 B8 05 00 BF\tkey 05 press")) << lines[1];
  EXPECT_TRUE(lines[2].ends_with("\tRx\t11 B0 01 C2\tchunk request")) << lines[2];
  EXPECT_TRUE(boxes.texts.empty());

  // A cancel does nothing; a file that cannot be written is told.
  view->saveasitem->trigger();
  EXPECT_EQ(dialogs.saved.size(), 2u);
  dialogs.answers.push_back(folder.path() / "no" / "such.txt");
  view->saveasitem->trigger();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_TRUE(boxes.texts[0].starts_with("The traffic could not be saved to ")) << boxes.texts[0];
}

// The view over a real serial link on the fake port, with the dispatcher:
// what the program itself wires together.
struct Q9viewLinkTest : ::testing::Test, testing::linkparts {
  q9sr sr{link};
  testing::recordingconsumer consumer;
  dispatcher dispatch{sr, consumer, link.arrivals};
  std::unique_ptr<q9view> view;

  void SetUp() override {
    view = std::make_unique<q9view>(sr, settings);
    view->follow(sr.road(), link.arrivals);
    view->followlink(link);
    port.portnames();
    view->show();
  }
  // The hex text with its checksum appended.
  static std::string withsum(std::string_view text) {
    const auto bytes = hex(text);
    return std::string(text) + " " + testing::tohex(std::vector<uint8_t>{checksum(bytes)});
  }
  // Rows top first as "text | meaning".
  std::vector<std::string> rows() {
    QCoreApplication::processEvents();
    std::vector<std::string> texts;
    const QAbstractItemModel* model = view->q9list->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      const QModelIndex i = model->index(r, 0);
      texts.push_back(i.data().toString().toStdString() + "| " +
                      i.data(Qt::ToolTipRole).toString().toStdString());
    }
    return texts;
  }
};

constexpr const char* kLed =
    "14 B9 0A 01 00 00 D8";  // a poll's reply, listed only with "show Cyclic"

// What went wrong on the way in is listed with "show Cyclic" dark, as
// received bytes, the error first in its meaning and drawn in the error's colour.
TEST_F(Q9viewLinkTest, FramesThatWentWrongAreListedAsErrors) {
  struct Case {
    const char* name;
    std::string read;
    std::string row;
  };
  const std::string slice = withsum("1A B2 00 3C 01 02 03 04 05 06 07 08");
  const std::vector<Case> cases = {
      {"bad checksum", std::string(kLed) + " 14 B9 0A 01 00 00 D9",
       "Rx-14 B9 0A 01 00 00 D9 | error: bad checksum, dropped; LED report: key 00 lit (bad "
       "checksum)"},
      {"stray bytes", std::string("40 ") + kLed, "Rx-40 | error: stray bytes, skipped"},
      {"no cell", withsum("13 B9 0C 41 42"),
       "Rx-" + withsum("13 B9 0C 41 42") +
           " | error: no display line 0C on this panel, not shown; "},
      {"out of range", slice, "Rx-" + slice + " | error: out of range, not handled; "},
  };
  port.deliver(kLed);  // a frame is due from here on
  for (const auto& c : cases) {
    view->Clearall();
    try {
      port.deliver(c.read + " " + kLed + " " + kLed + " " + kLed);
    } catch (const std::out_of_range&) {
      // The application's handler tells the user; the row is what matters here.
    }
    const auto listed = rows();
    ASSERT_EQ(listed.size(), 1u) << c.name;
    EXPECT_TRUE(listed[0].starts_with(c.row)) << c.name << ": " << listed[0];
    const QModelIndex top = view->q9list->model()->index(0, 0);
    EXPECT_EQ(top.data(Qt::ForegroundRole).value<QColor>(), QColor(0xB0, 0x00, 0x20)) << c.name;
  }
}

// A frame's time is when its bytes were read, not when it was listed.
TEST_F(Q9viewLinkTest, ReceivedRowsTakeTheTimeTheirBytesWereRead) {
  sr.showcyclic = true;
  port.readat = 1'234'567;
  port.deliver(kLed);
  rows();
  EXPECT_EQ(view->q9list->model()->rowCount(), 1);
  view->ShowTimes(true);
  EXPECT_EQ(view->q9list->model()->index(0, 0).data().toString(), "+1.234 s");
}

// Frames no port took say so; the port's openings and its loss are rows of
// their own; the saved header names every port the rows came through.
TEST_F(Q9viewLinkTest, NotSentFramesAndPortEventsAreRowsAndTheHeaderNamesEveryPort) {
  testing::scripteddialogs dialogs;
  testing::recordingboxes saveboxes;
  view->setsaving(dialogs, saveboxes, [this] { return link.portname; });
  sr.q9kdown(5);
  sr.buildrq(false);
  link.portopen(0);
  sr.rqversion();
  port.opened = false;
  port.lost();
  link.portopen(1);
  sr.rqversion();
  link.portopen(-1);
  const std::vector<std::string> expected = {
      "no port open| no port open",
      "00 B3 B3 | revision request",
      "port ttyS0 opened| port ttyS0 opened",
      "port lost| port lost",
      "00 B3 B3 | revision request",
      "port ttyUSB0 opened| port ttyUSB0 opened",
      "02 B8 05 00 BF | key 05 press; not sent: no port",
  };
  EXPECT_EQ(rows(), expected);
  const QAbstractItemModel* model = view->q9list->model();
  EXPECT_TRUE(model->index(6, 0).data(Qt::ForegroundRole).value<QColor>().isValid());
  EXPECT_FALSE(model->index(5, 0).data(Qt::ForegroundRole).isValid());
  EXPECT_TRUE(model->index(5, 0).data(Qt::FontRole).value<QFont>().italic());

  const auto file = folder.path() / "log.txt";
  dialogs.answers.push_back(file);
  view->saveasitem->trigger();
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_TRUE(lines[0].starts_with("Q9 traffic on ports ttyUSB0 and ttyS0, saved 20")) << lines[0];
  EXPECT_NE(lines[0].find(", times since 20"), std::string::npos) << lines[0];
  EXPECT_TRUE(lines[2].ends_with("\tPort\t\tport ttyUSB0 opened")) << lines[2];

  // After Clear, only the ports of the rows since.
  view->Clearall();
  link.portopen(1);
  sr.rqversion();
  dialogs.answers.push_back(file);
  view->saveasitem->trigger();
  std::ifstream again(file);
  std::string header;
  std::getline(again, header);
  EXPECT_TRUE(header.starts_with("Q9 traffic on port ttyS0, saved 20")) << header;
}

// Scrolled away from the newest row, the rows on screen stay where they are
// as rows come in, also when they come in a burst after a pause; at the
// newest row the list shows each new row as it comes.
TEST_F(Q9viewLinkTest, TheListHoldsStillWhenScrolledAndFollowsAtTheTop) {
  view->resize(544, 365);
  link.portopen(0);
  for (int i = 0; i < 200; ++i) sr.q9kdown(i % 60), sr.buildrq(false);
  rows();
  QScrollBar* bar = view->q9list->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  sr.rqversion();
  rows();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(view->q9list->indexAt(QPoint(5, 5)).data().toString(), "00 B3 B3 ");

  bar->setValue(40);
  const QModelIndex before = view->q9list->indexAt(QPoint(5, 5));
  const std::string shown = before.data().toString().toStdString() +
                            before.data(Qt::ToolTipRole).toString().toStdString();
  sr.rqversion();
  sr.rqversion();
  rows();
  EXPECT_EQ(bar->value(), 42);
  view->Pause(true);
  for (int i = 0; i < 30; ++i) sr.rqversion();
  view->Pause(false);
  rows();
  EXPECT_EQ(bar->value(), 72);
  const QModelIndex after = view->q9list->indexAt(QPoint(5, 5));
  EXPECT_EQ(
      after.data().toString().toStdString() + after.data(Qt::ToolTipRole).toString().toStdString(),
      shown);
}

}  // namespace
}  // namespace kx90
