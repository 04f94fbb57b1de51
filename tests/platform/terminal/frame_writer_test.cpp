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

  std::pair<DotColour, DotColour> At(int row, int column) const {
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
          } else if ((p[k] == 38 || p[k] == 48) && p[k + 1] == 2) {  // 24-bit colour
            (p[k] == 38 ? fg_ : bg_) = static_cast<DotColour>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
            k += 4;
          } else if ((p[k] == 38 || p[k] == 48) && p[k + 1] == 5) {  // 256-colour palette
            (p[k] == 38 ? fg_ : bg_) = static_cast<DotColour>(p[k + 2]);
            k += 2;
          } else if (p[k] >= 30 && p[k] <= 37) {
            fg_ = static_cast<DotColour>(p[k] - 30);
          } else if (p[k] >= 90 && p[k] <= 97) {
            fg_ = static_cast<DotColour>(p[k] - 90 + 8);
          } else if (p[k] >= 40 && p[k] <= 47) {
            bg_ = static_cast<DotColour>(p[k] - 40);
          } else {
            ADD_FAILURE() << "unexpected SGR parameter " << p[k];
          }
        }
        break;
      default:
        EXPECT_EQ(body, "?2026");  // the synchronized-output markers
    }
    return end + 1;
  }

  void Put(DotColour upper, DotColour lower) {
    ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_)
        << "write outside the terminal at " << row_ << "," << column_;
    cells_[static_cast<std::size_t>(row_) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column_)] = {upper, lower};
    ++column_;
  }

  static constexpr DotColour kDefault = 0x123456;  // the terminal's own colours
  int columns_, rows_;
  std::vector<std::pair<DotColour, DotColour>> cells_;
  int row_ = 0, column_ = 0;
  DotColour fg_ = kDefault, bg_ = kDefault;
};

// An 8 x 6-dot picture (8 x 3 cells) in the middle of a 12 x 5 terminal.
const CellGeometry kGeometry{8, 6, 8, 3, 2, 1};

// What a cell of two dots shows: the dots, except in 16 colours, where of
// two different bright colours the lower one shows darkened (a background
// can only be dark).
std::pair<DotColour, DotColour> Shown(ColourMode mode, DotColour upper, DotColour lower) {
  if (mode == ColourMode::Colours16 && upper != lower && upper >= 8 && lower >= 8) return {upper, lower - 8};
  return {upper, lower};
}

void ExpectShows(const ScreenModel& screen, const std::vector<DotColour>& dots,
                 ColourMode mode = ColourMode::TrueColour) {
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 12; ++column) {
      bool inside = row >= 1 && row < 4 && column >= 2 && column < 10;
      DotColour black = BlackCode(mode);
      std::pair<DotColour, DotColour> expected{black, black};  // margins black
      if (inside) {
        auto d = static_cast<std::size_t>((row - 1) * 2 * 8 + column - 2);
        expected = Shown(mode, dots[d], dots[d + 8]);
      }
      EXPECT_EQ(screen.At(row, column), expected) << "cell " << row << "," << column;
    }
  }
}

std::vector<DotColour> RandomDots(std::mt19937& random, ColourMode mode = ColourMode::TrueColour) {
  // Few colours, so that equal neighbours and equal halves come up; in 16
  // colours dark and bright ones.
  const DotColour black = BlackCode(mode);
  const DotColour colours[3][6] = {{black, black, black, 0xFFFFFF, 0x808080, 0x102030},
                                   {black, black, black, 231, 244, 17},
                                   {black, black, 3, 9, 12, 15}};
  const DotColour* palette = colours[static_cast<int>(mode)];
  std::vector<DotColour> dots(48);
  for (DotColour& d : dots) d = palette[random() % 6];
  return dots;
}

TEST(FrameWriter, TheTerminalShowsEveryFrameExactlyInEveryColourMode) {
  for (ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Colours16}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::mt19937 random(5);
    FrameWriter writer(mode);
    writer.Reset(kGeometry);
    ScreenModel screen(12, 5);
    for (int frame = 0; frame < 50; ++frame) {
      std::vector<DotColour> dots = RandomDots(random, mode);
      std::string out;
      writer.Frame(dots, out);
      screen.Apply(out);
      ExpectShows(screen, dots, mode);
    }
  }
}

// The sequences of each mode, for one changed cell; in 16 colours a bright
// cell is a full block, since a background can only be dark.
TEST(FrameWriter, EachModeNamesColoursItsOwnWay) {
  struct Case {
    ColourMode mode;
    DotColour upper, lower;
    const char* clear;
    const char* cell;
  };
  const Case cases[] = {
      {ColourMode::TrueColour, 0xFFFFFF, 0x000000, "\x1b[0;48;2;0;0;0m\x1b[2J", "\x1b[38;2;255;255;255m\xe2\x96\x80"},
      {ColourMode::Palette256, 231, 16, "\x1b[0;48;5;16m\x1b[2J", "\x1b[38;5;231m\xe2\x96\x80"},
      {ColourMode::Palette256, 16, 244, "\x1b[0;48;5;16m\x1b[2J", "\x1b[38;5;244m\xe2\x96\x84"},
      {ColourMode::Colours16, 9, 0, "\x1b[0;40m\x1b[2J", "\x1b[91m\xe2\x96\x80"},
      {ColourMode::Colours16, 4, 4, "\x1b[0;40m\x1b[2J", "\x1b[44m "},
      {ColourMode::Colours16, 15, 15, "\x1b[0;40m\x1b[2J", "\x1b[97m\xe2\x96\x88"},
      {ColourMode::Colours16, 2, 12, "\x1b[0;40m\x1b[2J", "\x1b[94;42m\xe2\x96\x84"},
  };
  const CellGeometry one{1, 2, 1, 1, 0, 0};
  for (const Case& c : cases) {
    FrameWriter writer(c.mode);
    writer.Reset(one);
    std::string out;
    writer.Frame({c.upper, c.lower}, out);
    EXPECT_EQ(out, std::string("\x1b[?2026h") + c.clear + "\x1b[1;1H" + c.cell + "\x1b[?2026l");
  }
}

TEST(FrameWriter, WritesOnlyTheCellsThatChanged) {
  FrameWriter writer;
  writer.Reset(kGeometry);
  std::vector<DotColour> dots(48, 0);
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
  std::vector<DotColour> dots = RandomDots(random);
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
  std::vector<DotColour> dots(12, 0xFFFFFF);
  std::string out;
  writer.Frame(dots, out);
  ScreenModel screen(4, 2);
  screen.Apply(out);
  EXPECT_EQ(screen.At(0, 3), (std::pair<DotColour, DotColour>{0xFFFFFF, 0xFFFFFF}));
  EXPECT_EQ(screen.At(1, 3), (std::pair<DotColour, DotColour>{0xFFFFFF, 0}));
}

}  // namespace
}  // namespace vimba
