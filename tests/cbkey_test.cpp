/*
 * Checks that cbkey reads its font from the settings and takes its text size from its height. It
 * also checks the painting: a black outline around a body in the off or lit colour, rounded only
 * above twelve pixels, with the caption centred on a computed baseline. Further checks cover the
 * mapping from colour names to lit colours and the raising of action on left and right presses.
 * The fixture gives each test a fresh config in a temporary folder and a 69 x 24 key that counts
 * its actions. Event_Open is called after resize and again after a later resize, because the text
 * size follows the height. The pixel checks read back a grab of the widget.
 */
#include "widgets/cbkey.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "settings/config.h"
#include "support/fakes.h"

namespace kx90 {
namespace {

using testing::tempfolder;

constexpr uint32_t kBlack = 0x000000;

uint32_t px(const QImage& image, int x, int y) {
  // Masks off the alpha byte so pixels compare as plain 0xRRGGBB.
  return image.pixel(x, y) & 0xFFFFFF;
}

struct CbkeyTest : ::testing::Test {
  tempfolder folder;
  config settings{folder.path()};
  cbkey key{nullptr, 2};
  int actions = 0;

  void SetUp() override {
    settings.initconfig("KX-90");
    key.windowdefaults();
    key.resize(69, 24);
    key.action = [this] { ++actions; };
    key.Event_Open(settings);
  }
  QImage shot() { return key.grab().toImage(); }
};

TEST_F(CbkeyTest, OpensWithTheSettingsFontAndATextSizeFromItsHeight) {
  // "Tahoma" is used while basefont is unset. At height 24 the text size is 13, and at height 22
  // it is 12.
  EXPECT_EQ(key.Textfont, "Tahoma");  // "basefont" is not set
  EXPECT_EQ(key.textsize, 13);
  settings.putconfig("basefont", "courier");
  key.resize(155, 22);
  key.Event_Open(settings);
  EXPECT_EQ(key.Textfont, "courier");
  EXPECT_EQ(key.textsize, 12);
}

TEST_F(CbkeyTest, BodyFromOnePixelInsideABlackOutlineRoundedAboveTwelvePixels) {
  const QImage unlit = shot();
  // The outline is the outermost pixel on every side: x 0 and 68, y 0 and 23 on the 69 x 24 key.
  // The body starts one pixel inside it.
  for (const QPoint p : {QPoint(0, 12), QPoint(68, 12), QPoint(5, 0), QPoint(5, 23)}) {
    EXPECT_EQ(px(unlit, p.x(), p.y()), kBlack) << p.x() << "," << p.y();
  }
  EXPECT_EQ(px(unlit, 1, 12), 0xD0D0D0u);
  EXPECT_EQ(px(unlit, 67, 12), 0xD0D0D0u);
  EXPECT_EQ(px(unlit, 5, 1), 0xD0D0D0u);
  EXPECT_NE(px(unlit, 0, 0), kBlack);  // the 6 x 6 arc cuts the corner
  EXPECT_NE(px(unlit, 68, 23), kBlack);

  key.setlit(true);
  EXPECT_EQ(px(shot(), 5, 12), 0x80FF80u);

  // Twelve pixels or less: a plain rectangle, corners included, whatever the body's arc.
  for (const int h : {12, 11}) {
    SCOPED_TRACE(h);
    key.setheight(h);
    const QImage small = shot();
    for (const QPoint p : {QPoint(0, 0), QPoint(68, 0), QPoint(0, h - 1), QPoint(68, h - 1)}) {
      EXPECT_EQ(px(small, p.x(), p.y()), kBlack) << p.x() << "," << p.y();
    }
    EXPECT_EQ(px(small, 5, 1), 0x80FF80u);
  }
  key.setheight(13);
  EXPECT_NE(px(shot(), 0, 0), kBlack);
}

// The caption as the geometry places it, drawn by the test itself with the key's font.
QImage expectedcaption(const cbkey& key, uint32_t body, uint32_t text) {
  QImage image(key.width(), key.height(), QImage::Format_RGB32);
  image.fill(QColor(static_cast<QRgb>(body)));
  QPainter p(&image);
  p.setFont(key.captionfont());
  p.setPen(QColor(static_cast<QRgb>(text)));
  const QString s = QString::fromStdString(key.caption);
  const int W = key.width();
  const int H = key.height();
  const int x = static_cast<int>(W / 2.0 - p.fontMetrics().horizontalAdvance(s) / 2.0);
  const int b = static_cast<int>(H / 2.0 + key.textsize / 2.0);
  p.drawText(QPoint(x, b - H / 8), s);
  return image;
}

TEST_F(CbkeyTest, CaptionCentredOnItsBaselineInTheStateColour) {
  key.Textfont = "tahoma";
  key.TextOffColor = 0x0000FF;
  key.TextLitcolor = 0xFFFFFF;
  struct row {
    int width, height;
    std::string caption;
    bool lit;
  };
  for (const row& r : std::vector<row>{
           {69, 24, "Serial A", false}, {155, 22, "show Cyclic", true}, {69, 24, "USB", true}}) {
    SCOPED_TRACE(r.caption);
    key.resize(r.width, r.height);
    key.setheight(r.height);
    key.setcaption(r.caption);
    key.setlit(r.lit);
    const QImage got = shot();
    const QImage want = expectedcaption(key, r.lit ? key.litcolor : key.offcolor,
                                        r.lit ? key.TextLitcolor : key.TextOffColor);
    int differing = 0;
    int ink = 0;
    // Compares only the area inside a 3-pixel margin, which leaves out the outline and the rounded
    // corners. Counting ink also proves a caption was drawn in the expected text colour.
    for (int y = 3; y < r.height - 3; ++y) {
      for (int x = 3; x < r.width - 3; ++x) {
        differing += px(got, x, y) != px(want, x, y);
        ink += px(got, x, y) == (r.lit ? key.TextLitcolor : key.TextOffColor);
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 10);
  }
}

TEST_F(CbkeyTest, ColourRuleChangesOnlyTheLitColours) {
  struct row {
    std::string name;
    uint32_t body, text;
  };
  // Names match in any letter case. "White" is not matched and falls back to the same colours as
  // "green".
  for (const row& r : std::vector<row>{{"red", 0xFF0000, 0xFFFFFF},
                                       {"LIME", 0x00FF00, 0x000000},
                                       {"green", 0xC5FFC5, 0x000000},
                                       {"Red", 0xFF0000, 0xFFFFFF},
                                       {"White", 0xC5FFC5, 0x000000}}) {
    SCOPED_TRACE(r.name);
    key.setcolor(r.name);
    EXPECT_EQ(key.litcolor, r.body);
    EXPECT_EQ(key.TextLitcolor, r.text);
    EXPECT_EQ(key.offcolor, 0xD0D0D0u);
    EXPECT_EQ(key.TextOffColor, 0x000000u);
  }
  key.setlit(true);
  EXPECT_EQ(px(shot(), 5, 12), 0xC5FFC5u);
}

TEST_F(CbkeyTest, HeightRule) {
  struct row {
    int h, textsize, rad;
  };
  for (const row r : std::vector<row>{{22, 12, 6}, {24, 13, 6}, {12, 6, 6}, {11, 6, 0}}) {
    SCOPED_TRACE(r.h);
    // Reset on every row because setheight may have set rad to zero on the previous row.
    key.rad = 6;
    key.setheight(r.h);
    EXPECT_EQ(key.height(), r.h);
    EXPECT_EQ(key.width(), 69);
    EXPECT_EQ(key.textsize, r.textsize);
    EXPECT_EQ(key.rad, r.rad);
  }
}

TEST_F(CbkeyTest, CaptionAndLitRedrawOnlyOnARealChange) {
  key.setcaption("Serial A");
  const qint64 drawn = key.surface().cacheKey();
  // A caption that differs only in letter case is ignored. The unchanged cacheKey shows the
  // surface was not redrawn for it, nor for setting lit to its current value.
  key.setcaption("SERIAL a");
  EXPECT_EQ(key.caption, "Serial A");
  key.setlit(false);
  EXPECT_EQ(key.surface().cacheKey(), drawn);

  key.setlit(true);
  EXPECT_NE(key.surface().cacheKey(), drawn);
  // The pixel is read from surface(), not from a paint, so setlit must already have composed the
  // new image.
  EXPECT_EQ(px(key.surface(), 5, 12), 0x80FF80u);  // composed at once, before any paint
}

TEST_F(CbkeyTest, EveryLeftOrRightPressRaisesAction) {
  QTest::mouseClick(&key, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(&key, Qt::RightButton, {}, QPoint(10, 10));
  QTest::mouseClick(&key, Qt::MiddleButton, {}, QPoint(10, 10));
  EXPECT_EQ(actions, 2);
  // A click does not light the key. Calling Event_MouseDown directly counts as a press too and
  // returns true.
  EXPECT_FALSE(key.lit);  // the owner decides what a click means
  EXPECT_TRUE(key.Event_MouseDown(0, 0));
  EXPECT_EQ(actions, 3);
}

}  // namespace
}  // namespace kx90
