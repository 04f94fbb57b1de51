#include "platform/present/letterbox.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

TEST(Letterbox, PlacesThePictureCentred) {
  struct Case {
    int w, h;
    ScreenRect expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},   // whole scale 2, borders all round
      {1366, 768, {363, 144, 640, 480}},    // scale 1 although 1.6 would fit
      {2560, 1440, {320, 0, 1920, 1440}},
      {3000, 480, {1180, 0, 640, 480}},     // very wide: borders left and right
      {639, 480, {1, 1, 636, 477}},         // below scale 1: sharp 4:3 fit
      {400, 100, {134, 0, 132, 99}},
      {3, 2, {}},                           // not even one 4 x 3 step
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Letterbox(c.w, c.h, 640, 480), c.expected) << c.w << " x " << c.h;
  }
}

// Over a sweep of window sizes: the picture always fits, keeps 4:3 exactly,
// and is scaled by a whole number whenever scale 1 fits, the largest one.
TEST(Letterbox, AlwaysFitsKeeps4To3AndUsesWholeScalesWhenTheyFit) {
  for (int w = 100; w <= 4000; w += 37) {
    for (int h = 75; h <= 2400; h += 41) {
      ScreenRect r = Letterbox(w, h, 640, 480);
      ASSERT_GT(r.w, 0);
      EXPECT_EQ(r.w * 3, r.h * 4) << w << " x " << h;
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, w);
      EXPECT_LE(r.y + r.h, h);
      EXPECT_LE(w - r.w - 2 * r.x, 1);  // centred to the pixel
      EXPECT_LE(h - r.h - 2 * r.y, 1);
      if (w >= 640 && h >= 480) {
        ASSERT_EQ(r.w % 640, 0) << w << " x " << h;
        int next = r.w / 640 + 1;
        EXPECT_TRUE(640 * next > w || 480 * next > h) << w << " x " << h;
      } else {
        EXPECT_TRUE(r.w + 4 > w || r.h + 3 > h) << w << " x " << h;  // no larger 4:3 step fits
      }
    }
  }
}

// Where --scaling puts the picture: sharp fills the largest 4:3 area where
// it is larger than the whole-number fit; by default only where the
// whole-number fit covers less than 80 % of the height (a screen, or a window
// maximised or resized to one; never a window at its whole-number size).
TEST(Letterbox, ScalingPlacesThePicture) {
  struct Case {
    int w, h;
    Scaling scaling;
    PicturePlace expected;
  };
  const Case cases[] = {
      {1366, 768, Scaling::Auto, {{171, 0, 1024, 768}, true}},    // 62 % of the height
      {1366, 749, Scaling::Auto, {{185, 1, 996, 747}, true}},     // maximised under a title bar
      {1000, 560, Scaling::Auto, {{180, 40, 640, 480}, false}},   // 86 %
      {1366, 768, Scaling::Integer, {{363, 144, 640, 480}, false}},
      {1000, 700, Scaling::Sharp, {{34, 0, 932, 699}, true}},
      {1920, 1080, Scaling::Auto, {{320, 60, 1280, 960}, false}},  // 89 %
      {2560, 1440, Scaling::Auto, {{320, 0, 1920, 1440}, false}},  // 3x fills it
      {1280, 960, Scaling::Auto, {{0, 0, 1280, 960}, false}},      // the window as it opens
      {1280, 960, Scaling::Sharp, {{0, 0, 1280, 960}, false}},     // whole numbers fill it
      {639, 480, Scaling::Sharp, {{1, 1, 636, 477}, false}},       // below scale 1: reduced
  };
  for (const Case& c : cases) {
    PicturePlace got = PlacePicture(c.w, c.h, 640, 480, c.scaling);
    EXPECT_EQ(got.rect, c.expected.rect) << c.w << " x " << c.h;
    EXPECT_EQ(got.sharp, c.expected.sharp) << c.w << " x " << c.h;
  }
}

}  // namespace
}  // namespace vimba
