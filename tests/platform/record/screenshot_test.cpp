#include "platform/record/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

TEST(Screenshot, IndexedPngHoldsIndicesPaletteAndTexts) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  std::vector<std::uint8_t> indices(640 * 480);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> registers(768);
  for (std::size_t i = 0; i < registers.size(); ++i) registers[i] = static_cast<std::uint8_t>(i % 64);
  Picture p{640, 480, indices.data(), registers.data()};
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(dir + "/shot.png", p, 12345, 300, error)) << error;
  test::ReadPng r = test::ReadPngFile(dir + "/shot.png");
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(r.bitDepth, 8);
  EXPECT_EQ(r.indices, indices);
  ASSERT_EQ(r.palette.size(), 256u);
  EXPECT_EQ(r.palette[1].red, 12);     // 6-bit DAC value 3
  EXPECT_EQ(r.palette[255].blue, 255);  // 6-bit DAC value 63
  EXPECT_TRUE(r.squarePixels);
  EXPECT_EQ(r.texts["Software"], "vimba " VIMBA_VERSION);
  EXPECT_EQ(r.texts["Seed"], "12345");
  EXPECT_EQ(r.texts["Frame"], "300");
  // Only the image is left: no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace
}  // namespace vimba
