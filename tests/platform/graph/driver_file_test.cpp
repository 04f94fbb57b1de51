#include "platform/graph/driver_file.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

std::vector<std::uint8_t> Good() { return BuildDriverFile(Svga256Description()); }

// Recomputes the checksum after a deliberate change, so the test reaches the
// check that the change is meant to trip.
void Reseal(std::vector<std::uint8_t>& b) {
  std::uint32_t crc = Crc32(std::span(b).first(b.size() - 4));
  for (int k = 0; k < 4; ++k) b[b.size() - 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (8 * k));
}

TEST(DriverFile, RoundTripsTheSvga256Driver) {
  DriverDescription d;
  std::string why;
  std::vector<std::uint8_t> bytes = Good();
  ASSERT_TRUE(ParseDriverFile(bytes, d, why)) << why;
  EXPECT_EQ(d.name, "SVGA256");
  ASSERT_EQ(d.modes.size(), 5u);
  EXPECT_EQ(d.modes[2].width, 640);
  EXPECT_EQ(d.modes[2].height, 480);
  EXPECT_EQ(d.modes[2].colours, 256);
  EXPECT_EQ(Crc32(std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}),
            0xCBF43926u);  // the standard check value
}

TEST(DriverFile, EveryDamageIsRefusedWithItsReason) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>&);
    const char* why;
  };
  const Case cases[] = {
      {"signature", [](auto& b) { b[0] = 'X'; Reseal(b); }, "bad signature"},
      {"version", [](auto& b) { b[8] = 2; Reseal(b); }, "unsupported format version"},
      {"size field", [](auto& b) { b[10] ^= 1; Reseal(b); }, "size field does not match the file"},
      {"name char", [](auto& b) { b[12] = 's'; Reseal(b); }, "bad driver name"},
      {"empty name", [](auto& b) { for (int i = 12; i < 20; ++i) b[static_cast<std::size_t>(i)] = 0; Reseal(b); }, "bad driver name"},
      {"name gap", [](auto& b) { b[18] = 0; b[19] = 'X'; Reseal(b); }, "bad driver name"},
      {"mode count 0", [](auto& b) { b[20] = 0; Reseal(b); }, "bad mode count"},
      {"mode count", [](auto& b) { b[20] = 4; Reseal(b); }, "mode table does not match the file size"},
      {"reserved", [](auto& b) { b[21] = 1; Reseal(b); }, "reserved byte not zero"},
      {"width 0", [](auto& b) { b[22] = 0; b[23] = 0; Reseal(b); }, "bad mode size"},
      {"colours", [](auto& b) { b[26] = 255; b[27] = 0; Reseal(b); }, "bad colour count"},
      {"mode name", [](auto& b) { b[28] = 1; Reseal(b); }, "bad mode name"},
      {"checksum", [](auto& b) { b[30] ^= 0x40; }, "checksum mismatch"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Good();
    c.damage(bytes);
    DriverDescription d;
    std::string why;
    EXPECT_FALSE(ParseDriverFile(bytes, d, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
}

TEST(DriverFile, EveryTruncationAndOversizeIsRefused) {
  std::vector<std::uint8_t> bytes = Good();
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    DriverDescription d;
    std::string why;
    EXPECT_FALSE(ParseDriverFile(std::span(bytes).first(n), d, why)) << n;
  }
  std::vector<std::uint8_t> huge(kDriverFileMaxBytes + 1, 0);
  DriverDescription d;
  std::string why;
  EXPECT_FALSE(ParseDriverFile(huge, d, why));
  EXPECT_EQ(why, "file too large");
}

}  // namespace
}  // namespace vimba
