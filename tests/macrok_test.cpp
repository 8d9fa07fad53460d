/*
 * Exercises macrok, the painted panel key, through its outlines, LED, caption layout, colour
 * names, stored settings, and the key frames it hands to q9sr. Most tests build one key over a
 * temporary config, a recording writer and the one-macro list. An ownerlog records each owner
 * callback in order, and checks compare grabbed pixels, recorded calls or the frames the writer
 * got. Press and release frames wait in sr.q9next and reach the writer only when buildrq runs, so
 * tests drain that queue before reading link.frames. Editor writes, by contrast, go straight to
 * the writer.
 */
#include "panel/macrok.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/q9sr.h"
#include "settings/config.h"
#include "support/fakes.h"
#include "support/qtwait.h"

namespace kx90 {
namespace {

using testing::recordingwriter;
using testing::tempfolder;
using testing::tohex;

// The outline colour is taken from the class itself, so the pixel checks follow any change to it.
constexpr uint32_t kGrey = macrok::kGrey;

// Records every owner callback as text, so a test can compare the exact order in which a key
// consulted its owner.
class ownerlog : public macrokowner {
 public:
  std::vector<std::string> calls;
  bool locked = false;
  // What openeditor hands back; the rows below use nullopt for an editor that was cancelled.
  std::optional<int32_t> answer;

  // Names the key by mname and Index, so "action macrokey5" identifies key 5 of the macrokey
  // family.
  void action(macrok& key) override {
    calls.push_back("action " + key.mname + std::to_string(key.Index));
  }
  bool Macrolocked() override {
    calls.push_back("Macrolocked");
    return locked;
  }
  std::optional<int32_t> openeditor(macrok& key) override {
    calls.push_back("openeditor " + std::to_string(key.tag));
    return answer;
  }
};

// Macro 7 is known; every other code is answered as by an empty list.
class onemacro : public emptymacros {
 public:
  std::string getcaption(int32_t code) const override {
    return code == 7 ? "Prev cue" : emptymacros::getcaption(code);
  }
  std::string getcolor(int32_t code) const override {
    return code == 7 ? "red" : emptymacros::getcolor(code);
  }
};

// Masks off the alpha byte so pixels compare against plain 0xRRGGBB values.
uint32_t px(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

// A 65 by 65 key numbered 5 whose tag is stored under "macrokey5". It has the one-macro list and a
// recording owner.
struct MacrokTest : ::testing::Test {
  tempfolder folder;
  config settings{folder.path()};
  recordingwriter link;
  q9sr sr{link};
  onemacro macros;
  ownerlog owner;
  macrok key{sr, settings, "macrokey", 5};

  void SetUp() override {
    settings.initconfig("KX-90");
    key.setmacros(macros);
    key.setowner(&owner);
    key.mname = "macrokey";
    // setheight(65) gives textsize 13, which the caption and baseline tests rely on; it comes
    // after resize so the height it sets wins.
    key.resize(65, 65);
    key.setheight(65);
  }
  QImage shot() { return key.grab().toImage(); }
};

TEST_F(MacrokTest, BorderDrawsTwoGreyOutlinesAroundAnInsetBody) {
  key.bgcolor = 0x00FF40;
  const QImage image = shot();
  // Across the left edge and, mirrored, the right edge: 3 grey, the body's first pixel,
  // 3 grey of the inner outline, then body.
  const std::vector<uint32_t> want = {kGrey, kGrey, kGrey, 0x00FF40, kGrey, kGrey, kGrey, 0x00FF40};
  // Index i walks inward from each of the four edges along the key's middle, so one table covers
  // all sides. 64 - i is the mirror, since a 65 pixel key ends at 64.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(px(image, i, 40), want[i]);
    EXPECT_EQ(px(image, 64 - i, 40), want[i]);
    EXPECT_EQ(px(image, 30, i), want[i]);
    EXPECT_EQ(px(image, 30, 64 - i), want[i]);
  }
  EXPECT_EQ(px(image, 0, 0), kGrey);  // square corners with rad 0
  // (4,4) is where the inner outlines of the top and left edges cross.
  EXPECT_EQ(px(image, 4, 4), kGrey);

  // With the border off, the body colour reaches every edge pixel, corners included.
  key.border = false;
  const QImage plain = shot();
  for (const QPoint p : {QPoint(0, 0), QPoint(1, 40), QPoint(5, 40), QPoint(64, 64)}) {
    EXPECT_EQ(px(plain, p.x(), p.y()), 0x00FF40u) << p.x() << "," << p.y();
  }
}

TEST_F(MacrokTest, LedDotAndRingSitEighteenPixelsFromTheRightEdge) {
  // A wider key, so the probes show the LED is placed from the right edge and not from the middle
  // or the left.
  key.resize(90, 65);
  key.border = false;    // the inner outline would cover the top of the ring
  key.setcolor("Grey");  // lit LED in the body colour
  const int left = 90 - 18;
  const QImage dark = shot();
  struct probe {
    int x, y;
    uint32_t want;
  };
  // For each edge of the ring, the pixel just beyond it is body, so the dot and ring fit within
  // that box.
  for (const probe p : std::vector<probe>{
           {left + 5, 11, kGrey},      // dot centre
           {left + 5, 5, kGrey},       // top of the ring
           {left + 11, 11, kGrey},     // right of the ring
           {left + 5, 16, kGrey},      // bottom of the ring
           {left + 5, 4, 0x909090},    // above it: body
           {left + 12, 11, 0x909090},  // right of it: body
           {left - 1, 11, 0x909090},   // left of it: body
           {left + 5, 17, 0x909090},   // below it: body
       }) {
    EXPECT_EQ(px(dark, p.x, p.y), p.want) << p.x - left << "," << p.y;
  }

  // Lit, the dot takes ledcolor. For grey that equals its body, for silver it is 0xD5D5D5, and for
  // red it is yellow, while the ring stays grey.
  key.setlit(true);
  EXPECT_EQ(px(shot(), left + 5, 11), 0x909090u);
  key.setcolor("silver");
  EXPECT_EQ(px(shot(), left + 5, 11), 0xD5D5D5u);
  key.setcolor("red");
  const QImage red = shot();
  EXPECT_EQ(px(red, left + 5, 11), 0xFFFF00u);
  // A point between the dot's centre and the ring is also yellow, so the lit dot fills the ring's
  // interior.
  EXPECT_EQ(px(red, left + 9, 8), 0xFFFF00u);
  EXPECT_EQ(px(red, left + 5, 5), kGrey);

  // With fled off, nothing is drawn where the dot and ring were; the body colour shows through.
  key.fled = false;
  const QImage none = shot();
  EXPECT_EQ(px(none, left + 5, 11), 0xFF0000u);
  EXPECT_EQ(px(none, left + 5, 5), 0xFF0000u);
}

// The caption as the geometry places it, drawn by the test itself with the key's font.
QImage expectedcaption(const macrok& key, const std::vector<std::pair<std::string, int>>& lines) {
  QImage image(key.width(), key.height(), QImage::Format_RGB32);
  image.fill(QColor(static_cast<QRgb>(key.bgcolor)));
  QPainter p(&image);
  p.setFont(key.captionfont());
  p.setPen(QColor(static_cast<QRgb>(key.Textcolor)));
  const QFontMetrics m = p.fontMetrics();
  for (const auto& [text, baseline] : lines) {
    const QString s = QString::fromStdString(text);
    p.drawText(QPoint(static_cast<int>((key.width() - m.horizontalAdvance(s)) / 2.0), baseline), s);
  }
  return image;
}

// Counts differing pixels instead of stopping at the first one, so a failure shows how far off the
// layout is.
void expectsameimage(const QImage& got, const QImage& want) {
  ASSERT_EQ(got.size(), want.size());
  int differing = 0;
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x) differing += px(got, x, y) != px(want, x, y);
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(MacrokTest, CaptionsSitOnTheComputedBaselinesCentred) {
  // Border and LED off, so only the body and caption are drawn, as in the reference image.
  key.border = false;
  key.fled = false;
  key.Textcolor = 0x0000FF;
  struct row {
    int height;
    std::string caption;
    std::vector<std::string> lines;
  };
  const std::vector<row> rows = {
      {65, "Esc", {"Esc"}},     {65, "Next cue", {"Next", "cue"}},
      {75, "Enter", {"Enter"}}, {93, "Prev cue", {"Prev", "cue"}},
      {65, " x", {" x"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.caption);
    key.resize(80, r.height);
    key.setheight(r.height);
    key.setcaption(r.caption);
    const int H = r.height;
    const int ts = key.textsize;
    // Integer division: for H 65 the shift is -8, for H 93 it is -11.
    const int yoff = -(H / 8);
    std::vector<std::pair<std::string, int>> want;
    int last = 0;
    if (r.lines.size() == 2) {
      // For H 65 and ts 13: 13 + 10 + 39 / 2 = 42.5, truncated to 42. The lines are drawn at 42 -
      // 8 = 34 and 42 + 13 - 8 = 47, as the worked example below expects.
      const int b1 = static_cast<int>(ts + 10 + (H - 2.0 * ts) / 2);
      want = {{r.lines[0], b1 + yoff}, {r.lines[1], b1 + ts + yoff}};
      last = b1 + ts;
    } else {
      // For H 65 and ts 13: (65 + 13) / 2 = 39, drawn at 39 - 8 + 10 = 41.
      const int b = static_cast<int>((H + ts) / 2.0);
      want = {{r.lines[0], b + yoff + 10}};
      last = b;
    }
    expectsameimage(shot(), expectedcaption(key, want));
    // setcaption leaves CenterY at the last baseline before the shift, e.g. 55 for a two-line
    // caption at H 65. This differs from the value setheight alone gives.
    EXPECT_EQ(key.CenterY, last);
  }
}

TEST_F(MacrokTest, SixtyFiveKeyBaselinesMatchTheWorkedExample) {
  key.border = false;
  key.fled = false;
  key.setcaption("Esc");
  expectsameimage(shot(), expectedcaption(key, {{"Esc", 41}}));
  key.setcaption("Next cue");
  expectsameimage(shot(), expectedcaption(key, {{"Next", 34}, {"cue", 47}}));
}

TEST_F(MacrokTest, SetcaptionSplitsAtTheFirstBlankIgnoringCaseOnlyChanges) {
  struct row {
    std::string caption;
    bool twoline;
    std::string caption1;
    std::string caption2;
  };
  const std::vector<row> rows = {
      {"Prev cue", true, "Prev", "cue"},   {"Enter", false, "", "Enter"}, {" x", false, "", "x"},
      {"Next  cue", true, "Next", " cue"}, {"", false, "", ""},
  };
  // Starts from a different caption, so the first row really changes it.
  key.setcaption("something else");
  for (const row& r : rows) {
    SCOPED_TRACE(r.caption);
    key.setcaption(r.caption);
    EXPECT_EQ(key.caption, r.caption);
    EXPECT_EQ(key.twoline, r.twoline);
    EXPECT_EQ(key.caption1, r.caption1);
    EXPECT_EQ(key.caption2, r.caption2);
  }
  // "ENTER" differs from "Enter" only in case, so the stored caption stays as first written.
  key.setcaption("Enter");
  key.setcaption("ENTER");
  EXPECT_EQ(key.caption, "Enter");
}

TEST_F(MacrokTest, ColourNamesMatchWithoutCaseAndUnknownNamesChangeNothing) {
  struct row {
    std::string name;
    uint32_t body, text, led;
  };
  const std::vector<row> rows = {
      {"red", 0xFF0000, 0xFFFFFF, 0xFFFF00},       {"GREEN", 0x00FF00, 0x000000, 0xFFFF00},
      {"lime", 0x00FF00, 0x000000, 0xFFFF00},      {"Blue", 0x0000FF, 0xFFFFFF, 0xFFFF00},
      {"teal", 0x008080, 0xFFFFFF, 0xFFFF00},      {"grey", 0x909090, 0xFFFFFF, 0x909090},
      {"YELLOW", 0xFFFF00, 0x0000FF, 0xFFFFFF},    {"Silver", 0xD5D5D5, 0x0000FF, 0xD5D5D5},
      {"LightGrey", 0xD0D0D0, 0x0000FF, 0xD5D5D5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A sentinel in all three fields shows that each one is written by every known name.
    key.bgcolor = key.Textcolor = key.ledcolor = 0x123456;
    key.setcolor(r.name);
    EXPECT_EQ(key.bgcolor, r.body);
    EXPECT_EQ(key.Textcolor, r.text);
    EXPECT_EQ(key.ledcolor, r.led);
  }
  // Misspelt, empty and padded names all leave the colours that teal set.
  for (const std::string unknown : {"White", "gray", "", "red "}) {
    SCOPED_TRACE(unknown);
    key.setcolor("teal");
    key.setcolor(unknown);
    EXPECT_EQ(key.bgcolor, 0x008080u);
    EXPECT_EQ(key.Textcolor, 0xFFFFFFu);
    EXPECT_EQ(key.ledcolor, 0xFFFF00u);
  }
}

TEST_F(MacrokTest, SetheightDerivesTextSizeAndDropsArcsOnTinyKeys) {
  // setheight changes only the height; the width of 70 must survive every row.
  key.resize(70, 10);
  // Every row fits height / 5 truncated: 65 gives 13, 93 gives 18, and 12 gives 2. The corner
  // radius drops to 0 only below 13. CenterY for 65 is (260 + 52) / 8 = 39.
  for (const auto& [h, size] :
       std::vector<std::pair<int, int>>{{65, 13}, {75, 15}, {80, 16}, {93, 18}, {13, 2}, {12, 2}}) {
    SCOPED_TRACE(h);
    key.rad = 10;
    key.setheight(h);
    EXPECT_EQ(key.height(), h);
    EXPECT_EQ(key.width(), 70);
    EXPECT_EQ(key.textsize, size);
    EXPECT_EQ(key.rad, h < 13 ? 0 : 10);
    EXPECT_EQ(key.CenterY, (4 * h + 4 * size) / 8);
  }
}

TEST_F(MacrokTest, FontNamesFallBackToInstalledFaces) {
  // Where Tahoma is not installed the lower-case name may resolve to DejaVu Sans; either is
  // accepted.
  key.Textfont = "tahoma";
  const QString sans = QFontInfo(key.captionfont()).family();
  EXPECT_TRUE(sans == "Tahoma" || sans == "DejaVu Sans") << sans.toStdString();
  key.Textfont = "courier";
  EXPECT_TRUE(QFontInfo(key.captionfont()).fixedPitch());
  key.Textfont = "System";
  // "System" comes out bold even with Bold cleared.
  key.Bold = false;
  EXPECT_TRUE(QFontInfo(key.captionfont()).bold());
  key.textsize = 15;
  // The caption font's pixel size follows textsize directly.
  EXPECT_EQ(QFontInfo(key.captionfont()).pixelSize(), 15);
}

TEST_F(MacrokTest, PlainClickQueuesPressTogglesLedAndReleasesOnlyWithLed) {
  key.lit = false;
  // The press queues a frame, lights the key and calls the owner's action, but writes nothing yet.
  QTest::mousePress(&key, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_TRUE(link.frames.empty());  // deferred to the next idle tick
  EXPECT_EQ(tohex(sr.q9next.back()), "02 B8 05 00 BF");
  EXPECT_TRUE(key.lit);
  // buildrq sends the queued press, so the release can be checked as the newest queued frame.
  sr.buildrq(false);
  QTest::mouseRelease(&key, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(tohex(sr.q9next.back()), "02 B8 05 01 C0");
  sr.buildrq(false);
  EXPECT_EQ(link.frames, (std::vector<std::string>{"02 B8 05 00 BF", "02 B8 05 01 C0"}));
  EXPECT_EQ(owner.calls, std::vector<std::string>{"action macrokey5"});

  link.frames.clear();
  // Without a LED a press leaves lit as it was, and the release queues nothing.
  key.fled = false;
  QTest::mousePress(&key, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_TRUE(key.lit);  // untouched
  sr.buildrq(true);
  QTest::mouseRelease(&key, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_TRUE(sr.q9next.empty());
  EXPECT_EQ(link.frames, std::vector<std::string>{"02 B8 05 00 BF"});
}

TEST_F(MacrokTest, ContextualClickFollowsTagAndLockRules) {
  struct row {
    std::string name;
    int32_t tag;
    bool fmacro;
    bool locked;
    std::optional<int32_t> answer;
    std::vector<std::string> calls;
    int32_t tagafter;
    std::vector<std::string> frames;
    std::string stored;
  };
  // Tag -2 opens the editor only when fmacro is set, then on macro 0 with no lock check. Tag 0
  // also skips the lock. A code returned by the editor is stored under macrokey5 and written
  // straight to the writer, never queued as a key press.
  const std::vector<row> rows = {
      {"no editor on this key", -2, false, false, 9, {"action macrokey5"}, -2, {}, ""},
      {"never set opens on 0 even locked",
       -2,
       true,
       true,
       std::nullopt,
       {"action macrokey5", "openeditor 0"},
       0,
       {},
       ""},
      {"locked refuses a set key",
       7,
       true,
       true,
       9,
       {"action macrokey5", "Macrolocked"},
       7,
       {},
       ""},
      {"unlocked assigns and writes",
       7,
       true,
       false,
       9,
       {"action macrokey5", "Macrolocked", "openeditor 7"},
       9,
       {"03 B1 01 05 09 C3"},
       "9"},
      {"macro 0 skips the lock",
       0,
       true,
       true,
       3,
       {"action macrokey5", "openeditor 0"},
       3,
       {"03 B1 01 05 03 BD"},
       "3"},
      {"cancel changes nothing",
       7,
       true,
       false,
       std::nullopt,
       {"action macrokey5", "Macrolocked", "openeditor 7"},
       7,
       {},
       ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh settings folder per row, so "stored" starts empty and shows only what this row
    // wrote.
    tempfolder fresh;
    config store(fresh.path());
    store.initconfig("KX-90");
    macrok k(sr, store, "macrokey", 5);
    k.mname = "macrokey";
    k.setowner(&owner);
    k.setmacros(macros);
    k.tag = r.tag;
    k.fmacro = r.fmacro;
    owner.calls.clear();
    owner.locked = r.locked;
    owner.answer = r.answer;
    link.frames.clear();

    // A complete right click; neither half may queue a key frame or light the key.
    QTest::mousePress(&k, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&k, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(owner.calls, r.calls);
    EXPECT_EQ(k.tag, r.tagafter);
    EXPECT_EQ(link.frames, r.frames);
    EXPECT_EQ(store.getstring("macrokey5"), r.stored);
    EXPECT_TRUE(sr.q9next.empty());  // never a key request
    EXPECT_FALSE(k.lit);
  }
}

TEST_F(MacrokTest, SettagTakesCaptionAndColourAndAlwaysStores) {
  // Macro 7 supplies the caption "Prev cue", which splits into two lines, and a red body. textsize
  // stays the 13 that setheight gave.
  key.settag(7);
  EXPECT_EQ(key.caption, "Prev cue");
  EXPECT_TRUE(key.twoline);
  EXPECT_EQ(key.bgcolor, 0xFF0000u);
  EXPECT_EQ(key.textsize, 13);
  EXPECT_EQ(settings.getint0("macrokey5"), 7);

  // Settag with the same code writes the setting again, replacing 99, but leaves the edited
  // caption alone.
  settings.putconfig("macrokey5", 99);
  key.setcaption("Changed");
  key.settag(7);  // unchanged: stored again, caption left alone
  EXPECT_EQ(settings.getint0("macrokey5"), 7);
  EXPECT_EQ(key.caption, "Changed");

  // -1 shows "Macro?" and keeps the red body from before.
  key.settag(-1);
  EXPECT_EQ(key.caption, "Macro?");
  EXPECT_EQ(key.bgcolor, 0xFF0000u);
  EXPECT_EQ(settings.getstring("macrokey5"), "-1");

  // An unknown code is shown as its number on the silver body 0xD5D5D5.
  key.settag(12);  // a code the list does not hold
  EXPECT_EQ(key.caption, "12");
  EXPECT_EQ(key.bgcolor, 0xD5D5D5u);
}

TEST_F(MacrokTest, OpenRestoresFontAndTagFromTheSettings) {
  struct row {
    std::string stored;  // "" = no entry
    int32_t tag;
    std::string caption;
  };
  const std::vector<row> rows = {
      {"7", 7, "Prev cue"}, {"", 0, "0"}, {"-1", -1, "Caption"},  // -1 stays invisible
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.stored);
    tempfolder fresh;
    config store(fresh.path());
    store.initconfig("KX-90");
    // An empty base font falls back to Tahoma in Event_Open.
    store.putconfig("basefont", "");
    if (!r.stored.empty()) store.putconfig("numbk3", r.stored);
    // Constructed as numbk 3, so Event_Open reads and writes the "numbk3" entry and sets mname
    // from the constructor.
    macrok k(sr, store, "numbk", 3);
    k.setmacros(macros);
    k.caption = "Caption";
    k.resize(75, 75);
    k.Event_Open();
    EXPECT_EQ(k.mname, "numbk");
    EXPECT_EQ(k.Textfont, "Tahoma");
    EXPECT_EQ(k.tag, r.tag);
    EXPECT_EQ(k.caption, r.caption);
    // Event_Open writes the tag back, so a missing entry becomes a stored 0.
    EXPECT_EQ(store.getint0("numbk3"), r.tag);
  }
}

TEST_F(MacrokTest, Write2kx90SendsTheTagAsOneByte) {
  key.tag = 9;
  key.write2kx90();
  // -1 goes out as its low byte, 0xFF.
  key.tag = -1;
  key.write2kx90();
  EXPECT_EQ(link.frames, (std::vector<std::string>{"03 B1 01 05 09 C3", "03 B1 01 05 FF B9"}));
}

class paintcounter : public QObject {
 public:
  int paints = 0;
  // Returns false so paints still reach the key; it only counts them.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(MacrokTest, UnchangedLedOrCaptionCostsNoRepaint) {
  paintcounter counter;
  key.setcaption("Enter");
  key.installEventFilter(&counter);
  key.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&key));
  // Waits for the first paint, then lets the repaints from showing settle before counting starts.
  ASSERT_TRUE(testing::waitfor([&] { return counter.paints > 0; }));
  testing::spin(30);

  counter.paints = 0;
  // The LED is already off and the caption changes only in case, so neither may schedule a paint.
  key.setlit(false);
  key.setcaption("ENTER");
  testing::spin(50);
  EXPECT_EQ(counter.paints, 0);

  // A real change must repaint, which shows the counter still works.
  key.setlit(true);
  EXPECT_TRUE(testing::waitfor([&] { return counter.paints > 0; }));
  counter.paints = 0;
  key.setcaption("Prev cue");
  EXPECT_TRUE(testing::waitfor([&] { return counter.paints > 0; }));
  key.hide();
}

// Whatever takes the mouse from a held key, the keyboard gets the release
// once, before anything else can happen, and the late button-up adds none.
TEST(MacrokHeld, EveryPressThatWentOutGetsItsRelease) {
  // Four ways the mouse is taken from a key held down with the left button.
  struct taker {
    const char* name;
    std::function<void(QWidget& top, macrok& key)> take;
  };
  const std::vector<taker> takers = {
      {"right click opens the editor",
       [](QWidget&, macrok& key) { QTest::mousePress(&key, Qt::RightButton, {}, QPoint(9, 9)); }},
      {"window hidden", [](QWidget& top, macrok&) { top.hide(); }},
      {"modal window blocks it",
       [](QWidget& top, macrok&) {
         QEvent blocked(QEvent::WindowBlocked);
         QCoreApplication::sendEvent(&top, &blocked);
       }},
      {"window deactivated",
       [](QWidget& top, macrok&) {
         QEvent off(QEvent::WindowDeactivate);
         QCoreApplication::sendEvent(&top, &off);
       }},
  };
  for (const auto& t : takers) {
    SCOPED_TRACE(t.name);
    tempfolder folder;
    config settings{folder.path()};
    settings.initconfig("KX-90");
    recordingwriter link;
    q9sr sr{link};
    ownerlog owner;
    QWidget top;
    // A child of top, so hiding, blocking or deactivating top reaches it; top deletes it.
    auto* key = new macrok(sr, settings, "macrokey", 5, &top);
    key->setowner(&owner);
    key->resize(65, 65);
    top.show();
    QTest::mousePress(key, Qt::LeftButton, {}, QPoint(9, 9));
    t.take(top, *key);
    // Both the press and its release are queued as soon as the mouse is taken.
    EXPECT_EQ(sr.q9next.size(), 2u);  // the release is queued before the editor opens
    QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(9, 9));
    while (!sr.q9next.empty()) sr.buildrq(true);
    // The later button-up adds no second release.
    EXPECT_EQ(link.frames, (std::vector<std::string>{"02 B8 05 00 BF", "02 B8 05 01 C0"}));
  }
}

}  // namespace
}  // namespace kx90

namespace kx90 {
namespace {

// Sends the event straight to the widget, whatever has the focus, and returns once it has been
// handled.
void sendkey(QWidget& w, QEvent::Type type, int key, bool autorepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, key, modifiers, QString(), autorepeat);
  QCoreApplication::sendEvent(&w, &event);
}

// Held from the keyboard, a key goes out as one press and one release, the
// same frames as a click, however long the desktop repeats the held key.
TEST_F(MacrokTest, SpaceOrEnterHeldIsOnePressAndOneRelease) {
  struct row {
    const char* name;
    int key;
    bool fled;
    bool marked;  // whether the desktop marks its repeats as such
    std::vector<std::string> frames;
  };
  const std::vector<std::string> both = {"02 B8 05 00 BF", "02 B8 05 01 C0"};
  const std::vector<row> rows = {
      {"Space", Qt::Key_Space, true, true, both},
      {"Return", Qt::Key_Return, true, true, both},
      {"keypad Enter", Qt::Key_Enter, true, true, both},
      {"Space, repeats not marked", Qt::Key_Space, true, false, both},
      // As with the mouse, a key without a LED sends no release.
      {"Space, no LED", Qt::Key_Space, false, false, {"02 B8 05 00 BF"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    key.fled = r.fled;
    key.lit = false;
    link.frames.clear();
    owner.calls.clear();
    sendkey(key, QEvent::KeyPress, r.key);
    // X11 reports a held key as release and press pairs. marked sets the autorepeat flag, and the
    // wait of half kRepeatGap between pairs stays inside the repeat gap.
    for (int i = 0; i < 3; ++i) {  // what a held key looks like on X11
      sendkey(key, QEvent::KeyRelease, r.key, r.marked);
      sendkey(key, QEvent::KeyPress, r.key, r.marked);
      QTest::qWait(macrok::kRepeatGap / 2);
    }
    // Twice the gap, so any release the key might still send on a timer would be queued by now.
    QTest::qWait(macrok::kRepeatGap * 2);
    while (!sr.q9next.empty()) sr.buildrq(true);
    EXPECT_EQ(link.frames.size(), 1u);  // still down
    sendkey(key, QEvent::KeyRelease, r.key);
    QTest::qWait(macrok::kRepeatGap * 2);
    while (!sr.q9next.empty()) sr.buildrq(true);
    EXPECT_EQ(link.frames, r.frames);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"action macrokey5"});
    // A press toggles lit only when the key has a LED.
    EXPECT_EQ(key.lit, r.fled);
  }
}

TEST_F(MacrokTest, AKeyHeldFromTheKeyboardComesUpWhenTheFocusLeaves) {
  QWidget top;
  auto* held = new macrok(sr, settings, "macrokey", 5, &top);
  auto* other = new macrok(sr, settings, "macrokey", 6, &top);
  held->resize(65, 65);
  other->setGeometry(70, 0, 65, 65);
  top.show();
  // Focus changes need an active window, so wait for it before moving the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  held->setFocus(Qt::TabFocusReason);
  sendkey(*held, QEvent::KeyPress, Qt::Key_Space);
  other->setFocus(Qt::TabFocusReason);
  sendkey(*other, QEvent::KeyRelease, Qt::Key_Space);  // the release goes to the new focus
  while (!sr.q9next.empty()) sr.buildrq(true);
  EXPECT_EQ(link.frames, (std::vector<std::string>{"02 B8 05 00 BF", "02 B8 05 01 C0"}));
}

// The Menu key (a keyboard context menu event from the platform) and
// Shift+F10 do what a right click does; other chords and repeats do not.
TEST_F(MacrokTest, MenuKeyAndShiftF10OpenTheEditorAsARightClickDoes) {
  struct row {
    const char* name;
    std::function<void()> send;
    bool opens;
  };
  const std::vector<row> rows = {
      {"Menu key",
       [&] {
         // A context menu event with the Keyboard reason is what the platform sends for the Menu
         // key.
         QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(32, 32), QPoint(32, 32));
         QCoreApplication::sendEvent(&key, &event);
       },
       true},
      {"Shift+F10", [&] { sendkey(key, QEvent::KeyPress, Qt::Key_F10, false, Qt::ShiftModifier); },
       true},
      {"Shift+F10 repeated",
       [&] { sendkey(key, QEvent::KeyPress, Qt::Key_F10, true, Qt::ShiftModifier); }, false},
      {"Ctrl+Shift+F10",
       [&] {
         sendkey(key, QEvent::KeyPress, Qt::Key_F10, false,
                 Qt::ShiftModifier | Qt::ControlModifier);
       },
       false},
      {"F10", [&] { sendkey(key, QEvent::KeyPress, Qt::Key_F10); }, false},
      // The right click's own context menu event must not open the editor twice.
      {"mouse context event",
       [&] {
         // A Mouse-reason event follows every right click; the key ignores it because the press
         // already opened the editor.
         QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(32, 32), QPoint(32, 32));
         QCoreApplication::sendEvent(&key, &event);
       },
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    key.tag = 7;
    owner.calls.clear();
    owner.answer = 9;
    link.frames.clear();
    r.send();
    if (r.opens) {
      // Tag 7 is not 0, so the lock is consulted before the editor opens.
      EXPECT_EQ(owner.calls,
                (std::vector<std::string>{"action macrokey5", "Macrolocked", "openeditor 7"}));
      EXPECT_EQ(key.tag, 9);
      // The editor's answer of 9 is written at once, as one frame.
      EXPECT_EQ(link.frames.size(), 1u);  // the new macro written to the keyboard
    } else {
      EXPECT_TRUE(owner.calls.empty());
      EXPECT_EQ(key.tag, 7);
    }
    EXPECT_TRUE(sr.q9next.empty());  // never a key press
  }
}

// The frame shows for focus from the keyboard only, and a mouse press
// anywhere takes it away; a click never gives a key the focus.
TEST_F(MacrokTest, FocusFrameOnlyForTheKeyboard) {
  QWidget top;
  auto* first = new macrok(sr, settings, "macrokey", 5, &top);
  auto* second = new macrok(sr, settings, "macrokey", 6, &top);
  for (macrok* k : {first, second}) {
    k->setowner(&owner);
    k->fled = false;  // a click leaves the drawing as it was
  }
  first->resize(65, 65);
  second->setGeometry(70, 0, 65, 65);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  const QImage plain = second->grab().toImage();

  // A click must neither take the focus nor change the drawing, since the key has no LED to
  // toggle.
  QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_FALSE(second->hasFocus());
  EXPECT_EQ(second->grab().toImage(), plain);

  // Tab focus counts as keyboard focus, so the frame shows.
  second->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(second->focusframeshown());
  const QImage framed = second->grab().toImage();
  EXPECT_NE(framed, plain);
  // The frame lies inside the key's outer border and leaves the caption's middle alone.
  EXPECT_EQ(px(framed, 1, 30), px(plain, 1, 30));
  EXPECT_EQ(px(framed, 32, 32), px(plain, 32, 32));

  // A click on another key hides second's frame, although second keeps the focus.
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_FALSE(second->focusframeshown());
  EXPECT_TRUE(second->hasFocus());
  EXPECT_EQ(second->grab().toImage(), plain);

  // Focus that came by the mouse or by the program shows none, until a key is pressed.
  first->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(first->focusframeshown());
  // Shift alone is a modifier and does not reveal the frame; Space does.
  sendkey(*first, QEvent::KeyPress, Qt::Key_Shift);
  EXPECT_FALSE(first->focusframeshown());
  sendkey(*first, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_TRUE(first->focusframeshown());
  sendkey(*first, QEvent::KeyRelease, Qt::Key_Space);
}

}  // namespace
}  // namespace kx90
