/*
 * Checks the two steps that turn a paletted frame into 32-bit pixels: six-bit colour registers
 * become a 256-entry table, and index bytes are then looked up in it, at size or enlarged. The
 * conversion tests fill the table by hand, so they do not depend on how it is built.
 */
#include "platform/present/frame_convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace vimba {
namespace {

TEST(FrameConvert, ColourTableExpandsSixBitRegistersLikeTheScreenshots) {
  std::vector<std::uint8_t> registers(256 * 3, 0);
  const std::uint8_t reg1[] = {63, 63, 63}, reg2[] = {1, 32, 62}, reg255[] = {0, 0, 21};
  // Entry n starts at byte 3 * n, red first; entries left at zero must still come out opaque.
  std::copy(reg1, reg1 + 3, registers.begin() + 3);
  std::copy(reg2, reg2 + 3, registers.begin() + 6);
  std::copy(reg255, reg255 + 3, registers.begin() + 255 * 3);
  ColourTable table;
  BuildColourTable(registers.data(), table);
  EXPECT_EQ(table[0], 0xFF000000u);
  EXPECT_EQ(table[1], 0xFFFFFFFFu);
  EXPECT_EQ(table[2], 0xFF0482FBu);  // 1 -> 4, 32 -> 130, 62 -> 251
  // 21 * 4 + 21 / 16 = 85 = 0x55; the same sum takes 63 to 255, not 252.
  EXPECT_EQ(table[255], 0xFF000055u);
}

// Rows land at the texture's pitch; the padding after each row is untouched.
TEST(FrameConvert, ConvertsEveryPixelThroughTheTableAtThePitch) {
  ColourTable table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101);
  const std::uint8_t indices[] = {0, 1, 2, 253, 254, 255};
  std::vector<std::uint32_t> out(2 * 5, 0xDEADBEEFu);
  // The pitch is in bytes: 20 for a row of 3 pixels, which leaves two filler values per row.
  ConvertFrame(indices, 3, 2, table, out.data(), 5 * sizeof(std::uint32_t));
  const std::vector<std::uint32_t> expected = {
      0xFF000000u, 0xFF010101u, 0xFF020202u, 0xDEADBEEFu, 0xDEADBEEFu,
      0xFFFDFDFDu, 0xFFFEFEFEu, 0xFFFFFFFFu, 0xDEADBEEFu, 0xDEADBEEFu};
  EXPECT_EQ(out, expected);
}

// Scale 2 repeats each pixel twice both ways.
TEST(FrameConvert, ScaledFrameRepeatsWholePixels) {
  ColourTable table;
  // Each index maps to itself, so the output reads as source indices.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint32_t>(i);
  const std::uint8_t indices[] = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 x 2
  std::vector<std::uint32_t> big(8 * 4 + 1, 0xDEADBEEFu);
  ConvertFrameScaled(indices, 4, 2, table, big.data(), 2, 8 * sizeof(std::uint32_t));
  const std::vector<std::uint32_t> expected = {1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4,
                                               5, 5, 6, 6, 7, 7, 8, 8, 5, 5, 6, 6, 7, 7, 8, 8};
  EXPECT_EQ(std::vector<std::uint32_t>(big.begin(), big.begin() + 32), expected);
  EXPECT_EQ(big[32], 0xDEADBEEFu);  // nothing written past the last row
}

}  // namespace
}  // namespace vimba
