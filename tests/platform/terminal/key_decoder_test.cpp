#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vimba {
namespace {

using Keys = std::vector<PcKeyEvent>;

constexpr PcKeyEvent Ext(int scan) { return {0, static_cast<std::uint8_t>(scan)}; }

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Everything the decoder makes of `input`, with the delay after it expired.
Keys DecodeAll(std::string_view input) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed(Bytes(input), keys);
  decoder.Expire(keys);
  return keys;
}

struct Case {
  const char* what;
  std::string_view bytes;
  Keys expected;
};

// Key presses as terminals send them: xterm (and tmux, VTE, kitty), the
// Linux console, rxvt.
const Case kCases[] = {
    {"q", "q", {{'q', 16}}},
    {"Q", "Q", {{'Q', 16}}},
    {"digits and punctuation", "1!~", {{'1', 2}, {'!', 2}, {'~', 41}}},
    {"space", " ", {{' ', 57}}},
    {"Enter", "\r", {{13, 28}}},
    {"Tab", "\t", {{9, 15}}},
    {"Backspace (DEL)", "\x7f", {{8, 14}}},
    {"Ctrl+A", "\x01", {{1, 30}}},
    {"Ctrl+\\ (no SIGQUIT in raw mode)", "\x1c", {{28, 43}}},
    {"Ctrl+Space", std::string_view("\0", 1), {Ext(3)}},
    {"UTF-8 letter: no PC key", "\xc3\xa9", {}},
    {"lone Esc after the delay", "\x1b", {{27, 1}}},
    {"Alt+q", "\x1bq", {Ext(16)}},
    {"Alt+Q", "\x1bQ", {Ext(16)}},
    {"Alt+m", "\x1bm", {Ext(50)}},
    {"Alt+1", "\x1b" "1", {Ext(120)}},
    {"Alt+Backspace", "\x1b\x7f", {Ext(14)}},
    {"Alt+Enter", "\x1b\r", {Ext(28)}},
    {"Alt+Esc", "\x1b\x1b", {Ext(1)}},
    {"Alt+Shift+O after the delay", "\x1bO", {Ext(24)}},
    {"Alt+[ after the delay", "\x1b[", {Ext(26)}},
    {"Ctrl+Alt+letter: no PC key", "\x1b\x01", {}},
    {"Up", "\x1b[A", {Ext(72)}},
    {"Down", "\x1b[B", {Ext(80)}},
    {"Right", "\x1b[C", {Ext(77)}},
    {"Left", "\x1b[D", {Ext(75)}},
    {"Home", "\x1b[H", {Ext(71)}},
    {"End", "\x1b[F", {Ext(79)}},
    {"Up, application mode", "\x1bOA", {Ext(72)}},
    {"Home, application mode", "\x1bOH", {Ext(71)}},
    {"Ctrl+Up", "\x1b[1;5A", {Ext(141)}},
    {"Alt+Left", "\x1b[1;3D", {Ext(155)}},
    {"Meta+Left counts as Alt", "\x1b[1;9D", {Ext(155)}},
    {"Shift+Up is Up", "\x1b[1;2A", {Ext(72)}},
    {"Ctrl+Home", "\x1b[1;5H", {Ext(119)}},
    {"Home (VT220)", "\x1b[1~", {Ext(71)}},
    {"Insert", "\x1b[2~", {Ext(82)}},
    {"Delete", "\x1b[3~", {Ext(83)}},
    {"End (VT220)", "\x1b[4~", {Ext(79)}},
    {"Page Up", "\x1b[5~", {Ext(73)}},
    {"Page Down", "\x1b[6~", {Ext(81)}},
    {"Home (rxvt)", "\x1b[7~", {Ext(71)}},
    {"Ctrl+Delete", "\x1b[3;5~", {Ext(147)}},
    {"Alt+Page Down", "\x1b[6;3~", {Ext(161)}},
    {"F1", "\x1bOP", {Ext(59)}},
    {"F4", "\x1bOS", {Ext(62)}},
    {"F1 (VT220)", "\x1b[11~", {Ext(59)}},
    {"F5", "\x1b[15~", {Ext(63)}},
    {"F6", "\x1b[17~", {Ext(64)}},
    {"F10", "\x1b[21~", {Ext(68)}},
    {"F11", "\x1b[23~", {Ext(133)}},
    {"F12", "\x1b[24~", {Ext(134)}},
    {"Shift+F1", "\x1b[1;2P", {Ext(84)}},
    {"Ctrl+F2", "\x1b[1;5Q", {Ext(95)}},
    {"Alt+F4", "\x1b[1;3S", {Ext(107)}},
    {"Shift+F1, older xterm", "\x1bO2P", {Ext(84)}},
    {"Alt+F10", "\x1b[21;3~", {Ext(113)}},
    {"Alt+F10, Esc prefix (rxvt)", "\x1b\x1b[21~", {Ext(113)}},
    {"Alt+Up, Esc prefix", "\x1b\x1b[A", {Ext(152)}},
    {"Shift+F10", "\x1b[21;2~", {Ext(93)}},
    {"Ctrl+F10", "\x1b[21;5~", {Ext(103)}},
    {"Shift+F12", "\x1b[24;2~", {Ext(136)}},
    {"Alt+F12", "\x1b[24;3~", {Ext(140)}},
    {"Ctrl+F11", "\x1b[23;5~", {Ext(137)}},
    {"F1 (Linux console)", "\x1b[[A", {Ext(59)}},
    {"F5 (Linux console)", "\x1b[[E", {Ext(63)}},
    {"Shift+F3 (Linux console)", "\x1b[25~", {Ext(86)}},
    {"Shift+F10 (Linux console)", "\x1b[34~", {Ext(93)}},
    {"Shift+Up (rxvt)", "\x1b[a", {Ext(72)}},
    {"Ctrl+Up (rxvt)", "\x1bOa", {Ext(141)}},
    {"Shift+Insert (rxvt)", "\x1b[2$", {Ext(82)}},
    {"Ctrl+F1 (rxvt)", "\x1b[11^", {Ext(94)}},
    {"Shift+Tab", "\x1b[Z", {Ext(15)}},
    {"keypad Enter", "\x1bOM", {{13, 28}}},
    {"keys in a row", "a\x1b[Aq\x1bOPb", {{'a', 30}, Ext(72), {'q', 16}, Ext(59), {'b', 48}}},
    // Malformed or unknown: dropped whole, the keys around them survive.
    {"unknown final", "\x1b[5zq", {{'q', 16}}},
    {"unknown VT220 number", "\x1b[99~x", {{'x', 45}}},
    {"too many parameters", "\x1b[1;2;3;4;5;6;7~", {}},
    {"parameters that never end, then q as final", "\x1b[1;1;1;1;1;1;1;1;1;1;1q", {}},
    {"modifier out of range", "\x1b[1;77A", {}},
    {"Ctrl+Alt+Up: no PC key", "\x1b[1;7A", {}},
    {"mouse report", "\x1b[<0;12;7M", {}},
    {"reply to a query", "\x1b[?62;22c", {}},
    {"focus report", "\x1b[I\x1b[O", {}},
    {"intermediate byte", "\x1b[1 q", {}},
    {"stray controls inside a sequence are ignored", "\x1b[2\x01" "1;3~", {Ext(113)}},
    {"sequence cut short by a new one", "\x1b[1;\x1b[B", {Ext(80)}},
    {"Linux form with an unknown letter", "\x1b[[Zq", {{'q', 16}}},
    {"Alt with a UTF-8 byte", "\x1b\xc3\xa9", {}},
    {"SS3 unknown final", "\x1bOz", {}},
    {"SS3 with a first parameter", "\x1bO2;5P", {}},
    {"an unfinished sequence after the delay", "\x1b[1;5", {}},
    {"Alt+Esc prefix before an unfinished sequence", "\x1b\x1b[", {}},
};

TEST(KeyDecoder, TableOfSequences) {
  for (const Case& c : kCases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.expected) << c.what;
  }
}

// Every sequence split at every point, and fed one byte per read, decodes
// the same as in one read, as long as no delay expires between the reads.
TEST(KeyDecoder, SplitReadsDecodeTheSame) {
  for (const Case& c : kCases) {
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      Keys keys;
      decoder.Feed(Bytes(c.bytes.substr(0, cut)), keys);
      decoder.Feed(Bytes(c.bytes.substr(cut)), keys);
      decoder.Expire(keys);
      EXPECT_EQ(keys, c.expected) << c.what << ", cut after " << cut;
    }
    KeyDecoder decoder;
    Keys keys;
    for (char ch : c.bytes) decoder.Feed(Bytes(std::string_view(&ch, 1)), keys);
    decoder.Expire(keys);
    EXPECT_EQ(keys, c.expected) << c.what << ", one byte per read";
  }
}

TEST(KeyDecoder, EscWaitsForTheDelayBeforeItCounts) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed(Bytes("\x1b"), keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(Bytes("[2"), keys);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(Bytes("1;3~"), keys);
  EXPECT_EQ(keys, Keys{Ext(113)});
  EXPECT_FALSE(decoder.Pending());
  decoder.Expire(keys);  // nothing pending: nothing more
  EXPECT_EQ(keys, Keys{Ext(113)});
}

TEST(KeyDecoder, DecodesOnAfterADelayExpired) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed(Bytes("\x1b"), keys);
  decoder.Expire(keys);
  decoder.Feed(Bytes("q\x1b"), keys);
  decoder.Expire(keys);
  EXPECT_EQ(keys, (Keys{{27, 1}, {'q', 16}, {27, 1}}));
}

}  // namespace
}  // namespace vimba
