#include "platform/terminal/kitty_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/graph/colours.h"

namespace vimba {
namespace {

// One graphics command: its keys and its payload.
struct Command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<Command> ParseCommands(const std::string& s) {
  std::vector<Command> out;
  for (std::size_t i = s.find("\x1b_G"); i != std::string::npos; i = s.find("\x1b_G", i)) {
    std::size_t end = s.find("\x1b\\", i);
    if (end == std::string::npos) {
      ADD_FAILURE() << "command not ended";
      break;
    }
    std::string body = s.substr(i + 3, end - i - 3);
    Command c;
    std::size_t semi = body.find(';');
    std::string keys = body.substr(0, semi);
    if (semi != std::string::npos) c.payload = body.substr(semi + 1);
    for (std::size_t k = 0; k < keys.size();) {
      std::size_t comma = keys.find(',', k);
      if (comma == std::string::npos) comma = keys.size();
      std::string pair = keys.substr(k, comma - k);
      std::size_t eq = pair.find('=');
      c.keys[pair.substr(0, eq)] = pair.substr(eq + 1);
      k = comma + 1;
    }
    out.push_back(c);
    i = end + 2;
  }
  return out;
}

std::vector<std::uint8_t> FromBase64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    acc = acc << 6 | static_cast<std::uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

TEST(KittyEncoder, Base64AsRfc4648) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, coded] : cases) {
    std::string out;
    AppendBase64(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), out);
    EXPECT_EQ(out, coded);
  }
}

// A picture too big for one chunk: the first command says what the image
// is, the chunks are at most 4096 bytes and say whether more follow, and
// the payload unpacks to the picture's colours through the registers.
TEST(KittyEncoder, ChunkedZlibImageWithTheSameIdEachFrame) {
  std::array<std::uint8_t, 768> regs{};
  for (std::size_t n = 0; n < 768; ++n) regs[n] = static_cast<std::uint8_t>((n * 7) % 64);
  const int width = 97, height = 61;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width * height));
  std::mt19937 random(3);
  for (auto& v : indices) v = static_cast<std::uint8_t>(random());
  KittyEncoder encoder;
  for (int frame = 0; frame < 2; ++frame) {
    std::string out;
    encoder.Encode(indices.data(), width, height, regs.data(), out);
    std::vector<Command> commands = ParseCommands(out);
    ASSERT_GT(commands.size(), 1u);
    const Command& head = commands.front();
    EXPECT_EQ(head.keys.at("a"), "T");
    EXPECT_EQ(head.keys.at("i"), std::to_string(kKittyImageId));
    EXPECT_EQ(head.keys.at("p"), "1");
    EXPECT_EQ(head.keys.at("f"), "24");
    EXPECT_EQ(head.keys.at("o"), "z");
    EXPECT_EQ(head.keys.at("s"), std::to_string(width));
    EXPECT_EQ(head.keys.at("v"), std::to_string(height));
    EXPECT_EQ(head.keys.at("C"), "1");  // the cursor stays
    EXPECT_EQ(head.keys.at("q"), "2");  // no answers
    std::string data;
    for (std::size_t k = 0; k < commands.size(); ++k) {
      EXPECT_EQ(commands[k].keys.at("m"), k + 1 < commands.size() ? "1" : "0");
      if (k > 0) {
        EXPECT_EQ(commands[k].keys.size(), 1u);  // later chunks carry m alone
      }
      EXPECT_LE(commands[k].payload.size(), 4096u);
      if (k + 1 < commands.size()) {
        EXPECT_EQ(commands[k].payload.size(), 4096u);
      }
      data += commands[k].payload;
    }
    std::vector<std::uint8_t> packed = FromBase64(data);
    std::vector<std::uint8_t> rgb(3 * indices.size());
    uLongf size = rgb.size();
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(size, rgb.size());
    for (std::size_t p = 0; p < indices.size(); ++p) {
      const std::uint8_t* r = regs.data() + 3 * indices[p];
      ASSERT_EQ(rgb[3 * p], ExpandDac(r[0])) << p;
      ASSERT_EQ(rgb[3 * p + 1], ExpandDac(r[1])) << p;
      ASSERT_EQ(rgb[3 * p + 2], ExpandDac(r[2])) << p;
    }
  }
}

// A picture scaled sharp comes in 32-bit colour: the image is those colours,
// alpha left out.
TEST(KittyEncoder, SendsThirtyTwoBitColourAsRgb) {
  const int width = 83, height = 29;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  std::mt19937 random(4);
  for (auto& v : pixels) v = static_cast<std::uint32_t>(random());
  std::string out;
  KittyEncoder().EncodeRgb(pixels.data(), width, height, out);
  std::vector<Command> commands = ParseCommands(out);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().keys.at("s"), std::to_string(width));
  EXPECT_EQ(commands.front().keys.at("v"), std::to_string(height));
  std::string data;
  for (const Command& c : commands) data += c.payload;
  std::vector<std::uint8_t> packed = FromBase64(data);
  std::vector<std::uint8_t> rgb(3 * pixels.size());
  uLongf size = rgb.size();
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), packed.size()), Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (std::size_t p = 0; p < pixels.size(); ++p) {
    const std::uint32_t shown = std::uint32_t{rgb[3 * p]} << 16 | std::uint32_t{rgb[3 * p + 1]} << 8 | rgb[3 * p + 2];
    ASSERT_EQ(shown, pixels[p] & 0xFFFFFF) << p;
  }
}

TEST(KittyEncoder, DeleteFreesTheImage) {
  std::vector<Command> commands = ParseCommands(KittyDeleteCommand());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].keys.at("a"), "d");
  EXPECT_EQ(commands[0].keys.at("d"), "I");  // upper case: its data freed too
  EXPECT_EQ(commands[0].keys.at("i"), std::to_string(kKittyImageId));
}

}  // namespace
}  // namespace vimba
