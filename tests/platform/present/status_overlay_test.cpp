#include "platform/present/status_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/present/text_font.h"

namespace vimba {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF5555u, kBlack = 0xFF000000u;

const std::string kSaved = "saved vimba-20260102-030405-frame77.png";

bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

long Count(const StatusImage& image, std::uint32_t colour) {
  return std::count(image.pixels.begin(), image.pixels.end(), colour);
}

// The words go in a black bar beside the picture where one has room for
// them, else over the picture's top-left corner; always inside the area, in
// as many lines as the place needs, the glyphs larger on a large screen.
TEST(StatusOverlay, TheWordsGoWhereThePictureLeavesRoom) {
  struct Case {
    const char* what;
    int w, h;
    ScreenRect picture;
    WindowStatus status;
    bool overPicture;
    int lines;  // of 16 dots, times the scale
    int scale;
  };
  const Case cases[] = {
      {"a laptop in fullscreen: the left bar, the name broken over three lines", 1366, 768, {171, 0, 1024, 768},
       {true, true, kSaved}, false, 4, 1},
      {"REC alone", 1366, 768, {171, 0, 1024, 768}, {true, false, ""}, false, 1, 1},
      {"1920 x 1080 at 2x: the left bar, REC and paused on one line", 1920, 1080, {320, 60, 1280, 960},
       {true, true, ""}, false, 1, 1},
      {"1280 x 1024: only the top bar, one line high", 1280, 1024, {0, 32, 1280, 960}, {true, true, ""}, false, 1, 1},
      {"1280 x 1024 with a notice too long for the top bar", 1280, 1024, {0, 32, 1280, 960}, {true, false, kSaved},
       false, 1, 1},
      {"a 4:3 screen: in the corner", 1024, 768, {0, 0, 1024, 768}, {true, true, kSaved}, true, 1, 1},
      {"bars too narrow for a word: in the corner", 1100, 768, {38, 0, 1024, 768}, {true, false, ""}, true, 1, 1},
      {"3840 x 2160: glyphs twice as large", 3840, 2160, {480, 0, 2880, 2160}, {true, true, kSaved}, false, 3, 2},
      {"a small preview: in the corner, lines broken", 160, 120, {0, 0, 160, 120}, {true, true, kSaved}, true, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StatusImage image = DrawStatus(c.status, c.w, c.h, c.picture);
    ASSERT_GT(image.rect.w, 0);
    EXPECT_EQ(image.overPicture, c.overPicture);
    EXPECT_TRUE(Inside(image.rect, {0, 0, c.w, c.h}));
    if (c.overPicture) {
      EXPECT_TRUE(Inside(image.rect, c.picture));
      EXPECT_EQ(image.rect.x, c.picture.x + 2 * c.scale);
      EXPECT_EQ(image.rect.y, c.picture.y + 2 * c.scale);
    } else {
      EXPECT_FALSE(Overlaps(image.rect, c.picture));
    }
    EXPECT_EQ(image.rect.h, c.lines * 16 * c.scale + 4 * c.scale);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.rect.w) * static_cast<std::size_t>(image.rect.h));
    // White words, REC in red, on black: nothing else.
    EXPECT_GT(Count(image, kRed), 0);
    EXPECT_EQ(Count(image, kWhite) > 0, c.status.paused || !c.status.notice.empty());
    EXPECT_EQ(Count(image, kWhite) + Count(image, kRed) + Count(image, kBlack), static_cast<long>(image.pixels.size()));
  }
}

// Each character is its glyph from the text mode's font, 9 x 16 dots times
// the scale, behind a black border of 2 dots times the scale.
TEST(StatusOverlay, CharactersAreTheTextModesGlyphs) {
  for (int areaH : {768, 2160}) {
    const int scale = areaH / 900 > 0 ? areaH / 900 : 1;
    const StatusImage image = DrawStatus({false, true, ""}, areaH * 16 / 9, areaH, {areaH * 2 / 9, 0, areaH * 4 / 3, areaH});
    SCOPED_TRACE(areaH);
    ASSERT_EQ(image.rect.w, 6 * 9 * scale + 4 * scale);  // "paused"
    const std::string word = "paused";
    for (std::size_t letter = 0; letter < word.size(); ++letter) {
      for (int line = 0; line < 16; ++line) {
        const unsigned bits = kTextFont[static_cast<unsigned char>(word[letter])][static_cast<std::size_t>(line)];
        for (int dot = 0; dot < 9; ++dot) {
          const bool lit = dot < 8 && ((bits >> (7 - dot)) & 1u) != 0;
          for (int sy = 0; sy < scale; ++sy) {
            for (int sx = 0; sx < scale; ++sx) {
              const int x = 2 * scale + (static_cast<int>(letter) * 9 + dot) * scale + sx;
              const int y = 2 * scale + line * scale + sy;
              ASSERT_EQ(image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.rect.w) +
                                     static_cast<std::size_t>(x)],
                        lit ? kWhite : kBlack)
                  << word[letter] << " line " << line << " dot " << dot;
            }
          }
        }
      }
    }
    for (int x = 0; x < image.rect.w; ++x) EXPECT_EQ(image.pixels[static_cast<std::size_t>(x)], kBlack);
  }
}

// A name too long for the bar (18 characters wide on a laptop) breaks after
// its parts: "saved vimba-", "20260102-030405-", "frame77.png"; one without
// parts where the line is full.
TEST(StatusOverlay, LongNamesBreakAfterTheirParts) {
  const ScreenRect laptop{171, 0, 1024, 768};
  StatusImage image = DrawStatus({false, false, kSaved}, 1366, 768, laptop);
  EXPECT_EQ(image.rect.w, 16 * 9 + 4);
  EXPECT_EQ(image.rect.h, 3 * 16 + 4);
  image = DrawStatus({false, false, std::string(30, 'x')}, 1366, 768, laptop);
  EXPECT_EQ(image.rect.w, 18 * 9 + 4);
  EXPECT_EQ(image.rect.h, 2 * 16 + 4);
}

TEST(StatusOverlay, NothingToSayShowsNothing) {
  EXPECT_EQ(DrawStatus({}, 1366, 768, {171, 0, 1024, 768}).rect.w, 0);
  EXPECT_EQ(DrawStatus({true, false, ""}, 0, 0, {}).rect.w, 0);
}

// In a bar the words stay while they hold; in the corner they go 2 s after
// a word came, and come back with the next word (not when one goes). Update
// says when the screen must be drawn again, and the generation when the
// pixels are new.
TEST(StatusOverlay, TheCornerShowsTheWordsForTwoSeconds) {
  constexpr std::int64_t kSecond = 1000000000;
  const ScreenRect full{0, 0, 1024, 768};
  StatusOverlay overlay;
  EXPECT_TRUE(overlay.Update({true, false, ""}, 1024, 768, full, 0));
  EXPECT_TRUE(overlay.image().overPicture);
  EXPECT_GT(overlay.image().rect.w, 0);
  const std::uint64_t first = overlay.generation();
  EXPECT_FALSE(overlay.Update({true, false, ""}, 1024, 768, full, kStatusInCornerNs - 1));
  EXPECT_GT(overlay.image().rect.w, 0);
  EXPECT_TRUE(overlay.Update({true, false, ""}, 1024, 768, full, kStatusInCornerNs));
  EXPECT_EQ(overlay.image().rect.w, 0);
  EXPECT_FALSE(overlay.Update({true, false, ""}, 1024, 768, full, 5 * kSecond));
  EXPECT_EQ(overlay.generation(), first);
  EXPECT_TRUE(overlay.Update({true, true, ""}, 1024, 768, full, 6 * kSecond));
  EXPECT_GT(overlay.image().rect.w, 0);
  EXPECT_GT(overlay.generation(), first);
  // A notice 1 s later shows 2 s from then; its going shows nothing again.
  EXPECT_TRUE(overlay.Update({true, true, kSaved}, 1024, 768, full, 7 * kSecond));
  EXPECT_FALSE(overlay.Update({true, true, kSaved}, 1024, 768, full, 8 * kSecond + kSecond / 2));
  EXPECT_GT(overlay.image().rect.w, 0);
  EXPECT_TRUE(overlay.Update({true, true, ""}, 1024, 768, full, 9 * kSecond));
  EXPECT_EQ(overlay.image().rect.w, 0);
  // Unpaused in the corner: still nothing.
  EXPECT_FALSE(overlay.Update({true, false, ""}, 1024, 768, full, 9 * kSecond + 1));
  EXPECT_EQ(overlay.image().rect.w, 0);

  // Fullscreen on a wide screen: the bar keeps them.
  EXPECT_TRUE(overlay.Update({true, true, ""}, 1366, 768, {171, 0, 1024, 768}, 10 * kSecond));
  EXPECT_FALSE(overlay.image().overPicture);
  EXPECT_FALSE(overlay.Update({true, true, ""}, 1366, 768, {171, 0, 1024, 768}, 100 * kSecond));
  EXPECT_GT(overlay.image().rect.w, 0);
  // Nothing more to say: drawn again, without them.
  EXPECT_TRUE(overlay.Update({}, 1366, 768, {171, 0, 1024, 768}, 101 * kSecond));
  EXPECT_EQ(overlay.image().rect.w, 0);
  EXPECT_FALSE(overlay.Update({}, 1366, 768, {171, 0, 1024, 768}, 102 * kSecond));
}

}  // namespace
}  // namespace vimba
