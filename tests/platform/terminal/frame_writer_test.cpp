#include "platform/terminal/frame_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vimba {
namespace {

// What a terminal shows after the writer's output: the two dot colours of
// every cell. Understands exactly the sequences a frame may contain, and
// fails the test on anything else.
class ScreenModel {
 public:
  ScreenModel(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  void Apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        i = Sequence(bytes, i);
      } else if (bytes.compare(i, 3, "\xe2\x96\x80") == 0) {
        Put(fg_, bg_), i += 3;
      } else if (bytes.compare(i, 3, "\xe2\x96\x84") == 0) {
        Put(bg_, fg_), i += 3;
      } else if (bytes.compare(i, 3, "\xe2\x96\x88") == 0) {
        Put(fg_, fg_), i += 3;
      } else if (bytes[i] == ' ') {
        Put(bg_, bg_), ++i;
      } else {
        ADD_FAILURE() << "unexpected byte " << int(bytes[i]) << " at " << i;
        return;
      }
    }
  }

  std::pair<Rgb, Rgb> At(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }

 private:
  std::size_t Sequence(const std::string& b, std::size_t i) {
    EXPECT_EQ(b[i + 1], '[');
    std::size_t end = b.find_first_of("HCmJhl", i + 2);
    std::string body = b.substr(i + 2, end - i - 2);
    std::vector<int> p;
    if (body != "?2026") {
      std::size_t at = 0;
      while (at <= body.size()) {
        std::size_t semi = body.find(';', at);
        if (semi == std::string::npos) semi = body.size();
        p.push_back(at == semi ? 0 : std::stoi(body.substr(at, semi - at)));
        at = semi + 1;
      }
    }
    switch (b[end]) {
      case 'H': row_ = p[0] - 1, column_ = p[1] - 1; break;
      case 'C': column_ += p[0]; break;
      case 'J':
        EXPECT_EQ(p[0], 2);
        for (auto& c : cells_) c = {bg_, bg_};
        break;
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) {
          if (p[k] == 0) {
            fg_ = bg_ = kDefault;
          } else {
            Rgb c = static_cast<Rgb>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
            (p[k] == 38 ? fg_ : bg_) = c;
            k += 4;
          }
        }
        break;
      default:
        EXPECT_EQ(body, "?2026");  // the synchronized-output markers
    }
    return end + 1;
  }

  void Put(Rgb upper, Rgb lower) {
    ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_)
        << "write outside the terminal at " << row_ << "," << column_;
    cells_[static_cast<std::size_t>(row_) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column_)] = {upper, lower};
    ++column_;
  }

  static constexpr Rgb kDefault = 0x123456;  // the terminal's own colours
  int columns_, rows_;
  std::vector<std::pair<Rgb, Rgb>> cells_;
  int row_ = 0, column_ = 0;
  Rgb fg_ = kDefault, bg_ = kDefault;
};

// An 8 x 6-dot picture (8 x 3 cells) in the middle of a 12 x 5 terminal.
const CellGeometry kGeometry{8, 6, 8, 3, 2, 1};

void ExpectShows(const ScreenModel& screen, const std::vector<Rgb>& dots) {
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 12; ++column) {
      bool inside = row >= 1 && row < 4 && column >= 2 && column < 10;
      std::pair<Rgb, Rgb> expected{0, 0};  // margins black
      if (inside) {
        auto d = static_cast<std::size_t>((row - 1) * 2 * 8 + column - 2);
        expected = {dots[d], dots[d + 8]};
      }
      EXPECT_EQ(screen.At(row, column), expected) << "cell " << row << "," << column;
    }
  }
}

std::vector<Rgb> RandomDots(std::mt19937& random) {
  // Few colours, so that equal neighbours and equal halves come up.
  const Rgb palette[] = {0, 0, 0, 0xFFFFFF, 0x808080, 0x102030};
  std::vector<Rgb> dots(48);
  for (Rgb& d : dots) d = palette[random() % 6];
  return dots;
}

TEST(FrameWriter, TheTerminalShowsEveryFrameExactly) {
  std::mt19937 random(5);
  FrameWriter writer;
  writer.Reset(kGeometry);
  ScreenModel screen(12, 5);
  for (int frame = 0; frame < 50; ++frame) {
    std::vector<Rgb> dots = RandomDots(random);
    std::string out;
    writer.Frame(dots, out);
    screen.Apply(out);
    ExpectShows(screen, dots);
  }
}

TEST(FrameWriter, WritesOnlyTheCellsThatChanged) {
  FrameWriter writer;
  writer.Reset(kGeometry);
  std::vector<Rgb> dots(48, 0);
  dots[0] = 0xFFFFFF;
  std::string first;
  writer.Frame(dots, first);
  EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);  // the first frame clears

  std::string same;
  writer.Frame(dots, same);
  EXPECT_EQ(same, "");  // nothing changed: nothing to write at all

  dots[47] = 0x808080;  // the lower half of the last cell
  std::string one;
  writer.Frame(dots, one);
  EXPECT_EQ(one, "\x1b[?2026h\x1b[4;10H\x1b[38;2;128;128;128m\xe2\x96\x84\x1b[?2026l");
}

TEST(FrameWriter, ResetRepaintsEverything) {
  FrameWriter writer;
  writer.Reset(kGeometry);
  std::mt19937 random(9);
  std::vector<Rgb> dots = RandomDots(random);
  std::string out;
  writer.Frame(dots, out);
  writer.Reset(kGeometry);  // the terminal lost its picture (a stop, a resize)
  ScreenModel fresh(12, 5);
  out.clear();
  writer.Frame(dots, out);
  fresh.Apply(out);
  ExpectShows(fresh, dots);
}

// An odd number of dot rows: the last cell row shows its upper dots over black.
TEST(FrameWriter, TheLastHalfRowIsBlackBelow) {
  const CellGeometry odd{4, 3, 4, 2, 0, 0};
  FrameWriter writer;
  writer.Reset(odd);
  std::vector<Rgb> dots(12, 0xFFFFFF);
  std::string out;
  writer.Frame(dots, out);
  ScreenModel screen(4, 2);
  screen.Apply(out);
  EXPECT_EQ(screen.At(0, 3), (std::pair<Rgb, Rgb>{0xFFFFFF, 0xFFFFFF}));
  EXPECT_EQ(screen.At(1, 3), (std::pair<Rgb, Rgb>{0xFFFFFF, 0}));
}

}  // namespace
}  // namespace vimba
