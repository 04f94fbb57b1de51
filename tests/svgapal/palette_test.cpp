#include <gtest/gtest.h>

#include <cstring>

#include "platform/graph/graph.h"
#include "support/fixtures.h"
#include "svgapal/svgapal.h"
#include "platform/graph/graph_setup.h"

namespace vimba {
namespace {

std::array<int, 3> Entry(int i) { return {Palette[3 * i], Palette[3 * i + 1], Palette[3 * i + 2]}; }
std::array<int, 3> Grey(int v) { return {v, v, v}; }

class PaletteTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlatform();
    ResetPalette();
  }
  // Entries numbered by their own index, to follow moves.
  void Number() {
    for (int i = 0; i < 256; ++i) SetRGB(i, i, 0, 0);
  }
};

TEST_F(PaletteTest, ResetIsBlackWithASixteenStepGreyRamp) {
  EXPECT_EQ(Entry(0), Grey(0));
  EXPECT_EQ(Entry(1), Grey(63));
  EXPECT_EQ(Entry(2), Grey(59));
  EXPECT_EQ(Entry(16), Grey(3));
  for (int i = 17; i < 256; ++i) EXPECT_EQ(Entry(i), Grey(0)) << i;
}

TEST_F(PaletteTest, OneRotationOfTheRampRange) {
  RotatePalette(1, 55, 1);
  EXPECT_EQ(Entry(1), Grey(59));
  EXPECT_EQ(Entry(15), Grey(3));
  for (int i = 16; i <= 54; ++i) EXPECT_EQ(Entry(i), Grey(0)) << i;
  EXPECT_EQ(Entry(55), Grey(63));
}

TEST_F(PaletteTest, FullCyclesGiveTheTableBack) {
  Number();
  std::uint8_t before[768];
  std::memcpy(before, Palette, sizeof before);
  for (int i = 0; i < 55; ++i) RotatePalette(1, 55, 1);
  EXPECT_EQ(std::memcmp(before, Palette, sizeof before), 0);
  for (int i = 0; i < 199; ++i) RotatePalette(57, 255, -1);
  EXPECT_EQ(std::memcmp(before, Palette, sizeof before), 0);
  RotatePalette(57, 255, -1);
  EXPECT_EQ(Entry(58)[0], 57);
  EXPECT_EQ(Entry(57)[0], 255);
  EXPECT_EQ(Entry(56)[0], 56);
}

TEST_F(PaletteTest, StridesInBothDirections) {
  Number();
  RotatePalette(1, 10, 4);  // members 1, 5, 9
  EXPECT_EQ(Entry(1)[0], 5);
  EXPECT_EQ(Entry(5)[0], 9);
  EXPECT_EQ(Entry(9)[0], 1);
  for (int i : {0, 2, 3, 4, 6, 7, 8, 10}) EXPECT_EQ(Entry(i)[0], i);
  Number();
  RotatePalette(1, 10, -4);
  EXPECT_EQ(Entry(9)[0], 5);
  EXPECT_EQ(Entry(5)[0], 1);
  EXPECT_EQ(Entry(1)[0], 9);
}

TEST_F(PaletteTest, DegenerateStridesChangeNothing) {
  Number();
  std::uint8_t before[768];
  std::memcpy(before, Palette, sizeof before);
  struct Args {
    std::int16_t first, last, step;
  };
  for (Args a : {Args{7, 7, 1}, {7, 7, -1}, {10, 3, 1}, {10, 3, -1}, {3, 6, 5}, {3, 6, -5}, {3, 6, 0}}) {
    RotatePalette(a.first, a.last, a.step);
    EXPECT_EQ(std::memcmp(before, Palette, sizeof before), 0)
        << a.first << "," << a.last << "," << a.step;
  }
}

TEST_F(PaletteTest, SetRgbStoresLowEightBitsUnclamped) {
  SetRGB(3, 64, 300, 63);
  EXPECT_EQ(Entry(3), (std::array<int, 3>{64, 44, 63}));  // 300 is 0x12C
}

// Out of the contract: entries outside 0..255 are ignored, and nothing
// beyond the 768-byte table is read or written (AddressSanitizer watches).
TEST_F(PaletteTest, EntriesOutsideTheTableAreIgnored) {
  Number();
  std::uint8_t before[768];
  std::memcpy(before, Palette, sizeof before);
  for (int index : {256, -1, 1000}) SetRGB(index, 1, 2, 3);
  EXPECT_EQ(std::memcmp(before, Palette, sizeof before), 0);

  RotatePalette(250, 260, 1);  // members 250..255 move, 256..260 are left out
  EXPECT_EQ(Entry(250)[0], 251);
  EXPECT_EQ(Entry(254)[0], 255);
  EXPECT_EQ(Entry(255)[0], 250);
  Number();
  RotatePalette(-6, 9, -4);  // members -6, -2, 2, 6: only 2 and 6 move
  EXPECT_EQ(Entry(6)[0], 2);
  EXPECT_EQ(Entry(2)[0], 6);
  for (int i : {0, 1, 3, 4, 5, 7, 8, 9}) EXPECT_EQ(Entry(i)[0], i);
  Number();
  std::memcpy(before, Palette, sizeof before);
  struct Args {
    std::int16_t first, last, step;
  };
  // At most one member within the table.
  for (Args a : {Args{255, 300, 1}, {255, 300, -1}, {300, 400, 1}, {-10, 0, 5}, {-10, -1, -1}}) {
    RotatePalette(a.first, a.last, a.step);
    EXPECT_EQ(std::memcmp(before, Palette, sizeof before), 0) << a.first << "," << a.last << "," << a.step;
  }
}

TEST_F(PaletteTest, UploadSendsEntryIToRegisterIPlusOne) {
  Number();
  SetRGB(255, 9, 9, 9);
  UploadPalette(0);
  const std::uint8_t* regs = ColourRegisters();
  EXPECT_EQ(regs[0], 0);                 // register 0 never loaded
  EXPECT_EQ(regs[56 * 3], 55);           // index 56 shows entry 55
  EXPECT_EQ(regs[255 * 3], 62);          // six bits of entry 254; entry 255 goes nowhere
}

}  // namespace
}  // namespace vimba
